#include "slips/key_lookups.h"

#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "slips/slip_values.h"

CstLookupRecT CstLookupRec;

namespace {

Currency Lookup(Connection& conn, const QString& prefix, Currency key, const QString& numberCol,
                const QString& nameCol)
{
    Currency result;
    CstLookupRec.Name.clear();
    // Runs for every written sale: kept prepared, with the key bound.
    Recordset rs = conn.queryKept(prefix + QStringLiteral("?"), {slips::BoundValue(key)});
    if (rs.recordCount() > 0) {
        result = rs.getMoney(numberCol);
        CstLookupRec.Name = StrNz(rs.value(nameCol)).trimmed();
    }
    RsClose(rs);
    return result;
}

} // namespace

Currency LookupPsnByKey(Currency key)
{
    return Lookup(MainConn, QStringLiteral("Select * from PsnCode Where PcdKey="), key, QStringLiteral("PcdNo"),
                  QStringLiteral("PcdName"));
}

Currency LookupTrsByKey(Currency key)
{
    return Lookup(MainConn, QStringLiteral("Select * from TrsCode Where TcdKey="), key, QStringLiteral("TcdNo"),
                  QStringLiteral("TcdName"));
}

Currency LookupCstOnServer(Currency key)
{
    return Lookup(CstServerConn, QStringLiteral("Select * from CstCode Where CcdKey="), key, QStringLiteral("CcdNo"),
                  QStringLiteral("CcdName"));
}

Currency LookupCstInCstCodeTs(Currency key)
{
    return Lookup(PosConn, QStringLiteral("Select * from CstCodeTs Where CcdKey="), key, QStringLiteral("CcdNo"),
                  QStringLiteral("CcdName"));
}
