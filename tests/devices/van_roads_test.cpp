// Each network's road through its simulator: the request as the component got it, the scripted
// answers (approval, refusal, error event, status, pad signed or failing, working key good or
// short, encryption failure, silence), the trace rows, and the components that are not there.
#include "support/store_fixture.h"

#include "core/cp949.h"
#include "core/event_wait.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/text_width.h"
#include "devices/van_roads.h"
#include "kicc_sim_server.h"
#include "support/read_all.h"
#include "support/test_values.h"
#include "support/van_sim_scope.h"
#include "van/van_reply.h"
#include "van_sim.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

using namespace van;

namespace {

// Fixture for the roads. Every test scripts the simulators' answers through script(), runs a road,
// and then compares the rows that takeRows() drains from CardLog with the rows Trace() builds. The
// script keeps its values between calls, so a loop has to set again each field its cases depend
// on.
class VanRoadTest : public StoreTest {
protected:
    // The store comes up first, because createTables needs its connection. A skip inside the base
    // SetUp only leaves that function, so IsSkipped() has to be asked here or the rest would run
    // without a store.
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"CardLog"});
        simulators.emplace();
    }
    // Reverse order of SetUp: the simulators go while the store is still up. After a skipped SetUp
    // the optional is empty and reset() does nothing.
    void TearDown() override
    {
        simulators.reset();
        StoreTest::TearDown();
    }
    // Optional, so that the scope starts after the store in SetUp and ends before it in TearDown,
    // not with the fixture object itself.
    std::optional<VanSimScope> simulators;
    sim::Script& script() { return sim::CurrentScript(); }
    // (kind, text) of every trace row, oldest first; emptied afterwards.
    std::vector<std::pair<int, QString>> takeRows()
    {
        std::vector<std::pair<int, QString>> out;
        Recordset rs = conn().query(QStringLiteral("SELECT ClgGbn, ClgData FROM CardLog ORDER BY ClgChtNo"));
        for (; !rs.eof(); rs.moveNext())
            out.emplace_back(rs.getInt(0), rs.getText(1));
        // Emptying the table makes each call return just the rows written since the last one. A
        // case that left its rows behind would spoil the comparison of the next.
        conn().execute(QStringLiteral("DELETE FROM CardLog"));
        return out;
    }
    // Builds the three rows of a completed exchange: request with amount, return, outcome.
    // Trace("KIS_Approval", "00007000", false) gives 0 "KIS_Approval : 00007000", 1
    // "KIS_Approval_OutRet" and 2 "KIS_Approval_OutRet_Err". The cash traces below pass base 10
    // and so expect kinds 10, 11 and 12.
    static std::vector<std::pair<int, QString>> Trace(const char* tag, const char* amount8, bool ok, int base = 0)
    {
        const QString t = QString::fromLatin1(tag);
        return {{base, t + QStringLiteral(" : ") + QString::fromLatin1(amount8)},
                {base + 1, t + QStringLiteral("_OutRet")},
                {base + 2, t + (ok ? QStringLiteral("_OutRet_Ok") : QStringLiteral("_OutRet_Err"))}};
    }
    QTemporaryDir dir;
};

