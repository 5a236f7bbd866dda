// The return of a card sale on both set-ups and offline, through the real return (the slip taken
// back whole, or the reversal of a slip edit), the tender window and the cancellation window, with
// the simulator recording every request: a cancellation the network gave is noted on the terminal
// and held for its reversal, so that a reversal that was not stored (a refused insert, a stop)
// is finished by the next return without asking the network again, and a stop puts it before the
// cashier once.
#include "payment/card_return_fixture.h"
#include "support/typed_ahead.h"

#include <QLabel>
#include <QPointer>
#include <cstdio>

#include "core/pos_error.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/schema.h"
#include "payment/approval_cancel.h"
#include "payment/card_step.h"
#include "payment/frm_card_chk.h"
#include "payment/frm_cash.h"
#include "payment/frm_cash_seams.h"
#include "payment/frm_dis_card.h"
#include "payment/frm_money_chk.h"
#include "payment/sale_commit.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "sale/charge_sale.h"
#include "sale/command_codes.h"
#include "sale/sale_grid.h"
#include "sale/sale_keys.h"
#include "sale/frm_main.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "screen/written_sale.h"
#include "slips/card_result.h"
#include "slips/money_slip.h"
#include "journal/journal_notes.h"
#include "journal/journal_cancels.h"
#include "slips/net_carry.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "slips/work_mode.h"
#include "support/kill_child.h"
#include "support/table_rows.h"
#include "support/kis_network_faults.h"
#include "support/road_record.h"
#include "support/two_db_sweep.h"
#include "ui/grid_routines.h"
#include "support/test_values.h"
#include "van/van_steps.h"
#include "kicc_sim_server.h"
#include "van_sim.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

using namespace committest;

namespace {

// A kill child opened for sale on the KIS road, the networks' simulator answering, nothing printed.
void OpenKisChild(KillChildSession& child)
{
    child.openForSale();
    PosSettings.giSetVan = kVanKis;
    PosSettings.gsSetServerIp = Q("127.0.0.1");
    PosSettings.gsSetServerPort = Q("8090");
    PosSettings.giSetPrint = 0;
    ReceiptPrintToggle = 0;
    van::sim::RegisterSimulators();
    SaveSetting(Q("giSetVanSim"), Q("1"));
}

// The next start: process-wide records gone, the held notes settled, the cashier told.
void StartAgain()
{
    ClearHeldCancellation();
    ClearPendingApprovals();
    const HeldApprovalsSettled settled = SettleHeldApprovals();
    if (settled.Asked > 0)
        TellAskedApprovals();
    if (settled.Opened > 0)
        OfferOpenApprovals();
}

class ReturnCancel : public CardReturnTest {
protected:
    // The sale paid by card alone, on main; its slip number.
    int32_t cardSale()
    {
        const int32_t no = CardReturnTest::cardSale();
        EXPECT_EQ(mainGroup(), Sale());
        return no;
    }
    int notes() { return count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 5, 11)")); }
    // Every note left, as kind:state, for a failure's message.
    QString noteStates()
    {
        QStringList out;
        for (Recordset rs = PosConn.query(Q("SELECT CopGbn, CopState FROM CardOpen ORDER BY CopSeq")); !rs.eof();
             rs.moveNext())
            out << rs.value(Q("CopGbn")).toString() + u':' + rs.value(Q("CopState")).toString();
        return out.join(u' ');
    }
    void startAgain() { StartAgain(); }
    // The reversals on main that carry the cancellation of this approval (or receipt).
    int reversalsCarrying(const char* approval)
    {
        return MainConn
            .query(Q("SELECT count(*) FROM NetCarry n JOIN PanChit2107 c ON c.PctChtNo=n.NcyChtNo "
                     "WHERE trim(n.NcyCmitNo)=? AND c.PctHab<0"),
                   {QString::fromLatin1(approval)})
            .getInt(0);
    }

