// The settings window's mapping without a window: the range corrections of the show, the
// read-back with its option groups and refusals, the connection texts, the cleaning of a box the
// focus leaves, the card agents' defaults and the card-company lists.
#include "core/settings.h"
#include "settings/card_company.h"
#include "settings/config_values.h"
#include "settings/setup_values.h"

#include <gtest/gtest.h>

namespace {

// Drives the settings mapping as plain functions on a record and a form struct. In the setup tests
// a PosSettingsRec is filled, ShowSetupValues turns it into a SetupForm, the test edits the form
// as a user would, and GetSetupValues writes it back or returns a SetupRefusal. The show must come
// first, since the read-back works on the form it made. The configuration tests take the same
// round trip through LoadConfigForm and ApplyConfigForm. The remaining tests compare pure lookups
// and text rules with fixed expected values, and the tests share no state.
QString SV(const char16_t* s) { return QString::fromUtf16(s); }

// Gives the lowest set index, or -1 when no option is set. The read-back prefers the highest set
// index instead, so the two agree only on groups with at most one option set.
int selectedIndex(const OptionGroup& g)
{
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i])
            return static_cast<int>(i);
    return -1;
}

// One row of the correction table: set puts a single stored value into the record, shown checks
// the form made from it, and stored checks the record after the form is read back unedited.
struct ShowCase {
    const char* name;
    void (*set)(PosSettingsRec&);
    // What the form shows and what a read-back without edits stores.
    std::function<bool(const SetupForm&)> shown;
    std::function<bool(const PosSettingsRec&)> stored;
};

