// The closing window's commands as a new cashier uses them, on both set-ups: F2 cash drops (also
// code 4000 on the sales screen), F5 saves an interim closing, F6 with the password closes the
// shift, F4 recalls the interim closing with the totals seen at its save.
#include "closing/closing_window_fixture.h"

#include "closing/amount_box.h"
#include "closing/frm_coin_comp.h"
#include "closing/frm_init_gum.h"
#include "closing/frm_mid_input.h"
#include "closing/frm_tem_load.h"
#include "closing/frm_tem_save.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/text_width.h"
#include "db/dialect.h"
#include "sale/frm_main.h"
#include "support/amount_box_table.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace saletest;
using namespace closingtest;
using platform::vbNo;

namespace {

class ClosingCommands : public ClosingWindow {
protected:
    void floatRow(int amount)
    {
        testrows::InsertRow(PosConn, QStringLiteral("InitGum"),
                            {{QStringLiteral("IntPosNo"), 3}, {QStringLiteral("IntPsnKey"), 7},
                             {QStringLiteral("IntDate"), QStringLiteral("20210715")},
                             {QStringLiteral("IntTime"), QStringLiteral("090000")}, {QStringLiteral("IntInitGum"), amount}});
    }
    // A float-log row of the work date 15 July.
    void logRow(int posNo, int psnKey, int seqNo, int guBun1, int midGum)
    {
        testrows::InsertRow(PosConn, QStringLiteral("InitGumLog"),
                            {{QStringLiteral("IntYear"), 2021}, {QStringLiteral("IntMon"), 7}, {QStringLiteral("IntDay"), 15},
                             {QStringLiteral("IntDate"), QStringLiteral("20210715")}, {QStringLiteral("IntSeqNo"), seqNo},
                             {QStringLiteral("IntPosNo"), posNo}, {QStringLiteral("IntPsnKey"), psnKey},
                             {QStringLiteral("IntMidGum"), midGum}, {QStringLiteral("IntGuBun"), 0},
                             {QStringLiteral("IntGuBun1"), guBun1},
                             {QStringLiteral("IntWrtDate"), QStringLiteral("20210715")},
                             {QStringLiteral("IntWrtTime"), QStringLiteral("080000")}});
    }
    int guBun1(int posNo, int seqNo)
    {
        return Count(PosConn, QStringLiteral("SELECT IntGuBun1 FROM InitGumLog WHERE IntPosNo=%1 AND IntSeqNo=%2")
                                  .arg(posNo)
                                  .arg(seqNo));
    }
    QString lastBox() const { return services.msg.boxes.empty() ? QString() : services.msg.boxes.back().text; }
    void goodsLine(int chtNo, int gdsKey, int gum)
    {
        testrows::InsertRow(PosConn, QStringLiteral("PanGodsT2107"), QStringLiteral("PanGodsT"),
                            {{QStringLiteral("PcgDate"), QStringLiteral("20210715")}, {QStringLiteral("PcgChtNo"), chtNo},
                             {QStringLiteral("PcgSeqNo"), 1}, {QStringLiteral("PcgGdsKey"), gdsKey},
                             {QStringLiteral("PcgSu"), 1}, {QStringLiteral("PcgGum"), gum}});
    }
    bool shown(const QString& text) const
    {
        return std::any_of(services.msg.boxes.begin(), services.msg.boxes.end(),
                           [&](const platform::MsgCall& b) { return b.text == text; });
    }
};

// Fails every table check (either engine's) while on.
class ClosingTableCheckFault {
public:
    bool on = true;
    ClosingTableCheckFault()
    {
        SetStatementHook([this, checks = QStringList{PosConn.dialect().tableExistsSql(), MainConn.dialect().tableExistsSql()}](
                             const QString& sql) {
            if (on && checks.contains(sql))
                throw PosError(5, QStringLiteral("database is locked"));
        });
    }
    ~ClosingTableCheckFault() { SetStatementHook({}); }
};

TEST_P(ClosingCommands, DropsAreRefusedAboveTheBalanceNumberedAfterTheDayAndDeletedByTheirOwnKey)
{
    slip(1, 5000);
    floatRow(10000);
    // Terminal 4 uses the same local database: its drop has the number terminal 3's next drop
    // would have if the terminal were left out.
    logRow(4, 7, 5, 2, 700);
    logRow(3, 9, 4, 1, 0);   // another cashier's float row on this terminal
    frmTerminate& t = open();
    // Drops count on whichever terminal they were taken.
    EXPECT_EQ(t.txtMidGum->text(), QStringLiteral("700"));
    OnModal<frmMidInput> drops([&](frmMidInput& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("중간입금 내역"));
        EXPECT_EQ(d.focusWidget(), d.txtMidGum);
        EXPECT_EQ(d.txtNowGum->text(), QStringLiteral("15,000"));
        EXPECT_EQ(d.txtMHabGum->text(), QString());
        type(d.txtMidGum, QStringLiteral("15001"));
        key(*d.txtMidGum, Qt::Key_Return);
        EXPECT_EQ(lastBox(), QStringLiteral("입금금액이 현재잔액보다 클수없습니다."));
        EXPECT_EQ(services.msg.boxes.back().title, QStringLiteral("입력정보"));
        EXPECT_EQ(d.vaSpread1->maxRows(), 0);
        // "1a2" keeps its digits, "." adds three zeros, "=" two.
        d.txtMidGum->clear();
        type(d.txtMidGum, QStringLiteral("1a2"));
        key(*d.txtMidGum, Qt::Key_Period);
        EXPECT_EQ(d.txtMidGum->text(), QStringLiteral("12,000"));
        key(*d.txtMidGum, Qt::Key_Equal);
        EXPECT_EQ(d.txtMidGum->text(), QStringLiteral("1,200,000"));
        d.txtMidGum->clear();
        type(d.txtMidGum, QStringLiteral("4"));
        key(*d.txtMidGum, Qt::Key_Period);
        key(*d.txtMidGum, Qt::Key_Return);
        EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("중간입금 금액을 변경하시겠습니까?"));
        ASSERT_EQ(d.vaSpread1->maxRows(), 1);
        EXPECT_EQ(GridText(*d.vaSpread1, 1, MidColMidGum), QStringLiteral("4000"));
        // After the highest number of the day on this terminal, whoever wrote it.
        EXPECT_EQ(GridText(*d.vaSpread1, 1, MidColSeqNo), QStringLiteral("5"));
        EXPECT_EQ(d.txtNowGum->text(), QStringLiteral("11,000"));
        EXPECT_EQ(d.txtMHabGum->text(), QStringLiteral("4,000"));
        // The list shows the amounts as every amount on screen; the values stay plain numbers.
        d.vaSpread1->setRow(1);
        for (int c : {MidColInitGum, MidColHab, MidColNGum, MidColMidGum}) {
            d.vaSpread1->setCol(c);
            EXPECT_EQ(d.vaSpread1->text(), FmtMoney(ParseAmount(d.vaSpread1->value()), 0)) << c;
        }
        d.vaSpread1->setCol(MidColMidGum);
        EXPECT_EQ(d.vaSpread1->text(), QStringLiteral("4,000"));
        // The drop is taken: its box is emptied, and the next amount typed goes into the box at once
        // (not into the list, where nothing would show it).
        EXPECT_EQ(d.txtMidGum->text(), QString());
        for (char digit : {'2', '5', '0', '0'}) {   // each key to whatever has the keyboard then
            ASSERT_TRUE(d.focusWidget());
            QTest::keyClick(d.focusWidget(), digit);
        }
        EXPECT_EQ(d.txtMidGum->text(), QStringLiteral("2,500"));
        EXPECT_EQ(d.focusWidget(), d.txtMidGum);
        d.vaSpread1->setFocus(Qt::OtherFocusReason);
        key(*d.vaSpread1, Qt::Key_F2);
        EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("줄1을 삭제하시겠습니까??"));
        EXPECT_EQ(d.vaSpread1->maxRows(), 0);
        EXPECT_EQ(d.txtNowGum->text(), QStringLiteral("15,000"));
        // The same amount again, equal to the balance: accepted.
        d.txtMidGum->setText(QStringLiteral("15000"));
        key(*d.txtMidGum, Qt::Key_Return);
        EXPECT_EQ(d.vaSpread1->maxRows(), 1);
        EXPECT_EQ(d.txtNowGum->text(), QString());
        key(d, Qt::Key_Escape);
    });
    key(t, Qt::Key_F2);
    ASSERT_TRUE(drops.ran());
    EXPECT_EQ(guBun1(3, 5), 3);   // the deleted drop keeps its row, marked
    EXPECT_EQ(guBun1(3, 6), 2);
    EXPECT_EQ(guBun1(4, 5), 2);   // the other terminal's drop of the same day and number is untouched
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT IntMidGum FROM InitGumLog WHERE IntPosNo=3 AND IntSeqNo=5")), 4000);
    // The closing window counts the new drop (and the other terminal's) at once.
    EXPECT_EQ(t.txtMidGum->text(), QStringLiteral("15,700"));

    // Code 4000 on the sales screen reaches the same window.
    OnModal<frmMidInput> fromSales([&](frmMidInput& d) { key(d, Qt::Key_Escape); });
    ShowModalWindow(QStringLiteral("frmMidInput"), &screen());
    EXPECT_TRUE(fromSales.ran());
}