    struct ReturnRoad {
        std::string name;
        std::function<void()> storeSlip, act, again;   // the slip, the return, the return again
        int logKind;                                    // the card log's kind of the road's request
        std::function<int()> cancels;                   // the network's cancellations of the road
        std::function<void()> checkSlips;               // the sale and its reversal on main
        QString killChild, killPrefix;
        std::function<int()> slips = {};                // the slips carrying it; empty: the reversals
        bool networkFaults = false;                     // the KIS road's own faults too
        // The books after a refusal the cashier went on without (the return stored, the
        // cancellation owed and given at the next start); empty: the road never goes on without.
        std::function<void()> checkOwed = {};
        const char* slipsAre = "reversals";              // what the slips carrying it are
        // The identity faults' writer to main; for a new terminal file with the terminal's number,
        // the same write of another slip, and the books once both are stored (each cancellation
        // carried by a slip of its own); empty: that fault not run.
        const char* writer = "sale commit (return)";
        std::function<void()> writeAnother = {};
        std::function<void()> checkBoth = {};
    };
    // The slips carrying the given cancellations of this kind (0 card, 10 receipt), by their notes:
    // on main, and on the terminal should it have gone offline on the way.
    int carriers(int kind)
    {
        int n = 0;
        for (Recordset rs = PosConn.query(Q("SELECT CopId FROM CardOpen WHERE CopGbn=? AND CopState=?"),
                                          {kind, int(journal::NoteState::Carried)});
             !rs.eof(); rs.moveNext())
            for (Connection* c : {&MainConn, &PosConn})
                if (c == &MainConn || !PosConn.sharesWith(MainConn))
                    n += c->query(Q("SELECT count(*) FROM NetCarry WHERE NcyNoteId=?"), {rs.getText(0).trimmed()}).getInt(0);
        return n;
    }
    void SweepReturn(const ReturnRoad& r);
};

// The reversal's first insert refused after the network cancelled the card: the cashier returns
// the slip again (the cancel again that a slip edit tells him to do, or after a stop) and the
// network, which refuses a second cancellation, is not asked again: the reversal is stored with
// the first cancellation's approval, and the card is cancelled once.
TEST_P(ReturnCancel, AGivenCancellationIsNeverAskedAgainByTheNextReturn)
{
    const struct {
        const char* name;
        bool modifyJob;
        bool stop;
    } cases[] = {
        {"return refused, returned again", false, false},
        {"slip edit's reversal refused, cancelled again", true, false},
        {"return refused, stopped, started, returned again", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearSales();
        PosConn.execute(Q("DELETE FROM CardOpen"));
        van::sim::ResetScript();
        FillSale(screen());
        const int32_t saleNo = cardSale();
        van::sim::CurrentScript().kisReply = {{van::kKisApprovalNo, Q("40054321")}};
        services.msg.boxes.clear();
        {
            saletest::FailStatement refused(Q("INSERT INTO PanChit2107"), 1, 2627, Q("refused"));
            returnSlip(saleNo, c.modifyJob);
        }
        ASSERT_EQ(cancels(), 1);
        EXPECT_EQ(reversals(), 0);
        EXPECT_EQ(SaleWorkMode, 0);
        // Told what is true: the card is cancelled, the return is not stored, and the next return
        // of the slip finishes it without asking the card company again. Not a sale left on the
        // screen to be paid again: the screen is cleared.
        const QString told = boxTexts().join(u'|');
        EXPECT_TRUE(told.contains(QString::fromUtf16(kCardReturnUnsavedText))) << told.toStdString();
        EXPECT_FALSE(told.contains(Q("이 판매는 기록되지 않았고"))) << told.toStdString();
        if (c.modifyJob) {
            EXPECT_TRUE(boxTexts().join(u'|').contains(Q("원래 전표를 다시 거래취소 하십시오")));
        }
        if (c.stop) {
            services.msg.boxes.clear();
            startAgain();
            // Told once, with its amount: the next start has nothing to say.
            ASSERT_EQ(services.msg.boxes.size(), 1u);
            EXPECT_TRUE(services.msg.boxes[0].text.contains(Q("10,000")));
            EXPECT_TRUE(services.msg.boxes[0].text.contains(Q("30012345")));
            services.msg.boxes.clear();
            startAgain();
            EXPECT_TRUE(services.msg.boxes.empty());
        }
        // The network now refuses: a second cancellation of the same approval is not possible.
        van::sim::CurrentScript().kisReplyCode = Q("8001");
        services.msg.boxes.clear();
        returnSlip(saleNo);
        EXPECT_EQ(cancels(), 1);
        ASSERT_EQ(reversals(), 1);
        const Recordset back = MainConn.query(Q("SELECT PctCard, PctCmitNo, PctCardNo FROM PanChit2107 WHERE PctHab<0"));
        EXPECT_EQ(back.getMoney(Q("PctCard")), Currency::fromInt(-10000));
        EXPECT_EQ(back.getText(Q("PctCmitNo")).trimmed(), Q("40054321"));
        EXPECT_EQ(back.getText(Q("PctCardNo")).trimmed(), Q("941085******7890"));
        EXPECT_EQ(SalePaidFlag, 1);
        // The stored reversal takes its note away; the next start says nothing.
        EXPECT_EQ(notes(), 0);
        services.msg.boxes.clear();
        startAgain();
        EXPECT_TRUE(services.msg.boxes.empty());
        EXPECT_EQ(cancels(), 1);
    }
}

// Fails, once each, the first statement that contains each of the needles.
struct FailFirstOf {
    explicit FailFirstOf(QStringList needles)
    {
        SetStatementHook([this, needles](const QString& sql) {
            for (const QString& n : needles)
                if (sql.contains(n, Qt::CaseInsensitive) && !failed.contains(n)) {
                    failed << n;
                    throw PosError(2627, Q("refused: ") + n);
                }
        });
    }
    ~FailFirstOf() { SetStatementHook({}); }
    QStringList failed;
};

// Approval 30012345 of 10,000 won kept open (its sale never stored).
void KeepApprovalOpen(int16_t kind = 0)
{
    PendingApprovalRec a;
    a.Kind = kind;
    if (kind == 10)
        a.IdNo = Q("01012345678");
    a.VanGbn = kVanKis;
    a.ApprovalNo = Q("30012345");
    a.ApprovalDate = Q("210715");
    a.Amount = Currency::fromInt(10000);
    SaveOpenApproval(a);
}

// A cancellation of an approval without its sale is noted as asked before it goes out: when the
// note cannot be closed after the network cancelled (or a stop comes between), neither the next
// card key's offer nor the next start cancels it again; the start tells the cashier once.
TEST_P(ReturnCancel, ACancellationWhoseNoteIsNotClosedIsNotCancelledAgain)
{
    const struct {
        const char* name;
        bool offered;   // an open approval offered at the card key; else a sale not stored
    } cases[] = {
        {"sale not stored, the held note's close refused", false},
        {"open approval offered, its close refused", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearSales();
        PosConn.execute(Q("DELETE FROM CardOpen"));
        van::sim::ResetScript();
        FillSale(screen());
        services.msg.boxes.clear();
        services.msg.answers = {platform::vbYes};
        if (c.offered) {
            KeepApprovalOpen();
            FailFirstOf refused({Q("SET CopState=?, CopCnlDate=?")});
            EXPECT_EQ(OfferOpenApprovals(), 0);
        } else {
            FailFirstOf refused({Q("INSERT INTO PanChit2107"), Q("SET CopState=?, CopCnlDate=?")});
            payByCard();
            EXPECT_EQ(mainGroup(), None());
        }
        ASSERT_EQ(cancels(), 1);
        // The next card key offers nothing of it; neither does the next start.
        services.msg.boxes.clear();
        services.msg.answers = {platform::vbYes, platform::vbYes};
        OfferOpenApprovals();
        EXPECT_EQ(cancels(), 1);
        startAgain();
        EXPECT_EQ(cancels(), 1);
        ASSERT_EQ(services.msg.boxes.size(), 1u) << boxTexts().join(u'|').toStdString();
        EXPECT_TRUE(services.msg.boxes[0].text.contains(Q("취소되었는지 알 수 없는")));
        EXPECT_TRUE(services.msg.boxes[0].text.contains(Q("10,000")));
        services.msg.boxes.clear();
        startAgain();
        OfferOpenApprovals();
        EXPECT_TRUE(services.msg.boxes.empty()) << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(cancels(), 1);
        services.msg.answers.clear();
    }
}

// An open approval offered at the card key, its cancellation's answer unreadable: the network may
// have cancelled. The note stays asked: neither the next card key nor the next start sends the
// cancellation again; the start tells the cashier once.
TEST_P(ReturnCancel, AnUnreadableAnswerToAnOfferedCancellationIsNeverSentAgain)
{
    van::sim::KiccSimServer kicc;
    ASSERT_TRUE(kicc.listen());
    PosSettings.giSetVan = kVanKicc;
    PosSettings.gsSetServerPort = QString::number(kicc.port());
    PendingApprovalRec a;
    a.Kind = 0;
    a.VanGbn = kVanKicc;
    a.ApprovalNo = Q("30012345");
    a.ApprovalDate = Q("210715");
    a.Amount = Currency::fromInt(10000);
    SaveOpenApproval(a);
    const auto sent = [&] {
        int n = 0;
        for (const QString& r : kicc.requests)
            n += r.startsWith(QLatin1String("D4")) ? 1 : 0;
        return n;
    };
    kicc.paddedReplies = 1;
    services.msg.answers = {platform::vbYes};
    EXPECT_EQ(OfferOpenApprovals(), 1);
    ASSERT_EQ(sent(), 1) << kicc.requests.join(u'|').toStdString();
    EXPECT_TRUE(LoadOpenApprovals().empty());
    EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState=%1").arg(int(journal::NoteState::CancelAsked))), 1);

    services.msg.boxes.clear();
    services.msg.answers = {platform::vbYes, platform::vbYes};
    EXPECT_EQ(OfferOpenApprovals(), 0);
    startAgain();
    EXPECT_EQ(sent(), 1) << kicc.requests.join(u'|').toStdString();
    ASSERT_EQ(services.msg.boxes.size(), 1u) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(services.msg.boxes[0].text.contains(Q("취소되었는지 알 수 없는"))) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(services.msg.boxes[0].text.contains(Q("10,000")));
    services.msg.boxes.clear();
    startAgain();
    OfferOpenApprovals();
    EXPECT_TRUE(services.msg.boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(sent(), 1);
    services.msg.answers.clear();
}

void StoreCardSlip15();
void StoreCardSlip(int32_t no, const QString& approvalNo);

// Slip no of 10,000 won paid in cash with a receipt, as main holds it (no money slip kept).
void StoreReceiptSlip(int32_t no)
{
    const QString date = Q("20210715");
    testrows::InsertRow(MainConn, Q("PanChit2107"), Q("PanChit"),
                        {{Q("PctYear"), 2021}, {Q("PctMon"), 7}, {Q("PctDay"), 15}, {Q("PctDate"), date},
                         {Q("PctChtNo"), no}, {Q("PctPosNo"), 3}, {Q("PctHab"), 10000}, {Q("PctMoney"), 10000},
                         {Q("PctRGum"), 10000}, {Q("PctSss5"), 1}});
    for (int line : {1, 2})
        testrows::InsertRow(MainConn, Q("PanGods2107"), Q("PanGods"),
                            {{Q("PcgDate"), date}, {Q("PcgChtNo"), no}, {Q("PcgSeqNo"), line},
                             {Q("PcgGdsKey"), 100 + line}, {Q("PcgSu"), 1}, {Q("PcgGum"), 5000}});
}

// Slip 15 of 10,000 won paid in cash with a receipt, alone on main with no money slip.
void StoreReceiptSlip15()
{
    if (SchemaTableExists(MainConn, Q("PanMoney2107")))
        MainConn.execute(Q("DELETE FROM PanMoney2107"));
    StoreReceiptSlip(15);
}

// On the receipt dialog of a return: the original receipt's approval (number, 15 July 2021) typed
// and its cancellation sent; the dialog left should it stay up (the network refused).
void CancelReceiptOnDialog(frmMoneyChk& d, const QString& approvalNo)
{
    d.txtiCard->setText(Q("01012345678"));
    d.txtiNo->setText(approvalNo);
    d.txtiDate->setText(Q("210715"));
    d.RequestCashReceiptOnce();
    if (!d.isHidden())
        d.cmdExit_Click();
}

// The return of slip no by its receipt's cancellation: M on the tender window of the reversal, the
// original's approval typed into the receipt dialog and sent, Esc should the network refuse.
// Whether the dialog sent it.
bool ReturnSlipByReceipt(frmMain& screen, int32_t no = 15, const QString& approvalNo = Q("30012345"))
{
    RecalledSlip = {2021, 7, 15, no};
    bool pressed = false;
    bool sent = false;
    // Two watchers: the dialog runs modally inside the tender window's key.
    QTimer dialog;
    QObject::connect(&dialog, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmMoneyChk*>(top); d && d->isVisible() && !sent) {
                sent = true;
                dialog.stop();
                EXPECT_EQ(d->txtiGum->text(), Q("-10,000"));
                CancelReceiptOnDialog(*d, approvalNo);
                return;
            }
    });
    QTimer tender;
    QObject::connect(&tender, &QTimer::timeout, [&] {
        if (auto* w = TenderWindowTakingKeys(); w && !pressed) {
            pressed = true;
            tender.stop();
            int m = platform::vbKeyM;
            w->Form_KeyDown(m, 0);
        }
    });
    dialog.start(10);
    tender.start(10);
    FinishModifyJob(screen);
    return sent;
}

// The return of a sale paid in cash with a receipt (slip 15, 10,000 won): the tender window of the
// reversal opens, M opens the receipt dialog with the amount negative, the original's approval is
// typed and sent; closed with Esc when the network refuses.
class ReceiptReturn : public ReturnCancel {
protected:
    void SetUp() override
    {
        ReturnCancel::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterCashReceiptWindow();
    }
    void TearDown() override
    {
        RegisterModalWindow(Q("frmMoneyChk"), {});
        ReturnCancel::TearDown();
    }
    void receiptSale() { StoreReceiptSlip15(); }
    // The card-and-cash return of slip 15 left with its receipt issued: not stored, the cashier told
    // once, the card cancelled at most once.
    void expectReturnLeftForTheReceipt()
    {
        EXPECT_EQ(reversals(), 0) << "a return stored while its receipt stays issued";
        EXPECT_EQ(boxTexts().filter(Q("현금영수증이 취소되지 않아 반품을 저장하지 않았습니다")).size(), 1)
            << boxTexts().join(u'|').toStdString();
        EXPECT_LE(cancels(), 1) << "the card cancelled twice";
    }
    // Its return stored once with the receipt cancelled: one cancellation of each at the network,
    // one reversal flagged as cancelling its receipt, both cancellations carried.
    void expectReturnStoredWithBothCancellations()
    {
        EXPECT_EQ(receiptCancels(), 1);
        EXPECT_EQ(cancels(), 1) << "the card cancelled twice, or never";
        EXPECT_EQ(reversals(), 1);
        EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanChit2107 WHERE PctHab<0 AND PctSss5=1")), 1);
        EXPECT_EQ(notes(), 0) << noteStates().toStdString();
    }
    // mustSend: the receipt dialog opens (a fault before the tender window keeps it shut).
    void returnByReceipt(bool mustSend = true)
    {
        const bool sent = ReturnSlipByReceipt(screen());
        if (mustSend) {
            EXPECT_TRUE(sent);
        }
    }
    int receiptCancels()
    {
        int n = 0;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            n += r.at(van::kKisTranCode) == u"CR" ? 1 : 0;
        return n;
    }
    // The books of the receipt's cancellation a return holds: the reversal flagged as cancelling the
    // receipt on main and on the terminal's copy, and the cancellation's money slips on main (offline,
    // the terminal's file), each with every field but its own number and write stamp.
    QStringList returnBooks()
    {
        QStringList out;
        out << Q("main %1").arg(count(MainConn, Q("SELECT count(*) FROM PanChit2107 WHERE PctHab<0 AND PctSss5=1")))
            << Q("copy %1").arg(count(PosConn, Q("SELECT count(*) FROM PanChitT2107 WHERE PctHab<0 AND PctSss5=1")));
        if (!SchemaTableExists(MainConn, Q("PanMoney2107")))
            return out;
        for (Recordset rs = MainConn.query(
                 Q("SELECT m.PmoYear, m.PmoMon, m.PmoDay, m.PmoDate, m.PmoPosNo, m.PmoPsnKey, m.PmoHab, m.PmoTax, m.PmoGum, m.PmoBuga, "
                   "m.PmoNtx, m.PmoCardNo, m.PmoCmitNo, m.PmoCmitDate, m.PmoJunsong, m.PmoSss1, m.PmoSss5, c.PctHab "
                   "FROM PanMoney2107 m LEFT JOIN PanChit2107 c ON c.PctDate=m.PmoDate AND c.PctChtNo=m.PmoChtNo "
                   "ORDER BY m.PmoNo"));
             !rs.eof(); rs.moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.fieldCount(); ++i)
                fields << rs.getText(i).trimmed();
            out << fields.join(u',');
        }
        return out;
    }
    // The money slips of a receipt's cancellation.
    int receiptCancelSlips()
    {
        return SchemaTableExists(MainConn, Q("PanMoney2107")) ? count(MainConn, Q("SELECT count(*) FROM PanMoney2107 WHERE PmoHab<0"))
                                                              : 0;
    }
};

// The cashier's choice when the network refuses a return's receipt cancellation.
constexpr const char* kOweQuestion = "현금영수증을 취소하지 않은 채 반품하고, 취소는 다음 시작 때 다시 요청하시겠습니까?";

// The network refuses the receipt's cancellation and the cashier leaves the dialog: the return is
// not stored as if the receipt were cancelled, and he is told. Cancelled, it is stored with the
// cancelled receipt's flag.
TEST_P(ReceiptReturn, ARefusedReceiptCancellationLeftWithEscStoresNoReturn)
{
    clearSales();
    receiptSale();
    van::sim::CurrentScript().kisReplyCode = Q("8001");
    // He does not give the money back without the receipt's cancellation.
    services.msg.onBox = [&](const platform::MsgCall& b) {
        if (b.text.contains(Q(kOweQuestion)))
            services.msg.answers.push_front(platform::vbNo);
    };
    returnByReceipt();
    services.msg.onBox = {};
    EXPECT_EQ(receiptCancels(), 1);
    EXPECT_EQ(reversals(), 0);
    EXPECT_EQ(SalePaidFlag, 0);
    EXPECT_EQ(notes(), 0);
    EXPECT_TRUE(boxTexts().join(u'|').contains(Q("현금영수증이 취소되지 않아 반품을 저장하지 않았습니다"))) << boxTexts().join(u'|').toStdString();

    van::sim::ResetScript();
    services.msg.boxes.clear();
    returnByReceipt();
    EXPECT_EQ(receiptCancels(), 1);
    ASSERT_EQ(reversals(), 1);
    EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanChit2107 WHERE PctHab<0 AND PctSss5=1")), 1);
}

// The network refuses a return's receipt cancellation and the cashier gives the money back all the
// same: the return is stored with the receipt not cancelled (no cancelled receipt's flag, no money
// slip of a cancellation), its reversal carrying the owed cancellation's note. Each start asks the
// network again under that note: refused, the cashier is told what is still owed (network, amount,
// time); given, the note is marked given once and the network is never asked again.
TEST_P(ReceiptReturn, ARefusedReceiptCancellationIsOwedByTheStoredReturnAndAskedAgainUntilGiven)
{
    clearSales();
    PosConn.execute(Q("DELETE FROM CardOpen"));
    receiptSale();
    van::sim::CurrentScript().kisReplyCode = Q("8001");
    services.msg.boxes.clear();
    returnByReceipt();
    EXPECT_EQ(receiptCancels(), 1);
    ASSERT_EQ(reversals(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(boxTexts().filter(Q(kOweQuestion)).size(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanChit2107 WHERE PctHab<0 AND PctSss5=1")), 0)
        << "stored as if the receipt were cancelled";
    EXPECT_EQ(receiptCancelSlips(), 0);
    ASSERT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopGbn=10")), 1);
    const Recordset note = PosConn.query(Q("SELECT CopDate, CopSeq FROM CardOpen WHERE CopGbn=10"));
    const auto carriers = [&] {
        return count(MainConn, Q("SELECT count(*) FROM NetCarry WHERE NcyNoteDate='%1' AND NcyNoteSeq=%2 AND NcyTable LIKE 'PanChit%'")
                                   .arg(note.getText(0).trimmed())
                                   .arg(note.getInt(1)));
    };
    EXPECT_EQ(carriers(), 1) << "the reversal carries the owed cancellation";
    const auto noteState = [&] { return count(PosConn, Q("SELECT CopState FROM CardOpen WHERE CopGbn=10")); };
    EXPECT_EQ(noteState(), int(journal::NoteState::CancelOwedCarried));

    const struct {
        const char* name;
        bool refused;
        int cancels;    // the network asked so far
        int state;
    } starts[] = {
        {"the network refusing again", true, 2, int(journal::NoteState::CancelOwedCarried)},
        {"the network giving it", false, 3, int(journal::NoteState::Carried)},
        {"given before", false, 3, int(journal::NoteState::Carried)},
    };
    for (const auto& st : starts) {
        SCOPED_TRACE(st.name);
        van::sim::CurrentScript().kisReplyCode = st.refused ? Q("8001") : van::sim::Script().kisReplyCode;
        van::sim::CurrentScript().kisReply = {{van::kKisApprovalNo, Q("40054321")}};
        services.msg.boxes.clear();
        startAgain();
        EXPECT_EQ(receiptCancels(), st.cancels);
        EXPECT_EQ(noteState(), st.state);
        const QString told = boxTexts().filter(Q("반품하면서 취소하지 못한 현금영수증")).join(u'|');
        EXPECT_EQ(!told.isEmpty(), st.refused) << boxTexts().join(u'|').toStdString();
        if (st.refused) {
            EXPECT_TRUE(told.contains(Q("금액 10,000원")) && told.contains(Q("(KIS, ")) && told.contains(Q("승인번호 30012345")))
                << told.toStdString();
        }
        EXPECT_EQ(carriers(), 1);
        EXPECT_EQ(reversals(), 1);
        EXPECT_EQ(notes(), st.refused ? 1 : 0);
    }
    EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopGbn=10 AND CopIdNo LIKE '40054321%'")), 1)
        << "the cancellation's own approval kept on its note";
}

// The network refuses a return's receipt cancellation, the cashier gives the money back, and a
// later start has it given: the books then hold what a return whose cancellation was given at once
// holds (the flag on main and on the copy, one money slip of the cancellation tied to the
// reversal), written once: the start after writes nothing more and asks nothing.
TEST_P(ReceiptReturn, AnOwedCancellationGivenAtAStartReachesTheBooksAsOneGivenAtOnce)
{
    const auto arrange = [&] {
        clearSales();
        for (Connection* c : {&MainConn, &PosConn})
            for (const char* t : {"PanChitT2107", "PanMoney2107", "NetCarry"})
                if (SchemaTableExists(*c, QLatin1String(t)) && (c == &PosConn || !PosConn.sharesWith(MainConn)))
                    c->execute(Q("DELETE FROM ") + QLatin1String(t));
        PosConn.execute(Q("DELETE FROM CardOpen"));
        ClearHeldCancellation();
        van::sim::ResetScript();
        van::sim::CurrentScript().kisReply = {{van::kKisApprovalNo, Q("40054321")}};
        receiptSale();
        services.msg.boxes.clear();
    };
    arrange();
    returnByReceipt();
    const QStringList atOnce = returnBooks();
    ASSERT_EQ(atOnce.size(), 3) << atOnce.join(u'|').toStdString();
    EXPECT_EQ(atOnce.mid(0, 2), (QStringList{Q("main 1"), Q("copy 1")}));

    arrange();
    van::sim::CurrentScript().kisReplyCode = Q("8001");
    returnByReceipt();
    ASSERT_EQ(reversals(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(returnBooks(), (QStringList{Q("main 0"), Q("copy 0")}));
    van::sim::CurrentScript().kisReplyCode = van::sim::Script().kisReplyCode;
    startAgain();
    EXPECT_EQ(receiptCancels(), 2);
    EXPECT_EQ(returnBooks(), atOnce);
    startAgain();
    EXPECT_EQ(receiptCancels(), 2) << "asked again";
    EXPECT_EQ(returnBooks(), atOnce) << "written twice";
    EXPECT_EQ(notes(), 0);
}

// The same return twice: its receipt's cancellation given at once, and refused, the money given
// back at the cashier's Yes and the cancellation given at the next start. Every row the second
// writes, on main and on the terminal, is a row the first writes, and none is missing (the flag,
// the money slip, the cash receipt's audit row); only the network's trace and the journal's notes
// differ, which count the requests made. An audit row's sequence follows the order the rows came
// in, and the start's refers to the reversal it cancels for.
TEST_P(ReceiptReturn, AnOwedCancellationGivenAtAStartWritesEveryRowOneGivenAtOnceWrites)
{
    const auto arrange = [&] {
        clearSales();
        for (Connection* c : {&MainConn, &PosConn})
            for (const char* t : {"PanChitT2107", "PanMoney2107", "NetCarry", "PosLogs2107", "SaleId"})
                if (SchemaTableExists(*c, QLatin1String(t)) && (c == &PosConn || !PosConn.sharesWith(MainConn)))
                    c->execute(Q("DELETE FROM ") + QLatin1String(t));
        PosConn.execute(Q("DELETE FROM CardOpen"));
        SaveSetting(Q("goSetBFChtNo"), Q("0"));
        ClearHeldCancellation();
        van::sim::ResetScript();
        van::sim::CurrentScript().kisReply = {{van::kKisApprovalNo, Q("40054321")}};
        receiptSale();
        services.msg.boxes.clear();
    };
    // Every row on main and on the terminal but the network's trace and the journal's notes.
    const auto rows = [&] {
        // The ids are each request's and each sale's own: never alike between two runs.
        const QStringList leaveOut{Q("PlgSeq"), Q("PlgChtNo"), Q("NcyNoteId"), Q("SidId")};
        const QRegularExpression requests(Q("^card(log|open):"));
        QStringList out;
        for (Connection* c : {&MainConn, &PosConn}) {
            if (c == &PosConn && PosConn.sharesWith(MainConn))
                continue;
            for (const QString& row : testrows::AllRows(*c, leaveOut))
                if (!requests.match(row).hasMatch())
                    out << (c == &PosConn ? Q("terminal ") : QString()) + row;
        }
        return out;
    };
    arrange();
    QStringList before = rows();
    returnByReceipt();
    const QStringList atOnce = testrows::RowsAdded(before, rows());
    ASSERT_EQ(reversals(), 1);
    arrange();
    before = rows();
    van::sim::CurrentScript().kisReplyCode = Q("8001");
    returnByReceipt();
    ASSERT_EQ(reversals(), 1) << boxTexts().join(u'|').toStdString();
    van::sim::CurrentScript().kisReplyCode = van::sim::Script().kisReplyCode;
    startAgain();
    EXPECT_EQ(receiptCancels(), 2);
    const QStringList later = testrows::RowsAdded(before, rows());
    EXPECT_EQ(testrows::RowsAdded(later, atOnce), QStringList()) << "written by the return given at once only";
    EXPECT_EQ(testrows::RowsAdded(atOnce, later), QStringList()) << "written by the later start only";
    EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PosLogs2107 l JOIN PanChit2107 c ON c.PctChtNo=l.PlgChtNo "
                                "WHERE l.PlgSel=108 AND c.PctHab<0")),
              1)
        << "the audit row of the cancellation refers to its reversal";
}

// A return stored on main with its receipt's cancellation owed, and a start with main out of
// reach: the network is not asked (its books could not follow), the cashier is told it waits; the
// next start that reaches main has it cancelled and written once.
TEST_P(ReceiptReturn, AnOwedCancellationWhoseReturnIsOnMainWaitsForAStartThatReachesMain)
{
    if (offline())
        GTEST_SKIP() << "the return is stored on the terminal's file offline";
    clearSales();
    PosConn.execute(Q("DELETE FROM CardOpen"));
    if (SchemaTableExists(MainConn, Q("PanMoney2107")))
        MainConn.execute(Q("DELETE FROM PanMoney2107"));
    receiptSale();
    van::sim::CurrentScript().kisReplyCode = Q("8001");
    returnByReceipt();
    ASSERT_EQ(reversals(), 1) << boxTexts().join(u'|').toStdString();
    van::sim::CurrentScript().kisReplyCode = van::sim::Script().kisReplyCode;
    const QStringList before = returnBooks();

    const Connection mainDb = MainConn;
    MainConn = PosConn;
    PosOnLineMode = 2;
    services.msg.boxes.clear();
    startAgain();
    MainConn = mainDb;
    PosOnLineMode = 1;
    EXPECT_EQ(receiptCancels(), 1) << "asked with its books out of reach";
    EXPECT_EQ(returnBooks(), before);
    EXPECT_EQ(boxTexts().filter(Q("본부에 연결된 다음 시작 때 취소를 요청합니다")).size(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState=%1").arg(int(journal::NoteState::CancelOwedCarried))), 1);

    startAgain();
    EXPECT_EQ(receiptCancels(), 2);
    EXPECT_EQ(returnBooks().mid(0, 2), (QStringList{Q("main 1"), Q("copy 1")}));
    EXPECT_EQ(receiptCancelSlips(), 1);
    EXPECT_EQ(notes(), 0);
}

// The return of a receipt sale saved with 기록 before any cancellation of its receipt: nothing
// is stored as if the receipt were cancelled, and the cashier is told; the window stays, and its
// receipt key then cancels the receipt and stores the return with the cancelled receipt's flag.
TEST_P(ReceiptReturn, SavedWithoutItsReceiptCancellationStoresNoReturn)
{
    clearSales();
    PosConn.execute(Q("DELETE FROM CardOpen"));
    receiptSale();
    services.msg.boxes.clear();
    RecalledSlip = {2021, 7, 15, 15};
    bool saved = false;
    bool storedBeforeM = true;
    QTimer tender;
    QObject::connect(&tender, &QTimer::timeout, [&] {
        if (auto* w = TenderWindowTakingKeys(); w && !saved) {
            saved = true;
            tender.stop();
            w->cmdSave_Click();
            storedBeforeM = w->unloaded() || reversals() > 0;
            if (w->unloaded())
                return;
            // The receipt key: the cancellation typed and sent on the dialog.
            QTimer dialog;
            QObject::connect(&dialog, &QTimer::timeout, [&dialog] {
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<frmMoneyChk*>(t); d && d->isVisible()) {
                        dialog.stop();
                        CancelReceiptOnDialog(*d, Q("30012345"));
                        return;
                    }
            });
            dialog.start(10);
            int m = platform::vbKeyM;
            w->Form_KeyDown(m, 0);
            return;
        }
    });
    tender.start(10);
    FinishModifyJob(screen());
    ASSERT_TRUE(saved);
    EXPECT_FALSE(storedBeforeM);
    const QString told = boxTexts().join(u'|');
    EXPECT_TRUE(told.contains(Q("현금영수증이 취소되지 않아 반품을 저장하지 않았습니다"))) << told.toStdString();
    EXPECT_EQ(receiptCancels(), 1);
    ASSERT_EQ(reversals(), 1);
    EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanChit2107 WHERE PctHab<0 AND PctSss5=1")), 1);
    EXPECT_EQ(notes(), 0) << noteStates().toStdString();
}

// The network's answer to a return's cancellation (the card's or the receipt's, on the road whose
// answers can come unreadable) cannot be read: it may have cancelled. No reversal is stored and the
// note stays asked: the next return puts it before the cashier, whose Yes (the network says it
// was cancelled) stores the reversal without asking the network again.
TEST_P(ReceiptReturn, AnUnreadableAnswerToAReturnsCancellationIsNeverAskedAgain)
{
    van::sim::KiccSimServer kicc;
    ASSERT_TRUE(kicc.listen());
    PosSettings.giSetVan = kVanKicc;
    PosSettings.gsSetServerPort = QString::number(kicc.port());
    const struct {
        const char* name;
        std::function<void()> storeSlip, act;
        const char* request;   // the cancellation's code on the road
    } cases[] = {
        {"card return", [] { StoreCardSlip15(); }, [&] { returnSlip(15); }, "D4"},
        {"receipt return", [this] { receiptSale(); }, [&] { returnByReceipt(); }, "B2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearSales();
        PosConn.execute(Q("DELETE FROM CardOpen"));
        c.storeSlip();
        kicc.requests.clear();
        kicc.paddedReplies = 1;
        services.msg.boxes.clear();
        const auto sent = [&] {
            int n = 0;
            for (const QString& r : kicc.requests)
                n += r.startsWith(QLatin1String(c.request)) ? 1 : 0;
            return n;
        };
        c.act();
        ASSERT_EQ(sent(), 1) << kicc.requests.join(u'|').toStdString();
        EXPECT_EQ(reversals(), 0);
        EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState=%1").arg(int(journal::NoteState::CancelAsked))), 1);

        services.msg.boxes.clear();
        bool asked = false;
        services.msg.onBox = [&](const platform::MsgCall& b) {
            if (b.text.contains(Q("취소되었는지 알 수 없습니다"))) {
                asked = true;
                services.msg.answers.push_front(platform::vbYes);
            }
        };
        c.act();
        services.msg.onBox = {};
        EXPECT_TRUE(asked) << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(sent(), 1) << kicc.requests.join(u'|').toStdString();
        EXPECT_EQ(reversals(), 1);
        EXPECT_EQ(notes(), 0);
    }
}

// The receipt's cancellation given, the reversal's insert refused: the next return (after a stop,
// once told) takes the given cancellation, and a network refusing a second one cannot keep the
// return from being stored.
TEST_P(ReceiptReturn, AGivenReceiptCancellationIsNeverAskedAgainByTheNextReturn)
{
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped and started" : "returned again");
        clearSales();
        PosConn.execute(Q("DELETE FROM CardOpen"));
        van::sim::ResetScript();
        receiptSale();
        van::sim::CurrentScript().kisReply = {{van::kKisApprovalNo, Q("40054321")}};
        services.msg.boxes.clear();
        {
            saletest::FailStatement refused(Q("INSERT INTO PanChit2107"), 1, 2627, Q("refused"));
            returnByReceipt();
        }
        ASSERT_EQ(receiptCancels(), 1);
        EXPECT_EQ(reversals(), 0);
        if (stop) {
            services.msg.boxes.clear();
            startAgain();
            ASSERT_EQ(services.msg.boxes.size(), 1u) << boxTexts().join(u'|').toStdString();
            EXPECT_TRUE(services.msg.boxes[0].text.contains(Q("현금영수증 금액 10,000원")));
        }
        van::sim::CurrentScript().kisReplyCode = Q("8001");
        services.msg.boxes.clear();
        returnByReceipt();
        EXPECT_EQ(receiptCancels(), 1);
        ASSERT_EQ(reversals(), 1);
        EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanChit2107 WHERE PctHab<0 AND PctSss5=1")), 1);
        EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanMoney2107 WHERE PmoCmitNo='40054321'")), 1);
        EXPECT_EQ(notes(), 0);
        services.msg.boxes.clear();
        startAgain();
        EXPECT_TRUE(services.msg.boxes.empty()) << boxTexts().join(u'|').toStdString();
    }
}

// A cash receipt issued alone (code 7777) is noted before it is asked, as an approval is: stopped
// before its money slip is stored, the next start puts it before the cashier and cancels it on
// Yes; stored, its note goes and the start says nothing.
TEST_P(ReceiptReturn, AReceiptIssuedAloneIsNotedBeforeItIsAsked)
{
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped before its money slip" : "stored");
        PosConn.execute(Q("DELETE FROM CardOpen"));
        if (SchemaTableExists(MainConn, Q("PanMoney2107")))
            MainConn.execute(Q("DELETE FROM PanMoney2107"));
        van::sim::ResetScript();
        services.msg.boxes.clear();
        ClearPendingApprovals();
        ClearSaleRecordsInOrder();
        CashReceiptAlone = 1;
        CashReceiptAmount = Currency();
        HelpParams.Result = 0;
        QTimer dialog;
        QObject::connect(&dialog, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<frmMoneyChk*>(top); d && d->isVisible()) {
                    dialog.stop();
                    d->txtiCard->setText(Q("01012345678"));
                    d->txtiGum->setText(Q("10000"));
                    d->RequestCashReceiptOnce();
                    return;
                }
        });
        dialog.start(10);
        ShowModalWindow(Q("frmMoneyChk"), &screen());
        CashReceiptAlone = 0;
        ASSERT_EQ(HelpParams.Result, 1);
        ASSERT_EQ(van::sim::CurrentScript().kisRequests.size(), 1u);
        // Noted by the time its money slip goes out.
        EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopGbn=10 AND CopState IN (2, 3)")), 1);
        if (!stop) {
            EXPECT_TRUE(StoreCashReceiptAlone());
            EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState<>11")), 0);
        }
        ClearPanMoneyRec();
        services.msg.boxes.clear();
        services.msg.answers = {platform::vbYes};
        startAgain();
        services.msg.answers.clear();
        QStringList codes;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            codes << r.at(van::kKisTranCode);
        if (stop) {
            EXPECT_EQ(codes, (QStringList{Q("CC"), Q("CR")}));
            EXPECT_TRUE(boxTexts().join(u'|').contains(Q("현금영수증 금액 10,000원"))) << boxTexts().join(u'|').toStdString();
        } else {
            EXPECT_EQ(codes, QStringList{Q("CC")});
            EXPECT_TRUE(services.msg.boxes.empty()) << boxTexts().join(u'|').toStdString();
        }
        EXPECT_TRUE(PendingApprovals.empty());
        EXPECT_EQ(notes(), 0);
    }
}

// Slip 15, 10,000 won paid by card alone with approval 30012345 (of the simulator), as main holds it.
void StoreCardSlip15()
{
    StoreCardSlip(15, Q("30012345"));
}

// Slip no of 15 July 2021, 10,000 won paid by card alone with the approval given, as main holds it.
void StoreCardSlip(int32_t no, const QString& approvalNo)
{
    const QString date = Q("20210715");
    testrows::InsertRow(MainConn, Q("PanChit2107"), Q("PanChit"),
                        {{Q("PctYear"), 2021}, {Q("PctMon"), 7}, {Q("PctDay"), 15}, {Q("PctDate"), date},
                         {Q("PctChtNo"), no}, {Q("PctPosNo"), 3}, {Q("PctPsnKey"), 7}, {Q("PctHab"), 10000},
                         {Q("PctTax"), 10000}, {Q("PctGum"), 9091}, {Q("PctBuga"), 909}, {Q("PctRGum"), 10000},
                         {Q("PctCard"), 10000}, {Q("PctCdComNo"), Q("0100")}, {Q("PctCdComName"), Q("비씨")},
                         {Q("PctCardNo"), Q("941085******7890")}, {Q("PctCardDate"), Q("0000")},
                         {Q("PctCdGubun"), Q("00")}, {Q("PctCmitNo"), approvalNo}, {Q("PctCmitDate"), Q("210715")}});
    testrows::InsertRow(MainConn, Q("PanList2107"), Q("PanList"),
                        {{Q("PclYear"), 2021}, {Q("PclMon"), 7}, {Q("PclDay"), 15}, {Q("PclDate"), date},
                         {Q("PclChtNo"), no}, {Q("PclPosNo"), 3}, {Q("PclPsnKey"), 7}});
    for (int line : {1, 2})
        testrows::InsertRow(MainConn, Q("PanGods2107"), Q("PanGods"),
                            {{Q("PcgDate"), date}, {Q("PcgChtNo"), no}, {Q("PcgSeqNo"), line}, {Q("PcgGdsKey"), 100 + line},
                             {Q("PcgSu"), 1}, {Q("PcgGum"), 5000}, {Q("PcgCardsu"), 1}, {Q("PcgCardgum"), 5000}});
}

// A given cancellation is the slip's it was asked for, known by its note alone: another sale's
// return of the same approval number and amount neither takes it (it asks the network for its own)
// nor, stored, makes the start drop it; only the reversal that carries the note does.
TEST_P(ReturnCancel, AGivenCancellationGoesOnlyWithTheReversalThatCarriesIt)
{
    clearSales();
    PosConn.execute(Q("DELETE FROM CardOpen"));
    const auto returnOf = [](int chtNo) {
        RecalledSlip = {2021, 7, 15, chtNo};
        PendingApprovalRec a;
        a.Kind = 0;
        a.VanGbn = kVanKis;
        a.ApprovalNo = Q("30012345");
        a.ApprovalDate = Q("210715");
        a.Amount = N(10000);
        a.Key = ReturnCancelKey();
        return a;
    };
    // Slip 15's return: its card cancelled (20000111), its reversal not stored.
    const OpenApprovalRow note = NoteCancelRequest(returnOf(15));
    NoteCancelGiven(note, Q("20000111"), Q("210715"));
    // Slip 16 of the same card number and amount is another sale: its return finds nothing.
    EXPECT_FALSE(FindNotedCancel(returnOf(16)).has_value());
    ASSERT_TRUE(FindNotedCancel(returnOf(15)).has_value());
    // Another reversal holding the cancellation's number is stored, not carrying the note: the start
    // keeps the note for slip 15's return.
    testrows::InsertRow(MainConn, Q("PanChit2107"), Q("PanChit"),
                        {{Q("PctYear"), 2021}, {Q("PctMon"), 7}, {Q("PctDay"), 15}, {Q("PctDate"), Q("20210715")},
                         {Q("PctChtNo"), 16}, {Q("PctPosNo"), 3}, {Q("PctHab"), -10000}, {Q("PctCard"), -10000},
                         {Q("PctCmitNo"), Q("20000111")}, {Q("PctCmitDate"), Q("210715")}});
    SettleHeldCancellations();
    EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState=%1").arg(int(journal::NoteState::CancelGiven))), 1);
    // Slip 15's reversal, carrying it, takes it away.
    CarryNotes(MainConn, {NoteKeyOf(note)}, CarryingSlip{Q("PanChit2107"), Q("20210715"), 17, Q("20210715"), Q("103000")});
    SettleHeldCancellations();
    EXPECT_EQ(notes(), 0);
}

// Slip 15 of 10,000 won paid 3,000 by card (approval 30012345) and 7,000 in cash with a receipt.
void StoreCardAndReceiptSlip15()
{
    if (SchemaTableExists(MainConn, Q("PanMoney2107")))
        MainConn.execute(Q("DELETE FROM PanMoney2107"));
    const QString date = Q("20210715");
    testrows::InsertRow(MainConn, Q("PanChit2107"), Q("PanChit"),
                        {{Q("PctYear"), 2021}, {Q("PctMon"), 7}, {Q("PctDay"), 15}, {Q("PctDate"), date},
                         {Q("PctChtNo"), 15}, {Q("PctPosNo"), 3}, {Q("PctPsnKey"), 7}, {Q("PctHab"), 10000},
                         {Q("PctTax"), 10000}, {Q("PctGum"), 9091}, {Q("PctBuga"), 909}, {Q("PctRGum"), 10000},
                         {Q("PctCard"), 3000}, {Q("PctMoney"), 7000}, {Q("PctCdComNo"), Q("0100")},
                         {Q("PctCdComName"), Q("비씨")}, {Q("PctCardNo"), Q("941085******7890")},
                         {Q("PctCardDate"), Q("0000")}, {Q("PctCdGubun"), Q("00")}, {Q("PctCmitNo"), Q("30012345")},
                         {Q("PctCmitDate"), Q("210715")}, {Q("PctSss5"), 1}});
    testrows::InsertRow(MainConn, Q("PanList2107"), Q("PanList"),
                        {{Q("PclYear"), 2021}, {Q("PclMon"), 7}, {Q("PclDay"), 15}, {Q("PclDate"), date},
                         {Q("PclChtNo"), 15}, {Q("PclPosNo"), 3}, {Q("PclPsnKey"), 7}});
    for (int line : {1, 2})
        testrows::InsertRow(MainConn, Q("PanGods2107"), Q("PanGods"),
                            {{Q("PcgDate"), date}, {Q("PcgChtNo"), 15}, {Q("PcgSeqNo"), line}, {Q("PcgGdsKey"), 100 + line},
                             {Q("PcgSu"), 1}, {Q("PcgGum"), 5000}});
}

// The return of a sale paid by card and in cash with a receipt: M opens the receipt dialog, which
// the cashier leaves without cancelling the receipt; the window's activation presses the card step
// (before M or after the dialog, as the machine's load orders them), which cancels the card and
// goes to the commit. The return must not be stored while the receipt stays issued, and the
// cashier is told once. The card's cancellation is kept for the return that follows, which cancels
// the receipt and stores the reversal without asking for the card again. M is pressed only where a
// key can reach the tender window (no modal window over it).
TEST_P(ReceiptReturn, ACardAndCashReturnIsNotStoredWhileItsReceiptStaysIssued)
{
    clearSales();
    PosConn.execute(Q("DELETE FROM CardOpen"));
    StoreCardAndReceiptSlip15();
    RegisterCardWindows();
    const auto returnOnce = [&](bool cancelReceipt) {
        RecalledSlip = {2021, 7, 15, 15};
        bool pressed = false;
        bool shown = false;
        QTimer dialog;
        QObject::connect(&dialog, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<frmMoneyChk*>(top); d && d->isVisible() && !shown) {
                    shown = true;
                    if (cancelReceipt)
                        CancelReceiptOnDialog(*d, Q("40054321"));
                    else if (!d->isHidden())
                        d->cmdExit_Click();
                    return;
                }
        });
        QTimer card;
        PressF2WhenTheCancellationOpens(card);
        QTimer tender;
        QObject::connect(&tender, &QTimer::timeout, [&] {
            if (auto* w = TenderWindowTakingKeys(); w && !pressed) {
                pressed = true;
                tender.stop();
                int m = platform::vbKeyM;
                w->Form_KeyDown(m, 0);
                if (!w->unloaded())
                    w->Unload();
            }
        });
        dialog.start(10);
        tender.start(10);
        FinishModifyJob(screen());
        return shown;
    };
    ASSERT_TRUE(returnOnce(false));
    expectReturnLeftForTheReceipt();

