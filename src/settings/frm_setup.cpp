// frmSetup "포스 설정 작업" (login window (login_links.cpp)): every terminal setting and the connection tests.
#include "settings/frm_setup.h"

#include "core/failure_note.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "platform/colors.h"
#include "settings/driver_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Background of the text box that has the focus. The event filter sets it on entry and puts white
// back on leaving.
constexpr uint32_t kFocusBack = 0x0080FFFF;

// Returns the same pointer with its own type, so a control can be created, named and assigned in
// one expression. The names matter beyond lookup: eventFilter passes a text box's name to
// LeaveBoxText.
template <typename W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

// A maxLength of 0 means no limit of our own, and the box keeps Qt's default. A limit given here
// also cuts text set by the program, not just typed text.
QLineEdit* box(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = named(new QLineEdit(parent), QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// Captions are UTF-16 literals because they hold Korean; object names are plain Latin-1.
QCheckBox* check(QWidget* parent, const char* name, const char16_t* caption)
{
    return named(new QCheckBox(QString::fromUtf16(caption), parent), QString::fromLatin1(name));
}

// Auto-default is turned off so that Enter in a text box does not press a button of this dialog.
QPushButton* button(QWidget* parent, const char* name, const char16_t* caption)
{
    auto* b = named(new QPushButton(QString::fromUtf16(caption), parent), QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// An option group under its label: the buttons are named "<group>(<index>)".
std::vector<QRadioButton*> optionGroup(QWidget* parent, QGridLayout* grid, int row, const char* name,
                                       const char16_t* label, std::initializer_list<const char16_t*> captions)
{
    // Four to a line, so that the window fits a 1024x768 terminal screen.
    auto* frame = new QWidget(parent);
    // The grid belongs to the group's own frame, not to the caller's parent. Radio buttons exclude
    // each other among siblings, so without a separate frame choosing a printer would clear the
    // chosen keyboard.
    auto* lines = new QGridLayout(frame);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setVerticalSpacing(2);
    std::vector<QRadioButton*> group;
    int i = 0;
    for (const char16_t* c : captions) {
        auto* b = new QRadioButton(QString::fromUtf16(c), frame);
        // The index in the name starts at 0, so the fifth button of SetPosOpt is called
        // "SetPosOpt(4)".
        b->setObjectName(QStringLiteral("%1(%2)").arg(QString::fromLatin1(name)).arg(i));
        lines->addWidget(b, i / 4, i % 4);
        // The vector keeps the caption order, and showGroup, readGroup and SetVanOpt_Click all
        // work by position. A caption inserted in the middle would shift the index of every choice
        // after it; adding at the end does not.
        group.push_back(b);
        ++i;
    }
    grid->addWidget(new QLabel(QString::fromUtf16(label), parent), row, 0);
    // The frame spans five columns, so the caller can use the same columns for narrow port boxes
    // in the rows between groups.
    grid->addWidget(frame, row, 1, 1, 5);
    return group;
}

// Checks the buttons by position from a list of flags. The list may be shorter or longer than the
// group: buttons without a flag are cleared, and flags without a button are ignored.
void showGroup(const std::vector<QRadioButton*>& group, const OptionGroup& selected)
{
    for (size_t i = 0; i < group.size(); ++i) {
        // A group may show none selected; auto-exclusive buttons would keep one.
        group[i]->setAutoExclusive(false);
        // The size test comes first, so a list that is too short, even an empty one, is never read
        // past its end.
        group[i]->setChecked(i < selected.size() && selected[i]);
        group[i]->setAutoExclusive(true);
    }
}

// Gives one flag per button in order. With the third of six printers chosen the result is false,
// false, true, false, false, false; with nothing chosen all the flags are false.
OptionGroup readGroup(const std::vector<QRadioButton*>& group)
{
    OptionGroup g;
    for (QRadioButton* b : group)
        g.push_back(b->isChecked());
    return g;
}

} // namespace

// The controls must exist before Form_Load fills them, so buildLayout comes first. The window is
// complete when the constructor returns.
frmSetup::frmSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("포스 설정 작업"));
    setModal(true);
    buildLayout();
    Form_Load();
}

// Placed in the destructor so that it runs whether the window was saved, cancelled or closed by
// its frame.
frmSetup::~frmSetup()
{
    CloseSetupMainDB();
}

// Creates every control, then installs the focus filter, then connects the signals. The window has
// three bands: connections and basic settings on top, devices beside scanner and card in the
// middle, and other settings, device notes and buttons at the bottom. No values are set here; that
// is left to Form_Load.
void frmSetup::buildLayout()
{
    // One style serves both password boxes. setStyle does not take ownership, so the style has to
    // outlive them.
    QStyle* starStyle = MakeStarPasswordStyle(this);
    auto* top = new QVBoxLayout(this);
    auto* upper = new QHBoxLayout;
    top->addLayout(upper);

    // Builds one connection group and returns its controls through the reference parameters. The
    // object names come from the prefix: "Main" gives cboMainDriver, txtMainServer and ZevMainCmd.
    // It captures local variables by reference, so it may only be called within this method.
    auto connFrame = [&](const char16_t* title, const char* prefix, QComboBox*& driver, QLineEdit*& server,
                         QLineEdit*& db, QLineEdit*& uid, QLineEdit*& pwd, QPushButton*& test) {
        auto* frame = new QGroupBox(QString::fromUtf16(title), this);
        auto* g = new QGridLayout(frame);
        const QString p = QString::fromLatin1(prefix);
        driver = named(MakeDriverBox(frame), QStringLiteral("cbo%1Driver").arg(p));
        server = named(new QLineEdit(frame), QStringLiteral("txt%1Server").arg(p));
        db = named(new QLineEdit(frame), QStringLiteral("txt%1DB").arg(p));
        uid = named(new QLineEdit(frame), QStringLiteral("txt%1UID").arg(p));
        pwd = named(new QLineEdit(frame), QStringLiteral("txt%1PWD").arg(p));
        pwd->setEchoMode(QLineEdit::Password);
        pwd->setStyle(starStyle);
        test = named(new QPushButton(QStringLiteral("?"), frame), QStringLiteral("Zev%1Cmd").arg(p));
        test->setAutoDefault(false);
        const std::pair<const char16_t*, QWidget*> rows[] = {
            {u"DB종류", driver}, {u"컴퓨터명", server}, {u"데이타명", db}, {u"사용자명", uid}, {u"비밀번호", pwd}};
        int r = 0;
        for (const auto& [label, w] : rows) {
            g->addWidget(new QLabel(QString::fromUtf16(label), frame), r, 0);
            g->addWidget(w, r++, 1);
        }
        // The test button shares the first row with the driver list, in a third column that the
        // other rows leave empty.
        g->addWidget(test, 0, 2);
        upper->addWidget(frame);
    };
    connFrame(u"메인 DB", "Main", cboMainDriver, txtMainServer, txtMainDB, txtMainUID, txtMainPWD, ZevMainCmd);
    connFrame(u"POS DB", "Pos", cboPosDriver, txtPosServer, txtPosDB, txtPosUID, txtPosPWD, ZevPosCmd);

    auto* basic = new QGroupBox(QStringLiteral("기본 설정"), this);
    auto* bg = new QGridLayout(basic);
    // The till number is limited to three characters. The limit also applies when setForm fills
    // the box.
    txtPosNo = box(basic, "txtPosNo", 3);
    txtZevID = box(basic, "txtZevID");
    txtZevPwd = box(basic, "txtZevPwd");
    chkKeyCheck = check(basic, "chkKeyCheck", u"키보드문제 발생시");
    chkHandScaner = check(basic, "chkHandScaner", u"주걱스캐너만 사용");
    bg->addWidget(new QLabel(QStringLiteral("계산대번호"), basic), 0, 0);
    bg->addWidget(txtPosNo, 0, 1);
    bg->addWidget(new QLabel(QStringLiteral("아이디"), basic), 1, 0);
    bg->addWidget(txtZevID, 1, 1);
    bg->addWidget(new QLabel(QStringLiteral("비밀번호"), basic), 2, 0);
    bg->addWidget(txtZevPwd, 2, 1);
    bg->addWidget(chkKeyCheck, 3, 0, 1, 2);
    bg->addWidget(chkHandScaner, 4, 0, 1, 2);
    upper->addWidget(basic);

    auto* scanner = new QGroupBox(QStringLiteral("스캐너설정"), this);
    auto* sg = new QGridLayout(scanner);
    // These two are radio buttons despite their names. They exclude each other because both have
    // the scanner group as parent, so another radio button placed directly on that group would
    // join the pair.
    chkScanSets0 = named(new QRadioButton(QStringLiteral("Timer"), scanner), QStringLiteral("chkScanSets0"));
    chkScanSets1 = named(new QRadioButton(QStringLiteral("Events"), scanner), QStringLiteral("chkScanSets1"));
    txtScanPort = box(scanner, "txtScanPort");
    txtScan = box(scanner, "txtScan");
    chkScanXonOff = check(scanner, "chkScanXonOff", u"양방향");
    txtInterVal = box(scanner, "txtInterVal");
    sg->addWidget(new QLabel(QStringLiteral("방식"), scanner), 0, 0);
    sg->addWidget(chkScanSets0, 0, 1);
    sg->addWidget(chkScanSets1, 0, 2);
    sg->addWidget(new QLabel(QStringLiteral("포트"), scanner), 1, 0);
    sg->addWidget(txtScanPort, 1, 1);
    sg->addWidget(txtScan, 1, 2);
    sg->addWidget(chkScanXonOff, 2, 0);
    sg->addWidget(new QLabel(QStringLiteral("Timer :"), scanner), 2, 1);
    sg->addWidget(txtInterVal, 2, 2);

    auto* middle = new QHBoxLayout;
    top->addLayout(middle);
    auto* devices = new QGroupBox(QStringLiteral("포스 설정"), this);
    auto* dg = new QGridLayout(devices);
    // The groups take rows 0, 1, 2, 4, 6 and 8 of this grid. The rows between hold the port boxes
    // of the device just above, so a new group means renumbering what follows.
    SetPosOpt = optionGroup(devices, dg, 0, "SetPosOpt", u"포스",
                            {u"일반 PC", u"TPS-75II", u"VPS-7700", u"CPT-1000", u"PT-1120", u"PT-1110"});
    SetKeyOpt = optionGroup(devices, dg, 1, "SetKeyOpt", u"키보드",
                            {u"일반 키보드", u"삼보-84키", u"청원-80/98키", u"삼성-98키", u"삼성-111키"});
    SetPrintOpt = optionGroup(devices, dg, 2, "SetPrintOpt", u"프린터",
                              {u"없음", u"TPS-200", u"TMU-T88II", u"STP-131", u"WTP-100", u"Prinche-III"});
    txtPrnPort = box(devices, "txtPrnPort");
    txtPrnWait = box(devices, "txtPrnWait");
    dg->addWidget(new QLabel(QStringLiteral("포트"), devices), 3, 0);
    dg->addWidget(txtPrnPort, 3, 1);
    dg->addWidget(new QLabel(QStringLiteral("Wait"), devices), 3, 2);
    dg->addWidget(txtPrnWait, 3, 3);
    SetDispOpt = optionGroup(devices, dg, 4, "SetDispOpt", u"디스플레이",
                             {u"없음", u"CD-7220", u"CD-8240", u"CD-2532", u"USB-COM3", u"LCD 모니터", u"삼보", u"SD-2000"});
    txtDisPortNo = box(devices, "txtDisPortNo");
    dg->addWidget(new QLabel(QStringLiteral("포트"), devices), 5, 0);
    dg->addWidget(txtDisPortNo, 5, 1);
    SetCoinOpt = optionGroup(devices, dg, 6, "SetCoinOpt", u"동전계수기", {u"없음", u"CM-1 (구형)", u"CM-1 (신형)"});
    txtCoinPortNo = box(devices, "txtCoinPortNo");
    dg->addWidget(new QLabel(QStringLiteral("포트"), devices), 7, 0);
    dg->addWidget(txtCoinPortNo, 7, 1);
    SetDrawOpt = optionGroup(devices, dg, 8, "SetDrawOpt", u"돈통", {u"없음", u"직접 연결", u"프린터 연결"});
    SetDrawAutoChk = check(devices, "SetDrawAutoChk", u"돈통(자동)");
    chkCcNot = check(devices, "chkCcNot", u"자동 CC 안함");
    dg->addWidget(SetDrawAutoChk, 9, 0, 1, 2);
    dg->addWidget(chkCcNot, 9, 2, 1, 2);
    middle->addWidget(devices);

    auto* card = new QGroupBox(QStringLiteral("카드 설정"), this);
    auto* cg = new QGridLayout(card);
    // The position of each caption is the number passed to SetVanOpt_Click, so the order must stay
    // as it is.
    SetVanOpt = optionGroup(card, cg, 0, "SetVanOpt", u"카드",
                            {u"(주)엔씨밴", u"KiCC", u"금융결제원", u"사용 안함", u"KMPOS", u"스마트로", u"KS-Net",
                             u"스타밴", u"Koces", u"나이스", u"KIS"});
    SetVanDanChk = check(card, "SetVanDanChk", u"KIS-SP100");
    SetVanDanChk->setToolTip(QStringLiteral("프로그램에서 KIS-SP100 직접처리"));
    txtCDCount = box(card, "txtCDCount");
    txtDanNo = box(card, "txtDanNo");
    txtServerIP = box(card, "txtServerIP");
    txtPortNo = box(card, "txtPortNo");
    IpPortCmd = button(card, "IpPortCmd", u"IP,Port");
    CardSetsCmd = button(card, "CardSetsCmd", u"S");
    chkSignPad = check(card, "chkSignPad", u"싸인패드사용");
    txtSignPortNo = box(card, "txtSignPortNo");
    chkSign0 = check(card, "chkSign0", u"Sign0");
    CardTableCmd = button(card, "CardTableCmd", u"카드사 테이블생성");
    cg->addWidget(SetVanDanChk, 1, 0);
    cg->addWidget(new QLabel(QStringLiteral("카드전문번호"), card), 1, 1);
    cg->addWidget(txtCDCount, 1, 2);
    cg->addWidget(new QLabel(QStringLiteral("단말기"), card), 2, 0);
    cg->addWidget(txtDanNo, 2, 1);
    cg->addWidget(CardSetsCmd, 2, 2);
    cg->addWidget(new QLabel(QStringLiteral("IP"), card), 3, 0);
    cg->addWidget(txtServerIP, 3, 1);
    cg->addWidget(IpPortCmd, 3, 2);
    cg->addWidget(new QLabel(QStringLiteral("PORT"), card), 4, 0);
    cg->addWidget(txtPortNo, 4, 1);
    cg->addWidget(chkSignPad, 5, 0);
    cg->addWidget(new QLabel(QStringLiteral("포트"), card), 5, 1);
    cg->addWidget(txtSignPortNo, 5, 2);
    cg->addWidget(chkSign0, 6, 0);
    cg->addWidget(CardTableCmd, 6, 1, 1, 2);
    auto* warning = new QLabel(QStringLiteral("* 임의 변경시 카드승인 문제발생 !"), card);
    warning->setStyleSheet(QStringLiteral("color: red"));
    cg->addWidget(warning, 7, 0, 1, 3);
    auto* right = new QVBoxLayout;
    // The scanner group was built earlier but gets its place only here, above the card group.
    right->addWidget(scanner);
    right->addWidget(card);
    middle->addLayout(right);

    auto* lower = new QHBoxLayout;
    top->addLayout(lower);
    auto* other = new QGroupBox(QStringLiteral("기타 설정"), this);
    auto* og = new QGridLayout(other);
    chkCstAll = check(other, "chkCstAll", u"전체고객");
    chkCcBcp = check(other, "chkCcBcp", u"CC+");
    txtSaupNo = box(other, "txtSaupNo");
    og->addWidget(chkCstAll, 0, 0);
    og->addWidget(chkCcBcp, 0, 1);
    og->addWidget(new QLabel(QStringLiteral("사업자등록번호"), other), 1, 0);
    og->addWidget(txtSaupNo, 1, 1);
    lower->addWidget(other);

    JangbiFme = named(new QGroupBox(QStringLiteral("장비정보"), this), QStringLiteral("JangbiFme"));
    auto* jl = new QVBoxLayout(JangbiFme);
    JangbiLbl = named(new QLabel(JangbiFme), QStringLiteral("JangbiLbl"));
    // The notes scroll in a low frame: shown, they must not push the buttons off the screen.
    auto* notes = new QScrollArea(JangbiFme);
    // The scroll area takes over the label, which moves out of JangbiFme's direct children.
    // JangbiLbl stays valid, and hiding the frame still hides the notes.
    notes->setWidget(JangbiLbl);
    notes->setWidgetResizable(true);
    notes->setMaximumHeight(140);
    jl->addWidget(notes);
    // The button belongs to the window and not to JangbiFme. It shows and hides that frame, so
    // inside it the button would vanish with the notes.
    JangbiCmd = button(this, "JangbiCmd", u"?");

    auto* buttons = new QGridLayout;
    PcSaveCmd = button(this, "PcSaveCmd", u"메인DB로저장");
    PcLoadCmd = button(this, "PcLoadCmd", u"메인DB에서가져옴");
    PcDeltCmd = button(this, "PcDeltCmd", u"메인DB삭제");
    cmdSave = button(this, "cmdSave", u"저장후 종료");
    cmdExit = button(this, "cmdExit", u"취소");
    buttons->addWidget(PcSaveCmd, 0, 0);
    buttons->addWidget(PcLoadCmd, 0, 1);
    buttons->addWidget(PcDeltCmd, 0, 2);
    buttons->addWidget(JangbiCmd, 1, 0);
    buttons->addWidget(cmdSave, 1, 1);
    buttons->addWidget(cmdExit, 1, 2);
    // The stretch factor gives spare width to the notes frame, so the buttons beside it keep their
    // natural size.
    lower->addWidget(JangbiFme, 1);
    lower->addLayout(buttons);

    // The search covers the whole child tree, so it must follow the creation of every text box.
    // One added below this loop would get neither the focus colour nor the clean-up on leaving.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->installEventFilter(this);

    connect(cmdSave, &QPushButton::clicked, this, &frmSetup::cmdSave_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmSetup::cmdExit_Click);
    connect(ZevMainCmd, &QPushButton::clicked, this, &frmSetup::ZevMainCmd_Click);
    connect(ZevPosCmd, &QPushButton::clicked, this, &frmSetup::ZevPosCmd_Click);
    // Each lambda keeps its own copy of i, so a click reports the position of its button: KiCC,
    // the second caption, reports 1. Because clicked is used, setForm can select a network without
    // running the handler.
    for (size_t i = 0; i < SetVanOpt.size(); ++i)
        connect(SetVanOpt[i], &QRadioButton::clicked, this, [this, i] { SetVanOpt_Click(static_cast<int>(i)); });
    connect(SetVanDanChk, &QCheckBox::clicked, this, &frmSetup::SetVanDanChk_Click);
    connect(IpPortCmd, &QPushButton::clicked, this, &frmSetup::IpPortCmd_Click);
    connect(CardSetsCmd, &QPushButton::clicked, this, &frmSetup::CardSetsCmd_Click);
    connect(CardTableCmd, &QPushButton::clicked, this, &frmSetup::CardTableCmd_Click);
    connect(JangbiCmd, &QPushButton::clicked, this, &frmSetup::JangbiCmd_Click);
    connect(PcSaveCmd, &QPushButton::clicked, this, &frmSetup::PcSaveCmd_Click);
    connect(PcLoadCmd, &QPushButton::clicked, this, &frmSetup::PcLoadCmd_Click);
    connect(PcDeltCmd, &QPushButton::clicked, this, &frmSetup::PcDeltCmd_Click);
}

// Takes a snapshot of all the controls, with the text as it stands and no checking. ConnParts is
// filled in its member order: server, driver, uid, pwd, database.
SetupForm frmSetup::form() const
{
    SetupForm f;
    f.main = ConnParts{txtMainServer->text(), DriverOf(cboMainDriver), txtMainUID->text(), txtMainPWD->text(),
                       txtMainDB->text()};
    f.pos = ConnParts{txtPosServer->text(), DriverOf(cboPosDriver), txtPosUID->text(), txtPosPWD->text(),
                      txtPosDB->text()};
    f.posNo = txtPosNo->text();
    f.zevId = txtZevID->text();
    f.zevPwd = txtZevPwd->text();
    f.keyCheck = chkKeyCheck->isChecked();
    f.handScaner = chkHandScaner->isChecked();
    f.ccBcp = chkCcBcp->isChecked();
    f.ccNot = chkCcNot->isChecked();
    f.cstAll = chkCstAll->isChecked();
    // One flag covers the pair of scanner buttons: true for Events, false for Timer.
    f.scanEvents = chkScanSets1->isChecked();
    f.interVal = txtInterVal->text();
    f.scan = txtScan->text();
    f.scanPort = txtScanPort->text();
    f.scanXonOff = chkScanXonOff->isChecked();
    f.saupNo = txtSaupNo->text();
    // The trailing underscore separates two fields: pos_ is the choice of terminal model, while
    // pos above is the POS database connection.
    f.pos_ = readGroup(SetPosOpt);
    f.key = readGroup(SetKeyOpt);
    f.print = readGroup(SetPrintOpt);
    f.disp = readGroup(SetDispOpt);
    f.coin = readGroup(SetCoinOpt);
    f.draw = readGroup(SetDrawOpt);
    f.van = readGroup(SetVanOpt);
    f.prnPort = txtPrnPort->text();
    f.prnWait = txtPrnWait->text();
    f.disPortNo = txtDisPortNo->text();
    f.coinPortNo = txtCoinPortNo->text();
    f.drawAuto = SetDrawAutoChk->isChecked();
    f.vanDan = SetVanDanChk->isChecked();
    f.cdCount = txtCDCount->text();
    f.danId = txtDanNo->text();
    f.serverIp = txtServerIP->text();
    f.serverPort = txtPortNo->text();
    f.signPad = chkSignPad->isChecked();
    f.signPortNo = txtSignPortNo->text();
    f.sign0 = chkSign0->isChecked();
    return f;
}

// The mirror of form(); a new SetupForm field needs a line in both, or the value shown and the
// value read back would differ. The setters do not emit clicked, so no button or card network
// handler runs while the window fills.
void frmSetup::setForm(const SetupForm& f)
{
    ShowDriver(cboMainDriver, f.main.driver);
    txtMainServer->setText(f.main.server);
    txtMainDB->setText(f.main.database);
    txtMainUID->setText(f.main.uid);
    txtMainPWD->setText(f.main.pwd);
    ShowDriver(cboPosDriver, f.pos.driver);
    txtPosServer->setText(f.pos.server);
    txtPosDB->setText(f.pos.database);
    txtPosUID->setText(f.pos.uid);
    txtPosPWD->setText(f.pos.pwd);
    // The box holds three characters, so a longer stored number is cut when shown: "1234" would
    // appear as "123".
    txtPosNo->setText(f.posNo);
    txtZevID->setText(f.zevId);
    txtZevPwd->setText(f.zevPwd);
    chkCcBcp->setChecked(f.ccBcp);
    chkCcNot->setChecked(f.ccNot);
    chkCstAll->setChecked(f.cstAll);
    chkKeyCheck->setChecked(f.keyCheck);
    chkHandScaner->setChecked(f.handScaner);
    txtInterVal->setText(f.interVal);
    txtScan->setText(f.scan);
    txtScanPort->setText(f.scanPort);
    // Both lines are needed. Qt ignores an attempt to uncheck the checked button of an exclusive
    // pair, so when the setting changes from Timer to Events this line does nothing, and the next
    // one checks Events and thereby clears Timer. In the other direction this line does the work.
    chkScanSets0->setChecked(!f.scanEvents);
    chkScanSets1->setChecked(f.scanEvents);
    chkScanXonOff->setChecked(f.scanXonOff);
    txtSaupNo->setText(f.saupNo);
    showGroup(SetPosOpt, f.pos_);
    showGroup(SetKeyOpt, f.key);
    showGroup(SetPrintOpt, f.print);
    txtPrnPort->setText(f.prnPort);
    txtPrnWait->setText(f.prnWait);
    showGroup(SetDispOpt, f.disp);
    txtDisPortNo->setText(f.disPortNo);
    showGroup(SetCoinOpt, f.coin);
    txtCoinPortNo->setText(f.coinPortNo);
    showGroup(SetDrawOpt, f.draw);
    showGroup(SetVanOpt, f.van);
    SetVanDanChk->setChecked(f.vanDan);
    txtCDCount->setText(f.cdCount);
    txtDanNo->setText(f.danId);
    txtServerIP->setText(f.serverIp);
    txtPortNo->setText(f.serverPort);
    chkSignPad->setChecked(f.signPad);
    txtSignPortNo->setText(f.signPortNo);
    chkSign0->setChecked(f.sign0);
    SetDrawAutoChk->setChecked(f.drawAuto);
}

// The order matters: the stored settings are loaded before ShowSetupValues reads PosSettings. A
// PosError while loading is handled inside loadStoredSettings, so the window still fills with
// whatever PosSettings holds then. The notes frame starts hidden until JangbiCmd is pressed.
void frmSetup::Form_Load()
{
    PcCopied = 0;
    loadStoredSettings();
    ShowSetupValues();
    ShowJangbiInfo();
    JangbiFme->setVisible(false);
}

void frmSetup::loadStoredSettings()
{
    try {
        // A problem reported by the store is turned into an exception. It then skips LoadSettings
        // and reaches the user through the same message as a failure in LoadSettings itself.
        if (const QString problem = SettingsStore().problem(); !problem.isEmpty())
            throw PosError(kErrUnreadableSettings, problem);
        LoadSettings();
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("저장된 설정을 읽지 못했습니다. 설정 파일을 확인하십시오."), QStringLiteral("frmSetup LoadSettings"), e,
                    windowTitle());
    }
}