// The float and the drop boxes read by the one guarded reader: a text put into a box holding 500
// (as a paste or an input method puts it) is taken whole or refused with the message, the box
// keeping 500 and the focus, and the key typed next still lands. A coin count takes the number
// its text starts with.
TEST_P(ClosingCommands, AmountBoxesTakePlainAmountsWholeAndRefuseTheRest)
{
    frmInitGum initGum;
    frmMidInput midInput;
    frmCoinComp coinComp;
    initGum.show();
    midInput.show();
    coinComp.show();
    // The plain reader once read these as 13 (a count: 1000), 10 (a count: 0), 1015 (a count: 10),
    // 0, and a 16-digit paste cut to 14 digits (a count: 9).
    QLineEdit* const coinBox = coinComp.txtCount[0];
    const struct {
        QLineEdit* box;
        std::vector<AmountBoxCase> cases;
        const char* afterKey;   // the next key lands after what the box kept
    } boxes[] = {
        // No float below zero; a pasted decimal keeps its whole won.
        {initGum.txtInitGum,
         AmountBoxCases("0", "0", {{u"-700", nullptr}, {u"1,234", "1,234"}, {u"1234.5", "1,234"}, {u"1.2.3", nullptr}}),
         "5,007"},
        {midInput.txtMidGum, AmountBoxCases("", "", {{u"-700", "-700"}, {u"1,234", "1,234"}}), "5,007"},
        // A count is its text's leading number, rounded half to even, shown as plain digits: what
        // follows the number is dropped, never joined to it.
        {coinBox,
         {{u"1e3", "1"},      {u"0x10", ""},  {u"10^15", "10"}, {u"\uFF11\uFF12\uFF13", "123"}, {u"12ab", "12"},
          {u"abc", ""},       {u",5", ""},    {u"1,234", "1"},  {u"2.5", "2"},  {u"3.5", "4"},   {u"-700", "-700"},
          {u"-0", ""},        {u"", ""},      {u"1234567890123456", nullptr}, {u"1234567890", nullptr}},
         "5007"},
    };
    for (const auto& b : boxes) {
        AmountBoxTrial t;
        t.box = b.box;
        t.afterKey = QString::fromLatin1(b.afterKey);
        t.before = [&] {
            b.box->window()->activateWindow();
            b.box->setFocus(Qt::OtherFocusReason);
        };
        TryAmountBoxTable(t, b.cases, services.msg);
    }
    // What stays in a box after a refusal is what is saved.
    initGum.txtInitGum->setText(QStringLiteral("500"));
    initGum.txtInitGum->setText(QStringLiteral("5e5"));
    initGum.cmdOK_Click();
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT IntInitGum FROM InitGum")), 500);
    coinBox->setText(QStringLiteral("500"));
    coinBox->setText(QStringLiteral("1234567890"));
    EXPECT_EQ(coinComp.lblTotal1->text(), QStringLiteral("50,000,000"));
    coinBox->setText(QStringLiteral("5e5"));
    EXPECT_EQ(coinComp.lblTotal1->text(), QStringLiteral("500,000"));
    coinComp.reject();
    EXPECT_EQ(GetSetting(QStringLiteral("giSetCoin100000")), QStringLiteral("5"));
}

