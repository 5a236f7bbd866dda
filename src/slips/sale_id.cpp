/*
 * Stores and looks up the link between a sale's id and its slip in the SaleId table. RecordSaleId
 * writes the link, SaleOnMain goes from id to slip, and SaleIdOf goes from slip to id. The
 * connection is always the caller's, so the same code serves main and the terminal.
 */
#include "slips/sale_id.h"

#include "db/connection.h"

void RecordSaleId(Connection& conn, const QString& saleId, SaleSlipKind kind, const SaleSlipRef& slip)
{
    // A sale without an id gets no row, and any row already under that slip number is left alone.
    if (saleId.isEmpty())
        return;
    // A slip holds one id: a row left under its number by a slip since taken away goes.
    conn.executeKept(QStringLiteral("DELETE FROM SaleId WHERE SidCopy=? AND SidMonth=? AND SidDate=? AND SidChtNo=?"),
                     {int(kind), slip.Month, slip.Date.trimmed(), int(slip.ChtNo)});
    conn.executeKept(QStringLiteral("INSERT INTO SaleId (SidId, SidCopy, SidMonth, SidDate, SidChtNo, SidPosNo, SidWrtdate, "
                                    "SidWrttime) VALUES (?,?,?,?,?,?,?,?)"),
                     {saleId, int(kind), slip.Month, slip.Date.trimmed(), int(slip.ChtNo), int(slip.PosNo),
                      slip.Wrtdate.trimmed(), slip.Wrttime.trimmed()});
}

std::optional<SaleSlipRef> SaleOnMain(Connection& main, const QString& saleId)
{
    if (saleId.isEmpty())
        return std::nullopt;
    // SidCopy=0 is SaleSlipKind::Slip, so a terminal copy's row never answers for main. The column
    // order here is the field order of SaleSlipRef below.
    const Recordset rs = main.queryPlanned(QStringLiteral("SELECT SidMonth, SidDate, SidChtNo, SidPosNo, SidWrtdate, SidWrttime "
                                                       "FROM SaleId WHERE SidId=? AND SidCopy=0"),
                                       {saleId});
    if (rs.eof())
        return std::nullopt;
    return SaleSlipRef{rs.getText(0).trimmed(), rs.getText(1).trimmed(), rs.getInt(2),
                       rs.getInt(3),           rs.getText(4).trimmed(), rs.getText(5).trimmed()};
}

QString SaleIdOf(Connection& terminal, SaleSlipKind kind, const QString& month, const QString& date, int32_t chtNo)
{
    // The month is bound exactly as given, while the date is trimmed; pass it in the same form
    // that RecordSaleId stored.
    const Recordset rs = terminal.queryPlanned(QStringLiteral("SELECT SidId FROM SaleId WHERE SidCopy=? AND SidDate=? AND SidChtNo=? "
                                                           "AND SidMonth=?"),
                                            {int(kind), date.trimmed(), int(chtNo), month});
    return rs.eof() ? QString() : rs.getText(0).trimmed();
}
