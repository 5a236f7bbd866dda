/*
 * Converts between the settings record and the plain values of the older settings window, without
 * touching a widget. LoadConfigForm turns the record into texts, ticks and list positions, and
 * ApplyConfigForm goes the other way, parsing its numeric boxes before it assigns a field. The
 * entry lists give both what is shown and the bounds a stored position is checked against, because
 * the position itself is the stored value. VanChosenRule and SignPadRule keep no state: they
 * return just the box texts that are to change, and the caller puts them on screen.
 */
#include "settings/config_values.h"

namespace {

QStringList entries(std::initializer_list<const char16_t*> items)
{
    QStringList l;
    for (const char16_t* i : items)
        l << QString::fromUtf16(i);
    return l;
}

// A value outside the list becomes -1, which a combo box takes as no selection. With the 3 coin
// entries, 2 stays 2, while 3 and -4 both give -1.
int shownPosition(int16_t value, const QStringList& list) { return value >= 0 && value < list.size() ? value : -1; }

// The counterpart of shownPosition: -1 leaves the record alone. A stored 9 in a list of 6 is shown
// as no entry and is still 9 after a save in which the list was not touched.
void storePosition(int position, int16_t& value)
{
    if (position >= 0)
        value = static_cast<int16_t>(position);
}

// The card networks are reached through the agent on this terminal.
const QString kAgentAddress = QStringLiteral("127.0.0.1");

} // namespace

const QStringList& ConfigVanEntries()
{
    // The order must not change: giSetVan stores the position, and VanChosenRule and SignPadRule
    // test it by number (1 Kicc, 2 금융결제원, 5 스마트로, 8 Koces, 9 나이스). An entry put in the middle
    // would give stored records another network.
    static const QStringList l = entries({u"(주)엔씨밴", u"Kicc", u"금융결제원", u"사용안함", u"KMPOS", u"스마트로",
                                          u"KS-Net", u"스타밴", u"Koces", u"나이스", u"KIS"});
    return l;
}
const QStringList& ConfigPosEntries()
{
    static const QStringList l = entries({u"일반PC", u"TPS-75II", u"VPS-7700", u"CPT-1000", u"PT-1120", u"PT-1110"});
    return l;
}
const QStringList& ConfigKeyboardEntries()
{
    static const QStringList l = entries({u"일반키보드", u"삼보-84키", u"삼성-80키", u"삼성-98키", u"삼성-111키"});
    return l;
}
const QStringList& ConfigPrintEntries()
{
    static const QStringList l = entries({u"없음", u"TPS-200", u"TMU-T88II", u"STP-131", u"WTP-100", u"Prinche-III"});
    return l;
}
const QStringList& ConfigDisplayEntries()
{
    static const QStringList l =
        entries({u"없음", u"CD-7220", u"CD-8240", u"CD-2532", u"USB-COM3", u"LCD모니터", u"삼보", u"SD2000"});
    return l;
}
const QStringList& ConfigCoinEntries()
{
    static const QStringList l = entries({u"없음", u"CM1(구형)", u"CM1(신형)"});
    return l;
}
const QStringList& ConfigDrawEntries()
{
    static const QStringList l = entries({u"없음", u"직접연결", u"프린터연결"});
    return l;
}

ConfigForm LoadConfigForm(PosSettingsRec& s)
{
    ConfigForm f;
    f.posNo = QString::number(s.giSetPosNo);
    f.julsa = QString::number(s.giSetJulsa);
    f.pos = shownPosition(s.giSetPos, ConfigPosEntries());
    f.key = shownPosition(s.giSetKey, ConfigKeyboardEntries());
    f.print = shownPosition(s.giSetPrint, ConfigPrintEntries());
    if (s.gsSetPrnPort.isEmpty())
        s.gsSetPrnPort = QStringLiteral("LPT1");
    if (s.giSetPrnWait == 0)
        s.giSetPrnWait = 1;
    f.prnPort = s.gsSetPrnPort;
    f.prnWait = QString::number(s.giSetPrnWait);
    f.disp = shownPosition(s.giSetDisp, ConfigDisplayEntries());
    f.disPortNo = QString::number(s.giSetDisPortNo);
    f.coin = shownPosition(s.giSetCoin, ConfigCoinEntries());
    f.coinPortNo = QString::number(s.giSetCoinPortNo);
    f.draw = shownPosition(s.giSetDraw, ConfigDrawEntries());
    f.van = shownPosition(s.giSetVan, ConfigVanEntries());
    f.danId = s.gsSetDanId;
    f.serverIp = s.gsSetServerIp;
    f.serverPort = s.gsSetServerPort;
    f.scan = s.gsSetScan;
    if (s.giSetScanPort == 0)
        s.giSetScanPort = 1;
    f.scanPort = QString::number(s.giSetScanPort);
    f.scanXonOff = s.giSetScanXonOff != 0;
    f.signPad = s.giSetSignPad != 0;
    f.signPortNo = QString::number(s.giSetSignPortNo);
    f.saupNo = s.gsSaupNo;
    return f;
}

