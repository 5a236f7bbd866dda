// CstPaddFrm "고객 점수 추가 (영수증)" (sales grid key (line_keys.cpp)): adds an earlier receipt's points to a customer.
// unity: alone
#include "points/cst_padd_frm.h"

#include "core/failure_note.h"
#include "core/session.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "lookup/customer_search.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "points/points_slips.h"
#include "screen/modal_windows.h"
#include "screen/sale_window_results.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/text_date_routines.h"
#include "ui/amount_box_change.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr uint32_t kFocusColor = 0x0080FFFF;
const QString kPrintKey = QStringLiteral("giSetCstPaddPrn");
const QString kSaveTitle = QStringLiteral("저장오류");

// The date parts, the slip number and the customer number: whole numbers from 0 up to what their
// 16- or 32-bit fields hold, plain digits, empty for 0.
AmountBoxShape NumberBoxShape(int64_t most)
{
    return {.range = {Currency(), Currency::fromInt(most), 0}, .blank = 1, .grouped = false};
}
const AmountBoxShape kDatePartBox = NumberBoxShape(32767);
const AmountBoxShape kSlipNumberBox = NumberBoxShape(2147483647);

const AmountBoxShape& ShapeOf(const CstPaddFrm& w, const QLineEdit* b)
{
    return b == w.PanChitTxt || b == w.CstNoTxt ? kSlipNumberBox : kDatePartBox;
}

// A number box read by the guarded reader: what it holds, or its last accepted number.
int64_t BoxNumber(const CstPaddFrm& w, const QLineEdit* b)
{
    return AmountBoxValue(b, ShapeOf(w, b)).toInt64HalfEven();
}

QString Blank0(int64_t v)
{
    return v == 0 ? QString() : QString::number(v);
}

} // namespace