TEST(SetupValues, RangeCorrectionsShowAndStore)
{
    // The pairs around a limit matter most: van 10 and display 7 are kept as they are, while van
    // 11 falls back to 3 and display 8 to 0. On/off values do not share one rule for 2:
    // giSetVanDan and giSetSignPad read it as off and store 0, but giSetScanSets reads it as on
    // and stores 1.
    const ShowCase cases[] = {
        {"van 11", [](PosSettingsRec& s) { s.giSetVan = 11; },
         [](const SetupForm& f) { return selectedIndex(f.van) == 3; }, [](const PosSettingsRec& s) { return s.giSetVan == 3; }},
        {"van -1", [](PosSettingsRec& s) { s.giSetVan = -1; },
         [](const SetupForm& f) { return selectedIndex(f.van) == 3; }, [](const PosSettingsRec& s) { return s.giSetVan == 3; }},
        {"van 10", [](PosSettingsRec& s) { s.giSetVan = 10; },
         [](const SetupForm& f) { return selectedIndex(f.van) == 10; }, [](const PosSettingsRec& s) { return s.giSetVan == 10; }},
        {"van dan 2", [](PosSettingsRec& s) { s.giSetVanDan = 2; }, [](const SetupForm& f) { return !f.vanDan; },
         [](const PosSettingsRec& s) { return s.giSetVanDan == 0; }},
        {"interval 0", [](PosSettingsRec& s) { s.giSetInterVal = 0; },
         [](const SetupForm& f) { return f.interVal == QStringLiteral("50"); },
         [](const PosSettingsRec& s) { return s.giSetInterVal == 50; }},
        {"printer port empty", [](PosSettingsRec& s) { s.gsSetPrnPort.clear(); },
         [](const SetupForm& f) { return f.prnPort == QStringLiteral("LPT1"); },
         [](const PosSettingsRec& s) { return s.gsSetPrnPort == QStringLiteral("LPT1"); }},
        {"printer wait 0", [](PosSettingsRec& s) { s.giSetPrnWait = 0; },
         [](const SetupForm& f) { return f.prnWait == QStringLiteral("1"); },
         [](const PosSettingsRec& s) { return s.giSetPrnWait == 1; }},
        {"scanner port 0", [](PosSettingsRec& s) { s.giSetScanPort = 0; },
         [](const SetupForm& f) { return f.scanPort == QStringLiteral("1"); },
         [](const PosSettingsRec& s) { return s.giSetScanPort == 1; }},
        {"scan sets 2", [](PosSettingsRec& s) { s.giSetScanSets = 2; }, [](const SetupForm& f) { return f.scanEvents; },
         [](const PosSettingsRec& s) { return s.giSetScanSets == 1; }},
        {"pos 6", [](PosSettingsRec& s) { s.giSetPos = 6; }, [](const SetupForm& f) { return selectedIndex(f.pos_) == 0; },
         [](const PosSettingsRec& s) { return s.giSetPos == 0; }},
        {"key 5", [](PosSettingsRec& s) { s.giSetKey = 5; }, [](const SetupForm& f) { return selectedIndex(f.key) == 0; },
         [](const PosSettingsRec& s) { return s.giSetKey == 0; }},
        {"print -3", [](PosSettingsRec& s) { s.giSetPrint = -3; },
         [](const SetupForm& f) { return selectedIndex(f.print) == 0; }, [](const PosSettingsRec& s) { return s.giSetPrint == 0; }},
        {"display 8", [](PosSettingsRec& s) { s.giSetDisp = 8; },
         [](const SetupForm& f) { return selectedIndex(f.disp) == 0; }, [](const PosSettingsRec& s) { return s.giSetDisp == 0; }},
        {"display 7", [](PosSettingsRec& s) { s.giSetDisp = 7; },
         [](const SetupForm& f) { return selectedIndex(f.disp) == 7; }, [](const PosSettingsRec& s) { return s.giSetDisp == 7; }},
        {"coin 3", [](PosSettingsRec& s) { s.giSetCoin = 3; }, [](const SetupForm& f) { return selectedIndex(f.coin) == 0; },
         [](const PosSettingsRec& s) { return s.giSetCoin == 0; }},
        {"draw 3", [](PosSettingsRec& s) { s.giSetDraw = 3; }, [](const SetupForm& f) { return selectedIndex(f.draw) == 0; },
         [](const PosSettingsRec& s) { return s.giSetDraw == 0; }},
        {"check 2 is clear", [](PosSettingsRec& s) { s.giSetSignPad = 2; }, [](const SetupForm& f) { return !f.signPad; },
         [](const PosSettingsRec& s) { return s.giSetSignPad == 0; }},
        {"card count", [](PosSettingsRec& s) { s.gcSetCdCount = Currency::fromInt(4512); },
         [](const SetupForm& f) { return f.cdCount == QStringLiteral("4512"); },
         [](const PosSettingsRec& s) { return s.gcSetCdCount == Currency::fromInt(4512); }},
    };
    for (const ShowCase& c : cases) {
        PosSettingsRec s;
        // These four fields get valid values that differ from their fallbacks, so a fallback seen
        // later comes from the case itself. They have to be set before c.set, which may empty or
        // zero one of them again.
        s.gsSetPrnPort = QStringLiteral("COM2");
        s.giSetPrnWait = 3;
        s.giSetScanPort = 2;
        s.giSetInterVal = 30;
        c.set(s);
        const SetupForm f = ShowSetupValues(s);
        EXPECT_TRUE(c.shown(f)) << c.name;
        // The read-back starts from a copy of the record as the show left it, so fields it does
        // not touch keep their values. An empty result means accepted; a refusal here would end
        // the whole test, not just this case.
        PosSettingsRec out = s;
        ASSERT_FALSE(GetSetupValues(f, out)) << c.name;
        EXPECT_TRUE(c.stored(out)) << c.name;
    }
    // The interval's "50" is only shown: the record keeps 0 until the read-back.
    PosSettingsRec s;
    ShowSetupValues(s);
    // The read-back is what turns the shown 50 into a stored 50, as the "interval 0" case checks.
    // The printer port, by contrast, already reads LPT1 in the record after the show alone.
    EXPECT_EQ(s.giSetInterVal, 0);
    EXPECT_EQ(s.gsSetPrnPort, QStringLiteral("LPT1"));
}

