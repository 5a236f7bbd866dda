// The first free number of a day's slips on the main database, found in one statement: offline
// numbers land among every other terminal's, and a search that stepped number by number read once
// per taken number (thousands a slip after a store's outage).
#include "slips/row_identity.h"

#include "core/values.h"
#include "slips/key_lookups.h"
#include "slips/slip_numbering.h"

#include <map>

namespace upload {

namespace {

// Numbers a run has seen taken, as half-open ranges by their first number: the next search of the
// run starts above them. Taken numbers are not given back, so the worst a stale range does is skip
// a number freed since.
class TakenRanges {
public:
    int32_t firstNotKnownTaken(int32_t n) const
    {
        for (;;) {
            auto it = ranges_.upper_bound(n);
            if (it == ranges_.begin())
                return n;
            --it;
            if (n >= it->second)
                return n;
            n = it->second;
        }
    }
    void add(int32_t first, int32_t end)
    {
        if (end <= first)
            return;
        auto it = ranges_.upper_bound(first);
        if (it != ranges_.begin() && std::prev(it)->second >= first) {
            --it;
            first = it->first;
            end = std::max(end, it->second);
        }
        while (it != ranges_.end() && it->first <= end) {
            end = std::max(end, it->second);
            it = ranges_.erase(it);
        }
        ranges_[first] = end;
    }

private:
    std::map<int32_t, int32_t> ranges_;
};

struct FreeNumbersTag {};

// The key's columns, from "A=? AND B=? ... AND number=?"; the number's term last.
QStringList KeyColumns(const QString& keyWhere, const QString& numberCol)
{
    QStringList cols;
    for (const QString& term : keyWhere.split(QStringLiteral(" AND "), Qt::SkipEmptyParts, Qt::CaseInsensitive)) {
        const QString t = term.trimmed();
        if (!t.endsWith(QStringLiteral("=?")))
            throw PosError(kErrDbFail, QStringLiteral("번호 조건을 읽지 못했습니다: ") + keyWhere);
        cols << t.chopped(2).trimmed();
    }
    if (cols.isEmpty() || cols.last().compare(numberCol, Qt::CaseInsensitive) != 0)
        throw PosError(kErrDbFail, QStringLiteral("번호 조건을 읽지 못했습니다: ") + keyWhere);
    cols.removeLast();
    return cols;
}

// The statement: the first number from ? up that no row of the key holds (? itself, or the
// successor of the first row from ? up whose successor is free: FirstGapAfterSql), then, from it
// up, the first one this transaction may claim (another link's upload holds what it found until
// its commit: the next is taken instead of waiting on it). The first column is that number (null
// when no claim was had), the second the last one tried plus 1.
QString FreeNumberSql(const Dialect& d, const QString& table, const QStringList& keys, const QString& n)
{
    const auto keyOf = [&](const QString& alias, const QString& against) {
        QString where;
        for (const QString& c : keys)
            where += alias + u'.' + c + u'=' + (against.isEmpty() ? QStringLiteral("?") : against + u'.' + c) + QStringLiteral(" AND ");
        return where;
    };
    const auto taken = [&](const QString& number) -> QString {
        return QStringLiteral("EXISTS (SELECT 1 FROM ") + table + QStringLiteral(" B WHERE ") + keyOf(QStringLiteral("B"), {})
               + QStringLiteral("B.") + n + u'=' + number + u')';
    };
    const QString first = QStringLiteral("SELECT MIN(c.n) AS n FROM (SELECT CAST(? AS BIGINT) AS n WHERE NOT ")
        + taken(QStringLiteral("?")) + QStringLiteral(" UNION ALL ") + FirstGapAfterSql(table, keyOf(QStringLiteral("A"), {}), n)
        + QStringLiteral(") c");
    return QStringLiteral("WITH RECURSIVE w(n, ok, d) AS (SELECT g.n, ") + d.numberClaim(QStringLiteral("?"), QStringLiteral("g.n"))
        + QStringLiteral(", 0 FROM (") + first + QStringLiteral(") g UNION ALL SELECT w.n+1, CASE WHEN NOT ")
        + taken(QStringLiteral("w.n+1")) + QStringLiteral(" THEN ") + d.numberClaim(QStringLiteral("?"), QStringLiteral("w.n+1"))
        + QStringLiteral(" ELSE FALSE END, w.d+1 FROM w WHERE NOT w.ok AND w.d<1000) "
                         "SELECT MIN(CASE WHEN ok THEN n END), MAX(n)+1 FROM w");
}

} // namespace

int32_t FreeNumber(Connection& conn, const QString& table, const QString& numberCol, const QString& keyWhere,
                   SqlArgs keyArgs, int32_t from)
{
    const QStringList keys = KeyColumns(keyWhere, numberCol);
    if (keys.size() != qsizetype(keyArgs.size()))
        throw PosError(kErrDbFail, QStringLiteral("번호 조건의 값이 맞지 않습니다: ") + keyWhere);
    // What the claims of one table and day are known by on the server, and where this run knows
    // the numbers taken.
    QString claim = table.toLower();
    for (const SqlValue& v : keyArgs)
        claim += u'|' + v.variant().toString();
    auto* kept = RunKept<FreeNumbersTag, TakenRanges>();
    TakenRanges* known = kept ? &(*kept)[QString::number(conn.linkId()) + u'|' + claim] : nullptr;
    const int32_t start = known ? known->firstNotKnownTaken(from) : from;

    SqlArgs args{claim, SqlValue(start)};
    args.insert(args.end(), keyArgs.begin(), keyArgs.end());
    args.push_back(SqlValue(start));
    args.insert(args.end(), keyArgs.begin(), keyArgs.end());
    args.push_back(SqlValue(start));
    args.insert(args.end(), keyArgs.begin(), keyArgs.end());
    args.push_back(claim);
    const Recordset rs = conn.queryPlanned(FreeNumberSql(conn.dialect(), table, keys, numberCol), args);
    const int32_t free = ToInt32(rs.isNull(0) ? rs.getMoney(1) : rs.getMoney(0));
    if (known)
        known->add(from, free);
    return free;
}

} // namespace upload
