// frmCstEdit "고객정보 변경" (sales screen command (frm_main_commands.cpp)): adjusts a customer's points or amount.
#include "points/frm_cst_edit.h"

#include "core/failure_note.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/text_width.h"
#include "core/values.h"
#include "customer/points_ledger.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "lookup/customer_search.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "points/cst_onemoa_frm.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/audit_records.h"
#include "slips/credit_repayment.h"
#include "slips/slip_values.h"
#include "ui/amount_box_change.h"

#include <QApplication>
#include <QDebug>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

constexpr uint32_t kEntryColor = 0x00C0FFFF;
constexpr uint32_t kShowColor = 0x00E0E0E0;
constexpr int16_t kAuditKind = 102;

// "@@@@년@@월@@일" filled from the right.
QString DateWords(const QString& d)
{
    const QString t = d.size() < 8 ? QString(8 - d.size(), u' ') + d : d;
    return t.left(4) + QStringLiteral("년") + t.mid(4, 2) + QStringLiteral("월") + t.mid(6, 2) + QStringLiteral("일");
}

Currency BoxValue(const QLineEdit* box)
{
    try {
        return CurNz(QString(box->text()).remove(u','));
    } catch (const std::exception&) {
        return Currency();
    }
}

} // namespace

frmCstEdit::frmCstEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCstEdit"));
    setWindowTitle(QStringLiteral("고객정보 변경"));
    auto* grid = new QGridLayout(this);
    const std::pair<const char16_t*, QLineEdit**> rows[] = {
        {u"바코드 :", &GdsBarcdTxt},   {u"고객명 :", &GdsNameTxt},     {u"최종판매:", &CcdLPDateTxt},
        {u"현재점수:", &CcdJsTxt},     {u"현재금액:", &CcdVeldaTxt},   {u"추가점수:", &CcdJs1Txt},
        {u"추가금액:", &CcdVelda1Txt}, {u"최종점수:", &CcdNowJsTxt},   {u"최종금액:", &CcdNowVeldaTxt},
    };
    const char* names[] = {"GdsBarcdTxt", "GdsNameTxt", "CcdLPDateTxt", "CcdJsTxt", "CcdVeldaTxt",
                           "CcdJs1Txt", "CcdVelda1Txt", "CcdNowJsTxt", "CcdNowVeldaTxt"};
    for (int i = 0; i < 9; ++i) {
        auto* caption = new QLabel(QString::fromUtf16(rows[i].first), this);
        caption->setObjectName(QStringLiteral("Label1_%1").arg(i));
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(names[i]));
        *rows[i].second = box;
        const bool input = i == 0 || i == 5 || i == 6;
        box->setReadOnly(!input);
        box->setFocusPolicy(input ? Qt::StrongFocus : Qt::NoFocus);
        box->setAutoFillBackground(true);
        platform::SetBackColor(box, input ? kEntryColor : kShowColor);
        platform::SetForeColor(box, 0x00404040);
        if (i >= 3)
            box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, i, 0);
        grid->addWidget(box, i, 1);
        box->installEventFilter(this);
    }
    auto* f4 = new QLabel(QStringLiteral("F4->삭제"), this);
    f4->setAutoFillBackground(true);
    platform::SetForeColor(f4, 0x00FF0000);
    platform::SetBackColor(f4, 0x00C0E0FF);
    grid->addWidget(f4, 0, 2);
    auto* hint = new QLabel(QStringLiteral("* 고객번호,전화번호,핸드폰 검색시 [/]검색어 사용, [+] [-]"), this);
    platform::SetForeColor(hint, 0x000000C0);
    grid->addWidget(hint, 9, 0, 1, 3);
    // Captions, so that a cashier sees which button confirms and which closes.
    GdsEnterCmd = new QPushButton(QStringLiteral("확인"), this);
    GdsEnterCmd->setObjectName(QStringLiteral("GdsEnterCmd"));
    GdsExitCmd = new QPushButton(QStringLiteral("닫기"), this);
    GdsExitCmd->setObjectName(QStringLiteral("GdsExitCmd"));
    for (QPushButton* b : {GdsEnterCmd, GdsExitCmd})
        b->setAutoDefault(false);
    grid->addWidget(GdsEnterCmd, 10, 1);
    grid->addWidget(GdsExitCmd, 10, 2);
    setTabOrder(GdsBarcdTxt, CcdJs1Txt);
    setTabOrder(CcdJs1Txt, CcdVelda1Txt);
    connect(CcdJs1Txt, &QLineEdit::textChanged, this, &frmCstEdit::CcdJs1Txt_Change);
    connect(CcdVelda1Txt, &QLineEdit::textChanged, this, &frmCstEdit::CcdVelda1Txt_Change);
    connect(GdsEnterCmd, &QPushButton::clicked, this, &frmCstEdit::GdsEnterCmd_Click);
    connect(GdsExitCmd, &QPushButton::clicked, this, &frmCstEdit::GdsExitCmd_Click);
    Form_Load();
}