    services.msg.boxes.clear();
    ASSERT_TRUE(returnOnce(true)) << boxTexts().join(u'|').toStdString();
    expectReturnStoredWithBothCancellations();
}

// A key the cashier presses in the tender window before its first activation has run (M, the cash
// receipt's dialog, on a loaded till) must not bring the card's cancellation up twice: once inside
// the receipt's dialog and once after it. The activation's card step runs once, after the dialog,
// whether the window system's activation comes while the dialog is up or only after it closed
// (then inside the card step's own windows). Left issued, the receipt keeps the return off the
// books; cancelled on the next try, the return is stored once with both cancellations carried.
TEST_P(ReceiptReturn, AKeyPressedBeforeTheFirstActivationOpensTheCardCancellationOnce)
{
    // M goes in ahead of the window's own queued activation: posted from the activation's event,
    // before the window's handler posts its own call. Held back, the activation event itself is
    // kept from the window until the receipt's dialog has closed.
    struct PressFirst : QObject {
        bool holdActivation = false;
        bool pressed = false;
        QPointer<frmCash> held;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            auto* w = qobject_cast<frmCash*>(o);
            if (!w || e->type() != QEvent::WindowActivate || pressed)
                return false;
            pressed = true;
            QMetaObject::invokeMethod(
                qApp,
                [w = QPointer<frmCash>(w)] {
                    if (w && !w->unloaded()) {
                        int m = platform::vbKeyM;
                        w->Form_KeyDown(m, 0);
                    }
                    if (w && !w->unloaded())
                        w->Unload();
                },
                Qt::QueuedConnection);
            if (!holdActivation)
                return false;
            held = w;
            return true;
        }
        // The receipt's dialog closed: the activation reaches the window now.
        void release()
        {
            if (held)
                QCoreApplication::postEvent(held, new QEvent(QEvent::WindowActivate));
            held = nullptr;
        }
    };
    for (const bool holdActivation : {false, true}) {
        SCOPED_TRACE(holdActivation ? "activation after the receipt's dialog" : "activation during the receipt's dialog");
        clearSales();
        PosConn.execute(Q("DELETE FROM CardOpen"));
        ClearHeldCancellation();
        van::sim::CurrentScript().kisRequests.clear();
        services.msg.boxes.clear();
        StoreCardAndReceiptSlip15();
        RegisterCardWindows();
        const auto returnOnce = [&](bool cancelReceipt) {
            RecalledSlip = {2021, 7, 15, 15};
            PressFirst pressFirst;
            pressFirst.holdActivation = holdActivation;
            qApp->installEventFilter(&pressFirst);
            // Every cancellation window that comes up is answered (F2, then Esc if still up): how
            // many came.
            int cardWindows = 0;
            QPointer<frmDisCard> answered;
            QTimer card;
            QObject::connect(&card, &QTimer::timeout, [&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<frmDisCard*>(top); d && d->isVisible() && !d->unloaded() && d != answered) {
                        answered = d;
                        ++cardWindows;
                        AnswerCancellation(*d);
                        return;
                    }
            });
            QTimer receipt;
            QObject::connect(&receipt, &QTimer::timeout, [&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<frmMoneyChk*>(top); d && d->isVisible() && !d->isHidden()) {
                        if (cancelReceipt)
                            CancelReceiptOnDialog(*d, Q("40054321"));
                        else
                            d->cmdExit_Click();
                        pressFirst.release();
                        return;
                    }
            });
            card.start(10);
            receipt.start(10);
            FinishModifyJob(screen());
            qApp->removeEventFilter(&pressFirst);
            EXPECT_TRUE(pressFirst.pressed);
            return cardWindows;
        };
        EXPECT_EQ(returnOnce(false), 1) << "the card's cancellation came up again after the receipt's dialog";
        expectReturnLeftForTheReceipt();

        // The next try cancels the receipt; the card's cancellation held from the first is not asked again.
        EXPECT_LE(returnOnce(true), 1);
        expectReturnStoredWithBothCancellations();
    }
}

