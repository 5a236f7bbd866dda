// frmTerminate "영업마감 내역" (sales screen's closing key (frm_main_commands.cpp)): the cashier's closing: float, drops, tenders, reports and reset.
#include "closing/frm_terminate.h"

#include "closing/amount_box.h"
#include "closing/frm_coin_comp.h"
#include "closing/frm_init_gum.h"
#include "closing/frm_init_log.h"
#include "closing/frm_mid_input.h"
#include "closing/frm_tem_load.h"
#include "closing/frm_tem_save.h"
#include "core/daily_log.h"
#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "exchange/local_copies.h"
#include "exchange/sales_in_doubt.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/fit_columns.h"
#include "platform/grid.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "screen/modal_windows.h"
#include "slips/float_entry.h"
#include "slips/float_records.h"
#include "ui/grid_routines.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A static inside the function is created on first use, so the work can be set at any point of the
// start-up. The reference lets SetClosingStartWork replace it.
ClosingStartWork& startWork()
{
    static ClosingStartWork work;
    return work;
}

// "0" counts as not set, "1" and any other number but zero as set. Callers that need exactly 1
// compare for themselves.
bool SettingSet(const char16_t* key)
{
    return !CurNz(GetSetting(QString::fromUtf16(key)).trimmed()).isZero();
}

constexpr uint32_t kLightGreen = 0x0080FF80;
constexpr uint32_t kLightGrey = 0x00E0E0E0;
constexpr uint32_t kSilver = 0x00C0C0C0;
constexpr uint32_t kLightYellow = 0x00C0FFFF;

} // namespace

// The four results are names for ShowModalWindow, so they must match the registered report windows
// letter for letter. A recalled closing with the summary option gives "PrintTemTerminateSum".
QString ClosingReportPrinter(bool recalled, bool summary)
{
    if (recalled)
        return summary ? QStringLiteral("PrintTemTerminateSum") : QStringLiteral("PrintTemTerminate");
    return summary ? QStringLiteral("PrintTerminateSum") : QStringLiteral("PrintTerminate");
}

// The last work set replaces the one before; an empty function switches the step off, as Form_Load
// tests for it.
void SetClosingStartWork(ClosingStartWork work)
{
    startWork() = std::move(work);
}

// buildControls has to come first: the connections below use the buttons and the timer it creates.
frmTerminate::frmTerminate(QWidget* parent) : QDialog(parent)
{
    buildControls();
    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    // The command letters and Esc are the window's; their characters reach no box.
    connect(preview_, &platform::KeyPreview::KeyPress, this, [](int& a) {
        // M is a command key, so its character is dropped in both cases after Form_KeyDown has
        // opened the coin window.
        if (a == platform::vbKeyEscape || a == 'm' || a == 'M')
            a = 0;
    });
    const std::pair<QPushButton*, void (frmTerminate::*)()> buttons[] = {
        {cmdInitGum, &frmTerminate::cmdInitGum_Click}, {cmdMidGum, &frmTerminate::cmdMidGum_Click},
        {cmdLogView, &frmTerminate::cmdLogView_Click}, {cmdLoad, &frmTerminate::cmdLoad_Click},
        {cmdSave, &frmTerminate::cmdSave_Click},       {cmdDelete, &frmTerminate::cmdDelete_Click},
        {cmdPrint, &frmTerminate::cmdPrint_Click},     {cmdCoinComp, &frmTerminate::cmdCoinComp_Click},
        {cmdExit, &frmTerminate::cmdExit_Click},
    };
    // Buttons and keys lead to the same handlers, so a command behaves alike either way.
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, handler);
    connect(tmrTime, &QTimer::timeout, this, &frmTerminate::tmrTime_Timer);
}

frmTerminate::~frmTerminate() = default;

