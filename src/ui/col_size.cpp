/*
 * Keeps a grid's column widths as one text per login and grid name: saving joins the numbers with
 * blanks, loading splits them and applies them by position. Both work through MainConn and let no
 * PosError out, so a window can open and close whatever the database answers.
 */
#include "ui/col_size.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/fit_columns.h"
#include "platform/grid.h"

#include <QStringList>

void LoadColSize(platform::SpreadGrid& grid, const QString& name)
{
    QString text;
    try {
        const Recordset rs = MainConn.query(QStringLiteral("Select ColSize From ColSize Where ColUser=? And ColName=?"),
                                            {LoginUser.LogID, name});
        if (rs.eof())
            return;
        text = StrNz(rs.value(0)).trimmed();
    } catch (const PosError&) {
        // A base without the table: the window opens with its designed widths.
        return;
    }
    // Skipping empty parts keeps a doubled blank from counting as a column. Widths are matched by
    // position alone, so five stored numbers on a grid of six columns are ignored rather than put
    // on the wrong ones.
    const QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    if (pieces.isEmpty() || pieces.size() != grid.maxCols())
        return;
    for (int c = 1; c <= int(pieces.size()); ++c)
        grid.setColWidthUnits(c, ReadLeadingNumber(pieces[c - 1]));
}

void SaveColSize(platform::SpreadGrid& grid, const QString& name)
{
    const std::vector<int> kept = platform::KeptColumnWidths(&grid);
    QStringList widths;
    // Column c is at index c - 1 of kept; a column past its end is saved with its present width.
    for (int c = 1; c <= grid.maxCols(); ++c)
        widths << NumberText(size_t(c) <= kept.size() ? grid.widthUnits(kept[size_t(c - 1)]) : grid.colWidthUnits(c));
    const QString text = widths.join(u' ');
    try {
        MainConn.beginTrans();
        try {
            MainConn.execute(QStringLiteral("Delete From ColSize Where ColUser=? And ColName=?"), {LoginUser.LogID, name});
            MainConn.execute(QStringLiteral("Insert Into ColSize(ColUser, ColName, ColSize) Values(?, ?, ?)"),
                             {LoginUser.LogID, name, text});
            MainConn.commitTrans();
        } catch (const PosError&) {
            // Rolls back only while a transaction is still open. A PosError from the rollback
            // itself lands in the outer handler.
            if (MainConn.transDepth() > 0)
                MainConn.rollbackTrans();
        }
    } catch (const PosError&) {
        // Widths are a convenience: a failed save never stops the window from closing.
    }
}
