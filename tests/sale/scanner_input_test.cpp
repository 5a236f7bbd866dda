// The serial barcode scanner on both paths (receive events and the polling timer) through a pty
// pair: completion of the codes, lines split and gathered, lines dropped, the work-date guard,
// the full grid, the card prompt, and no scanner input while a modal window or the dispatcher
// runs.
#include "core/settings.h"
#include "core/settings_store.h"
#include "platform/event_gate.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/login_sequence.h"
#include "sale/sale_grid.h"
#include "sale/scanner_input.h"
#include "sale/work_date.h"
#include "sale_screen_fixture.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "support/env_var.h"
#include "support/pty_pair.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QDateEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kModes[] = {1, 2};   // receive events, polling timer

class Scanner : public SaleScreenTest {
protected:
    // The screen with its scanner on a pty in `mode`. In mode 2 the timer's interval is long and
    // the test ticks by hand, unless an interval is given.
    frmMain& openScanner(int m, int16_t interval = 30000)
    {
        w.reset();
        if (!pty) {
            pty = std::make_unique<PtyPair>();
            portVar = std::make_unique<EnvVar>("ZEVPOS_PORT_7", pty->a);
        }
        EXPECT_TRUE(pty->ok()) << pty->error.toStdString();
        mode = m;
        ScanPortNo = 7;
        ScanPortSettings = QStringLiteral("9600,N,8,1");
        PosSettings.giSetHandScaner = 0;
        PosSettings.giSetScanSets = m == 1 ? 1 : 0;
        PosSettings.giSetInterVal = interval;
        frmMain& s = open();
        EXPECT_EQ(s.ports.ScannerMode, m);
        EXPECT_TRUE(s.ports.MSComm2.portOpen());
        events = 0;
        QObject::connect(&s.ports.MSComm2, &platform::CommPort::OnComm, &s, [this] { ++events; });
        dispatched.clear();
        return s;
    }
    // Sends bytes from the scanner and lets the screen take them. Mode 1: waits until receive
    // events have read them and the unfinished line holds `pending`. Mode 2: waits until they are
    // in the port, then ticks once.
    void scan(const QByteArray& bytes, const QString& pending = QString())
    {
        const int before = events;
        const int waiting = w->ports.MSComm2.inBufferCount();
        ASSERT_TRUE(pty->writePeer(bytes));
        if (mode == 1) {
            ASSERT_TRUE(WaitFor([&] { return events > before && w->ScannerBuffer == pending; }))
                << "buffer " << w->ScannerBuffer.toStdString();
        } else {
            ASSERT_TRUE(WaitFor([&] { return w->ports.MSComm2.inBufferCount() >= waiting + bytes.size(); }));
            tick();
        }
    }
    void tick() { w->tmrScan_Timer(); }
    QStringList codes() const
    {
        QStringList out;
        for (const Dispatch& d : dispatched)
            out << d.code;
        return out;
    }
    // Lets at least `n` intervals of `ms` pass with the event loop running.
    void letTimePass(int n, int ms)
    {
        QTimer witness;
        int due = 0;
        QObject::connect(&witness, &QTimer::timeout, [&] { ++due; });
        witness.start(ms);
        ASSERT_TRUE(WaitFor([&] { return due >= n; }));
    }

    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<EnvVar> portVar;
    int mode = 0;
    int events = 0;
};

TEST_P(Scanner, CodesAreCompletedOnBothPaths)
{
    int key = 1;
    for (const char* code : {"01234568", "01234561", "0123456789012", "07654321", "05432100"})
        insert(QStringLiteral("BarCode"), {{"BarBarCode", QString::fromLatin1(code)}, {"BarGubun", 0}, {"BarGdsKey", key++}});
    struct Case {
        const char* line;
        const char* code;
        const char* receipt;   // ScannedReceiptNo afterwards
    };
    const Case cases[] = {
        {"12345", "12345", ""},
        {"123456", "01234561", ""},            // "0" in front, the lowest of two eight-digit matches
        {"765432", "07654321", ""},
        {"054321", "05432100", ""},            // a leading "0" is looked up as it is
        {"012399", "012399", ""},              // no match
        {"555555", "0555555", ""},             // no match after the "0"
        {"0765432", "07654321", ""},
        {"0111111", "0111111", ""},
        {"1234567", "01234567", ""},
        {"88012345", "88012345", ""},
        {"12345678901", "0012345678901", ""},
        {"123456789012", "0123456789012", ""},
        {"8801234567893", "8801234567893", ""},
        {"12345678901234", "1234567890123", "12345678901234"},
        {"123456789012345", "1234567890123", ""},
        {"88-0123 4567893", "8801234567893", ""},
    };
    for (int m : kModes) {
        SCOPED_TRACE(m);
        openScanner(m);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.line);
            dispatched.clear();
            ScannedReceiptNo.clear();
            const int row = FirstFreeRow(grid());
            scan(QByteArray(c.line) + '\r');
            ASSERT_TRUE(WaitFor([&] { return !dispatched.empty(); }));
            ASSERT_EQ(dispatched.size(), 1u);
            EXPECT_EQ(dispatched[0].row, row);
            EXPECT_EQ(dispatched[0].code, QString::fromLatin1(c.code));
            EXPECT_EQ(ScannedReceiptNo, QString::fromLatin1(c.receipt));
        }
    }
}