// The leading :: picks the free function that turns settings into a SetupForm. Without it the name
// would find this method, which takes no arguments.
void frmSetup::ShowSetupValues() { setForm(::ShowSetupValues(PosSettings)); }

// Fills the label even while its frame is hidden. JangbiCmd_Click only switches the frame's
// visibility and does not read the notes again.
void frmSetup::ShowJangbiInfo()
{
    JangbiLbl->clear();
    JangbiLbl->setText(DeviceNotesText());
}

// isHidden reports the frame's own state, whereas isVisible would also be false while the window
// itself is not on screen. After Form_Load the first press therefore shows the notes and the next
// one hides them.
void frmSetup::JangbiCmd_Click() { JangbiFme->setVisible(JangbiFme->isHidden()); }

// Sees the events of every text box before the box does. It colours the box that gains the focus
// and, when the focus leaves, restores white and lets LeaveBoxText adjust the text by the box's
// name. For an object that is not a QLineEdit the cast gives null and both branches are skipped.
bool frmSetup::eventFilter(QObject* watched, QEvent* event)
{
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (e && event->type() == QEvent::FocusIn) {
        platform::SetBackColor(e, kFocusBack);
    } else if (e && event->type() == QEvent::FocusOut) {
        platform::SetBackColor(e, platform::kWinWhite);
        const QString left = LeaveBoxText(e->objectName(), e->text());
        // Text is set only when it differs, because setText emits textChanged on a change, moves
        // the cursor to the end and clears the undo history.
        if (left != e->text())
            e->setText(left);
    }
    // The event is passed on and not swallowed. Returning true would keep the focus change from
    // the text box, which needs it to show or drop its cursor.
    return QDialog::eventFilter(watched, event);
}
