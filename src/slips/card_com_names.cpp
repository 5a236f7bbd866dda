#include "core/settings.h"
#include "slips/closing_report_sql.h"
#include "van/card_codes.h"

#include <span>
#include <utility>

namespace {

using Pair = std::pair<const char16_t*, const char16_t*>;

// Each card network numbers the issuers its own way; networks 0 and 2 use the lists the card
// dialogs already name companies by (van/card_codes).
constexpr Pair kKicc[] = {
    {u"0007", u"신한카드"}, {u"0008", u"외환카드"}, {u"0016", u"국민카드"}, {u"0026", u"비씨카드"},
    {u"0027", u"현대카드"}, {u"0028", u"JCB"},      {u"0029", u"엘지카드"}, {u"0031", u"삼성카드"},
    {u"0047", u"롯데카드"}, {u"0048", u"해외DIN"},  {u"0049", u"해외MST"},  {u"0050", u"해외VISA"},
};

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

constexpr Pair kStarVan[] = {
    {u"0001", u"비씨"}, {u"0002", u"국민"}, {u"0003", u"삼성"}, {u"0004", u"엘지"}, {u"0005", u"외환"},
    {u"0006", u"신한"}, {u"0007", u"롯데"}, {u"0008", u"현대"}, {u"0009", u"우리"}, {u"0011", u"씨티"},
    {u"0012", u"조흥"}, {u"0013", u"전북"}, {u"0014", u"광주"}, {u"0015", u"제주"}, {u"0016", u"농협"},
    {u"0017", u"수협"}, {u"0018", u"인천정유"}, {u"0019", u"농협상품권"}, {u"0020", u"KT월드패스"},
};

constexpr Pair kNice[] = {
    {u"0001", u"비씨카드"},  {u"0002", u"국민카드"},  {u"0003", u"외환카드"},     {u"0005", u"신한카드"},
    {u"0006", u"삼성카드"},  {u"0007", u"LG카드"},    {u"0008", u"DIN카드"},      {u"0011", u"축협카드"},
    {u"0012", u"한미카드"},  {u"0013", u"수협카드"},  {u"0015", u"우리카드"},     {u"0016", u"시티카드"},
    {u"0021", u"제주비자"},  {u"0022", u"광주비자"},  {u"0023", u"전북카드"},     {u"0029", u"하나카드"},
    {u"0031", u"해외(JCB)"}, {u"0032", u"해외(다이너스)"}, {u"0033", u"해외(AMX)"}, {u"0034", u"해외(J비자)"},
    {u"0035", u"해외(마스터)"}, {u"0038", u"롯데비자"}, {u"0039", u"신세계(한미)"},
};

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

QString CardComName(int van, const QString& code)
{
    if (van == 0 || van == 2)
        return CardCodeNameFor(int16_t(van), code);
    for (const auto& [c, name] : CodeSet(van))
        if (code == QStringView(c))
            return QString::fromUtf16(name);
    return QString();
}

QString GetCardComName(const QString& code)
{
    return CardComName(PosSettings.giSetVan, code);
}
