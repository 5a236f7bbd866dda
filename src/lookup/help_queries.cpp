/*
 * Builds SQL text and its bound values side by side for the partner, customer, extra-code and
 * goods lists; running the statement is left to the caller. A query function starts from a fixed
 * Select, appends a condition for each filter that is set and ends with the Order by. The values
 * are positional: whatever adds a ? to Sql must add its value to Args at the same point in the
 * order. Two small functions translate between a price class number and its text through one
 * shared table.
 */
#include "lookup/help_queries.h"

#include "core/text_width.h"
#include "core/values.h"

namespace {

// The position is the meaning: entry n - 1 is the text for class n. Inserting or reordering an
// entry changes both directions of the translation.
const char16_t* const kPriceClasses[] = {u"판매#A", u"판매#B", u"판매#C", u"특판#A", u"특판#B", u"특판#C", u"소매#A"};

constexpr QChar kColumnGap = QChar(0x1F);   // the unit separator

// The typed text is made literal before the % signs go around it, so the outer two stay wildcards.
// The result belongs in a condition that has Escape '\'.
QString Contains(const QString& text) { return u'%' + LikeLiteralText(text) + u'%'; }

// "(lower(c) Like lower(?) Escape '\' Or ...)" over the expressions, each bound to pattern.
void AnyLike(PartnerStatement& st, const QStringList& exprs, const QString& pattern)
{
    QStringList parts;
    for (const QString& e : exprs) {
        parts << QStringLiteral("lower(%1) Like lower(?) Escape '\\'").arg(e);
        // One value per expression, in the order of the placeholders: 14 expressions take 14
        // copies of the pattern.
        st.Args.push_back(SqlValue(pattern));
    }
    st.Sql += QStringLiteral("And (") + parts.join(QStringLiteral(" Or ")) + QStringLiteral(") ");
}

} // namespace

PartnerStatement PartnerHelpQuery(PartnerHelpRequest& req)
{
    PartnerStatement st;
    bool personFilter = false;
    if (!req.text.isEmpty() && req.text.endsWith(u';')) {
        // The closing ; is a command and must not reach the pattern. "kim;" with a person key
        // seeks "kim" among that person's partners, ";" alone leaves no text and lists them all,
        // and without a key the ; is simply dropped.
        req.text.chop(1);
        req.text = req.text.trimmed();
        personFilter = !req.psnKey.isZero();
    }
    if (req.side12 && !req.psnKey.isZero())
        personFilter = true;
    // The partner window reads these columns by position, 0 for TcdKey to 14 for PcdName, so a new
    // column belongs at the end.
    st.Sql = QStringLiteral("Select TcdKey, TcdIO, TcdNo, TcdDegree, TcdSel2, TcdName, TcdPsn, TcdUpjong, TcdDepyo, "
                            "TcdSaupNo, TcdTele1, TcdTele2, TcdMbTele, PcdKey, PcdName ");
    if (personFilter) {
        st.Sql += QStringLiteral("From TrsCode Inner Join PsnCode On TcdPsnKey=PcdKey Where TcdPsnKey=? ");
        // Bound first, because its ? stands in the Where ahead of those for the text.
        st.Args.push_back(SqlValue(req.psnKey));
    } else {
        // Partners without a person in charge stay in the list.
        st.Sql += QStringLiteral("From TrsCode Left Join PsnCode On TcdPsnKey=PcdKey Where 1=1 ");
    }
    // Both branches above leave an open Where, if need be just 1=1, so each filter from here on
    // can begin with And.
    if (req.direction == 1)
        st.Sql += QStringLiteral("And TcdIO=0 ");
    else if (req.direction == 2)
        st.Sql += QStringLiteral("And TcdIO=1 ");
    else
        st.Sql += QStringLiteral("And (TcdIO=0 Or TcdIO=1) ");
    if (!req.text.isEmpty()) {
        // Each column as stored and with its blanks removed.
        QStringList exprs;
        // Seven columns in two forms give 14 expressions. A stored "02 123" is found by "02 1"
        // through the plain form and by "021" through the one without blanks.
        for (const char* c : {"TcdName", "TcdPsn", "TcdDepyo", "TcdSaupNo", "TcdTele1", "TcdTele2", "TcdMbTele"})
            exprs << QString::fromLatin1(c) << QStringLiteral("Replace(%1,' ','')").arg(QString::fromLatin1(c));
        AnyLike(st, exprs, Contains(req.text));
    }
    req.text.clear();
    if (req.normalOnly)
        st.Sql += QStringLiteral("And ((TcdDegree=0) Or (TcdDegree is Null)) ");
    if (req.order == 0)
        st.Sql += QStringLiteral("Order by TcdNo, TcdKey ");
    else if (req.order == 1)
        st.Sql += QStringLiteral("Order by TcdName, TcdPsn, TcdKey ");
    else
        st.Sql += QStringLiteral("Order by TcdPsn, TcdKey ");
    return st;
}

QString PartnerPriceClassText(int sel2)
{
    // Class 1 reads entry 0 and class 7 entry 6; 0, 8 or a negative number stops at the test and
    // never reaches the table.
    return sel2 >= 1 && sel2 <= 7 ? QString::fromUtf16(kPriceClasses[sel2 - 1]) : QString();
}

int PickedLevelOfClass(const QString& cls)
{
    // The seventh class is left out of the loop, so it gives 0 like an unknown text.
    for (int i = 0; i < 6; ++i)
        if (cls == QString::fromUtf16(kPriceClasses[i]))
            return i + 1;
    return 0;
}