// Creates every control and fixes the look. It reads no data, since Form_Load clears and prepares
// the boxes and Form_Activate fills them.
void frmTerminate::buildControls()
{
    setObjectName(QStringLiteral("frmTerminate"));
    setWindowTitle(QStringLiteral("영업마감 내역"));
    auto* top = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("판매사원"), this));
    lblSaNo = new QLabel(this);
    lblSaNo->setObjectName(QStringLiteral("lblSaNo"));
    lblSaName = new QLabel(this);
    lblSaName->setObjectName(QStringLiteral("lblSaName"));
    lblLoad = new QLabel(this);
    lblLoad->setObjectName(QStringLiteral("lblLoad"));
    lblLoad->setFixedSize(24, 24);
    lblLoad->setAlignment(Qt::AlignCenter);
    lblLoad->setAutoFillBackground(true);
    platform::SetBackColor(lblLoad, kLightGreen);
    lblDate = new QLabel(this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblTime = new QLabel(this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    for (QWidget* w : {static_cast<QWidget*>(lblSaNo), static_cast<QWidget*>(lblSaName), static_cast<QWidget*>(lblLoad)})
        header->addWidget(w);
    header->addStretch();
    header->addWidget(lblDate);
    header->addWidget(lblTime);
    top->addLayout(header);

    auto* middle = new QHBoxLayout;
    vaSpread1 = new platform::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setMaxCols(GoodsCols);
    vaSpread1->setMaxRows(0);
    const std::pair<const char16_t*, double> columns[] = {
        {u"바코드", 15.37}, {u"상품명 & 규격", 22.87}, {u"수량", 7.25}, {u"판매합계", 13.37}, {u"", 8}, {u"", 8}};
    for (int c = 1; c <= GoodsCols; ++c) {
        vaSpread1->setColHeader(c, QString::fromUtf16(columns[c - 1].first));
        vaSpread1->setColWidthUnits(c, columns[c - 1].second);
    }
    // Amounts grouped as every amount on screen; the cells keep their plain values.
    vaSpread1->setNumberCell(GoodsColGum, Currency::fromInt(-99999999999999), Currency::fromInt(99999999999999), 0, true);
    // Barcodes and names whole: the widths follow what the list holds.
    platform::FitColumnsToText(vaSpread1);
    middle->addWidget(vaSpread1, 1);

    auto* boxes = new QGridLayout;
    int row = 0;
    // Adds one row: caption in column 0, the optional count box in column 1, the amount in column
    // 2. The boxes are handed back through the member references, and the label is returned so
    // that a whole row can be hidden.
    auto add = [&](const char16_t* caption, AmountBox*& box, const char* name, AmountBox::Format f, bool readOnly,
                   uint32_t color, AmountBox** second = nullptr, const char* secondName = nullptr) {
        auto* label = new QLabel(QString::fromUtf16(caption), this);
        boxes->addWidget(label, row, 0);
        if (second) {
            *second = new AmountBox(this, secondName, AmountBox::Plain, true);
            platform::SetBackColor(*second, kLightYellow);
            (*second)->setMaximumWidth(48);
            boxes->addWidget(*second, row, 1);
        }
        box = new AmountBox(this, name, f, readOnly);
        platform::SetBackColor(box, color);
        boxes->addWidget(box, row, 2);
        // The shared counter moves on by itself, so the order of the calls below is the order on
        // the screen.
        ++row;
        return label;
    };
    using F = AmountBox::Format;
    add(u"초기잔액", txtInitGum, "txtInitGum", F::Money, true, kLightGrey);
    add(u"중간입금", txtMidGum, "txtMidGum", F::Money, true, kLightGrey);
    add(u"판매합계", txtPctHab, "txtPctHab", F::Money, true, kLightGrey);
    add(u"현금판매", txtPctMoney, "txtPctMoney", F::Money, true, kLightGrey);
    add(u"->자사상품", txtPclJa, "txtPclJa", F::Money, true, kLightGrey);
    add(u"->타사상품", txtPclTa, "txtPclTa", F::Money, true, kLightGrey);
    add(u"카드판매", txtPctCard, "txtPctCard", F::Money, true, kLightGrey);
    add(u"외상판매", txtPctOiSang, "txtPctOiSang", F::Money, true, kLightGrey);
    add(u"사내소비", txtPctCSobi, "txtPctCSobi", F::Money, true, kLightGrey);
    add(u"고객점수", txtPclGum05, "txtPclGum05", F::Money, true, kLightGrey);
    add(u"잔돈적립", txtPclGum06, "txtPclGum06", F::Money, true, kLightGrey);
    add(u"외매회수", txtOiReturn, "txtOiReturn", F::Money, true, kLightGrey);
    add(u"->외매현금", txtOiMoney, "txtOiMoney", F::Money, true, kLightGrey);
    add(u"->외매카드", txtOiCard, "txtOiCard", F::Money, true, kLightGrey);
    add(u"현재잔액", txtNowMoney, "txtNowMoney", F::Money, true, kLightGrey);
    add(u"실 현 금", txtRealMoney, "txtRealMoney", F::Money, true, kSilver);
    add(u"카 드 계", txtRealCard, "txtRealCard", F::Money, true, kSilver);
    add(u"상 품 계", txtRealSang, "txtRealSang", F::Money, true, kSilver);
    add(u"반품", txtBanGum, "txtBanGum", F::Money, true, kLightGrey, &txtBanSu, "txtBanSu");
    add(u"공  급  가", txtPctGum, "txtPctGum", F::Money, true, kLightGrey);
    add(u"세     액", txtPctBuga, "txtPctBuga", F::Money, true, kLightGrey);
    add(u"면     세", txtPctNtx, "txtPctNtx", F::Money, true, kLightGrey);
    // The coupon row and the discount box are filled and read like the others, never shown.
    QLabel* coupon = add(u"쿠폰", txtCmsGum, "txtCmsGum", F::Money, true, kLightGrey, &txtCmsSu, "txtCmsSu");
    // add makes every count box read-only; this one is opened again.
    txtCmsSu->setReadOnly(false);
    coupon->hide();
    txtCmsSu->hide();
    txtCmsGum->hide();
    // Belongs to the window but to no layout, so it takes up no room.
    txtDcGum = new AmountBox(this, "txtDcGum", F::Money, false);
    txtDcGum->hide();
    middle->addLayout(boxes);
    top->addLayout(middle);

    // Twelve commands in two rows of six: in one row they made the window wider than a
    // 1024-pixel screen.
    auto* commands = new QGridLayout;
    int placed = 0;
    auto button = [&](const char* name, const char16_t* caption) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);
        // Filled row by row: the seventh button (placed = 6) goes to row 1, column 0, the twelfth
        // to row 1, column 5.
        commands->addWidget(b, placed / 6, placed % 6);
        ++placed;
        return b;
    };
    cmdInitGum = button("cmdInitGum", u"초기잔액(F1)");
    cmdMidGum = button("cmdMidGum", u"중간입금(F2)");
    cmdLogView = button("cmdLogView", u"로그보기(F3)");
    cmdLoad = button("cmdLoad", u"불러오기(F4)");
    cmdSave = button("cmdSave", u"저장하기(F5)");
    cmdDelete = button("cmdDelete", u"삭제하기(F6)");
    cmdPrint = button("cmdPrint", u"마감출력(F7)");
    cmdCoinComp = button("cmdCoinComp", u"잔돈계산기[M]");
    // These three keep their places in the grid but are disabled and have no handler.
    for (const char16_t* caption : {u"외상보기(L)", u"카드보기(C)", u"외회보기(K)"})
        button("", caption)->setEnabled(false);
    cmdExit = button("cmdExit", u"종  료{ESC}");
    top->addLayout(commands);

    tmrTime = new QTimer(this);
    tmrTime->setInterval(1000);
    // The goods list takes the width the totals leave: whole barcodes beside whole names, within
    // the screen.
    const QRect room = (parentWidget() ? parentWidget()->screen() : screen())->availableGeometry();
    // Never wider than 900 pixels: a screen with 1024 free gives 900, one with 800 gives 776.
    resize(std::min(900, room.width() - 24), sizeHint().height());
}