void FillEmptyConfigBoxes(ConfigForm& f)
{
    if (f.prnPort.trimmed().isEmpty())
        f.prnPort = QStringLiteral("LPT1");
    if (f.prnWait.trimmed().isEmpty())
        f.prnWait = QStringLiteral("1");
    if (f.scanPort.trimmed().isEmpty())
        f.scanPort = QStringLiteral("1");
}

std::optional<SetupRefusal> ApplyConfigForm(ConfigForm f, std::optional<int16_t> julRound, PosSettingsRec& s)
{
    // f is a copy, so the caller's form does not see these fills. They come before the parsing so
    // that a blank wait or scanner port is read as 1.
    FillEmptyConfigBoxes(f);
    // The row order is the index into v below: 0 posNo, 1 prnWait, 2 scanPort, 3 disPortNo, 4
    // coinPortNo, 5 signPortNo. The second member is the control name that a refusal carries back
    // for the focus.
    const std::pair<const QString*, const char16_t*> numbers[] = {
        {&f.posNo, u"txtPosNo"},         {&f.prnWait, u"txtPrnWait"},       {&f.scanPort, u"txtScanPort"},
        {&f.disPortNo, u"txtDisPortNo"}, {&f.coinPortNo, u"txtCoinPortNo"}, {&f.signPortNo, u"txtSignPortNo"},
    };
    int16_t v[std::size(numbers)];
    for (size_t i = 0; i < std::size(numbers); ++i) {
        const std::optional<int16_t> n = BoxNumber(numbers[i].first->trimmed());
        if (!n)
            return SetupRefusal{QStringLiteral("-32768 부터 32767 까지 입력하세요"), QString::fromUtf16(numbers[i].second)};
        v[i] = *n;
    }
    s.giSetPosNo = v[0];
    // The text in f.julsa is not read here; without julRound the stored cut-off stays.
    if (julRound)
        s.giSetJulsa = *julRound;
    storePosition(f.pos, s.giSetPos);
    storePosition(f.key, s.giSetKey);
    storePosition(f.print, s.giSetPrint);
    s.gsSetPrnPort = f.prnPort.trimmed();
    s.giSetPrnWait = v[1];
    storePosition(f.disp, s.giSetDisp);
    storePosition(f.coin, s.giSetCoin);
    storePosition(f.draw, s.giSetDraw);
    storePosition(f.van, s.giSetVan);
    s.gsSetDanId = f.danId;
    s.gsSetServerIp = f.serverIp;
    s.gsSetServerPort = f.serverPort;
    s.gsSetScan = f.scan;
    s.giSetScanPort = v[2];
    s.giSetScanXonOff = f.scanXonOff ? 1 : 0;
    s.giSetDisPortNo = v[3];
    s.giSetCoinPortNo = v[4];
    s.gsSaupNo = f.saupNo.trimmed();
    s.giSetSignPad = f.signPad ? 1 : 0;
    s.giSetSignPortNo = v[5];
    return std::nullopt;
}

CardBoxes VanChosenRule(int position, bool signPadTicked, const PosSettingsRec& s)
{
    // An empty QString clears a box while nullopt leaves it, so 8 wipes the terminal id and 5
    // keeps it. Position 1 gives port 15700 with the sign pad ticked and 5500 without.
    switch (position) {
    case 1:
        return {QString(), kAgentAddress, signPadTicked ? QStringLiteral("15700") : QStringLiteral("5500")};
    case 2: return {s.gsSetDanId, s.gsSetServerIp, s.gsSetServerPort};
    case 5: return {std::nullopt, kAgentAddress, QStringLiteral("5801")};
    case 8: return {QString(), kAgentAddress, QStringLiteral("10015")};
    case 9: return {QString(), kAgentAddress, QStringLiteral("7704")};
    default: return {};
    }
}

CardBoxes SignPadRule(int16_t loadedVan, bool ticked)
{
    switch (loadedVan) {
    case 1: return {std::nullopt, kAgentAddress, ticked ? QStringLiteral("15700") : QStringLiteral("5500")};
    case 5: return {std::nullopt, kAgentAddress, ticked ? QStringLiteral("5500") : QStringLiteral("5801")};
    default: return {};
    }
}