PartnerStatement CustomerHelpQuery(const CustomerHelpRequest& req)
{
    PartnerStatement st;
    st.Sql = QStringLiteral("Select CcdKey, CcdNo, CcdName, CcdBarcode, CcdEmail, CcdTel, CcdHp, CcdJuso, CcdDegree, "
                            "CcdSss1, CcdSss5 From CstCode Where CcdKey>0 ");
    // A phone search wins: with phoneKind 1 or 2 the plain text is not looked at, even when it is
    // filled.
    if (req.phoneKind == 1 || req.phoneKind == 2) {
        const QString lit = LikeLiteralText(req.phoneText);
        // For 5678, kind 1 gives %5678% and also finds 010-5678-1234, while kind 2 gives %5678 and
        // wants it at the end. Hyphens are removed from the stored side alone, so phoneText has to
        // come without them.
        const QString pattern = req.phoneKind == 1 ? u'%' + lit + u'%' : u'%' + lit;
        st.Sql += QStringLiteral("And (CcdNo=? Or Replace(CcdTel,'-','') Like ? Escape '\\' "
                                 "Or Replace(CcdHp,'-','') Like ? Escape '\\') ");
        st.Args = {SqlValue(int(ParseLongText(req.phoneText))), SqlValue(pattern), SqlValue(pattern)};
    } else if (QString t = StripBlanks(req.text); !t.isEmpty()) {
        // The seven columns joined with a separator nobody types, blanks removed once: a match in
        // one column is a match in the joined text and none can span two, and the scan of a large
        // customer table does one replace and one comparison per row instead of seven.
        t.remove(kColumnGap);
        QStringList cols;
        // A null joined with || makes the whole text null, so without coalesce one empty column
        // would hide the customer from the search.
        for (const char* c : {"CcdName", "CcdEmail", "CcdBarcode", "CcdTel", "CcdHp", "CcdJuso", "CcdBigo"})
            cols << QStringLiteral("coalesce(%1,'')").arg(QString::fromLatin1(c));
        st.Sql += QStringLiteral("And lower(Replace(") + cols.join(QStringLiteral(" || ? || ")) +
                  QStringLiteral(",' ','')) Like lower(?) Escape '\\' ");
        // Seven columns have six gaps, and their placeholders come before the one for the pattern.
        for (int i = 0; i < 6; ++i)
            st.Args.push_back(SqlValue(QString(kColumnGap)));
        st.Args.push_back(SqlValue(Contains(t)));
    }
    if (req.normalOnly)
        st.Sql += QStringLiteral("And ((CcdSss5=0) Or (CcdSss5 is Null)) ");
    const char* const orders[] = {"Order By CcdNo ", "Order By CcdName, CcdNo ", "Order By CcdEmail, CcdNo ",
                                  "Order By CcdBarcode, CcdNo "};
    st.Sql += QString::fromLatin1(orders[req.order >= 0 && req.order <= 3 ? req.order : 0]);
    return st;
}

// levelView counts only when levels is set. Number 1230000000 passes both views, 1234560000 the
// medium one alone and 1234567890 neither.
PartnerStatement ExtCodeQuery(int category, const QString& nameFilter, bool levels, int levelView, int order)
{
    PartnerStatement st;
    st.Sql = QStringLiteral("Select EcdKey, EcdNo, EcdName, EcdJata, EcdGrub, EcdBigo From ExtCode Where EcdIO=? ");
    st.Args.push_back(SqlValue(category));
    if (!nameFilter.isEmpty()) {
        st.Sql += QStringLiteral("And lower(EcdName) Like lower(?) Escape '\\' ");
        st.Args.push_back(SqlValue(Contains(nameFilter)));
    }
    // Medium view: the last four of the ten digits are zero; large view: the last seven.
    if (levels && levelView == 1)
        st.Sql += QStringLiteral("And EcdNo % 10000 = 0 ");
    else if (levels && levelView == 2)
        st.Sql += QStringLiteral("And EcdNo % 10000000 = 0 ");
    const char* const orders[] = {"Order by EcdNo ", "Order by EcdName, EcdNo ", "Order by EcdBigo, EcdNo "};
    st.Sql += QString::fromLatin1(orders[order >= 0 && order <= 2 ? order : 0]);
    return st;
}

PartnerStatement GoodsQuickQuery(const QString& numberText)
{
    PartnerStatement st;
    // Goods without a purchase partner still appear.
    st.Sql = QStringLiteral("Select A.GcdKey, A.GcdNo, A.GcdBarCode, A.GcdName, A.GcdKyg, A.GcdMech, A.GcdMech2, B.TcdName "
                            "From GdsCode A Left Join TrsCode B On A.GcdMeipKey=B.TcdKey Where 1=1");
    const double n = ReadLeadingNumber(numberText);
    // The range is tested first, so int(n) is taken of a small number only; 2.5 fails the last
    // test. "7" asks for name range 7, "880" for a barcode part, and "25" meets neither condition
    // and lists all goods.
    if (n >= 1 && n <= 16 && n == int(n))
        st.Sql += InitialRangeCondition(QStringLiteral("A.GcdName"), int(n));
    if (numberText.size() >= 3) {
        st.Sql += QStringLiteral(" And A.GcdBarCode Like ? Escape '\\'");
        st.Args.push_back(SqlValue(Contains(numberText)));
    }
    st.Sql += QStringLiteral(" Order By A.GcdName, A.GcdKey");
    return st;
}