TEST(SetupValues, OptionGroupHighestSelectedWinsAndNoneKeeps)
{
    PosSettingsRec s;
    s.giSetPrint = 2;
    SetupForm f = ShowSetupValues(s);
    // Options 1 and 4 are both set here, a state that radio buttons would not give; the read-back
    // must store 4, not 1 and not the earlier 2.
    f.print = {false, true, false, false, true, false};
    f.coin = {false, false, false};
    // Set after the show, so the form knows nothing of this 2. It can survive only if a group with
    // no option set leaves the record's field untouched.
    s.giSetCoin = 2;
    ASSERT_FALSE(GetSetupValues(f, s));
    EXPECT_EQ(s.giSetPrint, 4);
    EXPECT_EQ(s.giSetCoin, 2);
}

TEST(SetupValues, ConnectionTextsSplitAndBuild)
{
    PosSettingsRec s;
    s.gsSetMainDB = QStringLiteral("server=S1;driver={PostgreSQL};uid=U1;pwd=;database=D1");
    SetupForm f = ShowSetupValues(s);
    // The parts are in the order server, driver, user, password, database. The braces around the
    // driver name belong to the text and not to the part, and an empty pwd= gives an empty
    // password.
    EXPECT_EQ(f.main, (ConnParts{QStringLiteral("S1"), QStringLiteral("PostgreSQL"), QStringLiteral("U1"), QString(),
                                 QStringLiteral("D1")}));
    EXPECT_EQ(f.pos, f.main);   // no local text: the main values
    ASSERT_FALSE(GetSetupValues(f, s));
    // Building must reverse the splitting exactly: same key order, braces put back around the
    // driver, and the empty password still written as pwd=.
    EXPECT_EQ(s.gsSetMainDB, QStringLiteral("server=S1;driver={PostgreSQL};uid=U1;pwd=;database=D1"));
    // The local boxes showed the main values only as a fallback, but reading them back stores
    // them, so from here on the local text is no longer empty.
    EXPECT_EQ(s.gsSetPosDB, s.gsSetMainDB);

    // Nothing stored: empty boxes on the embedded engine, and both texts stored empty.
    PosSettingsRec e;
    f = ShowSetupValues(e);
    EXPECT_TRUE(f.main.server.isEmpty() && f.main.database.isEmpty() && f.pos.database.isEmpty());
    ASSERT_FALSE(GetSetupValues(f, e));
    // Stored empty means that the keys stay with nothing after them. The driver is the exception:
    // with no text to split, it comes out as SQLite.
    EXPECT_EQ(e.gsSetMainDB, QStringLiteral("server=;driver={SQLite};uid=;pwd=;database="));
    EXPECT_EQ(e.gsSetPosDB, e.gsSetMainDB);

    // A password with quotes, blanks inside and other signs goes through unchanged.
    f.main.pwd = QStringLiteral("a'b\"c `d{x}!");
    ASSERT_FALSE(GetSetupValues(f, e));
    // Compared after parsing, so the test asks only that the password survives building and
    // splitting, not how it is written inside the text. The semicolon and the equals sign are
    // absent from it because the read-back refuses them.
    EXPECT_EQ(ParseConnText(e.gsSetMainDB).pwd, f.main.pwd);
}

