/*
 * Carries the settings record into plain form values and back, and holds the text rules of the
 * boxes. ShowSetupValues fills a form from the record and writes its corrections into that same
 * record, so the caller's copy may differ after a show. GetSetupValues goes the other way in two
 * stages: it checks the connection boxes and parses the numbers, then assigns, so a refusal
 * returns before the record is touched. Connection texts are split by ParseConnText on the way in
 * and joined by MakeConnText on the way out. The remaining functions work from their arguments
 * alone and keep no state.
 */
#include "settings/setup_values.h"

#include "core/pos_error.h"
#include "core/sql_text.h"
#include "core/values.h"

#include <QStringList>
#include <utility>

namespace {

QString num(int v) { return QString::number(v); }
bool isOne(int16_t v) { return v == 1; }
int16_t flag(bool on) { return on ? 1 : 0; }

// An index outside 0..count-1 gives a group with nothing selected; count 3 and index 1 give false,
// true, false.
OptionGroup optionAt(int count, int16_t index)
{
    OptionGroup g(static_cast<size_t>(count), false);
    if (index >= 0 && index < count)
        g[static_cast<size_t>(index)] = true;
    return g;
}

// Out of 0..count-1 the record takes the replacement first.
OptionGroup showOption(int16_t& value, int count, int16_t replacement = 0)
{
    // value is a reference, so the correction reaches the record as well as the form. With count
    // 11 and replacement 3, a stored 11 or -1 becomes 3, while 10 stays.
    if (value < 0 || value >= count)
        value = replacement;
    return optionAt(count, value);
}

// The highest selected index wins; none selected keeps the value.
void readOption(const OptionGroup& g, int16_t& value)
{
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i])
            value = static_cast<int16_t>(i);
}

ConnParts splitConn(const QString& text)
{
    ConnParts p = ParseConnText(text);
    // A text that names no driver is taken as SQLite, so the form has an engine to hand back to
    // SetupConnText on a save.
    if (p.driver.isEmpty())
        p.driver = QString::fromUtf16(kDriverSQLite);
    return p;
}

// LeaveBoxText compares these names whole, case included. A connection box missing from the list
// would go through CleanText and have its quotes changed.
const QString kConnBoxes[] = {
    QStringLiteral("txtMainServer"), QStringLiteral("txtMainDB"), QStringLiteral("txtMainUID"),
    QStringLiteral("txtMainPWD"),    QStringLiteral("txtPosServer"), QStringLiteral("txtPosDB"),
    QStringLiteral("txtPosUID"),     QStringLiteral("txtPosPWD"),
};

// The fallback is shown as it stands and is not held to the 1..9999 range itself: the boxes with
// fallback 0 show 0 after a typed 10000.
struct RangeBox {
    const char16_t* control;
    int fallback;
};
constexpr RangeBox kRangeBoxes[] = {
    {u"txtPosNo", 1}, {u"txtScanPort", 1}, {u"txtSignPortNo", 0}, {u"txtDisPortNo", 0}, {u"txtCoinPortNo", 2},
};

} // namespace

SetupForm ShowSetupValues(PosSettingsRec& s)
{
    SetupForm f;
    if (!s.gsSetMainDB.isEmpty())
        f.main = splitConn(s.gsSetMainDB);
    else
        f.main.driver = QString::fromUtf16(kDriverSQLite);
    // With no local text the local boxes show the main values, and a save stores them for both.
    f.pos = s.gsSetPosDB.isEmpty() ? f.main : splitConn(s.gsSetPosDB);

    f.posNo = num(s.giSetPosNo);
    f.zevId = s.gsSetID;
    f.zevPwd = s.gsSetPWD;
    f.ccBcp = isOne(s.giSetCcBcp);
    f.ccNot = isOne(s.giSetCcNot);
    f.cstAll = isOne(s.giSetCstAll);
    f.keyCheck = isOne(s.giSetKeyCheck);
    f.handScaner = isOne(s.giSetHandScaner);
    // A stored 0 shows as 50, but the record keeps its 0 until GetSetupValues reads the box back.
    // The scan port and the printer wait below differ: there the record is corrected at once.
    f.interVal = s.giSetInterVal == 0 ? QStringLiteral("50") : num(s.giSetInterVal);
    f.scan = s.gsSetScan;
    if (s.giSetScanPort == 0)
        s.giSetScanPort = 1;
    f.scanPort = num(s.giSetScanPort);
    // Any nonzero value counts as on here, whereas the isOne flags treat a 2 as off. A save brings
    // both kinds back to 0 or 1.
    f.scanEvents = s.giSetScanSets != 0;
    f.scanXonOff = isOne(s.giSetScanXonOff);
    f.saupNo = s.gsSaupNo;

    f.pos_ = showOption(s.giSetPos, kSetPosCount);
    f.key = showOption(s.giSetKey, kSetKeyCount);
    f.print = showOption(s.giSetPrint, kSetPrintCount);
    if (s.gsSetPrnPort.isEmpty())
        s.gsSetPrnPort = QStringLiteral("LPT1");
    f.prnPort = s.gsSetPrnPort;
    if (s.giSetPrnWait == 0)
        s.giSetPrnWait = 1;
    f.prnWait = num(s.giSetPrnWait);
    f.disp = showOption(s.giSetDisp, kSetDispCount);
    f.disPortNo = num(s.giSetDisPortNo);
    f.coin = showOption(s.giSetCoin, kSetCoinCount);
    f.coinPortNo = num(s.giSetCoinPortNo);
    f.draw = showOption(s.giSetDraw, kSetDrawCount);

    // An unknown network number falls to kVanNone and not to option 0, so a bad value does not
    // select a card network.
    f.van = showOption(s.giSetVan, kSetVanCount, kVanNone);
    if (s.giSetVanDan < 0 || s.giSetVanDan > 1)
        s.giSetVanDan = 0;
    f.vanDan = s.giSetVanDan == 1;
    f.cdCount = s.gcSetCdCount.toString();
    f.danId = s.gsSetDanId;
    f.serverIp = s.gsSetServerIp;
    f.serverPort = s.gsSetServerPort;
    f.signPad = isOne(s.giSetSignPad);
    f.signPortNo = num(s.giSetSignPortNo);
    f.sign0 = isOne(s.giSetSign0);
    f.drawAuto = isOne(s.giSetDrawAuto);
    return f;
}