// The card step paints its label before the card's cancellation comes up; a key the cashier types
// at that moment (M, the receipt's key) must not run inside it: the receipt's dialog there would
// cancel the receipt and store the return before the card step has held, or even asked for, the
// card's cancellation. The key waits; the return is stored once, on the receipt key pressed after
// the card's cancellation, carrying both cancellations.
TEST_P(ReceiptReturn, AKeyTypedAsTheCardStepStartsDoesNotRunInsideIt)
{
    clearSales();
    PosConn.execute(Q("DELETE FROM CardOpen"));
    StoreCardAndReceiptSlip15();
    RegisterCardWindows();
    RecalledSlip = {2021, 7, 15, 15};
    QStringList order;   // the windows as they came up
    // M typed the moment the card step shows its label.
    struct TypeAtLabel : QObject {
        QPointer<frmCash> window;
        bool typed = false;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && !typed && window && o == window->CardMsgLbl) {
                typed = true;
                TypeAhead(window, Qt::Key_M, Q("m"));
            }
            return false;
        }
    } typeAtLabel;
    qApp->installEventFilter(&typeAtLabel);
    QTimer watch;
    bool mPressed = false;
    QPointer<frmDisCard> answered;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* w = qobject_cast<frmCash*>(top); w && !typeAtLabel.window)
                typeAtLabel.window = w;
            if (auto* d = qobject_cast<frmDisCard*>(top); d && d->isVisible() && !d->unloaded() && d != answered) {
                answered = d;
                order << Q("card");
                AnswerCancellation(*d);
                return;
            }
            if (auto* d = qobject_cast<frmMoneyChk*>(top); d && d->isVisible() && !d->isHidden()) {
                order << Q("receipt");
                CancelReceiptOnDialog(*d, Q("40054321"));
                return;
            }
        }
    });
    // The card's cancellation given and the return refused for the receipt: the cashier's M.
    QTimer cashier;
    QObject::connect(&cashier, &QTimer::timeout, [&] {
        if (auto* w = TenderWindowTakingKeys(); w && typeAtLabel.typed && !order.isEmpty() && !mPressed) {
            mPressed = true;
            int m = platform::vbKeyM;
            w->Form_KeyDown(m, 0);
        }
    });
    watch.start(10);
    cashier.start(10);
    FinishModifyJob(screen());
    qApp->removeEventFilter(&typeAtLabel);
    EXPECT_TRUE(typeAtLabel.typed);
    EXPECT_EQ(order.join(u' ').toStdString(), "card receipt") << "the receipt's dialog ran inside the card step";
    expectReturnStoredWithBothCancellations();
}