// Prepares one closing before the window is shown. The missing slips come first so that the totals
// include them, then the settings are reset, because Form_Activate decides by them between live
// and recalled figures, and last the months are loaded.
void frmTerminate::Form_Load()
{
    // The start of the closing: the terminal's slips missing locally are copied down here.
    if (startWork()) {
        // A failure here is told but does not stop the closing, which goes on with the slips the
        // terminal has.
        try {
            platform::WaitCursor wait;
            startWork()();
        } catch (const PosError& e) {
            ShowFailure(QStringLiteral("서버의 판매 전표를 가져오지 못했습니다. 이 단말기의 전표로 마감 합계를 계산합니다."),
                        QStringLiteral("frmTerminate.startWork"), e, QStringLiteral("영업마감"));
        }
    }
    // The member has the same name as the function, so the function needs the leading colons.
    WorkDateText = ::WorkDateText(WorkDate);
    lblSaNo->setText(LoginUser.PcdNo.toString());
    lblSaName->setText(LoginUser.PcdName);
    FloatDate.clear();
    FloatTime.clear();
    for (AmountBox* b : {txtInitGum, txtMidGum, txtPctHab, txtPctMoney, txtPclJa, txtPclTa, txtPclGum05, txtPclGum06,
                         txtPctCard, txtPctOiSang, txtPctCSobi, txtOiReturn, txtOiMoney, txtOiCard, txtNowMoney,
                         txtPctGum, txtPctBuga, txtPctNtx})
        b->clear();
    vaSpread1->setRowHeightUnits(-1, 13);
    LockGrid(*vaSpread1);
    // Both columns are for the program only and carry no caption.
    for (int c : {GoodsColKey, GoodsColSel1}) {
        vaSpread1->setCol(c);
        vaSpread1->setColHidden(true);
    }
    // Opening always starts on the live totals, never on an interim closing recalled earlier.
    try {
        SettingsStore store;
        // A confirmation left over from an earlier closing would otherwise start a print even when
        // the option window is left with Esc.
        store.setValue(QStringLiteral("PosSalePrnOK"), QStringLiteral("0"));
        store.setValue(QStringLiteral("TemChitLoad"), QStringLiteral("0"));
        store.setValue(QStringLiteral("TemDate"), QString());
        store.setValue(QStringLiteral("TemChtNo"), QStringLiteral("0"));
        if (!store.sync())
            ShowFailure(QStringLiteral("마감 설정을 저장하지 못했습니다. 창을 닫았다가 다시 여십시오."), QStringLiteral("frmTerminate settings"),
                        store.errorText(), QStringLiteral("영업마감"));
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("마감 설정을 저장하지 못했습니다. 창을 닫았다가 다시 여십시오."), QStringLiteral("frmTerminate settings"), e,
                    QStringLiteral("영업마감"));
    }
    // Has to run before the first showing: monthsLoaded takes the absence of a recorded failure as
    // success, so it tells nothing until this has been tried.
    loadMonths();
    // A sale main may lack counts in the terminal's totals: named as the closing opens.
    TellSalesInDoubt();
    // The first tick comes after one second; date and time stay empty until then.
    tmrTime->start();
}