CstPaddFrm::CstPaddFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CstPaddFrm"));
    setWindowTitle(QStringLiteral("고객 점수 추가 (영수증)"));
    auto* g = new QGridLayout(this);
    int row = 0;
    const auto box = [&](const char* name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoFillBackground(true);
        b->installEventFilter(this);
        return b;
    };
    const auto value = [&](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Box);
        return l;
    };
    const auto put = [&](const char16_t* caption, QWidget* w, int span = 3) {
        g->addWidget(new QLabel(QString::fromUtf16(caption), this), row, 0);
        g->addWidget(w, row++, 1, 1, span);
    };
    PanStringTxt = box("PanStringTxt");
    put(u"전표식별", PanStringTxt);
    PanYearTxt = box("PanYearTxt");
    PanMonTxt = box("PanMonTxt");
    PanDayTxt = box("PanDayTxt");
    g->addWidget(new QLabel(QStringLiteral("일   자"), this), row, 0);
    g->addWidget(PanYearTxt, row, 1);
    g->addWidget(PanMonTxt, row, 2);
    g->addWidget(PanDayTxt, row++, 3);
    PanChitTxt = box("PanChitTxt");
    put(u"전   표", PanChitTxt);
    PanHabLbl = value("PanHabLbl");
    put(u"판매금액", PanHabLbl);
    PanPointLbl = value("PanPointLbl");
    put(u"적립점수", PanPointLbl);
    PanCstNoLbl = value("PanCstNoLbl");
    PanCstNameLbl = value("PanCstNameLbl");
    g->addWidget(new QLabel(QStringLiteral("고   객"), this), row, 0);
    g->addWidget(PanCstNoLbl, row, 1);
    g->addWidget(PanCstNameLbl, row++, 2, 1, 2);
    CstStringTxt = box("CstStringTxt");
    put(u"고객식별", CstStringTxt);
    g->addWidget(new QLabel(QStringLiteral("고객식별 : 번호, 바코드, /, ＋, －"), this), row++, 1, 1, 3);
    CstNoTxt = box("CstNoTxt");
    put(u"고객번호", CstNoTxt);
    CstBarcodeTxt = box("CstBarcodeTxt");
    put(u"바코드", CstBarcodeTxt);
    const std::pair<const char16_t*, QLabel**> labels[] = {
        {u"고객명", &CstNameLbl},   {u"전화번호", &CstTeleLbl},  {u"핸드폰", &CstHpLbl},    {u"주   소", &CstJusoLbl},
        {u"이전금액", &CstYgumLbl}, {u"이전점수", &CstYpointLbl}, {u"추가금액", &CstGumLbl}, {u"추가점수", &CstPointLbl},
        {u"현재금액", &CstNgumLbl}, {u"현재점수", &CstNpointLbl}};
    const char* names[] = {"CstNameLbl", "CstTeleLbl", "CstHpLbl", "CstJusoLbl", "CstYgumLbl",
                           "CstYpointLbl", "CstGumLbl", "CstPointLbl", "CstNgumLbl", "CstNpointLbl"};
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        *labels[i].second = value(names[i]);
        put(labels[i].first, *labels[i].second);
    }
    cmdSave = new QPushButton(QStringLiteral("저장"), this);
    cmdSave->setObjectName(QStringLiteral("cmdAction_0"));
    cmdClose = new QPushButton(QStringLiteral("닫기"), this);
    cmdClose->setObjectName(QStringLiteral("cmdAction_1"));
    CstPrintChk = new QCheckBox(QStringLiteral("F2 : 점수추가 후 영수증 출력"), this);
    CstPrintChk->setObjectName(QStringLiteral("CstPrintChk"));
    CstPrintCmd = new QPushButton(QStringLiteral("F3 : 현재 점수 출력"), this);
    CstPrintCmd->setObjectName(QStringLiteral("CstPrintCmd"));
    for (QPushButton* b : {cmdSave, cmdClose, CstPrintCmd})
        b->setAutoDefault(false);
    g->addWidget(CstPrintChk, row, 0, 1, 2);
    g->addWidget(CstPrintCmd, row++, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("F4 : 전표식별, 고객식별 삭제"), this), row, 0, 1, 2);
    g->addWidget(cmdSave, row, 2);
    g->addWidget(cmdClose, row, 3);
    QWidget* order[] = {PanStringTxt, PanYearTxt, PanMonTxt, PanDayTxt, PanChitTxt, CstStringTxt, CstNoTxt, CstBarcodeTxt};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdAction_Click(0); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdAction_Click(1); });
    connect(CstPrintCmd, &QPushButton::clicked, this, &CstPaddFrm::CstPrintCmd_Click);
    for (QLineEdit* b : {PanYearTxt, PanMonTxt, PanDayTxt, PanChitTxt, CstNoTxt})
        connect(b, &QLineEdit::textChanged, this, [this, b] { TakeAmountBoxChange(b, ShapeOf(*this, b)); });

    // Load.
    ledgerTarget_ = CstPaddMode;
    if (const int64_t no = CurrentCstRec.CcdNo.toInt64HalfEven(); no != 0) {
        CstNoTxt->setText(Blank0(no));
        RefreshCustomerForPoints(0);
    }
    try {
        CstPrintChk->setChecked(GetSetting(kPrintKey).trimmed() == u"1");
    } catch (const std::exception&) {
    }
}

CstPaddFrm::~CstPaddFrm() = default;

Connection& CstPaddFrm::customerConn() const
{
    return ledgerTarget_ == 1 ? CstServerConn : MainConn;
}

void CstPaddFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!activated_) {
        activated_ = true;
        Form_Activate();
    }
}

void CstPaddFrm::Form_Activate()
{
    if (!ScannedReceiptNo.isEmpty()) {
        PanStringTxt->setText(ScannedReceiptNo);
        focusText_.clear();
        leave(PanStringTxt);
    }
    ScannedReceiptNo.clear();
}