// Runs in a child process: the return of slip 15 (the card cancelled by the simulator), killed
// when the statement numbered ZEVPOS_RETKILL_KILL_AT is about to go out; with 0 it lists them.
TEST(ReturnKillChild, CardReturn)
{
    KillChildSession child(Q("ZEVPOS_RETKILL"));
    if (!child.started())
        GTEST_SKIP() << "run by ReturnCancel.TwoDatabaseSweep";
    OpenKisChild(child);
    RegisterCardWindows();
    RegisterTenderWindow();
    frmMain screen;
    screen.Form_Load();
    screen.show();
    QTimer timer;
    PressF2WhenTheCancellationOpens(timer);
    child.arm();
    RecalledSlip = {2021, 7, 15, 15};
    FinishModifyJob(screen);
    child.disarm();
    EXPECT_EQ(SalePaidFlag, 1);
}

// One return road under the one sweep; the card's and the receipt's differ only in what is
// stored, what asks the network and what the books hold.
void ReturnCancel::SweepReturn(const ReturnRoad& r)
{
    const auto stored = [&] { return r.slips ? r.slips() : reversals(); };
    std::string networkFault;   // the run's fault at the network; empty for the database's
    bool killedRun = false;
    int childSent = 0;
    int runs = 0, networkCancels = 0, storedReversals = 0, carrying = 0;   // over the sweep, for its counts
    twodb::Path p;
    p.offline = offline();
    p.arrange = [&] {
        // The screen's first activation and its one-off writes are the start's, not the return's:
        // come in a run, they would shift its statements against the sweep's list.
        SalesScreenActivated = 1;
        networkFault.clear();
        clearSales();
        for (const char* t : {"CardOpen", "CardLog", "SaleOpen", "NetCarry"})
            PosConn.execute(Q("DELETE FROM ") + QLatin1String(t));
        ClearPendingApprovals();
        ClearHeldCancellation();
        van::sim::ResetScript();
        services.msg.boxes.clear();
        r.storeSlip();
    };
    p.act = [&] { r.act(); };
    p.nextTry = [&](bool killed) {
        killedRun = killed;
        // The killed terminal's request went out once its trace was written: the simulator gives
        // every cancellation it is asked.
        childSent = killed && count(PosConn, Q("SELECT count(*) FROM CardLog WHERE ClgGbn=%1").arg(r.logKind)) > 0 ? 1 : 0;
        services.msg.onBox = [&](const platform::MsgCall& b) {
            if (b.text.contains(Q("취소되었는지 알 수 없습니다")))
                services.msg.answers.push_front(childSent + r.cancels() > 0 ? platform::vbYes : platform::vbNo);
        };
        if (killed)
            startAgain();
        if (stored() == 0)
            r.again();
        if (!killed)
            startAgain();
        services.msg.onBox = {};
    };
    p.check = [&](const std::string&) {
        ++runs;
        // A refused request cancelled nothing.
        const int refused = networkFault == "refused" ? 1 : 0;
        networkCancels += childSent + r.cancels() - refused;
        storedReversals += stored();
        EXPECT_EQ(stored(), 1);
        if (refused && r.checkOwed)
            r.checkOwed();
        else
            r.checkSlips();
        // The cancellation the network gave, carried by one slip.
        const int carried = carriers(r.logKind);
        carrying += carried;
        EXPECT_EQ(carried, 1) << "slips carrying the cancellation";
        // Every cancellation has its reversal, once; the sale's approval is cancelled once.
        EXPECT_EQ(childSent + r.cancels() - refused, 1) << (killedRun ? "killed" : "in this process");
        EXPECT_EQ(notes(), 0);
        EXPECT_TRUE(PendingApprovals.empty());
    };
    p.killChild = r.killChild;
    p.killPrefix = r.killPrefix;
    if (r.networkFaults) {
        p.network = twodb::KisNetworkFaults(networkFault);
        p.networkBack = twodb::KisNetworkBack;
    }
    // The terminal's file restored from the copy taken before the return: main holds the reversal
    // carrying its cancellation; the next start cancels nothing again and leaves no note. A new
    // file with the terminal's number writing another: each on main once, carrying its own.
    p.identity.writer = r.writer;
    p.identity.again = r.writeAnother;
    p.identity.check = [&](const std::string&, int writes) {
        EXPECT_EQ(stored(), writes);
        if (writes == 1)
            r.checkSlips();
        else
            r.checkBoth();
        EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM NetCarry")), writes) << "slips carrying the cancellation";
        EXPECT_EQ(count(MainConn, Q("SELECT count(DISTINCT NcyNoteId) FROM NetCarry")), writes);
        EXPECT_EQ(r.cancels(), writes);
        EXPECT_EQ(notes(), 0);
        EXPECT_TRUE(PendingApprovals.empty());
    };
    const std::string name = r.name + (offline() ? " (offline)" : "");
    twodb::Sweep(name, p);
    std::printf("SWEEP %s: network over %d runs: cancellations %d, %s stored %d, slips carrying them %d (each "
                "cancellation with its slip, once)\n",
                name.c_str(), runs, networkCancels, r.slipsAre, storedReversals, carrying);
    std::fflush(stdout);
}