frmCstEdit::~frmCstEdit() = default;

Connection& frmCstEdit::conn() const
{
    return CstServerState != 0 ? CstServerConn : MainConn;
}

void frmCstEdit::Form_Load()
{
    SavedCstRec = CurrentCstRec;
    EditPoints = EditAmount = Currency();
    PosCstJumsu = GetRegInt(QStringLiteral("PosCstJumsu"));
    if (PosCstJumsu == 0)
        PosCstJumsu = 1000;   // as the sales screen stores it
    PosCstJumsuPoint = GetRegInt(QStringLiteral("PosCstJumsuPoint"));
    if (PosCstJumsuPoint == 0)
        PosCstJumsuPoint = 1;
    PointAddend = PointsAddend(ZevSetCstIrt);
    GdsBarcdTxt->setText(CurrentCstRec.CcdBarcode);
    LedgerTable = CstServerState != 0 ? QStringLiteral("CstWnjgT") : QStringLiteral("CstWnjg");
    HelpParams.Result = 0;
}

void frmCstEdit::done(int r)
{
    // Whatever was browsed, the sales screen gets its customer back.
    CurrentCstRec = SavedCstRec;
    QDialog::done(r);
}

void frmCstEdit::GdsBarcdTxt_KeyDown(int keyCode)
{
    using namespace platform;
    if (keyCode == vbKeyReturn) {
        CcdVelda1Txt->setFocus();
        FindCustomer();
    } else if (keyCode == vbKeyDown || keyCode == vbKeyTab) {
        CcdVelda1Txt->setFocus();
    } else if (keyCode == vbKeyF4) {
        GdsBarcdTxt->clear();
        ClearCustomerBoxes();
    }
}

void frmCstEdit::FindCustomer()
{
    QString failed;
    {
        const platform::WaitCursor busy;
        CustomerSearchText = {};
        failed = CustomerSearchSql(StrNz(GdsBarcdTxt->text()), true);
    }
    // A refused search is no "nobody found": the cashier is told.
    TellFailedCustomerSearch(failed);
    bool shown = false;
    if (!CustomerSearchText.isEmpty()) {
        CustPickResult = {};
        ShowModalWindow(QStringLiteral("frmCust"), this);
        // The picker's result is taken here: the sales screen must not read it as a posting.
        HelpParams.Result = 0;
        const QString barcode = CustPickResult.Text;
        if (!barcode.isEmpty()) {
            try {
                const Recordset rs =
                    conn().query(QStringLiteral("SELECT * FROM CstCode WHERE CcdBarcode=? ORDER BY CcdKey"), {barcode});
                if (!rs.eof()) {
                    ClearCurrentCstRec();
                    ReadCurrentCstRec(rs);
                    const CstCodeRow& c = CurrentCstRec;
                    EditPoints = c.CcdJumsu;
                    EditAmount = c.CcdVelda;
                    GdsBarcdTxt->setText(c.CcdBarcode);
                    GdsNameTxt->setText(c.CcdName);
                    CcdJsTxt->setText(FmtMoney(c.CcdJumsu, 0));
                    CcdVeldaTxt->setText(FmtMoney(c.CcdVelda, 0));
                    CcdLPDateTxt->setText(DateWords(c.CcdLpdate));
                    CcdJs1Txt->clear();
                    CcdVelda1Txt->clear();
                    CcdNowJsTxt->setText(FmtMoney(c.CcdJumsu, 0));
                    CcdNowVeldaTxt->setText(FmtMoney(c.CcdVelda, 0));
                    CcdVelda1Txt->setFocus();
                    shown = true;
                }
            } catch (const PosError& e) {
                ShowFailure(QStringLiteral("고객 정보를 읽지 못했습니다. 다시 찾으십시오."), QStringLiteral("frmCstEdit customer"), e,
                            QStringLiteral("확인"));
            }
        }
    }
    if (!shown) {
        ClearCustomerBoxes();
        GdsBarcdTxt->setFocus();
    }
    CustomerSearchText = {};
    CustPickResult.Text.clear();
}

void frmCstEdit::ClearCustomerBoxes()
{
    CustomerSearchText = {};
    CustPickResult.Text.clear();
    EditPoints = EditAmount = Currency();
    for (QLineEdit* b : {GdsBarcdTxt, GdsNameTxt, CcdJsTxt, CcdVeldaTxt, CcdLPDateTxt, CcdJs1Txt, CcdVelda1Txt,
                         CcdNowJsTxt, CcdNowVeldaTxt})
        b->clear();
}