TEST_P(ClosingCommands, InterimSaveResetAndRecallShowTheTotalsOfTheSave)
{
    // The work date was moved back: numbers and rows follow the day they are stored under.
    WorkDate = {2021, 7, 10};
    LoginUser.LogPwd = QStringLiteral("pw9");
    slip(1, 1000);
    slip(2, 2000);
    PosConn.execute(QStringLiteral("UPDATE PanChitT2107 SET PctSss4=100 WHERE PctChtNo=1"));
    floatRow(5000);
    logRow(3, 7, 1, 2, 500);
    frmTerminate& t = open();
    EXPECT_EQ(t.txtDcGum->text(), QStringLiteral("100"));
    const QString memo = QStringLiteral("가나다라마바사아자차카타파하가나다");   // 17 syllables, 34 bytes
    for (const char* number : {"1", "2"}) {
        OnModal<frmTemSave> save([&](frmTemSave& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("영업마감 저장하기"));
            EXPECT_EQ(d.txtTemChtNo->text(), QString::fromLatin1(number));
            EXPECT_FALSE(d.txtTemChtNo->isEnabled());
            d.txtTemBigo->setText(memo);
            key(*d.txtTemBigo, Qt::Key_Return);
        });
        key(t, Qt::Key_F5);
        ASSERT_TRUE(save.ran());
    }
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM TemChit WHERE TemDate='20210715'")), 2);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM TemDetail WHERE TmdChtNo=1")), 2);
    Recordset bigo = PosConn.query(QStringLiteral("SELECT TemBigo FROM TemChit WHERE TemChtNo=1"));
    EXPECT_EQ(bigo.getText(0), LeftAnsi(memo, 30));

    // A later sale, then the shift closed with the password.
    slip(3, 4000);
    services.msg.inputAnswers = {QStringLiteral("pw9")};
    key(t, Qt::Key_F6);
    ASSERT_EQ(services.msg.inputs.size(), 1u);
    EXPECT_EQ(services.msg.inputs[0].text, QStringLiteral("삭제 비밀번호를 입력하세요"));
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM TemData WHERE TemHab=7000")), 1);
    EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("0"));
    EXPECT_EQ(t.txtInitGum->text(), QStringLiteral("0"));

    OnModal<frmTemLoad> pick([&](frmTemLoad& l) {
        EXPECT_EQ(l.windowTitle(), QStringLiteral("영업마감 불러오기!!"));
        ASSERT_EQ(l.vaSpread1->maxRows(), 2);
        EXPECT_EQ(GridText(*l.vaSpread1, 1, 1), QStringLiteral("2021.07.15"));
        EXPECT_EQ(GridText(*l.vaSpread1, 1, 3), QStringLiteral("1"));
        l.vaSpread1->setFocus(Qt::OtherFocusReason);
        key(*l.vaSpread1, Qt::Key_Return);
    });
    key(t, Qt::Key_F4);
    ASSERT_TRUE(pick.ran());
    EXPECT_EQ(t.lblLoad->text(), QStringLiteral("L"));
    EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("3,000"));
    EXPECT_EQ(t.txtInitGum->text(), QStringLiteral("5,000"));
    EXPECT_EQ(t.txtMidGum->text(), QStringLiteral("500"));
    EXPECT_EQ(t.txtDcGum->text(), QStringLiteral("100"));
    EXPECT_EQ(t.FloatDate, QStringLiteral("20210715"));

    // An empty month picks nothing: the recalled closing stays.
    OnModal<frmTemLoad> empty([&](frmTemLoad& l) {
        l.dtpWrkDate->setDate(QDate(2021, 6, 1));
        EXPECT_EQ(l.vaSpread1->maxRows(), 0);
        QTest::mouseClick(l.cmdOk, Qt::LeftButton);
        EXPECT_TRUE(l.isVisible());
        key(l, Qt::Key_Escape);
    });
    key(t, Qt::Key_F4);
    ASSERT_TRUE(empty.ran());
    EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("3,000"));
}