TEST(SetupValues, RefusalsLeaveTheRecordAlone)
{
    // Each edit spoils one box, and control is the name of the box that the refusal must point to.
    struct Case {
        const char* name;
        void (*edit)(SetupForm&);
        const char16_t* control;
    };
    // The 16-bit range is -32768 to 32767, so 40000 lies above it and -32769 is just one below.
    // The limits themselves are accepted further down.
    const Case cases[] = {
        {"semicolon in password", [](SetupForm& f) { f.main.pwd = QStringLiteral("a;b"); }, u"txtMainPWD"},
        {"equals in local server", [](SetupForm& f) { f.pos.server = QStringLiteral("h=1"); }, u"txtPosServer"},
        {"interval beyond 16 bits", [](SetupForm& f) { f.interVal = QStringLiteral("40000"); }, u"txtInterVal"},
        {"printer wait beyond 16 bits", [](SetupForm& f) { f.prnWait = QStringLiteral("-32769"); }, u"txtPrnWait"},
        {"card count beyond money", [](SetupForm& f) { f.cdCount = QStringLiteral("1E30"); }, u"txtCDCount"},
    };
    for (const Case& c : cases) {
        PosSettingsRec s;
        s.gsSetPrnPort = QStringLiteral("COM4");
        SetupForm f = ShowSetupValues(s);
        // A valid edit beside the bad one. If the read-back stored fields as it went along, LPT2
        // could reach the record before the refusal; COM4 must still be there afterwards.
        f.prnPort = QStringLiteral("LPT2");
        c.edit(f);
        // Taken after the show, because the show may itself correct the record, and such a change
        // must not be mistaken for one made by the refused read-back.
        const PosSettingsRec before = s;
        const std::optional<SetupRefusal> r = GetSetupValues(f, s);
        // Has to be an ASSERT: the next lines dereference r, which must not happen when it is
        // empty.
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->control, SV(c.control)) << c.name;
        EXPECT_FALSE(r->text.isEmpty());
        EXPECT_EQ(s.gsSetPrnPort, before.gsSetPrnPort) << c.name;
        EXPECT_EQ(s.gsSetMainDB, before.gsSetMainDB) << c.name;
    }
    // The numbers at the limits are taken, halves to even.
    PosSettingsRec s;
    SetupForm f = ShowSetupValues(s);
    // The leading blank is skipped when the number is read.
    f.interVal = QStringLiteral(" 32767");
    f.prnWait = QStringLiteral("-32768");
    f.posNo = QStringLiteral("2.5");
    // Reading stops at the x and gives 3.5, which rounds to the even 4, just as 2.5 above rounds
    // to the even 2.
    f.coinPortNo = QStringLiteral("3.5x");
    ASSERT_FALSE(GetSetupValues(f, s));
    EXPECT_EQ(s.giSetInterVal, 32767);
    EXPECT_EQ(s.giSetPrnWait, -32768);
    EXPECT_EQ(s.giSetPosNo, 2);
    EXPECT_EQ(s.giSetCoinPortNo, 4);
}

TEST(SetupValues, LeavingABoxCleansAndCorrectsIt)
{
    // Each entry holds the box, the text typed and the text expected on leaving. The fallback
    // depends on the box: an empty txtPosNo becomes 1 but an empty txtCoinPortNo becomes 2, and 0
    // is corrected in txtPosNo yet kept in txtSignPortNo. Fractions are cut here, 1.9 to 1,
    // whereas the read-back rounds. In ordinary text boxes both kinds of quote become a backquote.
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> cases[] = {
        {u"txtPosNo", u"12a", u"12"},        {u"txtPosNo", u"0", u"1"},           {u"txtPosNo", u"", u"1"},
        {u"txtPosNo", u"10000", u"1"},       {u"txtPosNo", u"9999", u"9999"},     {u"txtSignPortNo", u"0", u"0"},
        {u"txtCoinPortNo", u"", u"2"},       {u"txtScanPort", u"1.9", u"1"},      {u"txtDisPortNo", u"-4", u"0"},
        {u"txtSaupNo", u"  abc  ", u"abc"},  {u"txtZevPwd", u"a'b\"c", u"a`b`c"}, {u"txtDanNo", u" x'y ", u"x`y"},
        // The connection boxes keep their quotes: a password may hold them.
        {u"txtMainPWD", u" p'w\"d ", u"p'w\"d"}, {u"txtPosServer", u" host ", u"host"},
    };
    for (const auto& [control, typed, shown] : cases)
        EXPECT_EQ(LeaveBoxText(SV(control), SV(typed)), SV(shown)) << SV(control).toStdString() << " "
                                                                   << SV(typed).toStdString();
}

