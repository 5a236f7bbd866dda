/*
 * Builds the statement for the sales screen's customer search, tries it once and keeps it in
 * CustomerSearchText for the customer list to run. The first character of the text picks a maker
 * function, and the makers assemble statement and values through one shared Builder.
 * CustomerSearchSql picks the table from CstServerState, and CustomerSearchConn picks the matching
 * connection from the same state. The string that comes back goes to TellFailedCustomerSearch,
 * because a search that finds nobody also answers with an empty string.
 */
#include "lookup/customer_search.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/values.h"
#include "db/cst_server.h"
#include "lookup/partner_query.h"
#include "screen/screen_state.h"

#include <QStringList>

CustomerSearchQuery CustomerSearchText;

void ClearCustomerSearch()
{
    CustomerSearchText = {};
    CustPickResult = {};
}

namespace {

// Statement and values grow in step: a method that writes a "?" appends its value in the same
// call, because the values are bound by position.
struct Builder {
    QString table;
    QString sql;
    SqlArgs args;
    bool pointsWindow = false;

    // Starts over, dropping what an earlier maker left, so one Builder can serve Plain first and a
    // prefix maker after it. The bracket opened here is closed by end().
    void start()
    {
        sql = QStringLiteral(" Select  CcdNo, CcdBarcode, CcdName, CcdEMail, CcdTel, CcdHP, CcdJuso, CcdKey, "
                             "CcdSss1, CcdSss5 ")
              + QStringLiteral(" From    ") + table + QStringLiteral(" Where   ( ");
        args.clear();
    }
    void number(const QString& text, bool first)
    {
        sql += first ? QStringLiteral("          CcdNo=? ") : QStringLiteral("      Or  CcdNo=? ");
        args.emplace_back(ParseLongText(text));
    }
    // Case-blind on both engines: the column and the pattern folded by the same engine. "\" is
    // named as the escape: PostgreSQL's default, SQLite's only when named.
    void inside(const QString& column, const QString& text, bool first, bool endsOnly = false)
    {
        sql += (first ? QStringLiteral("          ") : QStringLiteral("      Or  ")) + QStringLiteral("lower(")
               + column + QStringLiteral(") Like lower(?) Escape '\\' ");
        // For the text 1234 the bound pattern is %1234%, or %1234 with endsOnly, which then
        // matches just at the end of the column.
        args.emplace_back(u'%' + LikeLiteralText(text) + (endsOnly ? QString() : QStringLiteral("%")));
    }
    // The bracket must close before the And is added: otherwise the active test would bind to the
    // last Or condition alone and let inactive customers through on the others.
    void end(bool activeOnly)
    {
        sql += QStringLiteral("         ) ");
        if (activeOnly && !pointsWindow)
            sql += QStringLiteral("   And   ((CcdSss5 Is Null) Or (CcdSss5=0)) ");
    }
};

// Stored hyphens are taken out before the comparison, so 12345678 is found in a number stored as
// 010-1234-5678.
const QString kTel = QStringLiteral("Replace(CcdTel,'-','')");
const QString kHp = QStringLiteral("Replace(CcdHp,'-','')");

CustomerSearchQuery Plain(Builder& b, const QString& t)
{
    b.start();
    b.number(t, true);
    if (b.pointsWindow) {
        b.sql += QStringLiteral("      Or  CcdBarcode=? ");
        b.args.emplace_back(t);
    }
    b.end(false);
    return {b.sql, b.args};
}

CustomerSearchQuery Slash(Builder& b, const QString& r)
{
    b.start();
    b.inside(QStringLiteral("CcdBarcode"), r, true);
    b.number(r, false);
    b.inside(kTel, r, false);
    b.inside(kHp, r, false);
    b.inside(QStringLiteral("Replace(CcdName,' ','')"), r, false);
    b.inside(QStringLiteral("Replace(CcdEmail,' ','')"), r, false);
    b.end(false);
    return {b.sql, b.args};
}

CustomerSearchQuery Plus(Builder& b, const QString& r)
{
    b.start();
    b.number(r, true);
    b.inside(kTel, r, false);
    b.inside(kHp, r, false);
    b.end(true);
    return {b.sql, b.args};
}

CustomerSearchQuery Minus(Builder& b, const QString& r)
{
    b.start();
    b.inside(kTel, r, true, true);
    b.inside(kHp, r, false, true);
    b.end(true);
    return {b.sql, b.args};
}

} // namespace

std::optional<CustomerSearchQuery> BuildCustomerSearch(const QString& text, const QString& table, bool pointsWindow)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    Builder b{table, {}, {}, pointsWindow};
    CustomerSearchQuery q = Plain(b, t);
    using Maker = CustomerSearchQuery (*)(Builder&, const QString&);
    const std::pair<QChar, Maker> prefixes[] = {{u'/', Slash}, {u'+', Plus}, {u'-', Minus}};
    // Each prefix is tested on what the one before it left over. "/+5" first becomes a Slash
    // search for "+5" and ends as a Plus search for "5"; "+/5" stays a Plus search for "/5", since
    // the slash had its turn already.
    for (const auto& [prefix, make] : prefixes) {
        if (!t.startsWith(prefix))
            continue;
        const QString r = t.mid(1);   // as typed, not trimmed again
        if (r.trimmed().isEmpty())
            return std::nullopt;
        t = r;
        q = make(b, r);
    }
    return q;
}

// The trial run below and the list window's own reads both come here, so a statement runs on the
// database whose table it names.
Connection& CustomerSearchConn()
{
    if (CstServerState == 1)
        return PosConn;
    if (CstServerState == 2)
        return CstServerConn;
    return MainConn;
}

QString CustomerSearchSql(const QString& text, bool pointsWindow)
{
    PointsExcludedAmount = Currency();
    GoodsBonusPoints = Currency();
    const QString table = CstServerState == 1 ? QStringLiteral("CstCodeTs") : QStringLiteral("CstCode");
    std::optional<CustomerSearchQuery> q = BuildCustomerSearch(text, table, pointsWindow);
    if (!q)
        return QString();
    CustomerSearchText = *q;
    try {
        // Run here just to learn whether anybody matches; the list window runs the kept statement
        // again in its own order.
        if (CustomerSearchConn().query(CustomerSearchText.Sql, CustomerSearchText.Args).recordCount() <= 0)
            CustomerSearchText = {};
    } catch (const PosError& e) {
        CustomerSearchText = {};
        // Taken from q, because CustomerSearchText has just been emptied.
        return FailureDetail(e) + u' ' + q->Sql.simplified();
    }
    return QString();
}

bool TellFailedCustomerSearch(const QString& failed)
{
    if (failed.isEmpty())
        return false;
    ShowFailure(QStringLiteral("고객을 찾지 못했습니다. 연결을 확인한 뒤 다시 찾으십시오."), QStringLiteral("CustomerSearchSql"), failed,
                QStringLiteral("고객검색"));
    return true;
}