TEST_P(Scanner, ChunksMakeOneLineAndOneReadMayHoldTwo)
{
    for (int m : kModes) {
        SCOPED_TRACE(m);
        openScanner(m);
        scan("880123", QStringLiteral("880123"));
        EXPECT_TRUE(dispatched.empty());
        scan("4567893\r");
        ASSERT_TRUE(WaitFor([&] { return dispatched.size() == 1; }));
        scan("123\r456\r");
        scan("8801234567893\r8809876543210\r");
        ASSERT_TRUE(WaitFor([&] { return dispatched.size() == 5; }));
        EXPECT_EQ(codes(), (QStringList{u"8801234567893"_s, u"123"_s, u"456"_s, u"8801234567893"_s, u"8809876543210"_s}));
        EXPECT_EQ(dispatched[4].row, 5);
    }
}

TEST_P(Scanner, PolledLineEndsAtAnIdleTick)
{
    openScanner(2);
    scan("8801234567893");
    EXPECT_TRUE(dispatched.empty());
    tick();
    ASSERT_EQ(codes(), QStringList{u"8801234567893"_s});
    // A line feed after the carriage return waits for the idle tick and is no line of its own.
    scan("8809876543210\r\n");
    EXPECT_EQ(dispatched.size(), 1u);
    tick();
    EXPECT_EQ(codes(), (QStringList{u"8801234567893"_s, u"8809876543210"_s}));
    tick();
    EXPECT_EQ(dispatched.size(), 2u);
}

TEST_P(Scanner, LinesWithoutADigitAreDropped)
{
    for (int m : kModes) {
        SCOPED_TRACE(m);
        openScanner(m);
        for (const char* line : {"abc\r", "\r", "..\r", "-. x\r"})
            scan(line);
        EXPECT_TRUE(dispatched.empty());
        EXPECT_TRUE(GridGet(grid(), 1, ColCode).isEmpty());
        scan("8801234567893\r");
        ASSERT_TRUE(WaitFor([&] { return dispatched.size() == 1; }));
        EXPECT_EQ(dispatched[0].row, 1);
    }
}

TEST_P(Scanner, LinesOutsideTheCodeColumnOrWithoutFocus)
{
    for (int m : kModes) {
        SCOPED_TRACE(m);
        frmMain& s = openScanner(m);
        cursorTo(1, ColQty);
        scan("8801234567893\r");
        EXPECT_TRUE(dispatched.empty());
        cursorTo(1, ColCode);
        if (m == 2) {
            // The polling path did not read it: the line waited in the port.
            tick();
            EXPECT_EQ(codes(), QStringList{u"8801234567893"_s});
        }
        dispatched.clear();
        ASSERT_TRUE(focusOn(s.cmdHelp));
        scan("8809876543210\r");
        EXPECT_TRUE(dispatched.empty());
        ASSERT_TRUE(focusOn(s.vaSpread1));
        if (m == 2)
            tick();
        EXPECT_TRUE(dispatched.empty()) << "the line was dropped, not kept";
    }
}

TEST_P(Scanner, FullGridShowsTheNoticeWithTheCode)
{
    for (int m : kModes) {
        SCOPED_TRACE(m);
        openScanner(m);
        for (int row = 1; row <= kSaleGridRows; ++row) {
            GridSet(grid(), row, ColCode, QStringLiteral("c%1").arg(row));
            GridSet(grid(), row, ColGoodsKey, QString::number(row));
        }
        cursorTo(150, ColCode);
        services.msg.boxes.clear();
        scan("8801234567893\r");
        ASSERT_TRUE(WaitFor([&] { return !services.msg.boxes.empty(); }));
        EXPECT_TRUE(dispatched.empty());
        EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("* 최대 150 품목까지 입력할 수 있습니다 *\r\n8801234567893"));
        EXPECT_EQ(GridGet(grid(), 1, ColCode), QStringLiteral("c1"));
        EXPECT_EQ(GridGet(grid(), 150, ColCode), QStringLiteral("c150"));
        EXPECT_EQ(GridGet(grid(), 0, ColCode), QStringLiteral("바코드"));
    }
}