// The return of a card sale under the one sweep of every two-database write. The next try: after
// a kill, the next start (held notes settled, the cashier told), then the return again where no
// reversal is stored, the cashier answering whether a cancellation asked before the stop was
// given as the network says; in this process, the return again, then the next start. The books:
// the reversal stored once with a cancellation's approval, the network's cancellations (the
// killed terminal's traced request and this process's) exactly one, no note left.
TEST_P(ReturnCancel, TwoDatabaseSweep)
{
    SweepReturn({"card return", [&] { StoreCardSlip15(); }, [&] { returnSlip(15); }, [&] { returnSlip(15); }, 0,
                 [&] { return cancels(); },
                 [&] {
                     EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanChit2107 WHERE PctHab>0")), 1);
                     EXPECT_EQ(MainConn.query(Q("SELECT PctCmitNo FROM PanChit2107 WHERE PctHab<0")).getText(0).trimmed(),
                               Q("30012345"));
                 },
                 Q("ReturnKillChild.CardReturn"), Q("ZEVPOS_RETKILL"), {}, true, {}, "reversals", "sale commit (return)",
                 // From a new file with the terminal's number: slip 16, approval 30012346, returned.
                 [&] {
                     StoreCardSlip(16, Q("30012346"));
                     returnSlip(16);
                 },
                 [&] {
                     EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanChit2107 WHERE PctHab>0")), 2);
                     // Each slip's approval cancelled and carried by a reversal of its own.
                     for (const char* approval : {"30012345", "30012346"})
                         EXPECT_EQ(reversalsCarrying(approval), 1) << approval;
                 }});
}

// Runs in a child process: the return of slip 15 by its receipt's cancellation (the simulator
// cancelling), killed when the statement numbered ZEVPOS_RCPKILL_KILL_AT is about to go out.
TEST(ReturnKillChild, ReceiptReturn)
{
    KillChildSession child(Q("ZEVPOS_RCPKILL"));
    if (!child.started())
        GTEST_SKIP() << "run by ReceiptReturn.TwoDatabaseSweep";
    OpenKisChild(child);
    RegisterTenderWindow();
    RegisterCashReceiptWindow();
    frmMain screen;
    screen.Form_Load();
    screen.show();
    child.arm();
    EXPECT_TRUE(ReturnSlipByReceipt(screen));
    child.disarm();
    EXPECT_EQ(SalePaidFlag, 1);
}

// The return of a receipt sale under the one sweep, as the card's: the reversal stored once with
// the cancelled receipt's flag and one money slip of the cancellation, the network's receipt
// cancellations exactly one and carried by one slip, no note left. The network's own faults too:
// its answer lost (the next return puts it before the cashier), and a refusal the cashier gives
// the money back without (the reversal stored as not cancelling the receipt, the next start
// having it cancelled once and writing its books).
TEST_P(ReceiptReturn, TwoDatabaseSweep)
{
    SweepReturn({"receipt return", [&] { StoreReceiptSlip15(); }, [&] { returnByReceipt(false); },
                 [&] { returnByReceipt(); }, 10, [&] { return receiptCancels(); },
                 [&] {
                     EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanChit2107 WHERE PctHab<0 AND PctSss5=1")), 1);
                     EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanMoney2107 WHERE PmoHab<0")), 1);
                 },
                 Q("ReturnKillChild.ReceiptReturn"), Q("ZEVPOS_RCPKILL"), {}, true,
                 // Refused, the cashier giving the money back: once the next start has it
                 // cancelled, the books are a return's whose cancellation was given at once, on
                 // the terminal's copy too.
                 [&] {
                     EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanChit2107 WHERE PctHab<0 AND PctSss5=1")), 1);
                     EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM PanChitT2107 WHERE PctHab<0 AND PctSss5=1")), 1);
                     EXPECT_EQ(receiptCancelSlips(), 1);
                 },
                 "reversals", "sale commit (return)",
                 // From a new file with the terminal's number: slip 16, its receipt 30012399, returned.
                 [&] {
                     van::sim::CurrentScript().kisReply[van::kKisApprovalNo] = Q("30012398");
                     StoreReceiptSlip(16);
                     ReturnSlipByReceipt(screen(), 16, Q("30012399"));
                 },
                 [&] {
                     EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanChit2107 WHERE PctHab>0")), 2);
                     EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanChit2107 WHERE PctHab<0 AND PctSss5=1")), 2);
                     // Each receipt taken back carried by a reversal of its own.
                     for (const char* receipt : {"30012345", "30012399"})
                         EXPECT_EQ(reversalsCarrying(receipt), 1) << receipt;
                 }});
}