std::optional<int16_t> BoxNumber(const QString& text)
{
    // A PosError from either step, the parse or the narrowing to 16 bits, becomes nullopt, so
    // GetSetupValues can refuse the box without a try block of its own.
    try {
        return ToInt16(ReadLeadingCurrency(text));
    } catch (const PosError&) {
        return std::nullopt;
    }
}

QString SetupConnText(const ConnParts& b)
{
    // The fields go in by position: server, driver, uid, pwd, database. They are all strings, so a
    // swapped pair would still compile. The driver alone is passed on untrimmed.
    return MakeConnText(ConnParts{b.server.trimmed(), b.driver, b.uid.trimmed(), b.pwd.trimmed(), b.database.trimmed()});
}

QString ConnBoxesRefusal(const ConnParts& b, QString* control, bool posFrame)
{
    // posFrame changes only the names reported; the check is the same for both frames. The
    // pointers refer into b and are used only during this call.
    const std::pair<const QString*, const char16_t*> boxes[] = {
        {&b.server, posFrame ? u"txtPosServer" : u"txtMainServer"},
        {&b.database, posFrame ? u"txtPosDB" : u"txtMainDB"},
        {&b.uid, posFrame ? u"txtPosUID" : u"txtMainUID"},
        {&b.pwd, posFrame ? u"txtPosPWD" : u"txtMainPWD"},
    };
    // The first offending box in the order above is the one named. control is written only on a
    // refusal and may be null.
    for (const auto& [text, name] : boxes) {
        if (text->contains(u';') || text->contains(u'=')) {
            if (control)
                *control = QString::fromUtf16(name);
            return QStringLiteral("데이타베이스 설정에는 ; 와 = 를 쓸 수 없습니다.");
        }
    }
    return QString();
}