namespace {

// Points or an amount to add, either sign: whole, shown with separators, empty for 0; a minus
// sign alone stays while the digits are still to come.
const AmountBoxShape kCstEditBox{MoneyBoxRange(true), 1, true};

} // namespace

void frmCstEdit::FilterEntry(QLineEdit* box)
{
    TakeAmountBoxChange(box, kCstEditBox);
}

void frmCstEdit::CcdJs1Txt_Change() { FilterEntry(CcdJs1Txt); }
void frmCstEdit::CcdVelda1Txt_Change() { FilterEntry(CcdVelda1Txt); }

void frmCstEdit::F10Rule(int keyCode, int shift)
{
    if (PosSettings.giSetKey == 1 && keyCode == platform::vbKeyF10 && (shift & 1) == 0) {
        if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            box->insert(QStringLiteral("-"));
    }
}

void frmCstEdit::CcdJs1Txt_KeyDown(int keyCode, int shift)
{
    using namespace platform;
    if (keyCode == vbKeyReturn) {
        CcdJs1Txt_LostFocus();
        GdsEnterCmd_Click();
    } else if (keyCode == vbKeyDown) {
        CcdVelda1Txt->setFocus();
    } else if (keyCode == vbKeyUp) {
        GdsBarcdTxt->setFocus();
    }
    F10Rule(keyCode, shift);
}

void frmCstEdit::CcdVelda1Txt_KeyDown(int keyCode, int shift)
{
    using namespace platform;
    if (keyCode == vbKeyReturn || keyCode == vbKeyDown) {
        CcdVelda1Txt_LostFocus();
        GdsEnterCmd_Click();
    } else if (keyCode == vbKeyUp) {
        CcdJs1Txt->setFocus();
    }
    F10Rule(keyCode, shift);
}

void frmCstEdit::CcdJs1Txt_LostFocus()
{
    const Currency v = AmountBoxValue(CcdJs1Txt, kCstEditBox);
    EditPoints = v;
    EditAmount = PointsToAmount(v, PosCstJumsu, PosCstJumsuPoint);
    const QSignalBlocker block(CcdVelda1Txt);
    CcdVelda1Txt->setText(FmtMoney(EditAmount, 0));
    KeepAmountBoxText(CcdVelda1Txt, CcdVelda1Txt->text());
    ShowSums();
}

void frmCstEdit::CcdVelda1Txt_LostFocus()
{
    const Currency v = AmountBoxValue(CcdVelda1Txt, kCstEditBox);
    EditAmount = v;
    EditPoints = AmountToPoints(v, PosCstJumsu, PosCstJumsuPoint, PointAddend);
    const QSignalBlocker block(CcdJs1Txt);
    CcdJs1Txt->setText(FmtMoney(EditPoints, 0));
    KeepAmountBoxText(CcdJs1Txt, CcdJs1Txt->text());
    ShowSums();
}

void frmCstEdit::ShowSums()
{
    CcdNowJsTxt->setText(FmtMoney(BoxValue(CcdJsTxt) + EditPoints, 0));
    CcdNowVeldaTxt->setText(FmtMoney(BoxValue(CcdVeldaTxt) + EditAmount, 0));
}

namespace {

const QString kInDoubtText = QStringLiteral("서버의 응답이 끊겨 점수가 추가되었는지 확인하지 못했습니다.\r\n"
                                            "연결을 확인한 뒤 다시 확인을 누르면 추가 여부를 먼저 확인합니다.");

} // namespace

bool frmCstEdit::PostNow(LedgerResult& r)
{
    const QDateTime now = platform::Now();
    LedgerPosting p;
    p.cstKey = CurrentCstRec.CcdKey;
    p.amount = EditAmount;
    p.points = EditPoints;
    p.date = now.toString(QStringLiteral("yyyyMMdd"));
    p.time = now.toString(QStringLiteral("HHmmss"));
    p.goods = CutWidth(QStringLiteral("점수금액추가"), 30);
    p.person = LedgerCashierText();
    p.memo = CutWidth(QStringLiteral("POS[%1]").arg(PosSettings.giSetPosNo), 30);
    p.kind = 3;
    p.runningAmount = EditAmount;
    p.runningPoints = EditPoints;
    p.table = LedgerTable;
    if (CstServerState != 0)
        p.comNo = CstServerSettings.SupTrsNo;
    try {
        const platform::WaitCursor busy;
        r = PostLedger(conn(), p);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("기록중 오류발생...... !\r\n점수를 추가하지 못했습니다. 다시 저장하십시오."), QStringLiteral("PostLedger"), e,
                    QStringLiteral("확인"), platform::vbOKOnly);
        return false;
    }
    if (r.inDoubt) {
        InDoubt.emplace(p, r);
        platform::MsgBox(kInDoubtText, platform::vbExclamation, QStringLiteral("확인"));
        return false;
    }
    if (!r.written) {
        // The customer is gone: nothing changed, the window stays.
        platform::MsgBox(QStringLiteral("기록중 오류발생...... !"), platform::vbOKOnly, QStringLiteral("확인"));
        return false;
    }
    return true;
}