// Does nothing while the window is hidden, so it can be called from any refresh.
void frmTerminate::takeFocus()
{
    if (!isVisible())
        return;
    activateWindow();
    vaSpread1->setFocus(Qt::OtherFocusReason);
}

void frmTerminate::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    takeFocus();
    // Only the first showing refreshes from here; later refreshes are called by the commands
    // themselves. The flag is raised before the call so that another show event cannot start a
    // second one.
    if (!activated_) {
        activated_ = true;
        Form_Activate();
    }
}

// Refreshes the window after each command. With a recalled closing it only marks the state "L";
// otherwise it marks "O" and reads the live totals again.
void frmTerminate::Form_Activate()
{
    takeFocus();
    platform::WaitCursor wait;
    // Returning here protects the recalled figures: the live queries below would write over them.
    if (SettingSet(u"TemChitLoad")) {
        lblLoad->setText(QStringLiteral("L"));
        return;
    }
    lblLoad->setText(QStringLiteral("O"));
    // Without the months the queries read no slips and would show a closing of 0: a check that
    // failed at load runs again, and until it succeeds the totals stay unread and the reset refused.
    if (!monthsLoaded() && !loadMonths())
        return;
    // Failures of a recalled closing's queries say nothing about the live totals.
    failed_.clear();
    fcPanGdsSerch();
    fcInitGumSerch();
    fcOiReturnSerch();
    fcPanChitSerch();
}

// The step name is the link to monthsLoaded, which looks for it among the failures; both have to
// use kMonthsStep.
bool frmTerminate::loadMonths()
{
    return runStep(kMonthsStep, [this] { ClosingMonths = LoadClosingMonths(WorkDate); });
}

bool frmTerminate::monthsLoaded() const
{
    return !failed_.contains(QString::fromLatin1(kMonthsStep));
}

// Each command opens its window and comes back when that is closed; then the key is marked as
// used. Any other key is left to the control with the focus.
void frmTerminate::Form_KeyDown(int& keyCode, int& shift)
{
    using namespace platform;
    const int key = keyCode;
    switch (key) {
    case vbKeyF1: cmdInitGum_Click(); break;
    case vbKeyF2: cmdMidGum_Click(); break;
    case vbKeyF3: cmdLogView_Click(); break;
    case vbKeyF4: cmdLoad_Click(); break;
    case vbKeyF5: cmdSave_Click(); break;
    case vbKeyF6: cmdDelete_Click(); break;
    case vbKeyF7: cmdPrint_Click(); break;
    case vbKeyM: cmdCoinComp_Click(); break;
    case vbKeyEscape: cmdExit_Click(); break;
    default: return;
    }
    keyCode = 0;
    shift = 0;
}