void CstPaddFrm::done(int r)
{
    try {
        SaveSetting(kPrintKey, CstPrintChk->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const std::exception&) {
    }
    QDialog::done(r);
}

QString CstPaddFrm::receiptText() const
{
    const auto pad = [this](const QLineEdit* b, int w) {
        return QStringLiteral("%1").arg(BoxNumber(*this, b), w, 10, QLatin1Char('0'));
    };
    return pad(PanYearTxt, 4) + u'.' + pad(PanMonTxt, 2) + u'.' + pad(PanDayTxt, 2) + u'-' + pad(PanChitTxt, 6);
}

void CstPaddFrm::clearReceiptShown()
{
    for (QLineEdit* b : {PanYearTxt, PanMonTxt, PanDayTxt, PanChitTxt})
        b->clear();
    for (QLabel* l : {PanHabLbl, PanPointLbl, PanCstNoLbl, PanCstNameLbl})
        l->clear();
}

void CstPaddFrm::showReceipt()
{
    const PointsReceiptRec& r = PointsReceipt;
    PanHabLbl->setText(FmtMoney(r.amount, 1));
    PanPointLbl->setText(FmtMoney(r.points, 1));
    PanCstNoLbl->setText(Blank0(r.cstNo));
    PanCstNameLbl->setText(r.cstName.trimmed());
    RefreshCustomerForPoints(0);
}

void CstPaddFrm::ParseReceiptBarcodeText(const QString& digits)
{
    const std::optional<ReceiptBarcode> b = ParseReceiptBarcode(digits);
    if (!b)
        return;
    PointsReceipt = LoadReceiptForPoints(b->year, b->month, b->day, b->chtNo, customerConn());
    if (ChitBarcodeCheck(PointsReceipt.amount) != b->check) {
        PointsReceipt = {};
        clearReceiptShown();
        return;
    }
    PanYearTxt->setText(Blank0(b->year));
    PanMonTxt->setText(Blank0(b->month));
    PanDayTxt->setText(Blank0(b->day));
    PanChitTxt->setText(Blank0(b->chtNo));
    showReceipt();
    CstStringTxt->setFocus();
}

void CstPaddFrm::LoadReceiptFromBoxes()
{
    PointsReceipt = LoadReceiptForPoints(int16_t(BoxNumber(*this, PanYearTxt)), int16_t(BoxNumber(*this, PanMonTxt)),
                                         int16_t(BoxNumber(*this, PanDayTxt)), int32_t(BoxNumber(*this, PanChitTxt)), customerConn());
    showReceipt();
    // A month without its sales table holds no slip of that date; the boxes stay for correcting.
    if (PointsReceipt.noMonthTable)
        platform::MsgBox(QStringLiteral("* 판매 전표가 없습니다 ..... !"), platform::vbOKOnly, QStringLiteral("확인"));
}

void CstPaddFrm::RefreshCustomerForPoints(int mode)
{
    const int32_t number = int32_t(BoxNumber(*this, CstNoTxt));
    const QString text = mode == 1 ? CstBarcodeTxt->text().trimmed() : CstStringTxt->text().trimmed();
    PointsCustomer = LoadCustomerForPoints(customerConn(), mode, number, text, PointsReceipt);
    const PointsCustomerRec& c = PointsCustomer;
    CstNoTxt->setText(Blank0(c.number));
    CstBarcodeTxt->setText(c.barcode);
    CstNameLbl->setText(c.name);
    CstTeleLbl->setText(c.tel);
    CstHpLbl->setText(c.hp);
    CstJusoLbl->setText(c.juso);
    const std::pair<QLabel*, Currency> figures[] = {{CstYgumLbl, c.prevAmount}, {CstYpointLbl, c.prevPoints},
                                                    {CstGumLbl, c.addAmount},   {CstPointLbl, c.addPoints},
                                                    {CstNgumLbl, c.newAmount},  {CstNpointLbl, c.newPoints}};
    for (const auto& [l, v] : figures)
        l->setText(FmtMoney(v, 0));
}

void CstPaddFrm::SearchCustomerForPoints()
{
    const QString t = CstStringTxt->text().trimmed();
    const QChar prefix = t.isEmpty() ? QChar() : t[0];
    const QString rest = t.mid(1).trimmed();
    HelpParams.Result = 0;
    if ((prefix != u'/' && prefix != u'+' && prefix != u'-') || rest.isEmpty()) {
        RefreshCustomerForPoints(2);
        if (!PointsCustomer.key.isZero())
            cmdSave->setFocus();
        return;
    }
    // The customer list's search, with its texts bound; "+" and "-" alike find phone endings.
    QString failed;
    {
        const platform::WaitCursor busy;
        failed = CustomerSearchSql(prefix == u'/' ? t : QStringLiteral("-") + rest, true);
    }
    // A refused search is no "nobody found": the cashier is told.
    if (TellFailedCustomerSearch(failed) || CustomerSearchText.isEmpty())
        return;
    ShowModalWindow(QStringLiteral("frmCust"), this);
    CustomerSearchText = {};
    if (HelpParams.Result == 1) {
        // The pick is taken here; closing the window afterwards is no posting.
        HelpParams.Result = 0;
        CstNoTxt->setText(Blank0(HelpParams.Number.toInt64HalfEven()));
        RefreshCustomerForPoints(0);
        cmdSave->setFocus();
    }
}

void CstPaddFrm::cmdAction_Click(int index)
{
    if (index == 1) {
        HelpParams.Result = 0;
        reject();
        return;
    }
    if (PanChitTxt->text().trimmed().isEmpty() || CstNoTxt->text().trimmed().isEmpty())
        return;
    // A posting of this terminal stopped between its two COMMITs is finished (or found never done)
    // first; the receipt is then read again as it stands.
    if (ledgerTarget_ == 1) {
        ReceiptPostingsFinished f;
        {
            const platform::WaitCursor busy;
            f = FinishReceiptPostings();
        }
        if (f.Finished > 0 || f.Dropped > 0) {
            LoadReceiptFromBoxes();
            RefreshCustomerForPoints(0);
        }
        if (!f.Error.isEmpty()) {
            ShowFailure(QStringLiteral("통합고객 서버에 올리지 못한 영수증 점수가 있습니다.\r\n서버 연결을 확인한 뒤 다시 저장하십시오."),
                        QStringLiteral("FinishReceiptPostings"), f.Error, QStringLiteral("확인"), platform::vbOKOnly);
            return;
        }
    }
    const QString refusal = ReceiptPostingRefusal(PointsReceipt, PointsCustomer, WorkDate.Year, WorkDate.Month);
    if (!refusal.isEmpty()) {
        platform::MsgBox(refusal, platform::vbOKOnly, kSaveTitle);
        return;
    }
    bool posted = false;
    cmdSave->setEnabled(false);
    try {
        const platform::WaitCursor busy;
        const ReceiptPosting outcome = PostReceiptPoints(PointsReceipt, PointsCustomer, ledgerTarget_ == 1);
        posted = outcome == ReceiptPosting::Posted;
        // Another terminal posted the receipt after this window loaded it.
        if (outcome == ReceiptPosting::AlreadyRegistered)
            platform::MsgBox(QStringLiteral("* 이미 등록한 전표입니다 ..... !"), platform::vbOKOnly, kSaveTitle);
        else if (!posted)
            platform::MsgBox(QStringLiteral("* 기록 중 오류발생...... !"), platform::vbOKOnly, QStringLiteral("확인"));
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("* 기록 중 오류발생...... !\r\n점수를 추가하지 못했습니다. 다시 저장하십시오."),
                    QStringLiteral("PostReceiptPoints"), e, QStringLiteral("확인"), platform::vbOKOnly);
    }
    cmdSave->setEnabled(true);
    // A posting that did not happen prints nothing and keeps the window.
    if (!posted)
        return;
    if (CstPrintChk->isChecked())
        PrintPointsSlip(true, receiptText(), PointsCustomer);
    HelpParams.Result = 1;
    accept();
}