// Approval takes both reply code 0000 and status 0; the third case has the right code and is still
// refused because of its status.
TEST_P(VanRoadTest, KisAgentApprovesRefusesAndTakesItsOwnSignature)
{
    struct Case {
        const char* name;
        const char* code;
        int status;
        bool ok;
    };
    const Case cases[] = {
        {"approved", "0000", 0, true},
        {"refused with its code and message", "8001", 0, false},
        {"reply code 0000 with a status", "0000", 1, false},
    };
    const QString signPath = dir.filePath(QStringLiteral("sign.bmp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script().kisReplyCode = QString::fromLatin1(c.code);
        script().kisStatus = c.status;
        // The same message is scripted for the approved case too, which shows that the reply's
        // text is handed on whatever the outcome.
        script().kisReply = {{kKisMessage1, QStringLiteral("잔액부족")}};
        auto agent = MakeKisPosAgent();
        KisPrepare(*agent, QStringLiteral("D1"));
        agent->setProp(kKisInstalments, QStringLiteral("00"));
        // Amount8 drops the comma and pads to eight digits, "7,000" becoming "00007000". The trace
        // below is given the raw "7,000" and its row still shows the padded form, so the road
        // formats that amount itself.
        agent->setProp(kKisAmount, Amount8(QStringLiteral("7,000")));
        agent->setProp(kKisSignYn, QStringLiteral("Y"));
        agent->setProp(kKisSignPath, signPath);
        EXPECT_EQ(KisExecute(*agent, {true, kTraceCard, QStringLiteral("7,000")}), c.ok);
        EXPECT_EQ(takeRows(), Trace("KIS_Approval", "00007000", c.ok));
        // The whole map is compared, so a property too many fails as well as one missing. The loop
        // sets no address or port; those two come from the code under test.
        const std::map<int, QString> sent = {
            {kKisServerIp, QStringLiteral("127.0.0.1")}, {kKisServerPort, QStringLiteral("8090")},
            {kKisTranCode, QStringLiteral("D1")},        {kKisInstalments, QStringLiteral("00")},
            {kKisAmount, QStringLiteral("00007000")},    {kKisSignYn, QStringLiteral("Y")},
            {kKisSignPath, signPath},
        };
        // Stops the test here when no request arrived, since back() on an empty container is
        // undefined.
        ASSERT_FALSE(script().kisRequests.empty());
        EXPECT_EQ(script().kisRequests.back(), sent);
        EXPECT_EQ(agent->prop(kKisReplyCode), QString::fromLatin1(c.code));
        EXPECT_EQ(agent->prop(kKisMessage1), QStringLiteral("잔액부족"));
        // The approval number comes back in the refused cases too. Callers have to go by the
        // result of KisExecute, not by whether a number is present.
        EXPECT_EQ(agent->prop(kKisApprovalNo), QStringLiteral("30012345"));
    }
    EXPECT_TRUE(ReadAll(signPath).startsWith("BM"));
    // A cheque check writes no trace.
    auto agent = MakeKisPosAgent();
    KisPrepare(*agent, QStringLiteral("C1"));
    // The last case left status 1 in the script, which would refuse this request as well.
    script().kisReplyCode = QStringLiteral("0000");
    script().kisStatus = 0;
    EXPECT_TRUE(KisExecute(*agent, RoadTrace::None()));
    EXPECT_TRUE(takeRows().empty());
}

// The pad answers by signals, so the test connects its handlers before Start and then lets
// WaitOnEvents run the event loop until one of them changes state or the bound passes.
TEST_P(VanRoadTest, SignPadEventsArriveInsideTheWait)
{
    const QString signPath = dir.filePath(QStringLiteral("sign.bmp"));
    struct Case {
        sim::PadAnswer answer;
        int state;   // 1 signed and saved, 2 pad error, 0 nothing within the bound
    };
    for (const Case& c : {Case{sim::PadAnswer::Signed, 1}, Case{sim::PadAnswer::Error, 2}, Case{sim::PadAnswer::Silent, 0}}) {
        script().pad = c.answer;
        auto pad = MakeKisSignPad();
        int state = 0;
        QObject::connect(pad.get(), &KisSignPad::Signed, [&] {
            // The image is saved inside the handler, before state changes, so the file exists by
            // the time the wait ends.
            pad->SaveImage(QStringLiteral("card"), QStringLiteral("info"), signPath);
            state = 1;
        });
        QObject::connect(pad.get(), &KisSignPad::PadError, [&] { state = 2; });
        pad->OpenPort(3);
        pad->SetBaud(57600);
        // leftJustified fills on the right: "1234" becomes "12340000000000000000", the twenty
        // characters checked after the loop.
        pad->Start(QStringLiteral("1234").leftJustified(20, u'0'), QStringLiteral("info"));
        EXPECT_EQ(state, 0);   // the event comes through the event loop, not inside the call
        // A silent pad can only end by the bound, so that case waits 200 instead of 5000 to keep
        // the test quick. WaitOnEvents has to return false there.
        EXPECT_EQ(WaitOnEvents([&] { return state != 0; }, c.state ? 5000 : 200), c.state != 0);
        EXPECT_EQ(state, c.state);
    }
    EXPECT_EQ(script().padTexts.first(), QStringLiteral("12340000000000000000|info"));
    const QByteArray image = ReadAll(signPath);
    // 54 bytes are the two headers of a plain BMP, 14 and 40. The assertion also guards the byte
    // indexing below.
    ASSERT_GE(image.size(), 54);
    EXPECT_TRUE(image.startsWith("BM"));
    // A BMP holds its file size little-endian from byte 2. Bytes 0x36 and 0x04 give 0x36 | 0x0400
    // = 1078. Only the low two bytes are read, so this holds for images under 65536 bytes; the
    // uint8_t casts keep bytes from 0x80 up from turning negative.
    EXPECT_EQ(uint8_t(image[2]) | uint8_t(image[3]) << 8, image.size());
}

// resultCode is shared between the handlers and VcatRoad: the handlers write it while the road
// waits, and the road judges the outcome by it.
TEST_P(VanRoadTest, VcatReplyErrorStatusAndSilence)
{
    struct Case {
        const char* name;
        sim::VcatAnswer answer;
        const char* replyCode;
        // What resultCode holds once the road returns: the reply's own code if a reply came,
        // otherwise a negative error number as text.
        const char* waitCode;
        bool ok;
    };
    const Case cases[] = {
        {"approved", sim::VcatAnswer::Reply, "00", "00", true},
        {"refused", sim::VcatAnswer::Reply, "05", "05", false},
        {"error event", sim::VcatAnswer::ErrorEvent, "", "-3", false},
        {"silent terminal: its own time-out", sim::VcatAnswer::Silent, "", "-9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script().vcat = c.answer;
        script().vcatReplyCode = QString::fromLatin1(c.replyCode);
        auto vcat = MakeSmtVcat();
        QString resultCode;
        QStringList statuses;
        QString screenMessage;
        // The dialogs' handlers in short: the reply's code (17) or the error number ends the wait.
        QObject::connect(vcat.get(), &SmtVcat::OnReply, [&] {
            screenMessage = vcat->ReplyField(18);
            resultCode = vcat->ReplyField(17).trimmed();
        });
        QObject::connect(vcat.get(), &SmtVcat::OnError, [&] { resultCode = QString::number(vcat->ErrorNumber()); });
        QObject::connect(vcat.get(), &SmtVcat::OnStatus, [&](const QString& s) { statuses << s; });
        vcat->ClearRequest();
        vcat->SetField(1, QStringLiteral("0101"));
        vcat->SetField(2, QStringLiteral("01"));
        vcat->SetField(3, QStringLiteral("7000"));
        vcat->SetField(9, QStringLiteral("1"));
        // Nothing but the bound ends the silent case, so it gets a short one.
        const int bound = c.answer == sim::VcatAnswer::Silent ? 200 : 5000;
        EXPECT_EQ(VcatRoad(*vcat, resultCode, bound, {true, kTraceCard, QStringLiteral("7000")}), c.ok);
        EXPECT_EQ(resultCode, QString::fromLatin1(c.waitCode));
        // The status event comes once in every case, the silent one included. A status therefore
        // says nothing about an answer and must not end the wait.
        EXPECT_EQ(statuses, QStringList{QStringLiteral("1M")});
        // An error event and a time-out also write all three rows, closing with _OutRet_Err.
        EXPECT_EQ(takeRows(), Trace("SMT_SendToVCat", "00007000", c.ok));
        const std::map<int, QString> sent = {{1, QStringLiteral("0101")}, {2, QStringLiteral("01")},
                                             {3, QStringLiteral("7000")}, {9, QStringLiteral("1")}};
        // Requests are kept by field number, and fields that were not set are absent. Only the
        // four set above may appear.
        EXPECT_EQ(script().vcatRequests.back(), sent);
        if (c.ok) {
            EXPECT_EQ(screenMessage, QStringLiteral("정상승인"));
        }
    }
    EXPECT_EQ(VanErrorText(QStringLiteral("-3")), QStringLiteral("승인 DATA 전문구성실패"));
    EXPECT_EQ(VanErrorText(QString::fromUtf16(kVcatTimedOutCode)), QStringLiteral("TimerOut"));
}

TEST_P(VanRoadTest, VcatWorkingKeyAndImageSignature)
{
    struct KeyCase {
        const char* name;
        int16_t result;
        QString field25;
        const char* key;
        const char* index;
    };
    // MidByte counts from 1: the key is bytes 43 to 58 and the index bytes 59 and 60. In the
    // second case 42 zeros and 15 characters make 57 bytes, so the key comes out one short and the
    // index empty. With 40 bytes both start past the end and stay empty.
    const KeyCase keys[] = {
        {"good", 1, sim::Script::GoodWorkingKeyField(), "A1B2C3D4E5F60718", "07"},
        {"short: no index", 1, QString(42, u'0') + QStringLiteral("A1B2C3D4E5F6071"), "A1B2C3D4E5F6071", ""},
        {"too short for a key", 1, QString(40, u'0'), "", ""},
        {"exchange failed", 0, sim::Script::GoodWorkingKeyField(), "", ""},
    };
    for (const KeyCase& c : keys) {
        SCOPED_TRACE(c.name);
        script().workingKeyResult = c.result;
        script().workingKeyField25 = c.field25;
        auto vcat = MakeSmtVcat();
        vcat->ClearRequest();
        vcat->SetField(1, QStringLiteral("5201"));
        QString key;
        QString index;
        // Field 25 is read only after result 1. The last case scripts a good field with result 0
        // and has to end with no key.
        if (RunVcatExchange(*vcat, PosSettings.gsSetServerIp, 8090, 30) == 1) {
            const QString f = vcat->ReplyField(25);
            key = MidByte(f, 43, 16).trimmed();
            index = MidByte(f, 59, 2).trimmed();
        }
        EXPECT_EQ(key, QString::fromLatin1(c.key));
        EXPECT_EQ(index, QString::fromLatin1(c.index));
    }
    EXPECT_TRUE(takeRows().empty());   // the working-key request is never traced

    const QString image = dir.filePath(QStringLiteral("sign.bmp"));
    // The image must exist first, as the signature is made from the file; a missing one is the
    // refusal tested at the end.
    ASSERT_TRUE(sim::WriteSignatureImage(image));
    auto vcat = MakeSmtVcat();
    script().vcatReply = {};
    EXPECT_TRUE(VcatImageSignature(*vcat, QStringLiteral("A1B2C3D4E5F60718"), QStringLiteral("07"), image));
    RunVcatSend(*vcat, QStringLiteral("127.0.0.1"), 8090, 30);
    // The simulator's signature text shows what reached it: index 07, then the first four
    // characters of the key, A1B2. Field 69 carries the image's size in bytes as decimal text.
    EXPECT_EQ(script().vcatRequests.back().at(68), QStringLiteral("07:A1B2:SIGN"));
    EXPECT_EQ(script().vcatRequests.back().at(69), QString::number(QFileInfo(image).size()));
    script().encryptResult = 0;
    auto other = MakeSmtVcat();
    EXPECT_FALSE(VcatImageSignature(*other, QString(), QString(), image));
    // Set back to 1 so that the encryption result cannot be the cause of the next refusal.
    script().encryptResult = 1;
    EXPECT_FALSE(VcatImageSignature(*other, QString(), QString(), dir.filePath(QStringLiteral("missing.bmp"))));
}

TEST_P(VanRoadTest, NiceLibraryCompletesRefusesAndFails)
{
    // Character 28 is the ASCII file separator; it follows every field of the request, the last
    // one included.
    const QChar fs(28);
    const QString request = QStringLiteral("0200") + fs + QStringLiteral("10") + fs + QStringLiteral("C") + fs +
                            QStringLiteral("7000") + fs;
    auto nice = MakeNiceVcat();

    EXPECT_TRUE(NiceRoad(*nice, request, {true, kTraceCard, QStringLiteral("7000")}));
    // The library receives CP949 bytes, not the QString's UTF-16, so the comparison is made on the
    // converted request.
    EXPECT_EQ(script().niceRequests.back(), ToCp949(request));
    EXPECT_EQ(NiceReplyFields[3], QStringLiteral("0000"));
    EXPECT_EQ(NiceReplyFields[8], QStringLiteral("30012345"));
    EXPECT_EQ(NiceReplyFields[13], QStringLiteral("비씨"));
    EXPECT_EQ(NiceReplyFields[17], QStringLiteral("정상승인"));
    EXPECT_EQ(takeRows(), Trace("NICE_NICEVCAT", "00007000", true));

    // A refusal is a completed call: the reply's own code says no.
    script().niceFields[2] = QStringLiteral("8001");
    script().niceFields[16] = QStringLiteral("잔액부족");
    EXPECT_TRUE(NiceRoad(*nice, request, {true, kTraceCash, QStringLiteral("1000")}));
    EXPECT_EQ(NiceReplyFields[3], QStringLiteral("8001"));
    EXPECT_EQ(NiceReplyFields[17], QStringLiteral("잔액부족"));
    EXPECT_EQ(takeRows(), Trace("NICE_NICEVCAT", "00001000", true, 10));

    script().niceResult = -1;
    EXPECT_FALSE(NiceRoad(*nice, request, {true, kTraceCard, QStringLiteral("7000")}));
    // A failed call puts its result into field 3 and a text into field 17. Since field 8 can still
    // hold an older approval number, field 3 has to be checked before it is used.
    EXPECT_EQ(NiceReplyFields[3], QStringLiteral("-1"));
    EXPECT_EQ(NiceReplyFields[17], QStringLiteral("알수없는오류(통신,전문)!"));
    EXPECT_EQ(NiceReplyFields[8], QStringLiteral("30012345"));   // the rest is the last reply's, as the road leaves it
    EXPECT_EQ(takeRows(), Trace("NICE_NICEVCAT", "00007000", false));
}

TEST_P(VanRoadTest, KiccRoadThroughTheLoopbackAgent)
{
    sim::KiccSimServer agent;
    ASSERT_TRUE(agent.listen());
    // The road takes its port from the settings, so the port the server got must be stored before
    // the first call.
    PosSettings.gsSetServerPort = QString::number(agent.port());
    const QString req = QStringLiteral("D1^^7000^00^^^^^^^^^30^^^");
    EXPECT_TRUE(KiccRoad(req, KiccTimeouts::Requested(), {true, kTraceCard, QStringLiteral("7000")}));
    EXPECT_EQ(agent.requests, QStringList{req});
    EXPECT_EQ(KiccReply.RS09, QStringLiteral("30012345"));
    EXPECT_EQ(takeRows(), Trace("WinHttpOpenPOST", "00007000", true));

    // An answer that arrives but cannot be read makes the road return false with all three rows
    // traced; it does not throw.
    agent.answer = sim::KiccAnswer::NotJsonp;
    EXPECT_FALSE(KiccRoad(req, KiccTimeouts::Requested(), {true, kTraceCash, QStringLiteral("1000")}));
    EXPECT_EQ(KiccReply.SUC, QString());
    EXPECT_EQ(takeRows(), Trace("WinHttpOpenPOST", "00001000", false, 10));

    // A refused connection reaches the dialog's error handler after the request's row.
    agent.close();
    // With the listener closed KiccRoad throws instead of returning, so the return and outcome
    // rows are never written.
    EXPECT_EQ(ErrorNumber([&] { KiccRoad(req, KiccTimeouts::Requested(), {true, kTraceCard, QStringLiteral("7000")}); }),
              kErrKiccCannotConnect);
    EXPECT_EQ(takeRows(), (std::vector<std::pair<int, QString>>{{0, QStringLiteral("WinHttpOpenPOST : 00007000")}}));
}

TEST_P(VanRoadTest, ComponentsThatAreNotThereRaiseAClearError)
{
    // Chosen but none registered, registered but not chosen: either way the unavailable ones.
    for (bool registered : {false, true}) {
        SCOPED_TRACE(registered);
        if (registered) {
            // Puts the simulators back after the first pass emptied the registration, so that here
            // only the setting keeps them out.
            sim::RegisterSimulators();
            SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("0"));
        } else {
            RegisterSimulators({});
        }
        EXPECT_FALSE(SimulatorsChosen());
        // The factories still hand out an object when nothing is available; the error comes at the
        // first use, not at creation.
        auto agent = MakeKisPosAgent();
        EXPECT_EQ(ErrorNumber([&] { KisPrepare(*agent, QStringLiteral("D1")); }), kErrNoComponent);
        EXPECT_EQ(ErrorNumber([&] { RunKisExchange(*agent); }), kErrNoComponent);
        auto pad = MakeKisSignPad();
        EXPECT_EQ(ErrorNumber([&] { pad->OpenPort(3); }), kErrNoComponent);
        auto vcat = MakeSmtVcat();
        QString code;
        EXPECT_EQ(ErrorNumber([&] { VcatRoad(*vcat, code, 5000, RoadTrace::None()); }), kErrNoComponent);
        auto nice = MakeNiceVcat();
        // The NICE road reports kErrNoLibrary where the others report kErrNoComponent.
        EXPECT_EQ(ErrorNumber([&] { NiceRoad(*nice, QStringLiteral("x"), RoadTrace::None()); }), kErrNoLibrary);
    }
    // ErrorNumber yields just the number, so the description is caught by hand. It has to name the
    // component that is absent.
    try {
        MakeSmtVcat()->ClearRequest();
        ADD_FAILURE();
    } catch (const PosError& e) {
        EXPECT_TRUE(e.description().contains(u"SmtSndRcvVCAT")) << e.description().toStdString();
    }
}

// TEST_P only defines the cases; googletest needs the suite instantiated before it runs them.
ZEVPOS_DB_TEST(VanRoadTest);

} // namespace
