#include "db/table_copy.h"

int64_t CopyTableStreamed(Connection& from, const QString& selectSql, const SqlArgs& args, Connection& to,
                          const QString& table)
{
    const QStringList columns = [&] {
        const Recordset shape = to.query(QStringLiteral(" Select * From ") + table + QStringLiteral(" Where 1=0 "));
        QStringList names;
        for (int i = 0; i < shape.fieldCount(); ++i)
            names << shape.fieldName(i);
        return names;
    }();
    QString insert = QStringLiteral(" Insert Into ") + table + QStringLiteral(" (") + columns.join(u',')
                     + QStringLiteral(") Values (");
    for (qsizetype i = 0; i < columns.size(); ++i)
        insert += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    insert += u')';

    int64_t copied = 0;
    TransScope trans(to);
    to.execute(QStringLiteral(" Delete From ") + table);
    SqlArgs values;
    from.queryEach(
        selectSql, args,
        [&](const QStringList& names) {
            if (names.size() != columns.size())
                throw PosError(kErrCopyColumns, QStringLiteral("%1: 받은 열 %2개, 테이블의 열 %3개로 서로 다릅니다.")
                                                    .arg(table)
                                                    .arg(names.size())
                                                    .arg(columns.size()));
        },
        [&](const std::vector<QVariant>& row) {
            values.clear();
            for (const QVariant& v : row)
                values.push_back(SqlValue::ofRead(v));
            to.executeKept(insert, values);
            ++copied;
        });
    trans.commit();
    return copied;
}
