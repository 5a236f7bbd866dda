// The partner ledger by day of the sale's account: the running balance and its day-0 resets, the
// sales sent to the server beside the ledger rows, months without their tables, and the window's month picker; the
// statements on both engines.
#include "support/on_modal.h"
#include "support/scripted_services.h"
#include "support/store_fixture.h"

#include "core/session.h"
#include "lookup/sale_partner_lookup.h"
#include "lookup/frm_trs_io_day.h"
#include "screen/modal_windows.h"
#include "slips/goods_customer_records.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

Currency Won(int v) { return Currency::fromInt(v); }

TEST(PartnerLedgerLines, RunningBalanceResetByEachCarriedForwardRow)
{
    const std::vector<LedgerRow> rows = {
        {2021, 7, 0, Won(900), Won(9), Won(90), Won(1000)},   // carried forward: only its balance counts
        {2021, 7, 3, Won(500), Won(0), Won(0), Won(500)},
        {2021, 7, 9, Won(0), Won(10), Won(200), Won(-200)},
        {2021, 7, 0, Won(0), Won(0), Won(0), Won(50)},       // a second carry resets the balance again
        {2021, 7, 12, Won(1500), Won(0), Won(1500), Won(0)},
    };
    const std::vector<QStringList> want = {
        {"이      전", "", "", "", "1000"},
        {"2021.07.03", "500", "", "", "1500"},
        {"2021.07.09", "", "10", "200", "1300"},
        {"이      전", "", "", "", "50"},
        {"2021.07.12", "1500", "", "1500", "50"},
        {"합      계", "2000", "10", "1700", "50"},
    };
    EXPECT_EQ(PartnerLedgerLines(rows), want);
    EXPECT_TRUE(PartnerLedgerLines({}).empty());
    // A balance back to 0 shows empty, in its line and the total's.
    EXPECT_EQ(PartnerLedgerLines({{2021, 7, 5, Won(100), Won(0), Won(100), Won(0)}}).back(),
              (QStringList{"합      계", "100", "", "100", ""}));
}

class TrsIODayTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"TrsMast:TrsMast2107", "PanChit:PanChit2107", "TrsMast:TrsMast2106"});
        ledger(QStringLiteral("TrsMast2107"), 2021, 7, 0, 5, 0, 0, 0, 1000);
        ledger(QStringLiteral("TrsMast2107"), 2021, 7, 3, 5, 500, 0, 0, 500);
        ledger(QStringLiteral("TrsMast2107"), 2021, 7, 9, 5, 0, 0, 200, -200);
        ledger(QStringLiteral("TrsMast2107"), 2021, 7, 9, 6, 777, 0, 0, 777);   // another account
        ledger(QStringLiteral("TrsMast2107"), 2021, 7, 4, 0, 40, 0, 0, 40);     // stored under no account
        // Sales of account 5: sent to the server (3000, 1000 of it on credit), and not sent.
        sale(1, 12, 5, 3000, 100, 1000, 1);
        sale(2, 12, 5, 4000, 0, 4000, 0);
        ledger(QStringLiteral("TrsMast2106"), 2021, 6, 0, 5, 0, 0, 0, 300);
        ledger(QStringLiteral("TrsMast2106"), 2021, 6, 20, 5, 100, 0, 0, 100);
        SaleTrs.TcdKey = Won(5);
        CurrentCstRec.CcdTrsKey = Won(6);   // the customer record's own account is not the sale's
    }
    void TearDown() override
    {
        ClearSaleTrs();
        ClearCurrentCstRec();
        StoreTest::TearDown();
    }
    void ledger(const QString& table, int y, int m, int d, int key, int mech, int dc, int sugum, int misu)
    {
        insert(table,
               {{"TmsYear", y}, {"TmsMon", m}, {"TmsDay", d}, {"TmsTrsKey", key},
                {"TmsDate", QStringLiteral("%1%2%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'))},
                {"TmsMech", mech}, {"TmsMcdc", dc}, {"TmsMcSugum", sugum}, {"TmsMcMisu", misu}},
               "TrsMast");
    }
    void sale(int no, int day, int key, int hab, int dc, int credit, int sent)
    {
        insert(QStringLiteral("PanChit2107"),
               {{"PctYear", 2021}, {"PctMon", 7}, {"PctDay", day},
                {"PctDate", QStringLiteral("202107%1").arg(day, 2, 10, QLatin1Char('0'))}, {"PctChtNo", no},
                {"PctTrsKey", key}, {"PctHab", hab}, {"PctDc", dc}, {"PctOiSang", credit}, {"PctJunsong", sent}},
               "PanChit");
    }
    static std::vector<QStringList> gridOf(frmTrsIODay& w)
    {
        std::vector<QStringList> out;
        for (int r = 0; r < w.vaSpread1->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < 5; ++c)
                row << w.vaSpread1->item(r, c)->text();
            out.push_back(row);
        }
        return out;
    }
    platform::ScriptedServices services;
};

