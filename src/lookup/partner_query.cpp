/*
 * Builds the SQL text and bound arguments of one partner listing and turns stored partner values
 * into the short texts a row shows. PartnerQuery joins fixed pieces in SQL order, taking the name
 * range from InitialRangeCondition and the escaped search text from LikeLiteralText.
 * PartnerClassText and PriceLevelOfClass read one class table in opposite directions.
 */
#include "lookup/partner_query.h"

namespace {

// Range conditions; each begins with a blank, the last one ("#") ends without one.
const char16_t* const kRanges[] = {
    u" And TcdName >='가' And TcdName <'나' ", u" And TcdName >='나' And TcdName <'다' ",
    u" And TcdName >='다' And TcdName <'라' ", u" And TcdName >='라' And TcdName <'마' ",
    u" And TcdName >='마' And TcdName <'바' ", u" And TcdName >='바' And TcdName <'사' ",
    u" And TcdName >='사' And TcdName <'아' ", u" And TcdName >='아' And TcdName <'자' ",
    u" And TcdName >='자' And TcdName <'차' ", u" And TcdName >='차' And TcdName <'카' ",
    u" And TcdName >='카' And TcdName <'타' ", u" And TcdName >='타' And TcdName <'파' ",
    u" And TcdName >='파' And TcdName <'하' ", u" And TcdName >='하' And TcdName <='힣' ",
    u" And TcdName >='A' And TcdName <='Z' ",  u" And TcdName <='가'",
};

// The position carries the meaning: TcdSel2 3 gives "판#C", and "판#C" gives price level 3.
// Reordering the entries changes both results.
const char16_t* const kClasses[] = {u"판#A", u"판#B", u"판#C", u"특#A", u"특#B", u"특#C", u"소#A"};

} // namespace

QString InitialRangeCondition(const QString& column, int range)
{
    if (range < 1 || range > 16)
        return QString();
    return QString::fromUtf16(kRanges[range - 1]).replace(QStringLiteral("TcdName"), column);
}

QString LikeLiteralText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The escape character is escaped too, so "5%\" becomes "5\%\\" and matches only itself.
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

PartnerStatement PartnerQuery(int order, int side, QString& text, int range)
{
    PartnerStatement st;
    // Partners without a person in charge stay in the list (outer join).
    st.Sql = QStringLiteral("Select TcdKey,TcdIO,TcdNo,TcdName,TcdPsn,TcdUpjong,TcdSel2,PcdKey,PcdName "
                            "From TrsCode Left Join PsnCode On TcdPsnKey=PcdKey Where ");
    // Every branch supplies a condition, so the later pieces can start with "And". The brackets
    // keep the Or from swallowing those conditions.
    if (side == 1)
        st.Sql += QStringLiteral("TcdIO=0 ");
    else if (side == 2)
        st.Sql += QStringLiteral("TcdIO=1 ");
    else
        st.Sql += QStringLiteral("(TcdIO=0 Or TcdIO=1) ");
    if (!text.isEmpty()) {
        // The typed text is bound and matched literally; both sides folded by the same engine.
        st.Sql += QStringLiteral("And (lower(TcdName) Like lower(?) Escape '\\' "
                                 "Or lower(TcdPsn) Like lower(?) Escape '\\') ");
        const QString pattern = u'%' + LikeLiteralText(text) + u'%';
        // Bound twice, once for each "?" in the condition above.
        st.Args = {SqlValue(pattern), SqlValue(pattern)};
    }
    text.clear();
    st.Sql += InitialRangeCondition(QStringLiteral("TcdName"), range);
    if (order == 0)
        st.Sql += QStringLiteral("Order by TcdNo ");
    else if (order == 1)
        st.Sql += QStringLiteral("Order by TcdName, TcdNo ");
    else
        st.Sql += QStringLiteral("Order by TcdPsn, TcdNo ");
    return st;
}

QString PartnerNumberText(Currency number, int io)
{
    // A number text "42" gives "000042", while "1234567" gives "234567".
    QString s = (QStringLiteral("000000") + number.toString()).right(6);
    if (io == 0)
        s += u'~';
    return s;
}

QString PartnerClassText(int sel2)
{
    return sel2 >= 1 && sel2 <= 7 ? QString::fromUtf16(kClasses[sel2 - 1]) : QString();
}

int PriceLevelOfClass(const QString& cls)
{
    // Stops before the seventh class, so "소#A" gives 0, just as an unknown text does.
    for (int i = 0; i < 6; ++i)
        if (cls == QString::fromUtf16(kClasses[i]))
            return i + 1;
    return 0;
}