TEST_P(ClosingCommands, ResetNeedsThePasswordAndSendsTheLiveClosingNotARecalledOne)
{
    slip(1, 1000);
    frmTerminate& t = open();
    // A cashier without a password: Cancel still aborts; a wrong entry aborts without a word.
    LoginUser.LogPwd.clear();
    services.msg.inputAnswers = {std::nullopt};
    key(t, Qt::Key_F6);
    services.msg.inputAnswers = {QStringLiteral("0")};
    key(t, Qt::Key_F6);
    services.msg.answers = {vbNo};
    key(t, Qt::Key_F6);
    EXPECT_EQ(services.msg.inputs.size(), 2u);
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM TemData")), 0);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PanChitT2107 WHERE PctSss3=1")), 0);

    // An interim closing recalled, then a later sale: the reset returns to the live totals.
    OnModal<frmTemSave> save([&](frmTemSave& d) { key(*d.txtTemBigo, Qt::Key_F1); });
    key(t, Qt::Key_F5);
    ASSERT_TRUE(save.ran());
    slip(2, 2000);
    OnModal<frmTemLoad> pick([&](frmTemLoad& l) { QTest::mouseClick(l.cmdOk, Qt::LeftButton); });
    key(t, Qt::Key_F4);
    ASSERT_TRUE(pick.ran());
    ASSERT_EQ(t.txtPctHab->text(), QStringLiteral("1,000"));
    services.msg.inputAnswers = {QString()};
    key(t, Qt::Key_F6);
    EXPECT_EQ(t.lblLoad->text(), QStringLiteral("O"));
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM TemData WHERE TemHab=3000")), 1);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PanChitT2107 WHERE PctSss3=1")), 2);
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM PosLogs2107 WHERE PlgSel=8")), 1);
}