// The date is the work date, not the clock's: "20240131" is cut into 2024, 01 and 31. Only the
// time comes from the clock.
void frmTerminate::tmrTime_Timer()
{
    lblDate->setText(WorkDateText.left(4) + QStringLiteral("년") + WorkDateText.mid(4, 2) + QStringLiteral("월")
                     + WorkDateText.mid(6, 2) + QStringLiteral("일"));
    lblTime->setText(platform::Now().toString(QStringLiteral("HH:mm:ss")));
}

// For windows that need nothing but a refresh afterwards. ShowModalWindow returns when the window
// has closed, so the totals are read after its changes.
void frmTerminate::openChild(const QString& name)
{
    ShowModalWindow(name, this);
    Form_Activate();
}

// Returns true when the window shows the live closing, at once or after giving up a recalled one.
// False means the flag could not be cleared, and the caller has to stop.
bool frmTerminate::leaveRecalled(const QString& title)
{
    if (!SettingSet(u"TemChitLoad"))
        return true;
    try {
        // Written before Form_Activate, which reads this flag and would otherwise keep the
        // recalled figures.
        SaveSetting(QStringLiteral("TemChitLoad"), QStringLiteral("0"));
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("불러온 영업마감을 닫지 못했습니다. 다시 시도하십시오."), QStringLiteral("TemChitLoad"), e, title);
        return false;
    }
    Form_Activate();
    return true;
}

void frmTerminate::cmdInitGum_Click()
{
    // The float and the balances its log row records are the live closing's: a recalled interim
    // closing gives way first, or the window would show the saved figures mixed with live ones.
    if (!leaveRecalled(QStringLiteral("초기잔액")))
        return;
    try {
        // Takes the totals from the screen, so it must follow leaveRecalled, whose refresh has put
        // the live ones there. If it throws, the float window is not opened.
        PrepareFloatRecords(shownTotals(), platform::Now());
        frmInitGum dialog(this);
        platform::ShowModal(dialog);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("준비금 자료를 읽지 못했습니다. 다시 시도하십시오."), QStringLiteral("PrepareFloatRecords"), e,
                    QStringLiteral("초기잔액"));
    }
    Form_Activate();
    // Reached after a failure as well: only a recalled closing that could not be left skips this
    // entry.
    WriteLog(12, QString());
}

// Opens the drop window on the live closing, then reads the figures again. The goods list is not
// queried a second time.
void frmTerminate::cmdMidGum_Click()
{
    // The drops are counted against the live balance, as the float above.
    if (!leaveRecalled(QStringLiteral("중간입금")))
        return;
    try {
        PrepareFloatRecords(shownTotals(), platform::Now());
        InitGumLogRec.IntGuBun1 = 2;
    } catch (const PosError&) {
        // Nothing reads these records on the way to the drop window.
    }
    ShowModalWindow(QString::fromUtf16(kMidGumWindow), this);
    // Form_Activate is not used on this path, so the focus is taken back here.
    takeFocus();
    fcInitGumSerch();
    fcOiReturnSerch();
    fcPanChitSerch();
}

// Lets the cashier choose a saved closing and loads its figures. The choice comes back through the
// settings, and Form_Activate at the end settles which state is shown.
void frmTerminate::cmdLoad_Click()
{
    ShowModalWindow(QString::fromUtf16(kTemLoadWindow), this);
    const QString temDate = GetSetting(QStringLiteral("TemDate")).trimmed();
    // Stays 0 when the stored number cannot be read, and the test below then loads nothing.
    int32_t temChtNo = 0;
    try {
        temChtNo = ToInt32(CurNz(GetSetting(QStringLiteral("TemChtNo")).trimmed()));
    } catch (const PosError&) {
    }
    // The flag must be exactly 1 here, while SettingSet accepts any number but zero. If the list
    // is left with Esc while a closing is already recalled, the old values still stand and that
    // closing is loaded again.
    if (SettingSet(u"TemChitLoad") && CurNz(GetSetting(QStringLiteral("TemChitLoad")).trimmed()) == Currency::fromInt(1)
        && !temDate.isEmpty() && temChtNo != 0) {
        platform::WaitCursor wait;
        fcTemPanGdsSerch(temDate, temChtNo);
        fcTemInitGumSerch(temDate, temChtNo);
        fcTemOiReturnSerch(temDate, temChtNo);
        fcTemPanChitSerch(temDate, temChtNo);
    }
    // After a choice the flag is set and the figures just loaded stay; without one the live totals
    // are read again.
    Form_Activate();
}

