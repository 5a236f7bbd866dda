#include "van/card_codes.h"

#include "van/van_steps.h"

#include <utility>

namespace {

using CodeName = std::pair<const char16_t*, const char16_t*>;

const CodeName kListVan0[] = {
    {u"0100", u"비씨"},     {u"0200", u"국민"},       {u"0201", u"농협"},       {u"0202", u"수협"},
    {u"0203", u"한미"},     {u"0205", u"우리"},       {u"0206", u"시티"},       {u"0300", u"외환"},
    {u"0301", u"제주"},     {u"0302", u"광주"},       {u"0303", u"전북"},       {u"0304", u"조흥"},
    {u"0309", u"주택"},     {u"0310", u"하나"},       {u"0400", u"삼성"},       {u"0500", u"엘지"},
    {u"0700", u"JCB"},      {u"0800", u"현대"},       {u"0900", u"롯데아멕스"}, {u"1000", u"해외VISA"},
    {u"1100", u"해외MASTER"}, {u"1200", u"롯데백화점"}, {u"1400", u"KT월드패스"}, {u"1500", u"신한"},
    {u"3000", u"리더스"},   {u"3002", u"캐쉬백"},
};

const CodeName kListVan2[] = {
    {u"0100", u"비씨카드"},   {u"0103", u"기업은행"},   {u"0106", u"주택은행"},   {u"0111", u"농협중앙회"},
    {u"0121", u"조흥은행"},   {u"0122", u"한빛은행"},   {u"0123", u"제일은행"},   {u"0124", u"한빛은행"},
    {u"0125", u"서울은행"},   {u"0131", u"대구은행"},   {u"0132", u"부산은행"},   {u"0133", u"하나은행"},
    {u"0136", u"한미은행"},   {u"0139", u"경남은행"},   {u"0204", u"국민카드"},   {u"0207", u"수협중앙회"},
    {u"0216", u"축협중앙회"}, {u"0227", u"한미은행"},   {u"0281", u"하나은행"},   {u"0283", u"평화은행"},
    {u"0305", u"외환은행"},   {u"0326", u"신한카드"},   {u"0329", u"주택은행"},   {u"0334", u"광주은행"},
    {u"0335", u"제주은행"},   {u"0337", u"전북은행"},   {u"0338", u"강원은행"},   {u"0400", u"삼성카드"},
    {u"0500", u"LG카드"},     {u"0600", u"JCB카드"},    {u"0700", u"현대카드"},   {u"0800", u"동양카드"},
    {u"0900", u"VISA카드"},   {u"1000", u"MASTER카드"}, {u"1100", u"현대카드"},   {u"1200", u"SK카드"},
    {u"1300", u"롯데카드"},   {u"1400", u"현대오일뱅크"}, {u"1500", u"인천정유"}, {u"1600", u"롯데백화점"},
    {u"1700", u"현대백화점"}, {u"5001", u"클럽퍼펙트"}, {u"5002", u"신보람카드"}, {u"9999", u"기타"},
};
static_assert(std::size(kListVan0) == 26 && std::size(kListVan2) == 44);

template <size_t N>
QString Find(const CodeName (&list)[N], const QString& code)
{
    for (const auto& [c, name] : list)
        if (code == QStringView(c))
            return QString::fromUtf16(name);
    return QString();
}

} // namespace

QString CardCodeNameFor(int16_t vanKind, const QString& code)
{
    if (vanKind == 0)
        return Find(kListVan0, code);
    if (vanKind == 2)
        return Find(kListVan2, code);
    return QString();
}

QString GetCardCodeName(const QString& code)
{
    return CardCodeNameFor(VanKind(), code);
}

QString MaskCardNumber(const QString& cardText)
{
    QString card = cardText.trimmed();
    const qsizetype eq = card.indexOf(u'=');
    if (eq >= 0)
        card.truncate(eq);
    if (card.isEmpty() || card.contains(u'*'))
        return card;
    if (card.size() >= 11)
        return card.left(6) + QStringLiteral("******") + card.right(4);
    if (card.size() <= 4)
        return QString(card.size(), u'*');
    return QString(card.size() - 4, u'*') + card.right(4);
}
