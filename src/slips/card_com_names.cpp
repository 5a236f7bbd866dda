/*
 * Turns a card company code into a name by scanning the fixed list of one card network.
 * GetCardComName takes the network from the settings and hands over to CardComName, which sends
 * networks 0 and 2 to CardCodeNameFor and looks the others up through CodeSet. A network without a
 * list and a code without an entry both end in "".
 */
#include "slips/card_com_names.h"

#include "core/settings.h"
#include "slips/closing_report_sql.h"

#include <span>
#include <utility>

namespace {

using Pair = std::pair<const char16_t*, const char16_t*>;

// Networks 0 and 2: the lists the card dialogs name companies by.
const Pair kListVan0[] = {
    {u"0100", u"비씨"},     {u"0200", u"국민"},       {u"0201", u"농협"},       {u"0202", u"수협"},
    {u"0203", u"한미"},     {u"0205", u"우리"},       {u"0206", u"시티"},       {u"0300", u"외환"},
    {u"0301", u"제주"},     {u"0302", u"광주"},       {u"0303", u"전북"},       {u"0304", u"조흥"},
    {u"0309", u"주택"},     {u"0310", u"하나"},       {u"0400", u"삼성"},       {u"0500", u"엘지"},
    {u"0700", u"JCB"},      {u"0800", u"현대"},       {u"0900", u"롯데아멕스"}, {u"1000", u"해외VISA"},
    {u"1100", u"해외MASTER"}, {u"1200", u"롯데백화점"}, {u"1400", u"KT월드패스"}, {u"1500", u"신한"},
    {u"3000", u"리더스"},   {u"3002", u"캐쉬백"},
};

// The same code can mean another company here: 0700 is JCB in kListVan0 but 현대카드 in this list.
// Names repeat too (0122 and 0124 are both 한빛은행), so a name cannot be turned back into one code.
const Pair kListVan2[] = {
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
// Stops the build when a row is lost or added by accident; change the count together with the
// list. It does not check the codes themselves.
static_assert(std::size(kListVan0) == 26 && std::size(kListVan2) == 44);

// N is deduced from the array, so the lists need no end marker.
template <size_t N>
QString Find(const Pair (&list)[N], const QString& code)
{
    // Compares the whole text, and the first match wins. An empty code finds nothing, as the
    // entries all have four digits.
    for (const auto& [c, name] : list)
        if (code == QStringView(c))
            return QString::fromUtf16(name);
    return QString();
}

// The other networks' lists, for the closing reports; networks 0 and 2 use the lists above.
constexpr Pair kKicc[] = {
    {u"0007", u"신한카드"}, {u"0008", u"외환카드"}, {u"0016", u"국민카드"}, {u"0026", u"비씨카드"},
    {u"0027", u"현대카드"}, {u"0028", u"JCB"},      {u"0029", u"엘지카드"}, {u"0031", u"삼성카드"},
    {u"0047", u"롯데카드"}, {u"0048", u"해외DIN"},  {u"0049", u"해외MST"},  {u"0050", u"해외VISA"},
};

// Code 0200 is 해외카드 here but 국민 in kListVan0, so a code means nothing without its network.
constexpr Pair kSmartro[] = {
    {u"0170", u"국민카드사"},   {u"0171", u"농협"},           {u"0172", u"한미은행"},          {u"0173", u"수협"},
    {u"0175", u"우리카드"},     {u"0176", u"씨티은행"},       {u"0177", u"신세계한미"},        {u"0200", u"해외카드"},
    {u"0203", u"해외카드(LG)"}, {u"0300", u"LG카드사"},       {u"0400", u"BC카드사"},          {u"0505", u"외환카드사"},
    {u"0506", u"광주은행"},     {u"0507", u"제주은행"},       {u"0508", u"전북은행"},          {u"0511", u"조흥은행"},
    {u"0514", u"신한은행"},     {u"0516", u"주택은행"},       {u"0521", u"하나은행"},          {u"0522", u"산은캐피탈"},
    {u"1000", u"JCB카드사"},    {u"1100", u"롯데아멕스카드"}, {u"1200", u"현대카드사"},        {u"1300", u"삼성카드사"},
    {u"1400", u"롯데카드"},     {u"7300", u"LG My Point"},    {u"7301", u"LG정유"},            {u"7302", u"LG 보너스클럽"},
    {u"7400", u"OK CashBag"},   {u"7500", u"드림라이프카드"}, {u"8002", u"뱅크타운(수표조회)"}, {u"8003", u"금융결재원(직불)"},
    {u"9100", u"SECUTEC"},      {u"9200", u"KT"},             {u"9300", u"INTERBANK"},         {u"9400", u"KTF"},
};

// There is no entry for 0010, so that code gives "".
constexpr Pair kStarVan[] = {
    {u"0001", u"비씨"}, {u"0002", u"국민"}, {u"0003", u"삼성"}, {u"0004", u"엘지"}, {u"0005", u"외환"},
    {u"0006", u"신한"}, {u"0007", u"롯데"}, {u"0008", u"현대"}, {u"0009", u"우리"}, {u"0011", u"씨티"},
    {u"0012", u"조흥"}, {u"0013", u"전북"}, {u"0014", u"광주"}, {u"0015", u"제주"}, {u"0016", u"농협"},
    {u"0017", u"수협"}, {u"0018", u"인천정유"}, {u"0019", u"농협상품권"}, {u"0020", u"KT월드패스"},
};

// Code 0003 is 외환카드 here and 삼성 in kStarVan.
constexpr Pair kNice[] = {
    {u"0001", u"비씨카드"},  {u"0002", u"국민카드"},  {u"0003", u"외환카드"},     {u"0005", u"신한카드"},
    {u"0006", u"삼성카드"},  {u"0007", u"LG카드"},    {u"0008", u"DIN카드"},      {u"0011", u"축협카드"},
    {u"0012", u"한미카드"},  {u"0013", u"수협카드"},  {u"0015", u"우리카드"},     {u"0016", u"시티카드"},
    {u"0021", u"제주비자"},  {u"0022", u"광주비자"},  {u"0023", u"전북카드"},     {u"0029", u"하나카드"},
    {u"0031", u"해외(JCB)"}, {u"0032", u"해외(다이너스)"}, {u"0033", u"해외(AMX)"}, {u"0034", u"해외(J비자)"},
    {u"0035", u"해외(마스터)"}, {u"0038", u"롯데비자"}, {u"0039", u"신세계(한미)"},
};

// The span points into arrays that live as long as the program, so returning it is valid. Networks
// 0 and 2 also fall to the empty default, which is why CardComName must branch off before coming
// here.
std::span<const Pair> CodeSet(int van)
{
    switch (van) {
    case 1: return kKicc;
    case 5: return kSmartro;
    case 7: return kStarVan;
    case 9: return kNice;
    default: return {};
    }
}

} // namespace

// Network 1 gives "" here although kKicc exists; a caller that needs the other networks has to use
// CardComName.
QString CardCodeNameFor(int16_t vanKind, const QString& code)
{
    if (vanKind == 0)
        return Find(kListVan0, code);
    if (vanKind == 2)
        return Find(kListVan2, code);
    return QString();
}

QString CardComName(int van, const QString& code)
{
    // The cast to int16_t cannot change the value, since just 0 and 2 reach it.
    if (van == 0 || van == 2)
        return CardCodeNameFor(int16_t(van), code);
    // For an unknown network the span is empty, the loop does not run and "" is returned.
    for (const auto& [c, name] : CodeSet(van))
        if (code == QStringView(c))
            return QString::fromUtf16(name);
    return QString();
}

// The setting is read at each call, so the answer follows the current network: "0008" gives 현대
// under 7 and DIN카드 under 9.
QString GetCardComName(const QString& code)
{
    return CardComName(PosSettings.giSetVan, code);
}
