// The delivery receipt list: the work date's slips of this terminal and cashier only, the grid's
// texts, and the delete of the row's own slip after Yes (No keeps it); on both engines.
#include "support/on_modal.h"
#include "support/scripted_services.h"
#include "support/store_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "lookup/frm_dlv_list.h"
#include "lookup/sale_partner_lookup.h"
#include "platform/services.h"
#include "screen/modal_windows.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Fills two month tables with delivery slips and checks what the frmDlvList window lists and
// deletes. SetUp gives the terminal number, the cashier and six slips, two of which belong on the
// list; the tests then compare the grid, the recorded message boxes and the row counts with those
// slips. WorkDate picks both the month table and the day, and a test that leaves it alone counts
// on 2021-07-15. A test that changes it does so before building the window, whose rows are read
// right after construction.
class DlvListTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        createTables({"PsnCode", "DlvChit:DlvChit2107", "DlvChit:DlvChit2106"});
        insert(QStringLiteral("PsnCode"), {{"PcdKey", 7}, {"PcdNo", 7}, {"PcdName", u"김하늘"}});
        PosSettings.giSetPosNo = 3;
        LoginUser.LogPsnKey = Currency::fromInt(7);
        // This terminal and cashier: slips 15 and 120 on the work date; the rest are not listed.
        slip(2021, 7, 15, 15, 3, 7, 5, u"O'Neil 김", u"137070", 12500, "20210715", "103015");
        slip(2021, 7, 15, 120, 3, 7, 6, u"한빛", u"", 0, "20210715", "113000");
        // Each of these differs from the listed slips in one thing: terminal 4, cashier 8, the day
        // before, or the June table. The June slip reuses number 15, so a delete that goes to the
        // wrong month shows.
        slip(2021, 7, 15, 16, 4, 7, 1, u"다른 계산대", u"", 100, "20210715", "");
        slip(2021, 7, 15, 17, 3, 8, 1, u"다른 계산원", u"", 100, "20210715", "");
        slip(2021, 7, 14, 18, 3, 7, 1, u"전날", u"", 100, "20210714", "");
        slip(2021, 6, 15, 15, 3, 7, 1, u"지난달", u"", 100, "20210615", "", QStringLiteral("DlvChit2106"));
    }
    // The keys are derived from the slip number so that the grid's key columns can be told apart:
    // slip 120 gets DlvBdlKey 1200 and DlvCstKey 1020. DlvDate is padded to eight digits, so 2021,
    // 7, 15 becomes 20210715.
    void slip(int y, int m, int d, int no, int pos, int psn, int grade, const char16_t* name, const char16_t* post,
              int hab, const char* wrtDate, const char* wrtTime, const QString& table = QStringLiteral("DlvChit2107"))
    {
        insert(table,
               {{"DlvYear", y}, {"DlvMon", m}, {"DlvDay", d},
                {"DlvDate", QStringLiteral("%1%2%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'))},
                {"DlvNo", no}, {"DlvPosNo", pos}, {"DlvPsnKey", psn}, {"DlvBdlKey", no * 10}, {"DlvCstKey", 900 + no},
                {"DlvHab", hab}, {"DlvName", QString::fromUtf16(name)}, {"DlvTele", QStringLiteral("010-1234-5678")},
                {"DlvPost", QString::fromUtf16(post)}, {"DlvJuso", QStringLiteral("서울 중구")}, {"DlvSss5", grade},
                {"DlvWrtDate", QString::fromLatin1(wrtDate)}, {"DlvWrtTime", QString::fromLatin1(wrtTime)}},
               "DlvChit");
    }
    // Takes a zero-based row; a cell without an item reads as an empty text instead of being
    // dereferenced.
    static QStringList rowOf(frmDlvList& w, int r)
    {
        QStringList out;
        for (int c = 0; c < kDlvListCols; ++c)
            out << (w.vaSpread1->item(r, c) ? w.vaSpread1->item(r, c)->text() : QString());
        return out;
    }
    int slips(const QString& table) { return count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
    platform::ScriptedServices services;
};

TEST_P(DlvListTest, ListsTheWorkDatesSlipsOfThisTerminalAndCashier)
{
    frmDlvList w;
    ASSERT_EQ(w.vaSpread1->rowCount(), 2);
    // The higher slip number comes first. An amount of 0 shows as empty, an empty postal code
    // keeps its dash, and grade 6 has no text where grade 5 below shows VIP.
    EXPECT_EQ(rowOf(w, 0), (QStringList{"2021.07.15", "000120", "3", "김하늘", "1200", "한빛", "", "   -   ", "서울 중구", "",
                                        "010-1234-5678", "", "", "", "20210715", "113000", "1020", ""}));
    EXPECT_EQ(rowOf(w, 1), (QStringList{"2021.07.15", "000015", "3", "김하늘", "150", "O'Neil 김", "12500", "137-070",
                                        "서울 중구", "VIP", "010-1234-5678", "", "", "", "20210715", "103015", "915", ""}));
    // A cashier without a person row keeps the slips, with no name.
    MainConn.execute(QStringLiteral("DELETE FROM PsnCode"));
    frmDlvList nameless;
    ASSERT_EQ(nameless.vaSpread1->rowCount(), 2);
    EXPECT_EQ(nameless.vaSpread1->item(0, 3)->text(), QString());
}

TEST_P(DlvListTest, DeleteAsksAndRemovesOnlyThatSlipOfItsMonth)
{
    frmDlvList w;
    // Zero-based row 1 is slip 15, because slip 120 stands above it.
    w.vaSpread1->setCurrentCell(1, 0);
    services.msg.answers = {platform::vbNo};
    w.DlvDeltCmd->click();
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("* 배달전표(2021.07.15-15)를 삭제할까요 ?"));
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("삭제정보"));
    EXPECT_EQ(services.msg.boxes[0].style, platform::vbYesNo | platform::vbInformation);
    EXPECT_EQ(slips(QStringLiteral("DlvChit2107")), 5);
    // After No the dialog has not finished, so the same window can be asked again below.
    EXPECT_EQ(w.result(), 0);

    services.msg.answers = {platform::vbYes};
    w.DlvDeltCmd->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(slips(QStringLiteral("DlvChit2107")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DlvChit2107 WHERE DlvNo=15")), 0);
    EXPECT_EQ(slips(QStringLiteral("DlvChit2106")), 1);   // the same number a month before stays
}

TEST_P(DlvListTest, EmptyDayOrMissingMonthListsNothingAndDeletesNothing)
{
    for (int day : {16, 20}) {
        SCOPED_TRACE(day);
        WorkDate = {2021, int16_t(day == 16 ? 7 : 8), int16_t(day)};   // 2021-08 has no table
        frmDlvList w;
        EXPECT_EQ(w.vaSpread1->rowCount(), 0);
        w.DlvDeltCmd->click();
        EXPECT_TRUE(services.msg.boxes.empty());
    }
    // A row without a record date is not deleted either.
    WorkDate = {2021, 7, 15};
    frmDlvList w;
    // Column 14 holds the record date, 20210715 in both rows; row 0 is slip 120.
    w.vaSpread1->item(0, 14)->setText(QString());
    w.vaSpread1->setCurrentCell(0, 0);
    w.DlvDeltCmd->click();
    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_EQ(slips(QStringLiteral("DlvChit2107")), 5);
}

TEST_P(DlvListTest, OpensFromTheRegistryAndClosesOnEsc)
{
    RegisterSaleLookups();
    EXPECT_FALSE(PlaceholderWindows().contains(QStringLiteral("frmDlvList")));
    // Starts at -1 so that a handler that never ran is not taken for an empty list.
    int rows = -1;
    OnModal<frmDlvList> esc([&](frmDlvList& w) {
        rows = w.vaSpread1->rowCount();
        QTest::keyClick(w.vaSpread1, Qt::Key_Escape);
    });
    EXPECT_TRUE(ShowModalWindow(QStringLiteral("frmDlvList"), nullptr));
    EXPECT_TRUE(esc.ran());
    EXPECT_EQ(rows, 2);
    // The registry outlives the test, so its entries are emptied for the tests that follow.
    for (const char* name : {"KeyPadAllFrm", "frmTrsHelp", "frmCust", "frmDlvList", "frmErrDisp", "frmTrsIODay"})
        RegisterModalWindow(QLatin1String(name), {});
}

} // namespace

ZEVPOS_DB_TEST(DlvListTest);