std::optional<SetupRefusal> GetSetupValues(const SetupForm& f, PosSettingsRec& s)
{
    QString control;
    // The main boxes come before the local ones, so when both hold a refused character the main
    // box is named.
    for (bool posFrame : {false, true}) {
        const QString refusal = ConnBoxesRefusal(posFrame ? f.pos : f.main, &control, posFrame);
        if (!refusal.isEmpty())
            return SetupRefusal{refusal, control};
    }
    // Every number first: a refused one leaves the record as it was.
    const std::pair<const QString*, const char16_t*> numbers[] = {
        {&f.posNo, u"txtPosNo"},         {&f.interVal, u"txtInterVal"}, {&f.scanPort, u"txtScanPort"},
        {&f.prnWait, u"txtPrnWait"},     {&f.disPortNo, u"txtDisPortNo"}, {&f.coinPortNo, u"txtCoinPortNo"},
        {&f.signPortNo, u"txtSignPortNo"},
    };
    // values runs parallel to numbers, and the assignments below pick entries by fixed index: 0 is
    // posNo, 3 is prnWait, 6 is signPortNo. Reordering or inserting an entry in numbers means
    // changing those indexes too.
    int16_t values[std::size(numbers)];
    for (size_t i = 0; i < std::size(numbers); ++i) {
        const std::optional<int16_t> v = BoxNumber(*numbers[i].first);
        if (!v)
            return SetupRefusal{QStringLiteral("-32768 부터 32767 까지 입력하세요"), QString::fromUtf16(numbers[i].second)};
        values[i] = *v;
    }
    // Parsed apart from the others because it stays a Currency and is not bound to 16 bits, yet
    // still before the first assignment, so a refusal here also leaves the record alone.
    Currency cdCount;
    try {
        cdCount = ReadLeadingCurrency(f.cdCount);
    } catch (const PosError&) {
        return SetupRefusal{QStringLiteral("카드전문번호가 너무 큽니다."), QStringLiteral("txtCDCount")};
    }

    // No step from here on refuses a value.
    s.gsSetMainDB = SetupConnText(f.main);
    s.gsSetPosDB = SetupConnText(f.pos);
    s.giSetPosNo = values[0];
    s.gsSetID = f.zevId;
    s.gsSetPWD = f.zevPwd;
    s.giSetCcBcp = flag(f.ccBcp);
    s.giSetCcNot = flag(f.ccNot);
    s.giSetCstAll = flag(f.cstAll);
    s.giSetKeyCheck = flag(f.keyCheck);
    s.giSetHandScaner = flag(f.handScaner);
    s.giSetInterVal = values[1];
    s.gsSetScan = f.scan;
    s.giSetScanPort = values[2];
    s.giSetScanSets = flag(f.scanEvents);
    s.giSetScanXonOff = flag(f.scanXonOff);
    s.gsSaupNo = f.saupNo;

    // The fields go in by reference, so a group with nothing selected keeps the choice already in
    // the record.
    readOption(f.pos_, s.giSetPos);
    readOption(f.key, s.giSetKey);
    readOption(f.print, s.giSetPrint);
    s.gsSetPrnPort = f.prnPort;
    s.giSetPrnWait = values[3];
    readOption(f.disp, s.giSetDisp);
    s.giSetDisPortNo = values[4];
    readOption(f.coin, s.giSetCoin);
    s.giSetCoinPortNo = values[5];
    readOption(f.draw, s.giSetDraw);
    readOption(f.van, s.giSetVan);

    s.giSetVanDan = flag(f.vanDan);
    s.gcSetCdCount = cdCount;
    s.gsSetDanId = f.danId;
    s.gsSetServerIp = f.serverIp;
    s.gsSetServerPort = f.serverPort;
    s.giSetSignPad = flag(f.signPad);
    s.giSetSignPortNo = values[6];
    s.giSetSign0 = flag(f.sign0);
    s.giSetDrawAuto = flag(f.drawAuto);
    return std::nullopt;
}

QString LeaveBoxText(const QString& control, const QString& text)
{
    for (const QString& box : kConnBoxes)
        if (box == control)
            return text.trimmed();   // passwords may hold quotes: they are not ticked
    const QString clean = CleanText(text);
    for (const RangeBox& r : kRangeBoxes) {
        if (QStringView(r.control) != control)
            continue;
        const Currency n = ParseAmount(clean);
        // For txtCoinPortNo an amount of 0 or 10000 gives "2", while 9999 is still accepted.
        if (n < Currency::fromInt(1) || n > Currency::fromInt(9999))
            return num(r.fallback);
        return n.toString();
    }
    // Boxes in neither list get the cleaning alone, with no range check.
    return clean;
}

std::optional<AgentDefaults> LocalAgentDefaults(int16_t van)
{
    const QString loopback = QStringLiteral("127.0.0.1");
    // The three networks listed share the loopback address and differ in the port. The default
    // branch makes callers test for a value before filling any box.
    switch (van) {
    case 1: return AgentDefaults{QString(), loopback, QStringLiteral("80")};
    case 5: return AgentDefaults{QString(), loopback, QStringLiteral("13855")};
    case 10: return AgentDefaults{QString(), loopback, QStringLiteral("1515")};
    default: return std::nullopt;
    }
}

QString DeviceNotesText()
{
    static const char16_t* const lines[] = {
        u"",
        u"< KIS >",
        u"- 키보드(PP311SM/Speed 115,200) 세팅은 PP301BU 로",
        u"- 사인패드(KIS-SP100/Speed 57,600)",
        u"- 최초키다운로드 버튼 활성화",
        u"- C:\\Program Files\\KisAgent\\AgndInfo.ini 파일내 KeyDownDate= 값을 삭제한 다음 재실행",
        u"",
        u"< KICC >",
        u"- 리더기(ED-947/Speed 57,600,Port 80)",
        u"- 사인패드(EasyPad 서명패드,",
        u"           EP-635,EP-635S,EP-622,EP-681,EP-731N/Speed 57,600)",
        u"- 소캣에러 #10013 -> 웹서버를 종료할것 (웹서버포트 충돌)",
        u"- EasyCard 서버포트 변경 방법",
        u"- C:\\Program Files\\Kicc\\EasyCard2\\Setup.ini 파일내 HTTPPORT=포트번호 입력",
        u"",
        u"< SMARTRO >",
        u"- 리더기(STM-D541(U)/Speed 115,200)",
        u"- 사인패드(SMT-D123U/Speed 38,400)",
        u"- 설정비번8315",
        u"", u"", u"", u"",
    };
    QString text;
    // CR LF follows the last line too, so the text ends with a line break.
    for (const char16_t* line : lines)
        text += QString::fromUtf16(line) + QStringLiteral("\r\n");
    return text;
}