TEST_P(ClosingCommands, LocalFailurePurgesNothingAndSendsNothing)
{
    slip(1, 1000);
    testrows::InsertRow(PosConn, QStringLiteral("WatChitT"),
                        {{QStringLiteral("WctDate"), QStringLiteral("20210715")}, {QStringLiteral("WctChtNo"), 5},
                         {QStringLiteral("WctPosNo"), 3}, {QStringLiteral("WctPsnKey"), 7}});
    frmTerminate& t = open();
    services.msg.inputAnswers = {QString()};
    {
        FailStatement fail(QStringLiteral("INSERT INTO InitGumLog"), 1, 19, QStringLiteral("disk I/O error"));
        key(t, Qt::Key_F6);
    }
    EXPECT_EQ(services.msg.boxes.back().title, QStringLiteral("저장실패"));
    EXPECT_TRUE(services.msg.boxes.back().text.contains(QStringLiteral("오류내용:")));
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM TemData")), 0);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM WatChitT")), 1);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PanChitT2107 WHERE PctSss3=1")), 0);
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM PosLogs2107 WHERE PlgSel IN (7, 8)")), 0);
    EXPECT_EQ(t.txtPctHab->text(), QStringLiteral("1,000"));
}

TEST_P(ClosingCommands, FailedMonthCheckAtLoadRefusesTheResetUntilALoadRunsThrough)
{
    slip(1, 1000);
    floatRow(5000);
    logRow(3, 7, 1, 2, 500);
    ClosingTableCheckFault fault;
    frmTerminate& t = open();
    ASSERT_FALSE(services.msg.boxes.empty());
    EXPECT_EQ(services.msg.boxes.back().title, QStringLiteral("마감집계"));
    EXPECT_FALSE(t.totalsValid());

    // Still failing at F6: refused with its reason, nothing asked, sent or closed.
    services.msg.inputAnswers = {LoginUser.LogPwd};
    key(t, Qt::Key_F6);
    EXPECT_EQ(services.msg.boxes.back().title, QStringLiteral("삭제하기"));
    EXPECT_EQ(lastBox(), QStringLiteral("마감할 달의 판매 자료를 불러오지 못해 마감할 수 없습니다.\r\n"
                                        "연결을 확인한 뒤 다시 마감하세요."));
    EXPECT_FALSE(shown(QStringLiteral("삭제하시겠습니까??")));
    EXPECT_TRUE(services.msg.inputs.empty());
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM TemData")), 0);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM InitGum")), 1);
    EXPECT_EQ(guBun1(3, 1), 2);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PanChitT2107 WHERE PctSss3=1")), 0);

    // The next F6 loads the months again; with them the shift closes on its real figures.
    fault.on = false;
    key(t, Qt::Key_F6);
    EXPECT_EQ(Count(MainConn, QStringLiteral("SELECT COUNT(*) FROM TemData WHERE TemHab=1000 AND TemMnyInitGum=5000")), 1);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM PanChitT2107 WHERE PctSss3=1")), 1);
    EXPECT_EQ(Count(PosConn, QStringLiteral("SELECT COUNT(*) FROM InitGum")), 0);
    EXPECT_TRUE(t.totalsValid());
}