TEST_P(TrsIODayTest, LedgerAndSentSalesOfTheAccountInTheMonthOfThePicker)
{
    frmTrsIODay w;
    EXPECT_EQ(w.dtpWrkDate->date(), QDate(2021, 7, 15));
    const std::vector<QStringList> july = {
        {"이      전", "", "", "", "1000"},
        {"2021.07.03", "500", "", "", "1500"},
        {"2021.07.09", "", "", "200", "1300"},
        {"2021.07.12", "3000", "100", "2000", "2300"},
        {"합      계", "3500", "100", "2200", "2300"},
    };
    EXPECT_EQ(gridOf(w), july);
    // Another day of the month: the same ledger; the picker alone does not search.
    w.dtpWrkDate->setDate(QDate(2021, 7, 1));
    w.cmdSerch->click();
    EXPECT_EQ(gridOf(w), july);
    // June has a ledger table and no sales table: its ledger rows only.
    w.dtpWrkDate->setDate(QDate(2021, 6, 30));
    EXPECT_EQ(w.vaSpread1->rowCount(), 5);
    w.cmdSerch->click();
    EXPECT_EQ(gridOf(w), (std::vector<QStringList>{{"이      전", "", "", "", "300"},
                                                    {"2021.06.20", "100", "", "", "400"},
                                                    {"합      계", "100", "", "", "400"}}));
    // August has no ledger table: an empty grid, no total line, no message.
    w.dtpWrkDate->setDate(QDate(2021, 8, 2));
    w.cmdSerch->click();
    EXPECT_EQ(w.vaSpread1->rowCount(), 0);
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(TrsIODayTest, SaleWithoutAnAccountReadsTheRowsOfKeyZero)
{
    SaleTrs.TcdKey = Currency();
    frmTrsIODay w;
    EXPECT_EQ(gridOf(w), (std::vector<QStringList>{{"2021.07.04", "40", "", "", "40"}, {"합      계", "40", "", "", "40"}}));
}

TEST_P(TrsIODayTest, OpensFromTheRegistryAndClosesOnEsc)
{
    RegisterSaleLookups();
    EXPECT_FALSE(PlaceholderWindows().contains(QStringLiteral("frmTrsIODay")));
    int rows = -1;
    OnModal<frmTrsIODay> esc([&](frmTrsIODay& w) {
        rows = w.vaSpread1->rowCount();
        QTest::keyClick(w.vaSpread1, Qt::Key_Escape);
    });
    EXPECT_TRUE(ShowModalWindow(QStringLiteral("frmTrsIODay"), nullptr));
    EXPECT_TRUE(esc.ran());
    EXPECT_EQ(rows, 5);
    for (const char* name : {"KeyPadAllFrm", "frmTrsHelp", "frmCust", "frmDlvList", "frmErrDisp", "frmTrsIODay"})
        RegisterModalWindow(QLatin1String(name), {});
}

} // namespace

ZEVPOS_DB_TEST(TrsIODayTest);