TEST(SetupValues, AgentDefaultsAndDeviceNotes)
{
    EXPECT_EQ(LocalAgentDefaults(1)->serverPort, QStringLiteral("80"));
    EXPECT_EQ(LocalAgentDefaults(5)->serverPort, QStringLiteral("13855"));
    EXPECT_EQ(LocalAgentDefaults(10)->serverPort, QStringLiteral("1515"));
    EXPECT_EQ(LocalAgentDefaults(10)->serverIp, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(LocalAgentDefaults(10)->danId.isEmpty());
    // These networks have no defaults at all, which differs from network 10 above, whose defaults
    // exist but hold an empty danId.
    for (int16_t van : {0, 2, 3, 4, 6, 7, 8, 9, 11})
        EXPECT_FALSE(LocalAgentDefaults(van)) << van;

    const QStringList lines = DeviceNotesText().split(QStringLiteral("\r\n"));
    // The count is one higher than the number of lines because split returns an empty piece after
    // the final line end. The ASSERT also protects the fixed indexes below.
    ASSERT_EQ(lines.size(), 24);   // 23 lines, each ended
    // These numbers count from 1, hence the minus one; the direct indexes below count from 0, so
    // lines[1] is the second line.
    for (int empty : {1, 7, 15, 20, 21, 22, 23})
        EXPECT_TRUE(lines[empty - 1].isEmpty()) << empty;
    EXPECT_EQ(lines[1], QStringLiteral("< KIS >"));
    EXPECT_TRUE(lines[10].startsWith(QString(11, u' ') + QStringLiteral("EP-635")));
    EXPECT_EQ(lines[18], QStringLiteral("- 설정비번8315"));
}

TEST(CardCompanyLists, CountsOrderAndTheOlderWindowsNames)
{
    // Pairs of network number and list length. The second argument selects the older names, which
    // may change the wording but not the number of entries.
    const std::pair<int16_t, size_t> counts[] = {{1, 14}, {2, 50}, {5, 36}, {6, 30}, {7, 20}, {8, 93}, {9, 23}, {10, 18}};
    for (const auto& [van, n] : counts) {
        EXPECT_EQ(CardComList(van).size(), n) << van;
        EXPECT_EQ(CardComList(van, true).size(), n) << van;
    }
    for (int16_t van : {0, 3, 4, 11, -1})
        EXPECT_TRUE(CardComList(van).empty()) << van;
    // Network 8 is not in code order: 9001 comes before 2231.
    const auto koces = CardComList(8);
    // Positions 46 and 47 are checked directly because sorting the list by code would swap such
    // neighbours.
    EXPECT_EQ(koces[46].code, 9001);
    EXPECT_EQ(koces[47].code, 2231);
    EXPECT_EQ(koces.back().code, 9610);
    int differ = 0;
    // The names are compared as string views so that their characters count, not their addresses.
    // Pairing by index relies on both lists having the same length, 36 for this network.
    for (size_t i = 0; i < CardComList(5).size(); ++i)
        differ += QStringView(CardComList(5)[i].name) != QStringView(CardComList(5, true)[i].name);
    EXPECT_EQ(differ, 7);
    EXPECT_EQ(SV(CardComList(5, true)[9].name), QStringLiteral("LG카드사"));
    // The key is the digits of year, month, day, hour and minute, two each, read as one number.
    // The seconds are dropped, so 09:03:59 ends in 0903.
    EXPECT_EQ(SetupFirstKey(QDateTime(QDate(2021, 7, 5), QTime(9, 3, 59))), 2107050903);
    // Year 09 starts with a zero, which a number cannot keep, so this key has nine digits instead
    // of ten.
    EXPECT_EQ(SetupFirstKey(QDateTime(QDate(2009, 12, 31), QTime(23, 59))), 912312359);
}

TEST(ConfigValues, LoadApplyAndTheCardRules)
{
    PosSettingsRec s;
    s.giSetVan = 12;   // not in the list: none shown, and the apply keeps it
    s.giSetPos = 2;
    s.giSetJulsa = 1;
    ConfigForm f = LoadConfigForm(s);
    // Checked before any apply: loading the form already leaves these three defaults in the
    // record, not just in the form.
    EXPECT_EQ(s.gsSetPrnPort, QStringLiteral("LPT1"));
    EXPECT_EQ(s.giSetPrnWait, 1);
    EXPECT_EQ(s.giSetScanPort, 1);
    EXPECT_EQ(f.van, -1);
    EXPECT_EQ(f.pos, 2);
    // Blank and empty boxes must give the same defaults again on apply, rather than an empty port
    // or a zero.
    f.prnPort = QStringLiteral("  ");
    f.prnWait.clear();
    f.scanPort = QStringLiteral(" ");
    f.danId = QStringLiteral(" T1 ");
    f.saupNo = QStringLiteral(" 123 ");
    // Text with no leading number is read as 0 and is not refused.
    f.signPortNo = QStringLiteral("x");
    ASSERT_FALSE(ApplyConfigForm(f, std::nullopt, s));
    EXPECT_EQ(s.gsSetPrnPort, QStringLiteral("LPT1"));
    EXPECT_EQ(s.giSetPrnWait, 1);
    EXPECT_EQ(s.giSetScanPort, 1);
    EXPECT_EQ(s.gsSetDanId, QStringLiteral(" T1 "));   // as typed
    EXPECT_EQ(s.gsSaupNo, QStringLiteral("123"));       // trimmed
    EXPECT_EQ(s.giSetSignPortNo, 0);
    EXPECT_EQ(s.giSetVan, 12);
    EXPECT_EQ(s.giSetJulsa, 1);   // no store setting read: kept
    // With a store setting passed in, its value replaces the record's: 1 becomes 0.
    ASSERT_FALSE(ApplyConfigForm(f, int16_t(0), s));
    EXPECT_EQ(s.giSetJulsa, 0);
    // Too large for a 16-bit field, so the apply below must refuse. It passes 1 as the store
    // setting while the record holds 0, which shows that a refusal keeps this value out as well.
    f.coinPortNo = QStringLiteral("99999");
    const PosSettingsRec before = s;
    ASSERT_TRUE(ApplyConfigForm(f, int16_t(1), s));
    EXPECT_EQ(s.giSetJulsa, before.giSetJulsa);

    // Three distinct marker texts, so that a rule handing back the stored values can be told from
    // one giving fixed defaults.
    s.gsSetDanId = QStringLiteral("D");
    s.gsSetServerIp = QStringLiteral("I");
    s.gsSetServerPort = QStringLiteral("P");
    EXPECT_EQ(VanChosenRule(1, true, s).serverPort, QStringLiteral("15700"));
    EXPECT_EQ(VanChosenRule(1, false, s).serverPort, QStringLiteral("5500"));
    // An optional equals a text only when it holds one, so this asserts that the rule supplies an
    // empty id. Network 5 below supplies no id at all, which is a different answer.
    EXPECT_EQ(VanChosenRule(1, false, s).danId, QString());
    EXPECT_EQ(VanChosenRule(2, false, s).danId, QStringLiteral("D"));
    EXPECT_EQ(VanChosenRule(2, false, s).serverPort, QStringLiteral("P"));
    EXPECT_EQ(VanChosenRule(5, true, s).serverPort, QStringLiteral("5801"));
    EXPECT_FALSE(VanChosenRule(5, true, s).danId);
    EXPECT_EQ(VanChosenRule(8, true, s).serverPort, QStringLiteral("10015"));
    EXPECT_EQ(VanChosenRule(9, true, s).serverPort, QStringLiteral("7704"));
    // No value for any of the three boxes, even though the record has one stored for each.
    for (int p : {0, 3, 4, 6, 7, 10}) {
        const CardBoxes b = VanChosenRule(p, true, s);
        EXPECT_FALSE(b.danId || b.serverIp || b.serverPort) << p;
    }
    // For 5 the flag switches between two ports. The last check shows that 8 gets no port from
    // this rule, although VanChosenRule gives it one.
    EXPECT_EQ(SignPadRule(5, true).serverPort, QStringLiteral("5500"));
    EXPECT_EQ(SignPadRule(5, false).serverPort, QStringLiteral("5801"));
    EXPECT_EQ(SignPadRule(1, true).serverPort, QStringLiteral("15700"));
    EXPECT_FALSE(SignPadRule(8, true).serverPort);
}

} // namespace