void frmCstEdit::GdsEnterCmd_Click()
{
    if (GdsNameTxt->text().trimmed().isEmpty()) {
        platform::MsgBox(QStringLiteral("* 고객선택오류입니다 !"), platform::vbOKOnly);
        return;
    }
    if (EditPoints.isZero() || EditAmount.isZero()) {
        platform::MsgBox(QStringLiteral("* 추가금액오류입니다 !"), platform::vbOKOnly);
        return;
    }
    if (StrNz(GdsBarcdTxt->text()).isEmpty()) {
        reject();
        return;
    }
    LedgerResult r;
    if (InDoubt) {
        // The last posting's answer was lost: it is looked up before anything is posted again.
        const std::optional<bool> stored = LedgerRowStored(conn(), InDoubt->first, InDoubt->second.chtNo);
        if (!stored) {
            platform::MsgBox(kInDoubtText, platform::vbExclamation, QStringLiteral("확인"));
            return;
        }
        if (*stored) {
            r = InDoubt->second;
            r.written = true;
        }
        InDoubt.reset();
    }
    if (!r.written && !PostNow(r))
        return;
    const CstCodeRow& c = CurrentCstRec;
    const QString text1 = QStringList{c.CcdNo.toString(), c.CcdName, EditPoints.toString(), r.afterPoints.toString(),
                                      EditAmount.toString(), r.afterAmount.toString(),
                                      QString::number(CstServerSettings.SupTrsNo)}
                              .join(u',');
    try {
        if (&conn() == &MainConn) {
            WritePosLog(1, kAuditKind, text1);
        } else {
            const PosLogsRow row = MakePosLogsRow(1, kAuditKind, text1, {}, {});
            const slips::BoundSql insert = PosLogsInsNextSeqBound(row, 1);
            conn().execute(insert.sql, insert.args);
        }
    } catch (const PosError& e) {
        qWarning().noquote() << "points adjustment: the audit row cannot be written:" << e.description();
    }
    // The window closes at once: the cashier is told what was added and what the customer holds now.
    platform::MsgBox(QStringLiteral("%1 고객에게 점수 %2점, 금액 %3원을 추가했습니다.\r\n현재 점수 %4점, 누적금액 %5원")
                         .arg(c.CcdName, FmtMoney(EditPoints, 0), FmtMoney(EditAmount, 0), FmtMoney(r.afterPoints, 0),
                              FmtMoney(r.afterAmount, 0)),
                     platform::vbInformation, QStringLiteral("점수추가"));
    HelpParams.Result = 1;
    accept();
}

void frmCstEdit::GdsExitCmd_Click()
{
    reject();
}

bool frmCstEdit::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        if (watched == CcdJs1Txt)
            CcdJs1Txt_LostFocus();
        else if (watched == CcdVelda1Txt)
            CcdVelda1Txt_LostFocus();
    } else if (e->type() == QEvent::FocusIn && (watched == CcdJs1Txt || watched == CcdVelda1Txt)) {
        auto* box = static_cast<QLineEdit*>(watched);
        QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = platform::WindowsKeyCode(k);
        const int shift = platform::WindowsShiftState(k->modifiers());
        if (key == platform::vbKeyEscape) {
            reject();
            return true;
        }
        if (watched == GdsBarcdTxt && (key == platform::vbKeyReturn || key == platform::vbKeyDown
                                       || key == platform::vbKeyTab || key == platform::vbKeyF4)) {
            GdsBarcdTxt_KeyDown(key);
            return true;
        }
        if (watched == CcdJs1Txt) {
            CcdJs1Txt_KeyDown(key, shift);
            return key == platform::vbKeyReturn || key == platform::vbKeyF10;
        }
        if (watched == CcdVelda1Txt) {
            CcdVelda1Txt_KeyDown(key, shift);
            return key == platform::vbKeyReturn || key == platform::vbKeyF10;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void RegisterPointsWindows()
{
    RegisterModalWindow(QStringLiteral("frmCstEdit"), [](QWidget* parent) {
        frmCstEdit w(parent);
        platform::ShowModal(w);
    });
}