// The months and the sale total reach the save window in its registration below, which takes them
// from this window as the parent.
void frmTerminate::cmdSave_Click() { openChild(QString::fromUtf16(kTemSaveWindow)); }

void frmTerminate::cmdLogView_Click()
{
    // Built here directly, not through the registry, so Form_Load has to be called by hand before
    // the window is shown.
    frmInitLog viewer(this);
    viewer.Form_Load();
    platform::ShowModal(viewer);
    Form_Activate();
}

void frmTerminate::cmdCoinComp_Click()
{
    frmCoinComp counter(this);
    counter.Form_Load();
    platform::ShowModal(counter);
    Form_Activate();
}

// Opens the options, then prints if they were confirmed. The report is chosen by two settings:
// recalled or live, full or summary.
void frmTerminate::cmdPrint_Click()
{
    // The question is only for live totals that could not be read; a recalled closing does not
    // depend on them.
    if (!totalsValid() && !SettingSet(u"TemChitLoad")
        && platform::MsgBox(QStringLiteral("마감 합계를 읽지 못했습니다. 그대로 출력하시겠습니까?"),
                            platform::vbYesNo | platform::vbExclamation, QStringLiteral("마감출력"))
               != platform::vbYes)
        return;
    ShowModalWindow(QString::fromUtf16(kSelPrintWindow), this);
    // The option window gives its answer through this setting, since ShowModalWindow's result is
    // not used here.
    if (CurNz(GetSetting(QStringLiteral("PosSalePrnOK")).trimmed()) == Currency::fromInt(1)) {
        // Both settings are read only now, after the option window has closed, so a summary tick
        // made a moment ago already counts.
        ShowModalWindow(ClosingReportPrinter(SettingSet(u"TemChitLoad"), SettingSet(u"PosSalePrn8")), this);
        try {
            // Used up after one print: left at "1", the next visit to the options would print even
            // after Esc.
            SaveSetting(QStringLiteral("PosSalePrnOK"), QStringLiteral("0"));
        } catch (const PosError& e) {
            ShowFailure(QStringLiteral("출력 설정을 저장하지 못했습니다."), QStringLiteral("PosSalePrnOK"), e, QStringLiteral("마감출력"));
        }
    }
    Form_Activate();
}

// The clock is stopped first, so no tick comes while the window closes.
void frmTerminate::cmdExit_Click()
{
    tmrTime->stop();
    accept();
}

// Has to run before the closing is opened: it sets the start work Form_Load runs and registers the
// windows the commands open by name.
void RegisterClosingWindows()
{
    // A sale committed on the main database but not on the terminal (a stop between the two
    // commits) would be missing from the totals: copy such slips down first.
    SetClosingStartWork([] {
        // Limited to this terminal and to the month of the work date.
        const LocalCopiesRestored copies = RestoreLocalCopies(PosSettings.giSetPosNo, WorkDate.Year, WorkDate.Month);
        // The copy reports its failure as text; thrown as a PosError it reaches the handler in
        // Form_Load, which shows it and lets the closing go on.
        if (!copies.Error.isEmpty())
            throw PosError(kLogCodeLocalCopies, copies.Error);
    });
    RegisterClosingReportWindows();
    RegisterModalWindow(QStringLiteral("frmTerminate"), [](QWidget* parent) {
        frmTerminate w(parent);
        // Load before show: the first show event already needs the months and the reset settings.
        w.Form_Load();
        platform::ShowModal(w);
    });
    RegisterMidInputWindow();
    RegisterModalWindow(QString::fromUtf16(kTemLoadWindow), [](QWidget* parent) {
        frmTemLoad w(parent);
        w.Form_Load();
        platform::ShowModal(w);
    });
    // No Form_Load call here, as this dialog proposes its number when it is shown.
    RegisterModalWindow(QString::fromUtf16(kTemSaveWindow), [](QWidget* parent) {
        // The closing's month slots as the closing window fixed them.
        auto* closing = qobject_cast<frmTerminate*>(parent);
        // With any other parent the cast gives null: the months are then loaded afresh for the
        // work date and SaleTotal keeps its initial value.
        frmTemSave w(closing ? closing->ClosingMonths : LoadClosingMonths(WorkDate), parent);
        // The shown text is grouped, so the separators go first: "1,250,000" is read as 1250000.
        if (closing)
            w.SaleTotal = CurNz(QString(closing->txtPctHab->text()).remove(u','));
        platform::ShowModal(w);
    });
}
