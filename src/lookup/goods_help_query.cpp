#include "lookup/goods_help_query.h"

#include "core/pos_error.h"
#include "core/text_split.h"
#include "db/word_index.h"
#include "lookup/partner_query.h"

#include <algorithm>

namespace {

const QString kEscape = QStringLiteral(" Escape '\\'");

struct Builder {
    QString sql;
    SqlArgs args;

    Builder& add(const QString& piece)
    {
        sql += piece;
        return *this;
    }
    Builder& bind(const QString& piece, SqlValue value)
    {
        sql += piece;
        args.push_back(std::move(value));
        return *this;
    }
    // Case-blind LIKE on a column with a bound pattern: the typed text matches literally.
    Builder& like(const QString& col, const QString& text, bool anywhere)
    {
        const QString pattern = (anywhere ? QStringLiteral("%") : QString()) + LikeLiteralText(text) + u'%';
        return bind(QStringLiteral("lower(%1) Like lower(?)%2").arg(col, kEscape), SqlValue(pattern));
    }
};

// (year, month, day) of the three columns at or after the from-date and at or before the to-date.
void DateWindow(Builder& b, const QString& prefix, const PurchaseWindow& w)
{
    const QString y = prefix + QStringLiteral("Year"), m = prefix + QStringLiteral("Mon"),
                  d = prefix + QStringLiteral("Day");
    b.bind(QStringLiteral(" And ( ( %1>?").arg(y), int(w.FromYear))
        .bind(QStringLiteral(" ) Or ( %1=?").arg(y), int(w.FromYear))
        .bind(QStringLiteral(" And %1>?").arg(m), int(w.FromMonth))
        .bind(QStringLiteral(" ) Or ( %1=?").arg(y), int(w.FromYear))
        .bind(QStringLiteral(" And %1=?").arg(m), int(w.FromMonth))
        .bind(QStringLiteral(" And %1>=? ) )").arg(d), int(w.FromDay));
    b.bind(QStringLiteral(" And ( ( %1<?").arg(y), int(w.ToYear))
        .bind(QStringLiteral(" ) Or ( %1=?").arg(y), int(w.ToYear))
        .bind(QStringLiteral(" And %1<?").arg(m), int(w.ToMonth))
        .bind(QStringLiteral(" ) Or ( %1=?").arg(y), int(w.ToYear))
        .bind(QStringLiteral(" And %1=?").arg(m), int(w.ToMonth))
        .bind(QStringLiteral(" And %1<=? ) )").arg(d), int(w.ToDay));
}

const char16_t* const kBarcodeCols[] = {u"GcdBarcode", u"GcdBoxBarcode", u"GcdMboxBarcode", u"GcdBboxBarcode"};

// The four barcodes hold (or start with) the text, joined by Or.
void BarcodePart(Builder& b, const QString& text, bool anywhere)
{
    for (int i = 0; i < 4; ++i) {
        b.add(i == 0 ? QStringLiteral("(") : QStringLiteral(" Or ("));
        b.like(QString::fromUtf16(kBarcodeCols[i]), text, anywhere).add(QStringLiteral(")"));
    }
}

// Name (or size) holds the word: the name may be asked to start with it.
void WordPart(Builder& b, const QString& word, bool nameStarts)
{
    b.add(QStringLiteral("( (")).like(QStringLiteral("GcdName"), word, !nameStarts);
    b.add(QStringLiteral(") Or (")).like(QStringLiteral("GcdKyg"), word, true).add(QStringLiteral(") )"));
}

// The keys of a superset of the goods holding text in one of columns: a text of three characters
// or more through the trigram index (SQLite's FTS table, PostgreSQL's trigram indexes on the
// columns), a shorter one through the gram table.
struct Candidates {
    QString sql;
    SqlArgs args;
};

bool ShortWord(const QString& text)
{
    return text.toUcs4().size() < 3;
}

Candidates CandidatesOf(const QStringList& columns, const QString& text, bool sqlite)
{
    if (ShortWord(text))
        return {GoodsGramSelect(), GoodsGramArgs(text)};
    if (sqlite)
        return {QStringLiteral("Select rowid From %1 Where %1 Match ?").arg(kGoodsWordTable),
                {SqlValue(GoodsWordPhrase(columns, text))}};
    Builder b;
    b.add(QStringLiteral("Select GcdKey From GdsCode Where "));
    for (qsizetype i = 0; i < columns.size(); ++i)
        b.add(i == 0 ? QString() : QStringLiteral(" Or ")).like(columns[i], text, true);
    return {b.sql, b.args};
}

// The word that narrows a search of several: the longest, and of those one with a letter (a pair
// of digits stands in nearly every barcode, and intersecting with it costs more than it saves).
// The other words are checked on its candidates.
QString NarrowingWord(const QStringList& words)
{
    auto rank = [](const QString& w) {
        const bool letter = std::any_of(w.begin(), w.end(), [](QChar c) { return !c.isDigit(); });
        return std::pair{w.toUcs4().size(), letter};
    };
    return *std::max_element(words.begin(), words.end(), [&](const QString& a, const QString& z) { return rank(a) < rank(z); });
}

// A superset of the rows the text search finds, as keys: every word in the name or size, or the
// text in a barcode or the company number. A word of one or two characters goes through the gram
// table.
void WordIndexPart(Builder& b, const QString& t, const QStringList& words, bool barcodeForm, bool sqlite,
                   const QString& keyColumn = QStringLiteral("GcdKey"))
{
    const QStringList bars{u"GcdBarcode"_qs, u"GcdBoxBarcode"_qs, u"GcdMboxBarcode"_qs, u"GcdBboxBarcode"_qs};
    const QStringList named = barcodeForm ? QStringList() : QStringList{NarrowingWord(words.isEmpty() ? QStringList{t} : words)};
    QStringList selects;
    SqlArgs args;
    auto add = [&](const Candidates& c) {
        if (c.sql.isEmpty())
            return;
        selects << c.sql;
        args.insert(args.end(), c.args.begin(), c.args.end());
    };
    for (const QString& w : named)
        add(CandidatesOf({u"GcdName"_qs, u"GcdKyg"_qs}, w, sqlite));
    add(CandidatesOf(barcodeForm ? bars : bars + QStringList{u"GcdCompNo"_qs}, t, sqlite));
    const QString sql = selects.join(QStringLiteral(" Union "));
    // PostgreSQL gets the keys first as one array, so that it looks the goods up by key instead of
    // joining a guess of the candidates' number against the whole table: a trigram condition's
    // guess (thousands of rows for a prepared statement) made it hash-join every partner table,
    // ten times as long, in some runs and not in others.
    b.add(sqlite ? QStringLiteral(" And %1 In (").arg(keyColumn) + sql + u')' : QStringLiteral(" And GcdKey = Any (Array(") + sql + u"))"_qs);
    for (SqlValue& v : args)
        b.args.push_back(std::move(v));
}

void TextSearch(Builder& b, const GoodsSearchRequest& r, bool wordTable, bool sqlite)
{
    bool barcodeForm = false;
    const QString t = GoodsSearchTextOf(r.SearchText, &barcodeForm);
    const bool barAnywhere = r.OptStartBar != 1;
    if (barcodeForm) {
        b.add(QStringLiteral(" And ("));
        BarcodePart(b, t, barAnywhere);
        b.add(QStringLiteral(")"));
        if (wordTable)
            WordIndexPart(b, t, {}, true, sqlite);
        return;
    }
    b.add(QStringLiteral(" And ( "));
    // The words between runs of blanks; a text of more is refused before any statement is built.
    QStringList words;
    if (r.OptMulti == 1)
        words = t.split(u' ', Qt::SkipEmptyParts);
    if (words.size() > kGoodsSearchMostWords)
        throw PosError(kErrSubscript, kGoodsSearchTooManyWords);
    if (!words.isEmpty()) {
        WordPart(b, words[0], r.OptStartName == 1);
        for (qsizetype i = 1; i < words.size(); ++i) {
            b.add(QStringLiteral(" And "));
            WordPart(b, words[i], false);
        }
    } else {
        WordPart(b, t, r.OptStartName == 1);
    }
    b.add(QStringLiteral(" Or "));
    BarcodePart(b, t, barAnywhere);
    b.add(QStringLiteral(" Or (")).like(QStringLiteral("GcdCompNo"), t, barAnywhere).add(QStringLiteral(") )"));
    if (wordTable)
        WordIndexPart(b, t, words, false, sqlite);
}

void ConditionSearch(Builder& b, const GoodsSearchRequest& r)
{
    const GdsSetConditionsRec& c = r.Conditions;
    const int64_t a = c.SetGno1.isZero() ? 1 : c.SetGno1.toInt64HalfEven();
    const int64_t z = c.SetGno2.isZero() ? 999 : c.SetGno2.toInt64HalfEven();
    b.bind(QStringLiteral(" And GcdNo>=?"), (long long)(a * 10000000));
    b.bind(QStringLiteral(" And GcdNo<=?"), (long long)(z * 10000000 + 9999999));
    if (r.Panel.HeadersOnly)
        b.add(QStringLiteral(" And GcdNo % 10000 = 0"));
    const bool starts = r.OptStartName == 1;
    if (!c.SetGname.isEmpty() && !c.SetGname1.isEmpty()) {
        b.add(QStringLiteral(" And ( (")).like(QStringLiteral("GcdName"), c.SetGname, !starts);
        b.add(QStringLiteral(") And (")).like(QStringLiteral("GcdName"), c.SetGname1, true).add(QStringLiteral(") )"));
    } else if (!c.SetGname.isEmpty()) {
        b.add(QStringLiteral(" And ")).like(QStringLiteral("GcdName"), c.SetGname, !starts);
    } else if (!c.SetGname1.isEmpty()) {
        b.add(QStringLiteral(" And ")).like(QStringLiteral("GcdName"), c.SetGname1, true);
    }
    if (!c.SetGbar.isEmpty()) {
        b.add(QStringLiteral(" And ("));
        BarcodePart(b, c.SetGbar, r.OptStartBar != 1);
        b.add(QStringLiteral(")"));
    }
    if (!c.SetGkyg.isEmpty())
        b.add(QStringLiteral(" And ")).like(QStringLiteral("GcdKyg"), c.SetGkyg, true);
    if (!c.SetTkey.isZero())
        b.bind(QStringLiteral(" And GcdMeipKey=?"), c.SetTkey);
    if (!c.SetB1key.isZero())
        b.bind(QStringLiteral(" And GcdBmn1Key=?"), c.SetB1key);
    if (!c.SetB2key.isZero())
        b.bind(QStringLiteral(" And GcdBmn2Key=?"), c.SetB2key);
    if (!c.SetB3key.isZero())
        b.bind(QStringLiteral(" And GcdBmn3Key=?"), c.SetB3key);
    const std::pair<int16_t, const char16_t*> groups[] = {
        {r.Panel.Important, u"GcdSss4"}, {r.Panel.Selected, u"GcdSss2"}, {r.Panel.Discontinued, u"GcdPsel1"}};
    for (const auto& [choice, col] : groups) {
        const QString name = QString::fromUtf16(col);
        if (choice == 1)
            b.add(QStringLiteral(" And (%1 is Not Null And %1 = 1)").arg(name));
        else if (choice == 2)
            b.add(QStringLiteral(" And (%1 is Null Or %1 = 0)").arg(name));
    }
}

} // namespace

