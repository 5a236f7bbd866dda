// The totals by cashier and hour: open slips of the three local months only, cashiers missing from
// PsnCode, hour labels, cash and averages, the float; on both engines.
#include "support/failure_box.h"
#include "support/on_modal.h"
#include "support/scripted_services.h"
#include "support/store_fixture.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"
#include "inquiry/frm_hab_gum.h"
#include "inquiry/inquiry_windows.h"
#include "screen/modal_windows.h"
#include "slips/hab_gum_totals.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>

namespace {

Currency HgWon(int v) { return Currency::fromInt(v); }

TEST(HabGumFigures, AveragesHalfToEvenCashAndHourLabels)
{
    struct Avg {
        int hab, count, want;
    } const averages[] = {{5, 2, 2}, {7, 2, 4}, {10005, 3, 3335}, {-5, 2, -2}, {0, 3, 0}, {100, 0, 0}};
    for (const Avg& a : averages)
        EXPECT_EQ(HabGumAverage(HgWon(a.hab), HgWon(a.count)), HgWon(a.want)) << a.hab << "/" << a.count;
    HabGumLine l;
    l.money = HgWon(500);
    EXPECT_EQ(HabGumCash(l), HgWon(500));   // no sale total: the whole tender is cash
    l.hab = HgWon(10000);
    l.rGum = HgWon(20000);
    l.money = HgWon(20000);
    EXPECT_EQ(HabGumCash(l), HgWon(10000));
    EXPECT_EQ(HabGumHourLabel(HgWon(0)), QStringLiteral("00:00 ~ 00:59"));
    EXPECT_EQ(HabGumHourLabel(HgWon(9)), QStringLiteral("09:00 ~ 09:59"));
    EXPECT_EQ(HabGumHourLabel(HgWon(23)), QStringLiteral("23:00 ~ 23:59"));
    EXPECT_EQ(HabGumHourLabel(HgWon(24)), QString());
    EXPECT_EQ(HabGumHourLabel(HgWon(-1)), QString());
}

class HabGumTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"PsnCode", "InitGum", "InitGumLog", "PanChitT:PanChitT2106", "PanChitT:PanChitT2107",
                      "PanListT:PanListT2106", "PanListT:PanListT2107"});
        insert(QStringLiteral("PsnCode"), {{"PcdKey", 7}, {"PcdNo", 3}, {"PcdName", u"김하늘"}});
        PosSettings.giSetPosNo = 3;
        //   month, slip, cashier, time, total, received, cash tendered, card, closed
        slip(QStringLiteral("2107"), 1, 7, "230500", 10000, 20000, 20000, 0, 0);
        slip(QStringLiteral("2106"), 2, 7, "004000", 0, 0, 500, 0, 0);
        slip(QStringLiteral("2107"), 3, 7, "120000", 9000, 9000, 9000, 0, 1);   // taken in by a closing
        slip(QStringLiteral("2107"), 4, 99, "093000", 2500, 2500, 0, 2500, 0);  // cashier not in PsnCode
        slip(QStringLiteral("2106"), 5, 7, "231000", 5, 5, 5, 0, 2);
        slip(QStringLiteral("2106"), 6, 99, "095000", 1, 1, 0, 1, 0);
        insert(QStringLiteral("InitGum"), {{"IntPosNo", 3}, {"IntPsnKey", 7}, {"IntInitGum", 50000}, {"IntMidGum", 20000}});
        insert(QStringLiteral("InitGum"), {{"IntPosNo", 3}, {"IntPsnKey", 8}, {"IntInitGum", 10000}, {"IntMidGum", 10000}});
        insert(QStringLiteral("InitGum"), {{"IntPosNo", 4}, {"IntPsnKey", 7}, {"IntInitGum", 99999}});
        // The withdrawals are the drops still open on this terminal, whoever took them; a drop
        // deleted, one a closing took in and one of another terminal do not count.
        //   terminal, number, cashier, state, amount
        drop(3, 1, 7, 2, 20000);
        drop(3, 2, 8, 2, 10000);
        drop(3, 3, 7, 3, 5000);
        drop(3, 4, 7, 1, 4000);
        drop(4, 1, 7, 2, 7000);
    }
    void drop(int posNo, int seqNo, int psn, int guBun1, int amount)
    {
        insert(QStringLiteral("InitGumLog"), {{"IntYear", 2021}, {"IntMon", 7}, {"IntDay", 1}, {"IntDate", QStringLiteral("20210701")},
                                              {"IntSeqNo", seqNo}, {"IntPosNo", posNo}, {"IntPsnKey", psn}, {"IntMidGum", amount},
                                              {"IntGuBun", 0}, {"IntGuBun1", guBun1}});
    }
    void slip(const QString& yymm, int no, int psn, const char* time, int hab, int rGum, int money, int card, int closed)
    {
        const int month = yymm.right(2).toInt();
        insert(QStringLiteral("PanChitT") + yymm,
               {{"PctYear", 2021}, {"PctMon", month}, {"PctDay", 1}, {"PctDate", QStringLiteral("2021%1").arg(month, 2, 10, QLatin1Char('0')) + QStringLiteral("01")},
                {"PctChtNo", no}, {"PctPsnKey", psn}, {"PctWrtTime", QString::fromLatin1(time)}, {"PctHab", hab},
                {"PctRGum", rGum}, {"PctMoney", money}, {"PctCard", card}, {"PctSss3", closed}},
               "PanChitT");
    }
    static std::vector<QStringList> gridOf(frmHabGum& w)
    {
        std::vector<QStringList> out;
        for (int r = 0; r < w.vaSpread1->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < kHabGumCols; ++c)
                row << w.vaSpread1->item(r, c)->text();
            out.push_back(row);
        }
        return out;
    }
    static QStringList sums(frmHabGum& w)
    {
        QStringList out;
        for (int i = 1; i <= 9; ++i)
            out << w.lblSum[std::size_t(i)]->text();
        return out;
    }
    platform::ScriptedServices services;
};