TEST_P(Scanner, WorkDateGuardAsksAndDropsTheLines)
{
    const QDate today(2021, 7, 15);
    for (int m : kModes) {
        SCOPED_TRACE(m);
        frmMain& s = openScanner(m);
        const QString prompt = QString::fromUtf16(m == 1 ? kGuardPrompt : kGuardPromptPolled);
        const QString reset = QString::fromUtf16(m == 1 ? kGuardReset : kGuardResetPolled);
        // The right password keeps the other day, but the lines that came are dropped.
        SetWorkDate(today.addDays(-1));
        WorkDateChanged = 1;
        services.msg.inputs.clear();
        services.msg.inputAnswers = {u"1234"_s};
        scan("8801234567893\r8809876543210\r");
        ASSERT_EQ(services.msg.inputs.size(), 1u);
        EXPECT_EQ(services.msg.inputs[0].text, prompt);
        EXPECT_TRUE(dispatched.empty());
        EXPECT_EQ(WorkDateValue(), today.addDays(-1));
        scan("8801234567893\r");
        EXPECT_EQ(dispatched.size(), 1u) << "the guard asks once";

        // A wrong answer puts the work date back to today. The polling path asks at an idle tick,
        // the event path at the next line, even an empty one.
        WorkDateChanged = 1;
        services.msg.inputAnswers = {u"0000"_s};
        services.msg.boxes.clear();
        if (m == 2)
            tick();
        else
            scan("\r");
        ASSERT_EQ(services.msg.inputs.size(), 2u);
        EXPECT_EQ(services.msg.inputs[1].text, prompt);
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_EQ(services.msg.boxes[0].text, reset);
        EXPECT_EQ(WorkDateValue(), today);
        EXPECT_EQ(s.dtpWrkDate->date(), today);
        EXPECT_EQ(dispatched.size(), 1u);
    }
}

TEST_P(Scanner, CardPromptIsWithdrawnWithACustomerOnTheSale)
{
    const QString key = QStringLiteral("giSetWavCard");
    for (int m : kModes) {
        SCOPED_TRACE(m);
        openScanner(m);
        CurrentCstRec.CcdKey = Currency();
        SaveSetting(key, QStringLiteral("1"));
        scan("8801234567893\r");
        EXPECT_EQ(GetSetting(key), QStringLiteral("1"));
        CurrentCstRec.CcdKey = Currency::fromInt(5);
        scan("8801234567893\r");
        EXPECT_EQ(GetSetting(key), QStringLiteral("0"));
        if (m == 2) {
            // Every tick that finds the code column clears it, even without a scan.
            SaveSetting(key, QStringLiteral("1"));
            tick();
            EXPECT_EQ(GetSetting(key), QStringLiteral("0"));
        }
        EXPECT_EQ(dispatched.size(), 2u);
    }
}

TEST_P(Scanner, NoInputWhileAModalWindowIsOpen)
{
    for (int m : kModes) {
        SCOPED_TRACE(m);
        frmMain& s = openScanner(m, 20);
        {
            platform::ModalScope modal;
            ASSERT_TRUE(pty->writePeer("8801234567893\r"));
            ASSERT_TRUE(WaitFor([&] { return s.ports.MSComm2.inBufferCount() == 14; }));
            letTimePass(5, 20);
            EXPECT_TRUE(dispatched.empty());
        }
        ASSERT_TRUE(WaitFor([&] { return dispatched.size() == 1; }));
        EXPECT_EQ(dispatched[0].code, QStringLiteral("8801234567893"));
    }
}

TEST_P(Scanner, NoNestedHandOverWhileTheDispatcherRuns)
{
    for (int m : kModes) {
        SCOPED_TRACE(m);
        frmMain& s = openScanner(m, 20);
        bool nested = false;
        onDispatch = [&] {
            if (dispatched.size() != 1)
                return;
            // A second scan while the first code is being entered (as under a window it opens).
            ASSERT_TRUE(pty->writePeer("8809876543210\r"));
            ASSERT_TRUE(WaitFor([&] { return s.ports.MSComm2.inBufferCount() == 14; }));
            letTimePass(5, 20);
            nested = dispatched.size() != 1;
        };
        ASSERT_TRUE(pty->writePeer("8801234567893\r"));
        ASSERT_TRUE(WaitFor([&] { return dispatched.size() == 2; }));
        onDispatch = nullptr;
        EXPECT_FALSE(nested);
        EXPECT_EQ(codes(), (QStringList{u"8801234567893"_s, u"8809876543210"_s}));
    }
}

ZEVPOS_DB_TEST(Scanner);

} // namespace