// Runs in a child process: the start after a return stored with its receipt's cancellation owed
// (the simulator giving it now), killed when the statement numbered ZEVPOS_OWEDKILL_KILL_AT is
// about to go out.
TEST(ReturnKillChild, OwedCancelStart)
{
    KillChildSession child(Q("ZEVPOS_OWEDKILL"));
    if (!child.started())
        GTEST_SKIP() << "run by ReceiptReturn.OwedCancelStartTwoDatabaseSweep";
    OpenKisChild(child);
    child.arm();
    StartAgain();
    child.disarm();
}

// The start that asks the network again for a receipt's cancellation a stored return owes, under
// the one sweep: each statement failed, the link lost and the answer lost at each COMMIT, killed
// at each statement, and the network's four faults; the next try is the next start. The books: the
// network cancels the receipt at most once; the reversal's flag on main and on the copy and one
// money slip exactly when it did (or the cashier told it may have), never a second; the reversal
// carries the note once; a cancellation not given stays owed.
TEST_P(ReceiptReturn, OwedCancelStartTwoDatabaseSweep)
{
    std::string networkFault;
    int logBefore = 0;
    int runs = 0, given = 0, written = 0, toldUnwritten = 0, toldNone = 0, owedNone = 0;
    const auto logRows = [&] { return count(PosConn, Q("SELECT count(*) FROM CardLog WHERE ClgGbn=10")); };
    twodb::Path p;
    p.offline = offline();
    p.arrange = [&] {
        SalesScreenActivated = 1;
        networkFault.clear();
        clearSales();
        for (Connection* c : {&MainConn, &PosConn})
            for (const char* t : {"PanMoney2107", "NetCarry"})
                if (SchemaTableExists(*c, QLatin1String(t)))
                    c->execute(Q("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"CardOpen", "CardLog", "SaleOpen"})
            PosConn.execute(Q("DELETE FROM ") + QLatin1String(t));
        ClearPendingApprovals();
        ClearHeldCancellation();
        van::sim::ResetScript();
        van::sim::CurrentScript().kisReplyCode = Q("8001");
        receiptSale();
        returnByReceipt();
        ASSERT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState=%1").arg(int(journal::NoteState::CancelOwedCarried))), 1);
        van::sim::ResetScript();
        ClearHeldCancellation();
        ClearPendingApprovals();
        services.msg.boxes.clear();
        logBefore = logRows();
    };
    p.act = [&] { startAgain(); };
    int childSent = 0;
    p.nextTry = [&](bool killed) {
        // The killed terminal's request went out once its trace was written.
        childSent = killed && logRows() > logBefore ? 1 : 0;
        startAgain();
    };
    p.check = [&](const std::string&) {
        ++runs;
        const int atNetwork = childSent + receiptCancels() - (networkFault == "refused" ? 1 : 0);
        const int slips = receiptCancelSlips();
        const int mainFlag = count(MainConn, Q("SELECT count(*) FROM PanChit2107 WHERE PctHab<0 AND PctSss5=1"));
        const int copyFlag = count(PosConn, Q("SELECT count(*) FROM PanChitT2107 WHERE PctHab<0 AND PctSss5=1"));
        const bool toldUnknown = boxTexts().join(u'|').contains(Q("알 수 없"));
        const bool stillOwed = count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState=%1").arg(int(journal::NoteState::CancelOwedCarried))) == 1;
        // A cancellation the network gave has its books or was told; none given is owed or was told.
        given += atNetwork;
        written += atNetwork == 1 ? slips : 0;
        toldUnwritten += atNetwork == 1 && slips == 0 ? 1 : 0;
        toldNone += atNetwork == 0 && toldUnknown ? 1 : 0;
        owedNone += atNetwork == 0 && stillOwed ? 1 : 0;
        EXPECT_LE(atNetwork, 1) << "the receipt cancelled twice";
        EXPECT_LE(slips, atNetwork) << "books without the network's cancellation";
        EXPECT_EQ(mainFlag, slips);
        EXPECT_EQ(copyFlag, slips);
        EXPECT_TRUE(slips == atNetwork || toldUnknown) << "cancelled at the network, the books silent";
        EXPECT_TRUE(atNetwork == 1 || stillOwed || toldUnknown) << "the owed cancellation dropped";
        EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM NetCarry")), 1) << "the reversal carries its note";
        EXPECT_EQ(reversals(), 1);
        EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PosLogs2107 WHERE PlgSel=108")), slips) << "the cancellation's audit row";
    };
    p.killChild = Q("ReturnKillChild.OwedCancelStart");
    p.killPrefix = Q("ZEVPOS_OWEDKILL");
    p.network = twodb::KisNetworkFaults(networkFault);
    p.networkBack = twodb::KisNetworkBack;
    const std::string name = std::string("owed receipt cancellation at a start") + (offline() ? " (offline)" : "");
    twodb::Sweep(name, p);
    std::printf("SWEEP %s: network over %d runs: cancellations %d: money slips with the flag %d, told in doubt with "
                "the books unwritten %d; none at the network %d (told in doubt %d, still owed %d)\n",
                name.c_str(), runs, given, written, toldUnwritten, runs - given, toldNone, owedNone);
    std::fflush(stdout);
}

// Code 7777 typed on the empty sales screen: the receipt dialog, answered here (01012345678,
// 10,000 won, sent; left should the network refuse), issues a cash receipt alone and stores its
// money slip; cancel: takes back the receipt of 15 July numbered receipt. Whether the dialog sent it.
bool IssueReceiptAlone(frmMain& screen, bool cancel = false, const QString& receipt = Q("30012345"))
{
    bool sent = false;
    QTimer dialog;
    QObject::connect(&dialog, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmMoneyChk*>(top); d && d->isVisible() && !sent) {
                sent = true;
                dialog.stop();
                d->txtiCard->setText(Q("01012345678"));
                d->txtiGum->setText(cancel ? Q("-10000") : Q("10000"));
                if (cancel) {
                    d->txtiNo->setText(receipt);
                    d->txtiDate->setText(Q("210715"));
                }
                d->RequestCashReceiptOnce();
                if (!d->isHidden())
                    d->cmdExit_Click();
                return;
            }
    });
    dialog.start(10);
    platform::SpreadGrid& grid = *screen.vaSpread1;
    GridSet(grid, 1, ColCode, Q("7777"));
    SaleKeyEvent ev;
    ev.key = platform::vbKeyReturn;
    ev.row = 1;
    ev.col = ColCode;
    RunCommandCode(screen, ev);
    return sent;
}

// Runs in a child process: a cash receipt issued alone (the simulator issuing), killed when the
// statement numbered ZEVPOS_ALONEKILL_KILL_AT is about to go out.
// The child's run of code 7777 on a fresh sales screen, the simulator answering; cancel: the
// receipt taken back.
void RunReceiptAloneChild(const QString& prefix, const char* sweep, bool cancel)
{
    KillChildSession child(prefix);
    if (!child.started())
        GTEST_SKIP() << "run by ReceiptReturn." << sweep;
    OpenKisChild(child);
    RegisterCashReceiptWindow();
    frmMain screen;
    screen.Form_Load();
    screen.show();
    child.arm();
    EXPECT_TRUE(IssueReceiptAlone(screen, cancel));
    child.disarm();
}

TEST(ReturnKillChild, ReceiptAlone)
{
    RunReceiptAloneChild(Q("ZEVPOS_ALONEKILL"), "ReceiptAloneTwoDatabaseSweep", false);
}

// A write whose statements commit one by one, outside any transaction the sweep's kills look for:
// its child killed at each of them in turn, each run followed by the next try and the books.
void KillAtEachStatementAlone(const twodb::Path& p, const QString& child, const QString& prefix, const std::string& name)
{
    KillRuns runs(child, prefix, p.offline);
    p.arrange();
    QString listing;
    ASSERT_FALSE(runs.run(0, &listing));
    const int statements = int(listing.count(Q("\nSTMT ")) + (listing.startsWith(Q("STMT ")) ? 1 : 0));
    ASSERT_GT(statements, 0) << listing.toStdString();
    for (int n = 1; n <= statements; ++n) {
        SCOPED_TRACE(n);
        p.arrange();
        EXPECT_TRUE(runs.run(n)) << "the child was not killed";
        p.nextTry(true);
        p.check("killed at " + std::to_string(n));
    }
    std::printf("SWEEP %s: statements %d, killed %d (each committed alone)\n", name.c_str(), statements, statements);
    twodb::KeepKills(name, statements);
}