void CstPaddFrm::CstPrintCmd_Click()
{
    PrintPointsSlip(false, QString(), PointsCustomer);
}

void CstPaddFrm::leave(QLineEdit* b)
{
    platform::SetBackColor(b, platform::kWinWhite);
    if (b == PanStringTxt) {
        const QString digits = KeepDigits(b->text(), 0);
        b->setText(digits);
        if (!digits.isEmpty()) {
            if (digits != focusText_)
                ParseReceiptBarcodeText(digits);
            b->clear();
        } else if (!PanHabLbl->text().trimmed().isEmpty()) {
            CstStringTxt->setFocus();
        }
    } else if (b == PanYearTxt || b == PanMonTxt || b == PanDayTxt || b == PanChitTxt) {
        const int64_t v = BoxNumber(*this, b);
        b->setText(Blank0(v));
        if (QString::number(v) != focusText_)
            LoadReceiptFromBoxes();
    } else if (b == CstStringTxt) {
        const QString t = b->text().trimmed();
        b->setText(t);
        if (!t.isEmpty()) {
            if (t != focusText_)
                SearchCustomerForPoints();
            b->clear();
        } else if (!CstNameLbl->text().trimmed().isEmpty()) {
            cmdSave->setFocus();
        }
    } else if (b == CstNoTxt) {
        const int64_t v = BoxNumber(*this, b);
        b->setText(Blank0(v));
        if (QString::number(v) != focusText_)
            RefreshCustomerForPoints(0);
    } else if (b == CstBarcodeTxt) {
        const QString digits = KeepDigits(b->text(), 0);
        b->setText(digits);
        if (digits != focusText_)
            RefreshCustomerForPoints(1);
    }
}

