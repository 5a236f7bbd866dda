// frmConfig "설정작업" (database settings window): the older settings window: terminal, devices, card network.
#include "settings/frm_config.h"

#include "core/failure_note.h"
#include "core/maintenance_codes.h"
#include "core/pos_error.h"
#include "core/settings.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "settings/card_company.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Hands the widget back so that it can wrap a new expression. The names are more than labels:
// cmdOk_Click finds the box to focus by the control name in a refusal, so they must match the
// names ApplyConfigForm uses.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The entries go in unsorted and in their given order, so the combo index is the position the
// record stores.
QComboBox* list(QWidget* parent, const char* name, const QStringList& entries)
{
    auto* c = named(new QComboBox(parent), name);
    c->addItems(entries);
    return c;
}

} // namespace

// Builds the controls, lays them out, connects the signals and then calls Form_Load, which has to
// come last because it writes into the boxes made here.
frmConfig::frmConfig(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("설정작업"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    top->addLayout(g);

    txtPosNo = named(new QLineEdit(this), "txtPosNo");
    txtPosNo->setMaxLength(3);
    txtJulsa = named(new QLineEdit(this), "txtJulsa");
    txtPosJumsu = named(new QLineEdit(this), "txtPosJumsu");
    txtPosJumsu->setStyleSheet(QStringLiteral("background: #C0C0C0"));
    chkCard = named(new QCheckBox(QStringLiteral("단순영수증(카드)"), this), "chkCard");
    chkBarCd = named(new QCheckBox(QStringLiteral("단순영수증(전체)"), this), "chkBarCd");
    cboPos = list(this, "cboPos", ConfigPosEntries());
    cboKeyboard = list(this, "cboKeyboard", ConfigKeyboardEntries());
    cboPrint = list(this, "cboPrint", ConfigPrintEntries());
    txtPrnPort = named(new QLineEdit(this), "txtPrnPort");
    txtPrnWait = named(new QLineEdit(this), "txtPrnWait");
    cboDisplay = list(this, "cboDisplay", ConfigDisplayEntries());
    txtDisPortNo = named(new QLineEdit(this), "txtDisPortNo");
    cboCoin = list(this, "cboCoin", ConfigCoinEntries());
    txtCoinPortNo = named(new QLineEdit(this), "txtCoinPortNo");
    cboDraw = list(this, "cboDraw", ConfigDrawEntries());
    ComVan = list(this, "ComVan", ConfigVanEntries());
    txtDanNo = named(new QLineEdit(this), "txtDanNo");
    txtServerIP = named(new QLineEdit(this), "txtServerIP");
    txtPortNo = named(new QLineEdit(this), "txtPortNo");
    chkSignPad = named(new QCheckBox(QStringLiteral("싸인패드사용"), this), "chkSignPad");
    txtSignPortNo = named(new QLineEdit(this), "txtSignPortNo");
    txtScan = named(new QLineEdit(this), "txtScan");
    txtScanPort = named(new QLineEdit(this), "txtScanPort");
    chkScanXonOff = named(new QCheckBox(QStringLiteral("양방향"), this), "chkScanXonOff");
    txtSaupNo = named(new QLineEdit(this), "txtSaupNo");

    auto label = [this](const char16_t* text) { return new QLabel(QString::fromUtf16(text), this); };
    // r is the current grid row. The last widget of each row carries r++, so a widget added to a
    // row must go before that call or it lands on the next row.
    int r = 0;
    g->addWidget(label(u"계산대번호"), r, 0);
    g->addWidget(txtPosNo, r, 1);
    g->addWidget(label(u"절사"), r, 2);
    g->addWidget(txtJulsa, r, 3);
    g->addWidget(label(u"*.절사-->0:무조건절사, 1:6원부터 올림"), r++, 4, 1, 2);
    g->addWidget(label(u"고객점수"), r, 0);
    g->addWidget(txtPosJumsu, r, 1);
    g->addWidget(chkCard, r, 2, 1, 2);
    g->addWidget(chkBarCd, r++, 4, 1, 2);
    g->addWidget(label(u"포    스"), r, 0);
    g->addWidget(cboPos, r++, 1, 1, 2);
    g->addWidget(label(u"키  보  드"), r, 0);
    g->addWidget(cboKeyboard, r++, 1, 1, 2);
    g->addWidget(label(u"프  린  터"), r, 0);
    g->addWidget(cboPrint, r, 1, 1, 2);
    g->addWidget(txtPrnPort, r, 3);
    g->addWidget(txtPrnWait, r++, 4);
    g->addWidget(label(u"디스플레이"), r, 0);
    g->addWidget(cboDisplay, r, 1, 1, 2);
    g->addWidget(label(u"포트"), r, 3);
    g->addWidget(txtDisPortNo, r++, 4);
    g->addWidget(label(u"동전계수기"), r, 0);
    g->addWidget(cboCoin, r, 1, 1, 2);
    g->addWidget(label(u"포트"), r, 3);
    g->addWidget(txtCoinPortNo, r++, 4);
    g->addWidget(label(u"돈     통"), r, 0);
    g->addWidget(cboDraw, r++, 1, 1, 2);
    g->addWidget(label(u"밴업체"), r, 0);
    g->addWidget(ComVan, r++, 1, 1, 2);
    g->addWidget(label(u"단말기"), r, 0);
    g->addWidget(txtDanNo, r, 1);
    g->addWidget(label(u"IP"), r, 2);
    g->addWidget(txtServerIP, r, 3);
    g->addWidget(label(u"PORT"), r, 4);
    g->addWidget(txtPortNo, r++, 5);
    g->addWidget(chkSignPad, r, 0);
    g->addWidget(label(u"포트"), r, 1);
    g->addWidget(txtSignPortNo, r++, 2);
    g->addWidget(label(u"스캐너 설정"), r, 0);
    g->addWidget(txtScan, r, 1, 1, 2);
    g->addWidget(txtScanPort, r, 3);
    g->addWidget(chkScanXonOff, r++, 4);
    g->addWidget(label(u"사업번호"), r, 0);
    g->addWidget(txtSaupNo, r++, 1, 1, 2);
    g->addWidget(label(u"* ESC:취소"), r++, 0, 1, 2);
    g->addWidget(label(u"*.Tps-75ii셋팅시 Cdp->Com6(Irq=11,리소스=548-54F)"), r++, 0, 1, 6);

    auto* buttons = new QHBoxLayout;
    cmdOk = named(new QPushButton(QStringLiteral("완료"), this), "cmdOk");
    cmdExit = named(new QPushButton(QStringLiteral("취소"), this), "cmdExit");
    Command1 = named(new QPushButton(QStringLiteral("S"), this), "Command1");
    Command2 = named(new QPushButton(QStringLiteral("카드사 테이블생성"), this), "Command2");
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in a text box would
    // then press one of them.
    for (QPushButton* b : {Command1, Command2, cmdOk, cmdExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);

    // The customer points box shows the store setting and takes no key.
    txtPosJumsu->installEventFilter(this);
    // activated and clicked come from the user's actions, not from setCurrentIndex or setChecked.
    // That lets setForm fill the list and the tick without the card rules replacing the stored
    // address and port.
    connect(ComVan, &QComboBox::activated, this, &frmConfig::ComVan_Click);
    connect(chkSignPad, &QCheckBox::clicked, this, &frmConfig::chkSignPad_Click);
    connect(Command1, &QPushButton::clicked, this, &frmConfig::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmConfig::Command2_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmConfig::cmdOk_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmConfig::cmdExit_Click);
    Form_Load();
}

// MainConn is released when the object is destroyed, not when the dialog is accepted or rejected,
// so it can stay open for a while after the window has closed.
frmConfig::~frmConfig()
{
    Form_Unload();
}

bool frmConfig::eventFilter(QObject* watched, QEvent* event)
{
    // Korean text can arrive as input method events instead of key presses, so both kinds are
    // caught. Such an event leaves key null and is dropped. Escape is let through along with Tab,
    // so it goes on to its normal handling.
    if (watched == txtPosJumsu && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)) {
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        // Tab still moves on; every other key is dropped.
        if (!key || (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Escape))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Copies the controls as they stand, without trimming or checking; ApplyConfigForm does that. A
// list with no selection gives -1, which later leaves its stored value unchanged.
ConfigForm frmConfig::form() const
{
    ConfigForm f;
    f.posNo = txtPosNo->text();
    f.julsa = txtJulsa->text();
    f.pos = cboPos->currentIndex();
    f.key = cboKeyboard->currentIndex();
    f.print = cboPrint->currentIndex();
    f.prnPort = txtPrnPort->text();
    f.prnWait = txtPrnWait->text();
    f.disp = cboDisplay->currentIndex();
    f.disPortNo = txtDisPortNo->text();
    f.coin = cboCoin->currentIndex();
    f.coinPortNo = txtCoinPortNo->text();
    f.draw = cboDraw->currentIndex();
    f.van = ComVan->currentIndex();
    f.danId = txtDanNo->text();
    f.serverIp = txtServerIP->text();
    f.serverPort = txtPortNo->text();
    f.signPad = chkSignPad->isChecked();
    f.signPortNo = txtSignPortNo->text();
    f.scan = txtScan->text();
    f.scanPort = txtScanPort->text();
    f.scanXonOff = chkScanXonOff->isChecked();
    f.saupNo = txtSaupNo->text();
    return f;
}

// An index of -1 clears a list's selection. txtPosJumsu, chkCard and chkBarCd have no place in
// ConfigForm: Form_Load fills them from the database, and form() does not read them back.
void frmConfig::setForm(const ConfigForm& f)
{
    txtPosNo->setText(f.posNo);
    txtJulsa->setText(f.julsa);
    cboPos->setCurrentIndex(f.pos);
    cboKeyboard->setCurrentIndex(f.key);
    cboPrint->setCurrentIndex(f.print);
    txtPrnPort->setText(f.prnPort);
    txtPrnWait->setText(f.prnWait);
    cboDisplay->setCurrentIndex(f.disp);
    txtDisPortNo->setText(f.disPortNo);
    cboCoin->setCurrentIndex(f.coin);
    txtCoinPortNo->setText(f.coinPortNo);
    cboDraw->setCurrentIndex(f.draw);
    ComVan->setCurrentIndex(f.van);
    txtDanNo->setText(f.danId);
    txtServerIP->setText(f.serverIp);
    txtPortNo->setText(f.serverPort);
    txtScan->setText(f.scan);
    txtScanPort->setText(f.scanPort);
    chkScanXonOff->setChecked(f.scanXonOff);
    // Set without the click: the stored port and address stay as stored.
    chkSignPad->setChecked(f.signPad);
    txtSignPortNo->setText(f.signPortNo);
    txtSaupNo->setText(f.saupNo);
}

void frmConfig::Form_Load()
{
    LoadSettings();
    // PosSettings itself is passed, not a copy, so the defaults LoadConfigForm fills in, such as a
    // printer wait of 1 for a stored 0, stay in the live record even when the window is cancelled.
    setForm(LoadConfigForm(PosSettings));
    std::optional<PosError> failed;
    // A non-zero result comes with failed filled, which the dereference relies on. The form is
    // already on screen values by now, so the terminal settings can be edited without a database.
    if (DBConnect(MainConn, 0, &failed) != 0)
        ShowConnectFailure(0, *failed);   // the window goes on without the database's values
    // Without a connection these three controls keep their initial empty and unticked state.
    if (MainConn.isOpen()) {
        txtPosJumsu->setText(QString::number(GetRegInt(QStringLiteral("PosCstJumsu"))));
        chkCard->setChecked(GetRegInt(QStringLiteral("PosPrnFreeze")) == 1);
        chkBarCd->setChecked(GetRegInt(QStringLiteral("PosCardFreeze")) == 1);
    }
}

void frmConfig::Form_Unload()
{
    // The window releases MainConn when it goes; its caller finds it closed.
    MainConn.close();
}

// A present but empty text clears its box, as when Kicc is chosen and the terminal id is wiped; an
// absent one skips the box.
void frmConfig::setCardBoxes(const CardBoxes& b)
{
    if (b.danId)
        txtDanNo->setText(*b.danId);
    if (b.serverIp)
        txtServerIP->setText(*b.serverIp);
    if (b.serverPort)
        txtPortNo->setText(*b.serverPort);
}

// Works from the choice and the tick now in the window, while PosSettings supplies the stored
// texts that position 2 brings back.
void frmConfig::ComVan_Click()
{
    setCardBoxes(VanChosenRule(ComVan->currentIndex(), chkSignPad->isChecked(), PosSettings));
}

// The network comes from the record, not from ComVan. With network 1 loaded and 5 picked but not
// saved, ticking the box still gives port 15700, the one for network 1.
void frmConfig::chkSignPad_Click() { setCardBoxes(SignPadRule(PosSettings.giSetVan, chkSignPad->isChecked())); }

// Puts the three stored texts back, undoing what a network choice or a sign-pad click filled in.
// The list and the tick stay as they are.
void frmConfig::Command1_Click()
{
    txtDanNo->setText(PosSettings.gsSetDanId);
    txtServerIP->setText(PosSettings.gsSetServerIp);
    txtPortNo->setText(PosSettings.gsSetServerPort);
}

void frmConfig::Command2_Click()
{
    // Taken from the record, so a network just picked in the list counts only after it has been
    // stored.
    const int16_t van = PosSettings.giSetVan;
    try {
        // The wait cursor lives inside the try block, so it is gone before either the failure or
        // the completion message appears.
        platform::WaitCursor wait;
        // The key is worked out before the rows are replaced, because the new rows must not
        // collide with keys of other categories that stay in ExtCode. At 14:07 on 5 March 2024 it
        // starts from 2403051407, which is already too large for a signed 32-bit number, and moves
        // on if later keys exist.
        const int64_t first = ConfigFirstKey(MainConn, platform::Now());
        MakeCardCom(MainConn, CardComList(van, true), first);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("카드사 테이블을 만들지 못했습니다. 이전 내용은 그대로입니다."), QStringLiteral("MakeCardCom"), e,
                    windowTitle(), platform::vbCritical);
        return;
    }
    if (van != 0)
        platform::MsgBox(QStringLiteral("완료!!"));
}

void frmConfig::cmdOk_Click()
{
    const std::optional<QString> code = platform::InputBox(QStringLiteral("설정 비밀번호를 입력하세요"),
                                                           QStringLiteral("설정 비밀번호 입력"), QStringLiteral("0"));
    // A cancelled prompt is treated as an empty answer. On a mismatch the window closes with
    // nothing stored instead of asking again.
    if (code.value_or(QString()) != QString::fromUtf16(kMaintenanceAccessCode)) {
        platform::MsgBox(QStringLiteral("설정이 적용되지 않았습니다."), platform::vbInformation,
                         QStringLiteral("설정적용 실패"));
        reject();
        return;
    }
    ConfigForm f = form();
    // ApplyConfigForm fills these as well, but on its own copy. Doing it here puts the defaults
    // into the boxes, where they remain visible if another box is then refused.
    FillEmptyConfigBoxes(f);
    txtPrnPort->setText(f.prnPort);
    txtPrnWait->setText(f.prnWait);
    txtScanPort->setText(f.scanPort);
    // Without the main database the cut-off rule stays as stored rather than turn into 0.
    std::optional<int16_t> julRound;
    if (MainConn.isOpen())
        julRound = static_cast<int16_t>(GetRegInt(QStringLiteral("PosJulRound")));
    // The form is applied to a copy, so PosSettings does not change while a box can still be
    // refused.
    PosSettingsRec edited = PosSettings;
    if (const std::optional<SetupRefusal> refusal = ApplyConfigForm(f, julRound, edited)) {
        platform::MsgBox(refusal->text, platform::vbExclamation, windowTitle());
        // The refusal names its control, such as txtPrnWait. The window stays open with the typed
        // values, so the user can correct that box and press the button again.
        if (auto* w = findChild<QWidget*>(refusal->control))
            w->setFocus();
        return;
    }
    // SaveSettings takes no argument, so the new values have to be in PosSettings before the call.
    // The copy kept here lets a failed save put the old values back, and the window then stays
    // open for another try.
    const PosSettingsRec before = PosSettings;
    PosSettings = edited;
    try {
        SaveSettings();
    } catch (const PosError& e) {
        PosSettings = before;
        ShowFailure(QStringLiteral("설정을 저장하지 못했습니다. 이전 설정은 그대로입니다."), QStringLiteral("SaveSettings"), e,
                    QStringLiteral("저장오류"), platform::vbCritical);
        return;
    }
    platform::MsgBox(QStringLiteral("설정을 적용하려면 프로그램을 다시 시작해야 합니다."), platform::vbInformation,
                     QStringLiteral("프로그램 종료"));
    accept();
}

// Typed values have not left the controls, so cancelling needs no undo. Card-company rows already
// made by Command2_Click stay in the database.
void frmConfig::cmdExit_Click()
{
    platform::MsgBox(QStringLiteral("설정이 적용되지 않았습니다."), platform::vbInformation, QStringLiteral("프로그램 재시작"));
    reject();
}