// A cash receipt issued alone under the one sweep. The next try: the next start (the held note
// settled against main's money slips, the cashier told of a request never answered, Yes to the
// receipt offered for cancelling). The books: every receipt the network issued (the killed
// terminal's traced request or this process's) has its money slip or its cancellation, exactly
// once; one whose request a stop left unanswered is told to the cashier; no note is left.
TEST_P(ReceiptReturn, ReceiptAloneTwoDatabaseSweep)
{
    int childIssued = 0;
    std::string networkFault;   // the run's fault at the network; empty for the database's
    // The network's side over every run: receipts issued, their money slips, their cancellations,
    // and the requests told to the cashier.
    int runsChecked = 0, totalIssued = 0, totalSlips = 0, totalCancelled = 0, toldIssued = 0, toldNone = 0;
    const auto issued = [] {
        int n = 0;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            n += r.at(van::kKisTranCode) == u"CC" ? 1 : 0;
        return n;
    };
    twodb::Path p;
    p.offline = offline();
    // Main's money slips, and those the terminal wrote while it went offline.
    const auto moneySlips = [&] {
        int n = 0;
        for (Connection* c : {&MainConn, &PosConn}) {
            if ((c == &PosConn && PosConn.sharesWith(MainConn)) || !SchemaTableExists(*c, Q("PanMoney2107")))
                continue;
            n += count(*c, Q("SELECT count(*) FROM PanMoney2107 WHERE PmoHab>0"));
        }
        return n;
    };
    p.arrange = [&] {
        SalesScreenActivated = 1;   // the start's one-off writes are not the receipt's
        networkFault.clear();
        for (Connection* c : {&MainConn, &PosConn})
            for (const char* t : {"PanMoney2107", "NetCarry"})
                if (SchemaTableExists(*c, QLatin1String(t)))
                    c->execute(Q("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"CardOpen", "CardLog"})
            PosConn.execute(Q("DELETE FROM ") + QLatin1String(t));
        ClearPendingApprovals();
        ClearPanMoneyRec();
        ClearGrid(*screen().vaSpread1);
        van::sim::ResetScript();
        services.msg.boxes.clear();
    };
    p.act = [&] { IssueReceiptAlone(screen()); };
    p.nextTry = [&](bool killed) {
        // The killed terminal's request went out once its trace was written.
        childIssued = killed && count(PosConn, Q("SELECT count(*) FROM CardLog WHERE ClgGbn=10")) > 0 ? 1 : 0;
        services.msg.answers.clear();
        startAgain();
    };
    p.check = [&](const std::string&) {
        // A refused request issued nothing.
        const int network = childIssued + issued() - (networkFault == "refused" ? 1 : 0);
        const int slips = moneySlips();
        const int cancelled = receiptCancels();
        // Told when its answer did not come (or could not be read), or at the next start after a stop.
        const bool told = boxTexts().join(u'|').contains(Q("승인되었는지 알 수 없"));
        ++runsChecked;
        totalIssued += network;
        totalSlips += slips;
        totalCancelled += cancelled;
        // An issued receipt is carried, cancelled, or told; a request told of may have issued none.
        toldIssued += network == 1 && slips + cancelled == 0 ? 1 : 0;
        toldNone += network == 0 && told ? 1 : 0;
        EXPECT_LE(network, 1);
        EXPECT_LE(slips + cancelled, network) << "a slip or a cancellation without its receipt";
        EXPECT_TRUE(slips + cancelled == network || told) << "a receipt with neither its slip nor its cancellation";
        EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 5, 11)")), 0);
        EXPECT_TRUE(PendingApprovals.empty());
    };
    p.network = twodb::KisNetworkFaults(networkFault);
    p.networkBack = twodb::KisNetworkBack;
    // The terminal's file restored from the copy taken before the receipt: main's money slip
    // carries it; the next start cancels nothing and leaves no note. A new file with the terminal's
    // number issuing another receipt (30012346): each carried by a money slip of its own.
    p.identity.writer = "receipt's money slip";
    p.identity.again = [&] {
        van::sim::CurrentScript().kisReply[van::kKisApprovalNo] = Q("30012346");
        IssueReceiptAlone(screen());
    };
    p.identity.check = [&](const std::string&, int writes) {
        EXPECT_EQ(moneySlips(), writes);
        EXPECT_EQ(count(MainConn, Q("SELECT count(DISTINCT PmoCmitNo) FROM PanMoney2107 WHERE PmoHab>0")), writes);
        EXPECT_EQ(count(MainConn, Q("SELECT count(DISTINCT NcyNoteId) FROM NetCarry")), writes) << "receipts carried";
        EXPECT_EQ(receiptCancels(), 0);
        EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 5, 11)")), 0);
        EXPECT_TRUE(PendingApprovals.empty());
    };
    const std::string name = std::string("receipt alone") + (offline() ? " (offline)" : "");
    twodb::Sweep(name, p);
    // Its statements commit one by one, outside any transaction the sweep's kills look for: the
    // child is killed here at each of them.
    KillAtEachStatementAlone(p, Q("ReturnKillChild.ReceiptAlone"), Q("ZEVPOS_ALONEKILL"), name);
    std::printf("SWEEP %s: network over %d runs: issued %d: money slips %d, cancelled as without their sale %d, told "
                "unanswered %d; told unanswered of a request that issued none %d\n",
                name.c_str(), runsChecked, totalIssued, totalSlips, totalCancelled, toldIssued, toldNone);
}

// Runs in a child process: a cash receipt cancelled alone (code 7777, -10,000 won of receipt
// 30012345), killed when the statement numbered ZEVPOS_RCAKILL_KILL_AT is about to go out.
TEST(ReturnKillChild, ReceiptCancelAlone)
{
    RunReceiptAloneChild(Q("ZEVPOS_RCAKILL"), "ReceiptCancelAloneTwoDatabaseSweep", true);
}

// A cash receipt cancelled alone (7777 with a negative amount) under the one sweep: the cashier
// types the cancellation again after a refused slip, a stop or a lost answer. The books: the
// receipt is cancelled at the network once, and one money slip of -10,000 won carries it.
TEST_P(ReceiptReturn, ReceiptCancelAloneTwoDatabaseSweep)
{
    // Main's money slips, and those the terminal wrote should it have gone offline on the way.
    const auto cancelSlips = [this](const char* where) {
        int n = 0;
        for (Connection* c : {&MainConn, &PosConn}) {
            if ((c == &PosConn && PosConn.sharesWith(MainConn)) || !SchemaTableExists(*c, Q("PanMoney2107")))
                continue;
            n += count(*c, Q("SELECT count(*) FROM PanMoney2107 WHERE ") + QLatin1String(where));
        }
        return n;
    };
    SweepReturn({"receipt cancelled alone",
                 [&] {
                     for (Connection* c : {&MainConn, &PosConn})
                         for (const char* t : {"PanMoney2107", "NetCarry"})
                             if (SchemaTableExists(*c, QLatin1String(t)))
                                 c->execute(Q("DELETE FROM ") + QLatin1String(t));
                     ClearGrid(*screen().vaSpread1);
                     ClearPanMoneyRec();
                 },
                 [&] { IssueReceiptAlone(screen(), true); }, [&] { IssueReceiptAlone(screen(), true); }, 10,
                 [&] { return receiptCancels(); },
                 [&] { EXPECT_EQ(cancelSlips("PmoHab=-10000 AND PmoCmitNo<>''"), 1); },
                 Q("ReturnKillChild.ReceiptCancelAlone"), Q("ZEVPOS_RCAKILL"), [&] { return cancelSlips("PmoHab<0"); },
                 true, {}, "money slips", "receipt's money slip",
                 // From a new file with the terminal's number: receipt 30012399 taken back, its
                 // cancellation an approval of its own.
                 [&] {
                     van::sim::CurrentScript().kisReply[van::kKisApprovalNo] = Q("30012398");
                     IssueReceiptAlone(screen(), true, Q("30012399"));
                 },
                 [&] {
                     EXPECT_EQ(cancelSlips("PmoHab=-10000 AND PmoCmitNo<>''"), 2);
                     EXPECT_EQ(count(MainConn, Q("SELECT count(DISTINCT PmoNo) FROM PanMoney2107 WHERE PmoHab<0")), 2);
                     // Each receipt taken back carried by the money slip of its own cancellation.
                     for (const auto& [receipt, cancellation] :
                          {std::pair{Q("30012345"), Q("30012345")}, std::pair{Q("30012399"), Q("30012398")}})
                         EXPECT_EQ(MainConn
                                       .query(Q("SELECT count(*) FROM NetCarry n JOIN PanMoney2107 m ON m.PmoNo=n.NcyChtNo "
                                                "WHERE trim(n.NcyCmitNo)=? AND trim(m.PmoCmitNo)=?"),
                                              {receipt, cancellation})
                                       .getInt(0),
                                   1)
                             << receipt.toStdString();
                 }});
}

// Runs in a child process: the open approval offered and, on the cashier's Yes, cancelled by the
// simulator; killed when the statement numbered ZEVPOS_OFFERKILL_KILL_AT is about to go out.
TEST(ReturnKillChild, OfferedApproval)
{
    KillChildSession child(Q("ZEVPOS_OFFERKILL"));
    if (!child.started())
        GTEST_SKIP() << "run by ReturnCancel.OfferedApprovalsTwoDatabaseSweep";
    child.openForSale();
    PosSettings.giSetVan = kVanKis;
    PosSettings.gsSetServerIp = Q("127.0.0.1");
    PosSettings.gsSetServerPort = Q("8090");
    van::sim::RegisterSimulators();
    SaveSetting(Q("giSetVanSim"), Q("1"));
    child.arm();
    EXPECT_EQ(OfferOpenApprovals(), 0);
    child.disarm();
}

// The open approvals offered for cancelling under the one sweep. The next try: the next start
// (notes settled, the cashier told, the open ones offered again, Yes). The books: the approval
// cancelled by the network at most once (the killed terminal's traced request or this process's),
// its note closed; or, stopped with the request's answer unread, left asked and the cashier told;
// nothing open.
TEST_P(ReturnCancel, OfferedApprovalsTwoDatabaseSweep)
{
    // A card approval and a cash receipt, each left open without its sale: each road of its own.
    for (const int16_t kind : {int16_t(0), int16_t(10)}) {
        const char* tranCode = kind == 0 ? "D2" : "CR";
        const auto cancelled = [tranCode] {
            int n = 0;
            for (const auto& r : van::sim::CurrentScript().kisRequests)
                n += r.at(van::kKisTranCode) == QLatin1String(tranCode) ? 1 : 0;
            return n;
        };
        int childSent = 0;
        std::string networkFault;   // the run's fault at the network; empty for the database's
        int runs = 0, given = 0, toldGiven = 0, toldNone = 0;   // over the sweep, for its counts
        twodb::Path p;
        p.offline = offline();
        p.arrange = [&] {
            networkFault.clear();
            for (const char* t : {"CardOpen", "CardLog", "NetCarry"})
                PosConn.execute(Q("DELETE FROM ") + QLatin1String(t));
            van::sim::ResetScript();
            services.msg.boxes.clear();
            KeepApprovalOpen(kind);
        };
        p.act = [&] { OfferOpenApprovals(); };
        p.nextTry = [&](bool killed) {
            childSent = killed && count(PosConn, Q("SELECT count(*) FROM CardLog WHERE ClgGbn=%1").arg(kind)) > 0 ? 1 : 0;
            startAgain();
            OfferOpenApprovals();
        };
        p.check = [&](const std::string&) {
            // Never twice; not at all only where a stop or the network left the request without its
            // answer, and the cashier was told to ask the network. A refused request cancelled nothing.
            const int atNetwork = childSent + cancelled() - (networkFault == "refused" ? 1 : 0);
            EXPECT_LE(atNetwork, 1);
            const bool told = count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState=8")) > 0;
            EXPECT_TRUE(atNetwork == 1 || told);
            // Cancelled or told: the approval has no sale, so no slip carries it.
            EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState=11")), 0)
                << "an approval without its sale taken as carried";
            EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 8)")), 0);
            EXPECT_EQ(told, boxTexts().join(u'|').contains(Q("취소되었는지 알 수 없는")));
            ++runs;
            given += atNetwork;
            toldGiven += atNetwork == 1 && told ? 1 : 0;
            toldNone += atNetwork == 0 && told ? 1 : 0;
        };
        p.network = twodb::KisNetworkFaults(networkFault);
        p.networkBack = twodb::KisNetworkBack;
        const std::string name = std::string(kind == 0 ? "offered approvals" : "offered cash receipts")
                                 + (offline() ? " (offline)" : "");
        twodb::Sweep(name, p);
        // Its statements commit one by one, outside any transaction the sweep's kills look for: the
        // child is killed here at each of them.
        KillAtEachStatementAlone(p, Q("ReturnKillChild.OfferedApproval"), Q("ZEVPOS_OFFERKILL"), name);
        // Each approval left open is cancelled once, or the cashier told it may have been.
        std::printf("SWEEP %s: network over %d runs: cancellations %d (told in doubt too %d); none at the network and "
                    "told in doubt %d\n",
                    name.c_str(), runs, given, toldGiven, toldNone);
        std::fflush(stdout);
    }
}

ZEVPOS_SALE_DB_TEST(ReturnCancel);
ZEVPOS_SALE_DB_TEST(ReceiptReturn);

} // namespace
