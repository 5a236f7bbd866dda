// The line-editing and function keys on the real sales screen: confirming a quantity, price or
// amount (with the first price of "88" goods and the account's remembered price), the zero keys,
// the arrows, F7's percentage off, F9 and F10 with their clean-up of where the sale came from,
// F12's return mode, F8's drawer, the keys that open windows and panels, and the goods edit.
#include "sale_keys_fixture.h"

#include "core/settings_store.h"
#include "core/values.h"
#include "lookup/gds_edit_frm.h"
#include "devices/drawer_coin.h"
#include "platform/colors.h"
#include "platform/keys.h"
#include "sale/entry_boxes.h"
#include "sale/goods_edit.h"
#include "sale/line_keys.h"
#include "sale/recall_panels.h"
#include "sale/sale_grid.h"
#include "screen/modal_windows.h"
#include "screen/sale_window_results.h"
#include "slips/audit_records.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/preset_cht.h"
#include "slips/work_mode.h"
#include "support/read_all.h"

#include <QApplication>
#include <QComboBox>
#include <array>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr auto kMilk = u"8801234567890";    // 1,000
constexpr auto kRice = u"8801111111111";    // 12,345
constexpr auto kOwn = u"8800000000103";     // the store's own code, registered without a price
constexpr auto kForeign = u"9900000000104"; // registered without a price, not an "88" code

class LineKeys : public SaleKeysTest {
protected:
    void SetUp() override
    {
        SaleKeysTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        goods(101, 1001, QString::fromUtf16(kMilk), QStringLiteral("우유"), 1000);
        goods(102, 102, QString(), QStringLiteral("두부"), 700);
        goods(103, 1003, QString::fromUtf16(kOwn), QStringLiteral("자체상품"), 0);
        goods(104, 1004, QString::fromUtf16(kForeign), QStringLiteral("수입상품"), 0);
        goods(201, 2001, QString::fromUtf16(kRice), QStringLiteral("쌀"), 12345);
    }
    QString line(int row) { return cell(row, ColQty) + u',' + cell(row, ColPrice) + u',' + cell(row, ColAmount); }
    QPair<int, int> cursor() { return {w->vaSpread1->activeRow(), w->vaSpread1->activeCol()}; }
    Currency goodsPrice(long long key)
    {
        return conn().query(QStringLiteral("SELECT GcdMech FROM GdsCode WHERE GcdKey = ?"), {C(key)}).getMoney(0);
    }
    const SaleKeyEvent& last() { return events.back(); }
    static QString u(const char16_t* s) { return QString::fromUtf16(s); }
};