void CstPaddFrm::keyPressEvent(QKeyEvent* e)
{
    const int key = platform::WindowsKeyCode(e);
    if (key == platform::vbKeyF2) {
        CstPrintChk->setChecked(!CstPrintChk->isChecked());
        return;
    }
    if (key == platform::vbKeyF3) {
        CstPrintCmd_Click();
        return;
    }
    QDialog::keyPressEvent(e);   // Esc closes
}

bool CstPaddFrm::eventFilter(QObject* watched, QEvent* e)
{
    auto* b = qobject_cast<QLineEdit*>(watched);
    if (!b)
        return QDialog::eventFilter(watched, e);
    const bool numberBox = b != PanStringTxt && b != CstStringTxt;
    if (e->type() == QEvent::FocusIn) {
        platform::SetBackColor(b, kFocusColor);
        focusText_ = (b == PanStringTxt || b == CstStringTxt || b == CstBarcodeTxt) ? b->text().trimmed()
                                                                                     : QString::number(BoxNumber(*this, b));
        firstKey_ = numberBox;
    } else if (e->type() == QEvent::FocusOut) {
        leave(b);
    } else if (e->type() == QEvent::KeyPress) {
        const int key = platform::WindowsKeyCode(static_cast<QKeyEvent*>(e));
        if (firstKey_) {
            firstKey_ = false;
            if ((key >= 48 && key <= 57) || key == 46 || key == 43 || key == 45 || key == 189 || key == 107 || key == 109
                || (key >= 96 && key <= 111))
                b->clear();
        }
        struct Move { QLineEdit* box; QWidget* up; QWidget* next; };
        const Move moves[] = {
            {PanStringTxt, PanStringTxt, PanYearTxt}, {PanYearTxt, PanStringTxt, PanMonTxt},
            {PanMonTxt, PanYearTxt, PanDayTxt},       {PanDayTxt, PanMonTxt, PanChitTxt},
            {PanChitTxt, PanYearTxt, CstStringTxt},   {CstStringTxt, PanChitTxt, CstNoTxt},
            {CstNoTxt, CstStringTxt, CstBarcodeTxt},  {CstBarcodeTxt, CstNoTxt, cmdSave},
        };
        for (const Move& m : moves) {
            if (m.box != b)
                continue;
            QWidget* down = (b == PanYearTxt || b == PanMonTxt) ? static_cast<QWidget*>(PanChitTxt) : m.next;
            if (key == platform::vbKeyUp) {
                m.up->setFocus();
                return true;
            }
            if (key == platform::vbKeyReturn || key == platform::vbKeyDown) {
                (key == platform::vbKeyReturn ? m.next : down)->setFocus();
                return true;
            }
            if (key == platform::vbKeyF4 && (b == PanStringTxt || b == CstStringTxt)) {
                b->clear();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void RegisterReceiptPointsWindow()
{
    RegisterModalWindow(QStringLiteral("CstPaddFrm"), [](QWidget* parent) {
        CstPaddFrm w(parent);
        platform::ShowModal(w);
    });
}