TEST_P(HabGumTest, CashierThenHourLinesOfTheOpenSlipsOfTheExistingMonths)
{
    frmHabGum w;
    const std::vector<QStringList> want = {
        // Amounts with thousands separators, as every amount on screen; counts as they are.
        {"0", "", "2", "2,501", "2,501", "", "1", "1,250", "0", "2,501", "0", "0"},
        {"3", "김하늘", "3", "10,005", "20,005", "", "1", "3,335", "10,505", "0", "0", "0"},
        {"3", "00:00 ~ 00:59", "1", "0", "0", "", "", "0", "500", "0", "0", "0"},
        {"0", "09:00 ~ 09:59", "2", "2,501", "2,501", "", "", "1,250", "0", "2,501", "0", "0"},
        {"3", "23:00 ~ 23:59", "2", "10,005", "20,005", "", "", "5,002", "10,005", "0", "0", "0"},
    };
    EXPECT_EQ(gridOf(w), want);
    EXPECT_TRUE(w.vaSpread1->isColumnHidden(6));
    EXPECT_EQ(w.vaSpread1->item(1, 0)->background().color(), QColor(255, 255, 0));
    EXPECT_NE(w.vaSpread1->item(2, 0)->background().color(), QColor(255, 255, 0));
    // Cash on hand: 10,505 of cash sales, floats 60,000, withdrawals 30,000 (terminal 3 only).
    EXPECT_EQ(sums(w), (QStringList{"5", "12,506", "40,505", "", "2,501", "10,505", "2,501", "", ""}));
    EXPECT_TRUE(services.msg.boxes.empty());
}

// Each statement of the totals failed in turn: the window stays, empty, and the cashier reads plain
// words while the engine's text goes to the daily log.
TEST_P(HabGumTest, FailingStatementIsToldInKoreanWithTheDetailLogged)
{
    FailureLog log;
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        services.msg.boxes.clear();
        int seen = 0;
        SetStatementHook([&seen, nth](const QString&) {
            if (++seen == nth)
                throw PosError(-1, QStringLiteral("ERROR:  relation \"panchitt2107\" does not exist"));
        });
        frmHabGum w;
        SetStatementHook({});
        EXPECT_EQ(w.vaSpread1->rowCount(), 0);
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_EQ(services.msg.boxes[0].style, platform::vbCritical);
        ExpectFailureBox(services.msg.boxes[0], log.text(), QStringLiteral("relation \"panchitt2107\" does not exist"));
    }
}

TEST_P(HabGumTest, NoMonthTableShowsTheFloatAlone)
{
    WorkDate = {2021, 12, 15};   // 2111, 2112 and 2201 have no tables
    frmHabGum w;
    EXPECT_EQ(w.vaSpread1->rowCount(), 0);
    EXPECT_EQ(sums(w), (QStringList{"", "", "30,000", "", "0", "", "", "", ""}));
    // A missing month beside an existing one is skipped: August's window reads July's table alone.
    WorkDate = {2021, 8, 2};
    frmHabGum august;
    ASSERT_EQ(august.vaSpread1->rowCount(), 4);
    EXPECT_EQ(august.vaSpread1->item(1, 2)->text(), QStringLiteral("1"));   // slip 1 alone for 김하늘
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(HabGumTest, OpensFromTheRegistryAndClosesOnEsc)
{
    RegisterInquiryWindows();
    EXPECT_FALSE(PlaceholderWindows().contains(QStringLiteral("frmHabGum")));
    int rows = -1;
    OnModal<frmHabGum> esc([&](frmHabGum& w) {
        rows = w.vaSpread1->rowCount();
        QTest::keyClick(w.vaSpread1, Qt::Key_Escape);
    });
    EXPECT_TRUE(ShowModalWindow(QStringLiteral("frmHabGum"), nullptr));
    EXPECT_TRUE(esc.ran());
    EXPECT_EQ(rows, 5);
    RegisterModalWindow(QStringLiteral("frmHabGum"), {});
    RegisterModalWindow(QStringLiteral("frmPanSerch"), {});
}

} // namespace

ZEVPOS_DB_TEST(HabGumTest);
