/*
 * Fetches one row by its key and splits the answer in two: the number is returned, the name goes
 * into the shared CstLookupRec, so a caller has to read the name before the next lookup. The
 * public functions differ only in connection, table and columns. While a KeptRunReads lives,
 * answers come from a per-run store where possible.
 */
#include "slips/key_lookups.h"

#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "slips/slip_values.h"

CstLookupRecT CstLookupRec;

namespace {

int gRunDepth = 0;
// Counts up and is not reset, so each outermost run has a new number and RunKept can tell that its
// answers are stale. With runs 1 and 2 one after the other, the first read in run 2 empties what
// run 1 kept.
quint64 gRuns = 0;
quint64 gRun = 0;

struct NamesTag {};

Currency Lookup(Connection& conn, const QString& prefix, Currency key, const QString& numberCol,
                const QString& nameCol)
{
    // Number and name by link, statement and key.
    auto* kept = RunKept<NamesTag, std::pair<Currency, QString>>();
    QString keptKey;
    if (kept) {
        // Link and statement are part of the key, so equal row keys in different tables or on
        // different links stay apart.
        keptKey = QString::number(conn.linkId()) + u'|' + prefix + key.toString();
        if (const auto it = kept->constFind(keptKey); it != kept->cend()) {
            CstLookupRec.Name = it->second;
            return it->first;
        }
    }
    Currency result;
    CstLookupRec.Name.clear();
    // Runs for every written sale: kept prepared, with the key bound.
    Recordset rs = conn.queryKept(prefix + QStringLiteral("?"), {slips::BoundValue(key)});
    if (rs.recordCount() > 0) {
        result = rs.getMoney(numberCol);
        CstLookupRec.Name = StrNz(rs.value(nameCol)).trimmed();
    }
    RsClose(rs);
    // A key without a row is kept too, as 0 and an empty name: a row added later in the run stays
    // unseen.
    if (kept)
        kept->insert(keptKey, {result, CstLookupRec.Name});
    return result;
}

} // namespace

KeptRunReads::KeptRunReads()
{
    if (gRunDepth++ == 0)
        gRun = ++gRuns;
}

KeptRunReads::~KeptRunReads()
{
    if (--gRunDepth == 0)
        gRun = 0;
}

quint64 KeptRunReads::run()
{
    return gRun;
}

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