QString GoodsSearchTextOf(const QString& text, bool* barcodeForm)
{
    const bool form = text.size() >= 3 && text.startsWith(u'~') && text.endsWith(u'~');
    if (barcodeForm)
        *barcodeForm = form;
    return form ? text.mid(1, text.size() - 2) : text;
}

PurchaseWindow LastPurchaseWindow(int16_t workYear, int16_t workMonth, int16_t span)
{
    PurchaseWindow w{};
    w.ToYear = workYear;
    w.ToMonth = workMonth;
    w.ToDay = 31;
    w.FromYear = workYear;
    w.FromMonth = workMonth;
    w.FromDay = 1;
    const int steps = span == 0 ? 3 : span == 1 ? 6 : 12;
    for (int i = 0; i < steps; ++i) {
        if (--w.FromMonth < 1) {
            w.FromMonth = 12;
            --w.FromYear;
        }
    }
    auto text = [](int y, int m, int d) {
        return QStringLiteral("%1%2%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
    };
    w.FromText = text(w.FromYear, w.FromMonth, w.FromDay);
    w.ToText = text(w.ToYear, w.ToMonth, w.ToDay);
    return w;
}

namespace {

// The search's statement up to its order, in three parts: its columns, its joins (from
// " From GdsCode" on) and its conditions (from " Where" on), each with its bound values.
struct SearchParts {
    Builder head, joins, where;
};
bool LastPurchase(const GoodsSearchRequest& r)
{
    return r.Panel.MonthSpan >= 0 && r.Panel.MonthSpan <= 2;
}

// perRow: the tables keyed by the goods (and the partner) are read by key for each row, in the
// columns, instead of joined; only for a page of a few hundred goods on PostgreSQL, which plans
// the joins again at each run (tens of ms) and hashes the partner's whole tables for a page.
SearchParts GoodsSearchParts(const GoodsSearchRequest& r, const Dialect& dialect, bool wordTable, bool perRow = false)
{
    SearchParts parts;
    const bool lastPurchase = LastPurchase(r);
    // The month span lists bought goods only, and without stock.
    const bool stock = r.OptStock == 1 && !lastPurchase;
    const Currency p = r.PartnerKey;
    Builder& h = parts.head;
    h.add(QStringLiteral("Select GcdKey, GcdNo, GcdName, GcdKyg, GcdBoxSu, GcdBarcode, GcdBarCdChk, GcdPsel1,"
                         " GcdTax, GcdZtax, GcdSss4, GcdDanwi, GcdDanga, GcdMech, GcdMech2, GcdMech3, "));
    h.add(perRow ? QStringLiteral("(Select GabDegree From GdsAbcd Where GabKey=GcdKey) As GabDegree") : QStringLiteral("GabDegree"));
    h.add(QStringLiteral(", BoxNo2, GcdLastOut, "));
    h.add(stock ? QStringLiteral("J.GmsGdsJego") : QStringLiteral("0"));
    if (perRow) {
        // Each table's key is the goods (with the partner): one row at most, as the join gave.
        auto byKey = [&h, &p](const char* column, const char* table, const char* where, const char* as) {
            h.bind(QStringLiteral(", (Select %1 From %2 Where %3) As %4")
                       .arg(QLatin1String(column), QLatin1String(table), QLatin1String(where), QLatin1String(as)),
                   p);
        };
        h.add(QStringLiteral(" As GdsJego"));
        for (const char* c : {"LmiDate", "LmiDanga"})
            byKey(c, "GdsLmip", "LmiKey=GcdKey And LmiTrsKey=?", c);
        for (const char* c : {"LmcDate", "LmcDanga"})
            byKey(c, "GdsLmch", "LmcKey=GcdKey And LmcTrsKey=?", c);
        h.add(QStringLiteral(", (Select TcdName From TrsCode Where TcdKey=GcdMeipKey) As TcdName"));
        for (const char* c : {"TpsMeip1", "TpsMeip2", "TpsMech1", "TpsMech2"})
            byKey(c, "TrsPris", "TpsGdsKey=GcdKey And TpsTrsKey=?", c);
        byKey("TgoSelt", "TrsGods", "TgoIO=1 And TgoTrsKey=? And TgoGdsKey=GcdKey", "TgoMiSelt");
        byKey("TgoSelt", "TrsGods", "TgoIO=2 And TgoTrsKey=? And TgoGdsKey=GcdKey", "TgoMcSelt");
    } else {
        h.add(QStringLiteral(" As GdsJego, LmiDate, LmiDanga, LmcDate, LmcDanga,"
                             " TcdName, TpsMeip1, TpsMeip2, TpsMech1, TpsMech2, G1.TgoSelt As TgoMiSelt, G2.TgoSelt As TgoMcSelt"));
    }
    Builder& b = parts.joins;
    b.add(QStringLiteral(" From GdsCode"));
    if (lastPurchase) {
        // Each goods once that stands on a purchase slip (kind 1 or 2) of the partner in the window.
        const PurchaseWindow w = LastPurchaseWindow(r.WorkYear, r.WorkMonth, r.Panel.MonthSpan);
        b.bind(QStringLiteral(" Inner Join (Select McgGdsKey From MipChit Inner Join MipGods On MctYear=McgYear"
                              " And MctMon=McgMon And MctIO=McgIO And MctDay=McgDay And MctDate=McgDate"
                              " And MctChtNo=McgChtNo Where MctTrsKey=?"),
               p);
        b.add(QStringLiteral(" And (MctIO=1 Or MctIO=2)"));
        DateWindow(b, QStringLiteral("Mct"), w);
        DateWindow(b, QStringLiteral("Mcg"), w);
        b.bind(QStringLiteral(" And MctDate Between ?"), w.FromText).bind(QStringLiteral(" And ?"), w.ToText);
        b.add(QStringLiteral(" Group By McgGdsKey) T On GcdKey=T.McgGdsKey"));
    }
    if (perRow) {
        // A goods may have several box rows: each stays a row of the list.
        b.add(QStringLiteral(" Left Join BoxCode On GcdKey=BoxNo"));
    } else {
        b.add(QStringLiteral(" Left Join TrsCode On GcdMeipKey=TcdKey"
                             " Left Join GdsAbcd On GcdKey=GabKey"
                             " Left Join BoxCode On GcdKey=BoxNo"));
        b.bind(QStringLiteral(" Left Join TrsPris On GcdKey=TpsGdsKey And TpsTrsKey=?"), p);
        b.bind(QStringLiteral(" Left Join GdsLmip On GcdKey=LmiKey And LmiTrsKey=?"), p);
        b.bind(QStringLiteral(" Left Join GdsLmch On GcdKey=LmcKey And LmcTrsKey=?"), p);
        b.bind(QStringLiteral(" Left Join TrsGods G1 On G1.TgoIO=1 And G1.TgoTrsKey=?"), p)
            .add(QStringLiteral(" And GcdKey=G1.TgoGdsKey"));
        b.bind(QStringLiteral(" Left Join TrsGods G2 On G2.TgoIO=2 And G2.TgoTrsKey=?"), p)
            .add(QStringLiteral(" And GcdKey=G2.TgoGdsKey"));
    }
    if (stock) {
        // The work month from its first day through the work day.
        const QString w = QStringLiteral("%1%2%3")
                              .arg(r.WorkYear, 4, 10, QLatin1Char('0'))
                              .arg(r.WorkMonth, 2, 10, QLatin1Char('0'))
                              .arg(r.WorkDay, 2, 10, QLatin1Char('0'));
        b.add(QStringLiteral(" Left Join (Select GmsGdsKey, ")
              + dialect.moneySum(QStringLiteral("Case When GmsMiSu is Not Null Then GmsMiSu Else 0 End"
                                                " - Case When GmsMcSu is Not Null Then GmsMcSu Else 0 End"))
              + QStringLiteral(" As GmsGdsJego From GdsMast"));
        b.bind(QStringLiteral(" Where GmsYear=?"), int(r.WorkYear))
            .bind(QStringLiteral(" And GmsMon=?"), int(r.WorkMonth))
            .bind(QStringLiteral(" And GmsDay>=0 And GmsDay<=?"), int(r.WorkDay))
            .bind(QStringLiteral(" And GmsDate Between ?"), w.left(6) + QStringLiteral("00"))
            .bind(QStringLiteral(" And ?"), w);
        b.add(QStringLiteral(" Group By GmsGdsKey) J On GcdKey=J.GmsGdsKey"));
    }
    Builder& w = parts.where;
    w.add(QStringLiteral(" Where 1=1"));
    if (!r.SearchText.isEmpty())
        TextSearch(w, r, wordTable, dialect.isSqlite());
    else
        ConditionSearch(w, r);
    if (r.OptNormalOnly == 1)
        w.add(QStringLiteral(" And (GcdPsel1=0 Or GcdPsel1 is Null)"));
    return parts;
}

void Append(Builder& b, const Builder& part)
{
    b.sql += part.sql;
    b.args.insert(b.args.end(), part.args.begin(), part.args.end());
}

// The list's order by mode: missing values first in ascending order and last in descending, as
// the store server sorts; the goods number, unique, settles every tie.
struct OrderColumn {
    const char16_t* name;
    bool descending;
};
std::vector<OrderColumn> OrderColumnsOf(int16_t mode)
{
    switch (mode) {
    case 0: return {{u"GcdNo", false}};
    case 1: return {{u"GcdName", false}, {u"GcdKyg", false}, {u"GcdNo", false}};
    case 2: return {{u"GcdBarCode", false}, {u"GcdNo", false}};
    case 3: return {{u"LmcDate", true}, {u"GcdNo", false}};
    default: return {};
    }
}

// The clause is made from the columns, so that a page read after a row's order values follows the
// order the list is sorted in. The goods number, never missing, needs no place for missing values.
QString OrderClause(int16_t mode)
{
    QStringList terms;
    for (const OrderColumn& c : OrderColumnsOf(mode)) {
        QString term = QString::fromUtf16(c.name);
        if (c.descending)
            term += QStringLiteral(" Desc NULLS LAST");
        else if (term != u"GcdNo")
            term += QStringLiteral(" NULLS FIRST");
        terms << term;
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" Order by ") + terms.join(QStringLiteral(", "));
}

// The rows strictly after (or before) a row in the list's order, by its order values: a
// condition on the order columns, so that a page costs the same wherever it starts. A missing
// value is placed as the order places it (first ascending, last descending), never compared.
void BeyondMark(Builder& b, const std::vector<OrderColumn>& cols, const GoodsRowMark& mark, bool after)
{
    QStringList terms;
    SqlArgs args;
    QString same;   // the columns before the current one equal the mark's
    SqlArgs sameArgs;
    for (std::size_t i = 0; i < cols.size() && i < mark.values.size(); ++i) {
        const QString c = QString::fromUtf16(cols[i].name);
        const SqlValue& v = mark.values[i];
        const bool null = v.variant().isNull();
        // Missing values lead an ascending column and close a descending one.
        const bool nullsLead = !cols[i].descending;
        const bool greater = after != cols[i].descending;
        QString beyond;
        SqlArgs beyondArgs;
        if (null) {
            if (after == nullsLead)
                beyond = c + QStringLiteral(" Is Not Null");
        } else {
            beyond = QStringLiteral("%1 %2 ?").arg(c, greater ? QStringLiteral(">") : QStringLiteral("<"));
            beyondArgs.push_back(v);
            if (after != nullsLead)
                beyond = u'(' + beyond + QStringLiteral(" Or ") + c + QStringLiteral(" Is Null)");
        }
        if (!beyond.isEmpty()) {
            terms << (same.isEmpty() ? beyond : same + QStringLiteral(" And ") + beyond);
            args.insert(args.end(), sameArgs.begin(), sameArgs.end());
            args.insert(args.end(), beyondArgs.begin(), beyondArgs.end());
        }
        same += (same.isEmpty() ? QString() : QStringLiteral(" And ")) + (null ? c + QStringLiteral(" Is Null") : c + QStringLiteral(" = ?"));
        if (!null)
            sameArgs.push_back(v);
    }
    b.add(QStringLiteral(" And (") + (terms.isEmpty() ? QStringLiteral("1=0") : u'(' + terms.join(QStringLiteral(") Or (")) + u')') + u')');
    for (SqlValue& v : args)
        b.args.push_back(std::move(v));
}

} // namespace

GoodsStatement BuildGoodsQuery(const GoodsSearchRequest& r, const Dialect& dialect, bool wordTable)
{
    const SearchParts parts = GoodsSearchParts(r, dialect, wordTable);
    Builder b = parts.head;
    Append(b, parts.joins);
    Append(b, parts.where);
    b.add(OrderClause(r.SearchMode));
    return {b.sql, b.args};
}

bool GoodsListPages(int16_t mode)
{
    return !OrderColumnsOf(mode).empty();
}

bool GoodsOrderWalks(const GoodsSearchRequest& r)
{
    bool barcodeForm = false;
    const QString t = GoodsSearchTextOf(r.SearchText, &barcodeForm);
    return (r.SearchMode == 0 || r.SearchMode == 1) && !t.isEmpty() && !barcodeForm && ShortWord(t)
        && !(r.Panel.MonthSpan >= 0 && r.Panel.MonthSpan <= 2);
}

GoodsStatement BuildGoodsPage(const GoodsSearchRequest& r, const Dialect& dialect, bool wordTable, const GoodsPageBounds& bounds)
{
    const std::vector<OrderColumn> cols = OrderColumnsOf(r.SearchMode);
    // Where the order is the goods table's own, the page is taken from the goods found before
    // the partner's joins: a short word finds tens of thousands, and joining each of them to
    // take a page of them costs seconds.
    const bool goodsFirst = r.SearchMode != 3 && !LastPurchase(r);
    const SearchParts parts = GoodsSearchParts(r, dialect, wordTable, goodsFirst && bounds.rows > 0 && !dialect.isSqlite());
    // SQLite's walk takes the name order's index only (its number order's holds no key).
    const bool walk = bounds.walkRows > 0 && goodsFirst && !bounds.after && !bounds.through && !(dialect.isSqlite() && r.SearchMode != 1);
    Builder b = parts.head;
    if (walk && dialect.isSqlite() && wordTable && r.SearchMode == 1) {
        // SQLite's walk: the goods holding the word's pieces, taken along the name order's index
        // (it holds the key: no goods row is read for one that is left out) as far as four pages,
        // then read whole. The key's plain comparison would take the key's own index instead.
        bool barcodeForm = false;
        const QString t = GoodsSearchTextOf(r.SearchText, &barcodeForm);
        b.add(QStringLiteral(" From (Select * From (Select * From GdsCode Where rowid In (Select rowid From GdsCode Where 1=1"));
        WordIndexPart(b, t, r.OptMulti == 1 ? t.split(u' ', Qt::SkipEmptyParts) : QStringList(), barcodeForm, true, QStringLiteral("+GcdKey"));
        b.add(OrderClause(r.SearchMode))
            .bind(QStringLiteral(" LIMIT ?)) GdsCode"), bounds.rows > 0 ? std::min(bounds.walkRows, 4 * bounds.rows) : bounds.walkRows);
    } else if (walk)
        b.add(QStringLiteral(" From (Select * From (Select * From GdsCode") + OrderClause(r.SearchMode))
            .bind(QStringLiteral(" LIMIT ?) GdsCode"), bounds.walkRows);
    else if (goodsFirst)
        b.add(QStringLiteral(" From (Select * From GdsCode"));
    else
        Append(b, parts.joins);
    Append(b, walk ? GoodsSearchParts(r, dialect, false).where : parts.where);
    if (bounds.after)
        BeyondMark(b, cols, *bounds.after, true);
    if (bounds.through) {
        // Up to the row and the row itself: its goods number is the list's own.
        b.add(QStringLiteral(" And (GcdNo = ? Or ("));
        b.args.push_back(bounds.through->values.back());
        Builder before;
        BeyondMark(before, cols, *bounds.through, false);
        b.add(before.sql.mid(5) + QStringLiteral("))"));
        b.args.insert(b.args.end(), before.args.begin(), before.args.end());
    }
    if (bounds.markedSide == 1 || bounds.markedSide == 2) {
        // The partner's price or mark of the side, as the list's columns show them.
        const bool in = bounds.markedSide == 1;
        b.bind(QStringLiteral(" And (Exists (Select 1 From TrsGods M Where M.TgoIO=? And M.TgoTrsKey=?"), int(bounds.markedSide))
            .args.push_back(r.PartnerKey);
        b.add(QStringLiteral(" And M.TgoGdsKey=GcdKey And M.TgoSelt = 1) Or Exists (Select 1 From TrsPris P Where P.TpsTrsKey=?"));
        b.args.push_back(r.PartnerKey);
        b.add(in ? QStringLiteral(" And P.TpsGdsKey=GcdKey And (P.TpsMeip1 <> 0 Or P.TpsMeip2 <> 0)))")
                 : QStringLiteral(" And P.TpsGdsKey=GcdKey And (P.TpsMech1 <> 0 Or P.TpsMech2 <> 0)))"));
    }
    b.add(OrderClause(r.SearchMode));
    if (bounds.rows > 0)
        b.bind(QStringLiteral(" LIMIT ?"), bounds.rows);
    if (goodsFirst) {
        b.add(QStringLiteral(") GdsCode"));
        Builder joins = parts.joins;
        joins.sql.remove(0, QStringLiteral(" From GdsCode").size());
        Append(b, joins);
        b.add(OrderClause(r.SearchMode));
    }
    return {b.sql, b.args};
}

GoodsRowMark GoodsMarkOf(const Recordset& rs, int16_t mode)
{
    GoodsRowMark mark;
    for (const OrderColumn& c : OrderColumnsOf(mode))
        mark.values.push_back(SqlValue::ofRead(rs.value(QString::fromUtf16(c.name))));
    return mark;
}

void ClearGoodsConditions(GdsSetConditionsRec& record)
{
    record = GdsSetConditionsRec();
}

QString PartnerGoodsNoPartnerText()
{
    return QStringLiteral("거래처가 지정되지 않아 거래상품을 등록할 수 없습니다.");
}

void WritePartnerGoods(Connection& conn, int16_t side, Currency trsKey, Currency goodsKey, int mark)
{
    // Rows under partner 0 belong to no partner and would show as every lookup's marks.
    if (trsKey.isZero())
        throw PosError(kErrPartnerGoodsNoPartner, PartnerGoodsNoPartnerText());
    conn.beginTrans();
    try {
        conn.execute(QStringLiteral("Delete From TrsGods Where TgoIO=? And TgoTrsKey=? And TgoGdsKey=?"),
                     {int(side), trsKey, goodsKey});
        if (mark == 1)
            conn.execute(QStringLiteral("Insert into TrsGods (TgoIO, TgoTrsKey, TgoGdsKey, TgoSelt, TgoSss1, TgoSss2, "
                                        "TgoSss3, TgoSss4, TgoSss5) Values (?, ?, ?, 1, 0, 0, 0, 0, 0)"),
                         {int(side), trsKey, goodsKey});
        conn.commitTrans();
    } catch (...) {
        // PostgreSQL has aborted the transaction at the failed statement: roll back before anything else.
        if (conn.transDepth() > 0) {
            try {
                conn.rollbackTrans();
            } catch (const PosError&) {
            }
        }
        throw;
    }
}