TEST_P(ClosingCommands, FloatOrDropsOnARecalledClosingReturnTheWholeWindowToTheLiveFigures)
{
    slip(1, 1000);
    goodsLine(1, 101, 1000);
    floatRow(5000);
    frmTerminate& t = open();
    OnModal<frmTemSave> save([&](frmTemSave& d) { key(*d.txtTemBigo, Qt::Key_F1); });
    key(t, Qt::Key_F5);
    ASSERT_TRUE(save.ran());
    // After the save: a sale with a line of its own and a drop.
    slip(2, 2000);
    goodsLine(2, 102, 2000);
    logRow(3, 7, 1, 2, 500);
    QStringList printed;
    RegisterModalWindow(QString::fromUtf16(kSelPrintWindow),
                        [](QWidget*) { SaveSetting(QStringLiteral("PosSalePrnOK"), QStringLiteral("1")); });
    for (const char* name : {"PrintTerminate", "PrintTerminateSum", "PrintTemTerminate", "PrintTemTerminateSum"})
        RegisterModalWindow(QString::fromLatin1(name), [&printed, name](QWidget*) { printed << QString::fromLatin1(name); });

    for (const Qt::Key k : {Qt::Key_F1, Qt::Key_F2}) {
        SCOPED_TRACE(k == Qt::Key_F1 ? "F1" : "F2");
        OnModal<frmTemLoad> pick([&](frmTemLoad& l) { QTest::mouseClick(l.cmdOk, Qt::LeftButton); });
        key(t, Qt::Key_F4);
        ASSERT_TRUE(pick.ran());
        ASSERT_EQ(t.lblLoad->text(), QStringLiteral("L"));
        ASSERT_EQ(t.txtPctHab->text(), QStringLiteral("1,000"));
        ASSERT_EQ(t.txtMidGum->text(), QStringLiteral("0"));
        ASSERT_EQ(t.vaSpread1->maxRows(), 1);

        // The float and drop dialogs already work on the live closing.
        QStringList inDialog;
        const auto look = [&] { inDialog = {t.lblLoad->text(), t.txtPctHab->text(), t.txtMidGum->text()}; };
        if (k == Qt::Key_F1) {
            OnModal<frmInitGum> dialog([&](frmInitGum& d) {
                look();
                key(*d.txtInitGum, Qt::Key_Escape);
            });
            key(t, k);
            ASSERT_TRUE(dialog.ran());
        } else {
            OnModal<frmMidInput> dialog([&](frmMidInput& d) {
                look();
                key(d, Qt::Key_Escape);
            });
            key(t, k);
            ASSERT_TRUE(dialog.ran());
        }
        const QStringList live{QStringLiteral("O"), QStringLiteral("3,000"), QStringLiteral("500")};
        EXPECT_EQ(inDialog, live);
        EXPECT_EQ((QStringList{t.lblLoad->text(), t.txtPctHab->text(), t.txtMidGum->text()}), live);
        EXPECT_EQ(t.vaSpread1->maxRows(), 2);
        EXPECT_EQ(GetSetting(QStringLiteral("TemChitLoad")), QStringLiteral("0"));
        key(t, Qt::Key_F7);
        EXPECT_EQ(printed.value(printed.size() - 1), QStringLiteral("PrintTerminate"));
    }
}

ZEVPOS_SALE_DB_TEST(ClosingCommands);

} // namespace