TEST(PercentOffAmount, CutToTensFromTheAmountOrFromPriceTimesQuantity)
{
    const auto C = [](long long v) { return Currency::fromInt(v); };
    struct Case { long long amount, price, qty, dc, percent, expected; };
    const Case cases[] = {
        {12345, 12345, 1, 0, 10, 11110},     // 11,110.5 without its fraction, cut to tens
        {11110, 12345, 1, 10, 20, 9870},     // a discounted line starts again from price x quantity
        {20000, 10000, 2, 0, 15, 17000},
        {-12345, 12345, -1, 0, 10, -11110},  // return line
        {-12355, 12355, -1, 0, 10, -11120},  // -11,119.5: fraction dropped, then down to tens
        {999, 999, 1, 0, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(PercentOffAmount(C(c.amount), C(c.price), C(c.qty), C(c.dc), C(c.percent)), C(c.expected));
    }
}

TEST_P(LineKeys, F7TakesAPercentageOffTheLineAboveWithoutCompounding)
{
    scan(u(kRice));
    cell(1, ColAmount, QStringLiteral("12345"));   // as typed, before the totals cut it to tens
    type(2, QStringLiteral("10"));
    press(vbKeyF7);
    EXPECT_EQ(line(1), QStringLiteral("1,12345,11110"));
    EXPECT_TRUE(cell(2, ColCode).isEmpty());   // the row of the typed percentage is gone
    EXPECT_EQ(cursor(), qMakePair(2, int(ColCode)));
    EXPECT_FALSE(cell(1, ColDc).isEmpty());      // the totals marked the line as discounted
    // A second percentage starts from price x quantity, not from the lowered amount.
    type(2, QStringLiteral("20"));
    press(vbKeyF7);
    EXPECT_EQ(line(1), QStringLiteral("1,12345,9870"));

    // 0 does nothing at all; 100 throws the typed row away and ends the event.
    type(2, QStringLiteral("0"));
    const int endings0 = endings;
    press(vbKeyF7);
    EXPECT_EQ(cell(2, ColCode), QStringLiteral("0"));
    EXPECT_EQ(endings, endings0);
    type(2, QStringLiteral("100"));
    press(vbKeyF7);
    EXPECT_TRUE(cell(2, ColCode).isEmpty());
    EXPECT_TRUE(last().endNow);
    EXPECT_EQ(line(1), QStringLiteral("1,12345,9870"));
    // Under a row without goods the typed row just goes.
    ClearGrid(*w->vaSpread1);
    type(1, QStringLiteral("10"));
    press(vbKeyF7);
    EXPECT_TRUE(cell(1, ColCode).isEmpty());
}

TEST_P(LineKeys, F9AndF10DeleteLinesAndForgetWhereTheSaleCameFrom)
{
    using Marks = std::array<bool, 4>;   // held, delivery hold, credit repayment, card approval
    const auto setMarks = [&](Marks m) {
        WatChitRec.WctChtNo = m[0] ? 5 : 0;
        BdlChitRec.BctChtNo = m[1] ? 6 : 0;
        PresetChtFlag = m[2] ? 1 : 0;
        PresetChtNo = m[2] ? 7 : 0;
        CardApprovalResult.ApprovalNo = m[3] ? QStringLiteral("30012345") : QString();
        CardApprovalResult.ApprovalDate = m[3] ? QStringLiteral("210715") : QString();
        for (QLabel* l : {w->lblWait, w->lblBdl, w->lblOiip, w->lblCard})
            SetBackColor(l, 0x0080FFFF);
        CurrentCstRec.CcdKey = C(9);
    };
    const auto marks = [&] {
        return Marks{WatChitRec.WctChtNo != 0, BdlChitRec.BctChtNo != 0, PresetChtFlag == 1 && PresetChtNo != 0,
                     !CardApprovalResult.ApprovalNo.isEmpty()};
    };
    const auto white = [&] {
        Marks m{};
        int i = 0;
        for (QLabel* l : {w->lblWait, w->lblBdl, w->lblOiip, w->lblCard})
            m[std::size_t(i++)] = BackColor(l) == kWinWhite;
        return m;
    };
    struct Case {
        const char* name;
        Marks set;
        Marks leftByF9;     // after F9 took the last line: only the first mark set goes
        bool customerGone;
    };
    const Case cases[] = {
        {"held", {true, true, true, true}, {false, true, true, true}, true},
        {"delivery", {false, true, true, true}, {false, false, true, true}, true},
        {"credit", {false, false, true, true}, {false, false, false, true}, false},
        {"card", {false, false, false, true}, {false, false, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearGrid(*w->vaSpread1);
        scan(u(kMilk));
        scan(u(kRice));
        setMarks(c.set);
        clearAudit();
        // A line goes; one is left, so the marks stay.
        SetGridCell(*w->vaSpread1, 2, ColCode, 0);
        press(vbKeyF9);
        EXPECT_EQ(auditRows(kLogLineDeleted), QStringList{QStringLiteral("2|201,1,12345,12340")});
        EXPECT_EQ(marks(), c.set);
        EXPECT_EQ(cursor(), qMakePair(2, int(ColCode)));
        // The last line goes.
        SetGridCell(*w->vaSpread1, 1, ColCode, 0);
        press(vbKeyF9);
        EXPECT_EQ(GridHasLines(*w->vaSpread1), 0);
        EXPECT_EQ(marks(), c.leftByF9);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(white()[i], c.set[i] && !c.leftByF9[i]) << i;
        EXPECT_EQ(CurrentCstRec.CcdKey.isZero(), c.customerGone);

        // F10 on the same sale forgets every mark, and the work mode.
        scan(u(kMilk));
        setMarks(c.set);
        SaleWorkMode = 1;
        SetGridCell(*w->vaSpread1, 1, ColCode, 0);
        press(vbKeyF10);   // row 1: nothing above it
        EXPECT_EQ(GridHasLines(*w->vaSpread1), 1);
        EXPECT_EQ(marks(), c.set);
        SetGridCell(*w->vaSpread1, 2, ColCode, 0);
        clearAudit();
        press(vbKeyF10);
        EXPECT_EQ(auditRows(kLogLineDeleted), QStringList{QStringLiteral("1|101,1,1000,1000")});
        EXPECT_EQ(GridHasLines(*w->vaSpread1), 0);
        EXPECT_EQ(marks(), Marks{});
        EXPECT_EQ(SaleWorkMode, 0);
        EXPECT_TRUE(CurrentCstRec.CcdKey.isZero());
        EXPECT_EQ(cursor(), qMakePair(1, int(ColCode)));
    }
}

TEST_P(LineKeys, F12TogglesReturnLinesAndItsMark)
{
    press(vbKeyF12);
    EXPECT_EQ(ReturnMode, 1);
    EXPECT_EQ(BackColor(w->lblBanKey), kReturnMarkColor);
    EXPECT_EQ(w->lblBanKey->text(), QStringLiteral("반품"));
    scan(u(kMilk));
    press(vbKeyF12);
    EXPECT_EQ(ReturnMode, 0);
    EXPECT_EQ(BackColor(w->lblBanKey), kWinWhite);
    scan(u(kMilk));
    EXPECT_EQ(line(1), QStringLiteral("-1,1000,-1000"));
    EXPECT_EQ(line(2), QStringLiteral("1,1000,1000"));
}

TEST_P(LineKeys, F8WritesItsAuditRowAndKicksTheDrawerWhenSet)
{
    const QString lpt3 = dirs.filePath(QStringLiteral("lpt3"));
    SaveSetting(QStringLiteral("gsPortDevLPT3"), lpt3);
    PosSettings.gsSetPrnPort = QStringLiteral("LPT3");
    scan(u(kMilk));
    PosSettings.giSetDraw = 1;
    press(vbKeyF8);
    EXPECT_EQ(auditRows(kLogDrawerKey), QStringList{QStringLiteral("2|")});
    EXPECT_TRUE(ReadAll(lpt3).isEmpty());
    PosSettings.giSetDraw = 2;
    press(vbKeyF8);
    EXPECT_EQ(auditRows(kLogDrawerKey).size(), 2);
    EXPECT_EQ(ReadAll(lpt3), kDrawerKick);
}

TEST_P(LineKeys, EnterConfirmsQuantityPriceAndAmount)
{
    scan(u(kMilk));
    scan(u(kRice));
    clearAudit();
    // Quantity: the amount follows, the audit keeps the old values, on to the first free row.
    SetGridCell(*w->vaSpread1, 1, ColQty, 0);
    LineValuesBefore = {C(1), C(1000), C(1000)};
    cell(1, ColQty, QStringLiteral("3"));
    press(vbKeyReturn);
    EXPECT_EQ(line(1), QStringLiteral("3,1000,3000"));
    EXPECT_EQ(auditRows(kLogLineChanged), QStringList{QStringLiteral("1|101,3,1000,3000;1,1000,1000")});
    EXPECT_EQ(cursor(), qMakePair(3, int(ColCode)));
    // Amount: the unit price follows.
    SetGridCell(*w->vaSpread1, 1, ColAmount, 0);
    LineValuesBefore = {C(3), C(1000), C(3000)};
    cell(1, ColAmount, QStringLiteral("2400"));
    press(vbKeyReturn);
    EXPECT_EQ(line(1), QStringLiteral("3,800,2400"));
    EXPECT_EQ(auditRows(kLogLineChanged).last(), QStringLiteral("1|101,3,800,2400;3,1000,3000"));
    EXPECT_EQ(cursor(), qMakePair(3, int(ColCode)));
}

TEST_P(LineKeys, APriceTypedForOwnGoodsWithoutPriceIsStoredForThem)
{
    struct Case {
        const char16_t* code;
        long long key;
        long long priceAfter;   // GcdMech afterwards
    };
    const Case cases[] = {{kOwn, 103, 2500}, {kForeign, 104, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ClearGrid(*w->vaSpread1);
        const int row = scan(u(c.code));
        EXPECT_EQ(cursor(), qMakePair(row, int(ColPrice)));   // no price: the cashier types it
        cell(row, ColPrice, QStringLiteral("2500"));
        press(vbKeyReturn);
        EXPECT_EQ(line(row), QStringLiteral("1,2500,2500"));
        EXPECT_EQ(goodsPrice(c.key), C(c.priceAfter));
    }
    // A price already on file is left alone.
    ClearGrid(*w->vaSpread1);
    scan(u(kMilk));
    SetGridCell(*w->vaSpread1, 1, ColPrice, 0);
    cell(1, ColPrice, QStringLiteral("900"));
    press(vbKeyReturn);
    EXPECT_EQ(goodsPrice(101), C(1000));
    EXPECT_TRUE(count(QStringLiteral("SELECT COUNT(*) FROM TrsPris")) == 0);

    // At the account's own price level the typed price is remembered for the account.
    w->txtTrsNo->setText(QStringLiteral("123"));
    w->txtTrsNo_LostFocus();
    w->Combo1->setCurrentIndex(7);
    w->Combo1_Click();
    SetGridCell(*w->vaSpread1, 1, ColPrice, 0);
    cell(1, ColPrice, QStringLiteral("950"));
    press(vbKeyReturn);
    EXPECT_EQ(conn().query(QStringLiteral("SELECT TpsMech1 FROM TrsPris WHERE TpsTrsKey = 7 AND TpsGdsKey = 101"))
                  .getMoney(0),
              C(950));
}

TEST_P(LineKeys, ZeroKeysAddToTheTypedNumberAndCountAsUnhandled)
{
    scan(u(kMilk));
    struct Case {
        int col;
        int key;
        int keyboard;
        bool locked;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {ColPrice, vbKeyOemPlus, 0, false, "15", "1500"},
        {ColAmount, vbKeyOemPeriod, 0, false, "2", "2000"},
        {ColQty, vbKeyOemPlus, 0, false, "3", "3"},
        {ColPrice, vbKeyOemPlus, 0, true, "15", "15"},
        {ColCode, vbKeyOemPeriod, 0, false, "12", "12000"},
        {ColCode, vbKeyOemPlus, 1, false, "12", "12"},
        {ColCode, vbKeyOemPlus, 4, false, "12", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col * 1000 + c.key * 10 + c.keyboard);
        PosSettings.giSetKey = int16_t(c.keyboard);
        const int row = c.col == ColCode ? 2 : 1;
        cell(row, c.col, QString::fromLatin1(c.before));
        w->vaSpread1->setRow(row);
        w->vaSpread1->setCol(c.col);
        w->vaSpread1->setLock(c.locked);
        SetGridCell(*w->vaSpread1, row, c.col, 0);
        press(c.key);
        EXPECT_EQ(cell(row, c.col), QString::fromLatin1(c.after));
        EXPECT_EQ(last().handled, 0);
        EXPECT_FALSE(last().endNow);
        w->vaSpread1->setRow(row);
        w->vaSpread1->setCol(c.col);
        w->vaSpread1->setLock(false);
    }
}

TEST_P(LineKeys, ArrowsStayInsideTheGridAndOutOfQuantityAndPrice)
{
    struct Case { int row, col, key, rowAfter, colAfter; };
    const Case cases[] = {
        {1, ColCode, vbKeyDown, 2, ColCode},   {5, ColAmount, vbKeyUp, 4, ColCode},
        {150, ColCode, vbKeyDown, 150, ColCode}, {1, ColCode, vbKeyUp, 1, ColCode},
        {3, ColQty, vbKeyDown, 3, ColQty},     {3, ColPrice, vbKeyUp, 3, ColPrice},
        {3, ColCode, vbKeyLeft, 3, ColCode},   {3, ColCode, vbKeyRight, 3, ColCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row * 1000 + c.col * 100 + c.key);
        SetGridCell(*w->vaSpread1, c.row, c.col, 0);
        press(c.key);
        EXPECT_EQ(cursor(), qMakePair(c.rowAfter, c.colAfter));
        EXPECT_EQ(last().handled, 1);
    }
    // A key the map does not know counts as unhandled.
    press(vbKeyF13);
    EXPECT_EQ(last().handled, 0);
}

TEST_P(LineKeys, F1AndF11HandTheirCodeToTheGridAndEndWithoutTheCommonEnding)
{
    window("frmGdsHelp", [] { GdsQuickResult.QuickCode = QString::fromUtf16(kMilk); });
    press(vbKeyF1);
    EXPECT_EQ(windows, QStringList{QStringLiteral("frmGdsHelp:off")});
    EXPECT_EQ(enters, QStringList{QStringLiteral("1|8801234567890")});
    EXPECT_TRUE(GdsQuickResult.QuickCode.isEmpty());
    EXPECT_EQ(cell(1, ColGoodsKey), QStringLiteral("101"));
    EXPECT_TRUE(last().endNow);
    // A partner picked in the search becomes the sale's account at its price level.
    window("frmGdsHelp", [] {
        GdsQuickResult.QuickKind = 3;
        HelpParams.Result = 1;
        HelpParams.Key = Currency::fromInt(7);
        HelpParams.Number = Currency::fromInt(123);
        PickedPriceLevel = 2;
    });
    press(vbKeyF1);
    EXPECT_EQ(SaleTrs.TcdKey, C(7));
    EXPECT_EQ(w->Combo1->currentIndex(), 2);

    // F11: code 6000 in the first free row, which opens the approval-number panel.
    recallServices().RecallByApproval = [](frmMain&, const QString&) {};
    enters.clear();
    const int before = endings;
    press(vbKeyF11);
    EXPECT_EQ(enters, QStringList{QStringLiteral("2|6000")});
    EXPECT_TRUE(w->fraCard->isVisible());
    EXPECT_TRUE(last().endNow);
    EXPECT_EQ(endings, before);
    w->fraCard->hide();
    w->vaSpread1->setEnabled(true);
    // A full grid has no row for it: nothing but the common ending.
    for (int r = 1; r <= kSaleGridRows; ++r)
        cell(r, ColGoodsKey, QStringLiteral("101"));
    enters.clear();
    press(vbKeyF11);
    EXPECT_TRUE(enters.isEmpty());
    EXPECT_FALSE(last().endNow);
}

TEST_P(LineKeys, F1EntersWhatTheFollowingLookupPicked)
{
    // Goods picked in the goods lookup and a customer in the customer lookup: their codes go to the
    // first free row as if typed; a cancelled lookup changes nothing.
    const struct {
        int16_t kind;
        int16_t result;
        const char* code;
    } picks[] = {{1, 1, "8801234567890"}, {2, 1, "8801234567890"}, {4, 1, "2000000000031"}, {4, 0, nullptr}};
    for (const auto& p : picks) {
        window("frmGdsHelp", [p] {
            GdsQuickResult.QuickKind = p.kind;
            HelpParams.Result = p.result;
            HelpParams.GdsBarCode = QStringLiteral("8801234567890");
            HelpParams.CstBarcode = QStringLiteral("2000000000031");
            HelpParams.Number = Currency::fromInt(55);
        });
        enters.clear();
        press(vbKeyF1);
        if (p.code) {
            ASSERT_EQ(enters.size(), 1) << p.kind;
            EXPECT_TRUE(enters.front().endsWith(QLatin1String(p.code))) << enters.front().toStdString();
        } else {
            EXPECT_TRUE(enters.isEmpty());
        }
    }
}

TEST_P(LineKeys, F3SendsItsEnterAfterTheKeyOrGoesBackToTheWalkInAccount)
{
    window("frmTrsHelp");
    scan(u(kMilk));
    enters.clear();
    press(vbKeyF3);
    EXPECT_EQ(cell(2, ColCode), QStringLiteral("2800"));
    EXPECT_TRUE(enters.isEmpty());   // the Enter is still queued
    ASSERT_TRUE(WaitFor([&] { return !enters.isEmpty(); }));
    EXPECT_EQ(enters, QStringList{QStringLiteral("2|2800")});
    EXPECT_EQ(windows, QStringList{QStringLiteral("frmTrsHelp:off")});
    EXPECT_TRUE(cell(2, ColCode).isEmpty());

    w->txtTrsNo->setText(QStringLiteral("123"));
    w->txtTrsNo_LostFocus();
    enters.clear();
    press(vbKeyF3);
    EXPECT_EQ(w->txtTrsNo->text(), QStringLiteral("88000"));
    EXPECT_EQ(SaleTrs.TcdNo, C(88000));
    EXPECT_FALSE(w->frmTrsMast->isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(enters.isEmpty());
}

TEST_P(LineKeys, WindowAndPanelKeys)
{
    for (const char* name : {"frmBaDalPrint", "frmSpeedPrint", "frmWait", "CstPaddFrm", "GdsEditFrm"})
        window(name);
    // The printing windows, only with a receipt printer.
    press(vbKeyF4);
    press(vbKeyPageUp);
    PosSettings.giSetPrint = 0;
    press(vbKeyF4);
    press(vbKeyPageUp);
    // PgDn on an empty grid: the held-sale board.
    press(vbKeyPageDown);
    // F5 on an empty row: the customer points window, locally.
    CstPaddMode = 9;
    press(vbKeyF5);
    EXPECT_EQ(CstPaddMode, 0);
    EXPECT_EQ(windows, (QStringList{QStringLiteral("frmBaDalPrint:off"), QStringLiteral("frmSpeedPrint:off"),
                                    QStringLiteral("frmWait:off"), QStringLiteral("CstPaddFrm:off")}));
    EXPECT_TRUE(scanning());

    // F5 on a line: the goods edit at once, or behind the password.
    scan(u(kMilk));
    SetGridCell(*w->vaSpread1, 1, ColCode, 0);
    windows.clear();
    setReg("PosGdsUpdate", 2);
    press(vbKeyF5);
    EXPECT_TRUE(w->fraNumber->isVisible());
    EXPECT_TRUE(last().endNow);
    EXPECT_TRUE(windows.isEmpty());
    // The right password runs the goods edit of the line.
    setRegText("PosGdsPass", QStringLiteral("77"));
    w->txtNumber->setText(QStringLiteral("77"));
    w->txtNumber_KeyDown(vbKeyReturn, 0);
    EXPECT_EQ(windows, QStringList{QStringLiteral("GdsEditFrm:off")});
    // Mode 3 asks no more once it was right.
    setReg("PosGdsUpdate", 3);
    SetGridCell(*w->vaSpread1, 1, ColCode, 0);
    press(vbKeyF5);
    EXPECT_FALSE(w->fraNumber->isVisible());
    EXPECT_EQ(windows.size(), 2);

    // Del: the modify panel with the cancel option, the code cell cleared.
    recallServices().RecallBySlipNo = [](frmMain&, const QString&) {};
    SetGridCell(*w->vaSpread1, 2, ColCode, 0);
    cell(2, ColCode, QStringLiteral("55"));
    press(vbKeyDelete);
    EXPECT_TRUE(w->fraChtNoX->isVisible());
    EXPECT_TRUE(w->ChtWrite1Opt->isChecked());
    EXPECT_FALSE(w->cmdSave->isEnabled());
    EXPECT_FALSE(w->vaSpread1->isEnabled());
    EXPECT_TRUE(cell(2, ColCode).isEmpty());
    EXPECT_TRUE(last().endNow);
    EXPECT_TRUE(scanning());
}

// The goods edit left with Esc: the sale on the screen, the work mode and the audit stay; a
// result left by an earlier window is not taken for its own.
TEST_P(LineKeys, GoodsEditLeftWithoutSavingChangesNothing)
{
    RegisterModalWindow(QStringLiteral("GdsEditFrm"), [](QWidget* parent) { ShowGdsEdit(parent); });
    int shown = 0;
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<GdsEditFrm*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            ++shown;
            QTest::keyClick(d->GdsMech2Txt, Qt::Key_Escape);
        }
    });
    esc.start(10);
    scan(u(kMilk));
    enter(2, QStringLiteral("2"));
    ASSERT_EQ(line(1), QStringLiteral("2,1000,2000"));
    SaleWorkMode = 1;
    clearAudit();
    enters.clear();

    // F5 on the line with a stale "saved" of an earlier window: the line is not entered again.
    services.msg.boxes.clear();
    HelpParams.Result = 1;
    setReg("PosGdsUpdate", 0);
    SetGridCell(*w->vaSpread1, 1, ColCode, 0);
    press(vbKeyF5);
    esc.stop();
    RegisterModalWindow(QStringLiteral("GdsEditFrm"), {});
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_EQ(HelpParams.Result, 0);
    EXPECT_TRUE(enters.isEmpty());

    EXPECT_EQ(line(1), QStringLiteral("2,1000,2000"));
    EXPECT_EQ(CurNz(cell(1, ColGoodsKey)), C(101));
    EXPECT_TRUE(auditRows(kLogLineChanged).isEmpty());
    EXPECT_EQ(SaleWorkMode, 1);
    EXPECT_TRUE(scanning());
    SaleWorkMode = 0;
}

TEST_P(LineKeys, GoodsEditReentersTheLineAndKeepsTheOldValuesInTheAudit)
{
    scan(u(kMilk));
    enter(2, QStringLiteral("2"));   // two of them
    ASSERT_EQ(line(1), QStringLiteral("2,1000,2000"));
    Currency keyAsked;
    window("GdsEditFrm", [&] {
        keyAsked = HelpParams.Key;
        conn().execute(QStringLiteral("UPDATE GdsCode SET GcdMech = 1200 WHERE GcdKey = 101"));
        HelpParams.Result = 1;
    });
    clearAudit();
    enters.clear();
    SetGridCell(*w->vaSpread1, 1, ColCode, 0);
    EditLineGoods(*w, 1, ColGoodsKey);
    EXPECT_EQ(keyAsked, C(101));
    EXPECT_EQ(windows, QStringList{QStringLiteral("GdsEditFrm:off")});
    EXPECT_TRUE(scanning());
    EXPECT_EQ(enters, QStringList{QStringLiteral("1|8801234567890")});
    EXPECT_EQ(line(1), QStringLiteral("1,1200,1200"));
    EXPECT_EQ(auditRows(kLogLineChanged), QStringList{QStringLiteral("1|101,1,1200,1200;2,1000,2000")});

    // In return mode the line comes back as one returned item.
    ReturnMode = 1;
    clearAudit();
    SetGridCell(*w->vaSpread1, 1, ColCode, 0);
    EditLineGoods(*w, 1, ColGoodsKey);
    EXPECT_EQ(line(1), QStringLiteral("-1,1200,-1200"));
    EXPECT_EQ(auditRows(kLogLineChanged), QStringList{QStringLiteral("1|101,-1,1200,-1200;1,1200,1200")});
    ReturnMode = 0;

    // Closed without saving: the line, the totals and the audit stay as they were.
    window("GdsEditFrm", [] { HelpParams.Result = 0; });
    clearAudit();
    enters.clear();
    EditLineGoods(*w, 1, ColGoodsKey);
    EXPECT_EQ(line(1), QStringLiteral("-1,1200,-1200"));
    EXPECT_EQ(cell(1, ColGoodsKey), QStringLiteral("101"));
    EXPECT_TRUE(enters.isEmpty());
    EXPECT_TRUE(auditRows(kLogLineChanged).isEmpty());
}

TEST_P(LineKeys, GoodsEditOfGoodsWithoutABarcodeReentersThemByTheirNumber)
{
    enter(1, QStringLiteral("0000000102"));
    ASSERT_EQ(cell(1, ColCode), QStringLiteral("102"));   // the line shows the goods number
    scan(u(kMilk));
    window("GdsEditFrm", [] { HelpParams.Result = 1; });
    clearAudit();
    enters.clear();
    SetGridCell(*w->vaSpread1, 1, ColCode, 0);
    EditLineGoods(*w, 1, ColGoodsKey);
    // Not "102", which the grid would take for a quantity of the line above.
    EXPECT_EQ(enters, QStringList{QStringLiteral("1|0000000102")});
    EXPECT_EQ(cell(1, ColGoodsKey), QStringLiteral("102"));
    EXPECT_EQ(line(1), QStringLiteral("1,700,700"));
    EXPECT_EQ(auditRows(kLogLineChanged), QStringList{QStringLiteral("1|102,1,700,700;1,700,700")});
}

TEST(ReentryCode, GoodsNumbersArePaddedToTenDigits)
{
    struct Case { const char* code; const char* goodsNo; const char* expected; };
    const Case cases[] = {
        {"102", "102", "0000000102"},
        {"12345678", "12345678", "0012345678"},
        {"8801234567890", "1001", "8801234567890"},
        {"88012345", "1001", "88012345"},         // a short barcode stays a barcode
        {"1234567890", "1234567890", "1234567890"},
        {"", "0", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReentryCode(QString::fromLatin1(c.code), QString::fromLatin1(c.goodsNo)), QString::fromLatin1(c.expected))
            << c.code;
}

} // namespace

ZEVPOS_DB_TEST(LineKeys);
