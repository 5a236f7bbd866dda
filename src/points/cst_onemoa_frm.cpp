// CstOneMoaFrm "고객 등록 조회 (OneMoa)" (sales screen command (frm_main_commands.cpp)): finds or registers a member of the membership service.
#include "points/cst_onemoa_frm.h"

#include "core/settings_store.h"
#include "core/session.h"
#include "core/sql_text.h"
#include "core/text_width.h"
#include "core/values.h"
#include "customer/onemoa_client.h"
#include "core/pos_error.h"
#include "db/connection.h"
#include "journal/journal_member.h"
#include "journal/journal_roads.h"
#include "platform/services.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/keys.h"
#include "platform/wait_cursor.h"
#include "sale/customer_panel.h"
#include "sale/onemoa_panel.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/text_date_routines.h"
#include "ui/amount_box_change.h"

#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kFormColor = 0x00E1ECE1;
constexpr uint32_t kFrameColor = 0x00FFC0C0;
constexpr uint32_t kValueColor = 0x00E0E0E0;
// Marks the box that has the keyboard focus; Box_LostFocus puts white back.
constexpr uint32_t kFocusColor = 0x0080FFFF;
// The recommender phone is kept under this key from one opening of the window to the next.
const QString kOrderTelKey = QStringLiteral("OneMoaOrderTel");

// The colour shows because the label fills its background. The index only makes the object name,
// so the first caption made is Label1_0.
QLabel* Caption(QWidget* parent, const QString& text, uint32_t color, int index)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("Label1_%1").arg(index));
    l->setAutoFillBackground(true);
    platform::SetBackColor(l, color);
    return l;
}

// An output field: a framed label the cashier cannot type into, with a minimum width so that it
// still reads as a box while empty.
QLabel* Value(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Box);
    l->setAutoFillBackground(true);
    platform::SetBackColor(l, kValueColor);
    l->setMinimumWidth(150);
    return l;
}

// Qt makes push buttons in a dialog auto-default, and Enter in a text box would then press one.
// With that off, Box_KeyDown alone decides where Enter leads.
QPushButton* Button(QWidget* parent, const char* name, const QString& text, uint32_t color)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    platform::SetBackColor(b, color);
    return b;
}

// The points sent with a registration: whole, either sign, plain digits while typed and empty for
// 0; a minus sign alone waits for its digits.
// Points: whole, a typed decimal part dropped when the box is left.
const AmountBoxShape kSalesPointBox{.range = {-Currency::fromInt(kAmountBoxMostWhole), Currency::fromInt(kAmountBoxMostWhole), 0, true},
                                    .blank = 1,
                                    .keepEmpty = true,
                                    .grouped = false,
                                    .keepsPoint = true};

// The leading number of a text, to the nearest whole number (halves to even).
int32_t WholeNumber(const QString& text)
{
    // A conversion that throws gives 0, so callers need no handling of their own, but they cannot
    // tell an unreadable text from a typed 0.
    try {
        return ToInt32(ReadLeadingNumber(text));
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

// The order matters: the font comes before the controls that derive theirs from it, the size is
// measured once the controls exist, and Form_Load comes last because it writes into them.
CstOneMoaFrm::CstOneMoaFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CstOneMoaFrm"));
    setWindowTitle(QStringLiteral("고객 등록 조회 (OneMoa)"));
    setAutoFillBackground(true);
    platform::SetBackColor(this, kFormColor);
    QFont f(QStringLiteral("굴림"), 12);
    f.setBold(true);
    setFont(f);
    buildControls();
    // The size the layout asks for with all controls in place becomes the fixed size that
    // resizeEvent returns to.
    designed_ = sizeHint();
    resize(designed_);
    connect(PsnViewCmd, &QPushButton::clicked, this, &CstOneMoaFrm::PsnViewCmd_Click);
    connect(PsnCancel1Cmd, &QPushButton::clicked, this, &CstOneMoaFrm::PsnCancel1Cmd_Click);
    connect(ChtEnterCmd, &QPushButton::clicked, this, &CstOneMoaFrm::ChtEnterCmd_Click);
    connect(ChtExitCmd, &QPushButton::clicked, this, &CstOneMoaFrm::ChtExitCmd_Click);
    connect(PsnInputCmd, &QPushButton::clicked, this, &CstOneMoaFrm::PsnInputCmd_Click);
    connect(PsnCancel2Cmd, &QPushButton::clicked, this, &CstOneMoaFrm::PsnCancel2Cmd_Click);
    // Connected before Form_Load, so the points it presets go through the same handling as typed
    // ones.
    connect(bSalesPointTxt, &QLineEdit::textChanged, this, [this] { TakeAmountBoxChange(bSalesPointTxt, kSalesPointBox); });
    Form_Load();
}

// The event filter brings focus colour, key moves and clean-up on leaving, but only for boxes also
// listed in boxes_. A new box needs an entry there and, for the keys, a row in Box_KeyDown's
// table.
QLineEdit* CstOneMoaFrm::box(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoFillBackground(true);
    platform::SetBackColor(b, platform::kWinWhite);
    b->installEventFilter(this);
    return b;
}

// Builds the lookup frame and then the registration frame as two grids. The rows follow the order
// of the calls, so moving a put moves its line on screen.
void CstOneMoaFrm::buildControls()
{
    auto* top = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ChtEnterCmd = Button(this, "ChtEnterCmd", QStringLiteral("확인"), 0x00C0E0FF);
    ChtExitCmd = Button(this, "ChtExitCmd", QStringLiteral("취소"), 0x00C0C0C0);
    buttons->addWidget(ChtEnterCmd);
    buttons->addWidget(ChtExitCmd);
    top->addLayout(buttons);
    auto* frames = new QHBoxLayout;
    top->addLayout(frames);
    QFont normal = font();
    normal.setBold(false);

    Frame1 = new QGroupBox(QStringLiteral("고객조회"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame2 = new QGroupBox(QStringLiteral("고객등록"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    for (QGroupBox* g : {Frame1, Frame2}) {
        g->setAutoFillBackground(true);
        platform::SetBackColor(g, kFrameColor);
        g->setFont(normal);
        frames->addWidget(g);
    }

    // Runs on through both frames while row starts again at 0 for the second, so caption names
    // stay unique in the window.
    int caption = 0;
    auto* a = new QGridLayout(Frame1);
    int row = 0;
    // Adds one line to a grid: the caption in column 0, the control across columns 1 to 3. It
    // takes row and caption by reference and moves both on, so code placing widgets by hand must
    // advance row itself. The caption is returned for callers that add a tooltip, a colour or a
    // name.
    auto put = [&](QGridLayout* grid, const QString& text, uint32_t color, QWidget* w) {
        QLabel* c = Caption(grid->parentWidget(), text, color, caption++);
        // The frames carry the font without bold; the caption takes the window's bold one back.
        c->setFont(font());
        grid->addWidget(c, row, 0);
        grid->addWidget(w, row, 1, 1, 3);
        ++row;
        return c;
    };
    aaPerson_NumTxt = box(Frame1, "aaPerson_NumTxt");
    put(a, QStringLiteral("고객번호"), 0x00FFFFC0, aaPerson_NumTxt)->setToolTip(QStringLiteral("바코드 또는 전화번호"));
    aaClientCodeLbl = Value(Frame1, "aaClientCodeLbl");
    put(a, QStringLiteral("제휴사코드"), 0x00C0FFFF, aaClientCodeLbl);
    PsnViewCmd = Button(Frame1, "PsnViewCmd", QStringLiteral("조회"), 0x00C0FFC0);
    PsnCancel1Cmd = Button(Frame1, "PsnCancel1Cmd", QStringLiteral("취소"), kValueColor);
    a->addWidget(PsnViewCmd, row, 1);
    a->addWidget(PsnCancel1Cmd, row, 2);
    ++row;
    // Each entry points at the member that will hold the label, because the labels do not exist
    // yet; the loop below creates them and stores them through these pointers.
    const std::pair<const char16_t*, QLabel**> lookup[] = {
        {u"고객코드", &aPersonCodeLbl}, {u"판매사코드", &aClientCodeLbl}, {u"판매사구분", &aClientGbnLbl},
        {u"고객전화", &aPersonTelLbl},  {u"고객이름", &aPersonNameLbl},   {u"누적포인트", &aHapPointLbl},
        {u"가용포인트", &aUsingPointLbl}, {u"리턴코드", &aResultCodeLbl}, {u"리턴메세지", &aResultMsgLbl},
    };
    // Runs parallel to lookup: name i belongs to the label created for entry i, so both lists must
    // change together.
    const char* lookupNames[] = {"aPersonCodeLbl", "aClientCodeLbl", "aClientGbnLbl", "aPersonTelLbl", "aPersonNameLbl",
                                 "aHapPointLbl", "aUsingPointLbl", "aResultCodeLbl", "aResultMsgLbl"};
    for (std::size_t i = 0; i < std::size(lookup); ++i) {
        *lookup[i].second = Value(Frame1, lookupNames[i]);
        QLabel* c = put(a, QString::fromUtf16(lookup[i].first), kValueColor, *lookup[i].second);
        if (i == 2)
            c->setToolTip(QStringLiteral("M:마트, L:제휴사"));
    }

    auto* b = new QGridLayout(Frame2);
    row = 0;
    CstKeyLbl = Value(Frame2, "CstKeyLbl");
    // The caption is kept as a member because Form_Load hides it together with its value.
    CstKeyTitleLbl = put(b, QStringLiteral("고객Key"), 0x00C0E0FF, CstKeyLbl);
    CstKeyTitleLbl->setObjectName(QStringLiteral("CstKeyTitleLbl"));
    CstKeyTitleLbl->setToolTip(QStringLiteral("바코드 또는 전화번호"));
    bbSalesCodeLbl = Value(Frame2, "bbSalesCodeLbl");
    put(b, QStringLiteral("제휴사코드"), 0x00C0FFFF, bbSalesCodeLbl);
    bPersonCodeTxt = box(Frame2, "bPersonCodeTxt");
    put(b, QStringLiteral("고객명"), 0x00C0FFC0, bPersonCodeTxt);
    bPersonTelTxt = box(Frame2, "bPersonTelTxt");
    put(b, QStringLiteral("고객전화"), 0x00FFFFC0, bPersonTelTxt);
    bSalesPointTxt = box(Frame2, "bSalesPointTxt");
    bSalesPointTxt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    platform::SetForeColor(put(b, QStringLiteral("누적포인트"), kValueColor, bSalesPointTxt), 0x00808080);

    QFont small = font();
    small.setPointSizeF(9.75);
    auto* birth = new QHBoxLayout;
    bPersonBirthYearTxt = box(Frame2, "bPersonBirthYearTxt");
    bPersonBirthMonTxt = box(Frame2, "bPersonBirthMonTxt");
    bPersonBirthDayTxt = box(Frame2, "bPersonBirthDayTxt");
    const std::pair<QLineEdit*, const char16_t*> parts[] = {
        {bPersonBirthYearTxt, u"년"}, {bPersonBirthMonTxt, u"월"}, {bPersonBirthDayTxt, u"일"}};
    for (const auto& [part, unit] : parts) {
        part->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        birth->addWidget(part);
        auto* l = new QLabel(QString::fromUtf16(unit), Frame2);
        l->setFont(small);
        birth->addWidget(l);
    }
    // The birth date is placed by hand because three boxes with their units share one line, which
    // put cannot do with a single widget.
    b->addWidget(Caption(Frame2, QStringLiteral("생년월일"), kValueColor, caption++), row, 0);
    b->addLayout(birth, row++, 1, 1, 3);
    // Both buttons have Frame2 as parent, so Qt lets only one of them be checked at a time.
    bPersonSex0Opt = new QRadioButton(QStringLiteral("남(M)"), Frame2);
    bPersonSex0Opt->setObjectName(QStringLiteral("bPersonSex0Opt"));
    bPersonSex1Opt = new QRadioButton(QStringLiteral("여(L)"), Frame2);
    bPersonSex1Opt->setObjectName(QStringLiteral("bPersonSex1Opt"));
    bPersonSex1Opt->setChecked(true);
    b->addWidget(Caption(Frame2, QStringLiteral("성별"), kValueColor, caption++), row, 0);
    for (QRadioButton* o : {bPersonSex0Opt, bPersonSex1Opt})
        o->setFont(small);
    b->addWidget(bPersonSex0Opt, row, 1);
    b->addWidget(bPersonSex1Opt, row++, 2);
    bPersonJusoTxt = box(Frame2, "bPersonJusoTxt");
    platform::SetForeColor(put(b, QStringLiteral("주소"), kValueColor, bPersonJusoTxt), 0x00808080);
    bPersonJuso2Txt = box(Frame2, "bPersonJuso2Txt");
    // The second address line has no caption and takes all four columns.
    b->addWidget(bPersonJuso2Txt, row++, 0, 1, 4);
    bOrderTelTxt = box(Frame2, "bOrderTelTxt");
    put(b, QStringLiteral("추천인전화"), 0x00C0E0FF, bOrderTelTxt);
    PsnInputCmd = Button(Frame2, "PsnInputCmd", QStringLiteral("등록"), 0x00FFFFC0);
    PsnCancel2Cmd = Button(Frame2, "PsnCancel2Cmd", QStringLiteral("취소"), kValueColor);
    b->addWidget(PsnInputCmd, row, 1);
    b->addWidget(PsnCancel2Cmd, row++, 2);
    bResultCodeLbl = Value(Frame2, "bResultCodeLbl");
    put(b, QStringLiteral("성공여부"), kValueColor, bResultCodeLbl);
    bResultMsgLbl = Value(Frame2, "bResultMsgLbl");
    put(b, QStringLiteral("리턴메세지"), kValueColor, bResultMsgLbl);

    // The boxes eventFilter serves. The list copies the pointers, so it can be filled only after
    // every box has been created.
    boxes_ = {aaPerson_NumTxt, bPersonCodeTxt,  bPersonTelTxt,  bSalesPointTxt, bPersonBirthYearTxt,
              bPersonBirthMonTxt, bPersonBirthDayTxt, bPersonJusoTxt, bPersonJuso2Txt, bOrderTelTxt};
    // The window opens with the focus on "취소"; the search box comes next.
    setTabOrder(ChtExitCmd, aaPerson_NumTxt);
}

// Runs at each showing, after the base class has done its part; the window is activated first so
// that the focus set next takes effect.
void CstOneMoaFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activateWindow();
    ChtExitCmd->setFocus(Qt::OtherFocusReason);
}

// Keeps the window at its designed size. The resize made here sends another resize event, which
// finds the sizes equal and ends the chain. Before designed_ is set it is invalid, and nothing is
// forced.
void CstOneMoaFrm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (designed_.isValid() && size() != designed_)
        resize(designed_);
}

// Fills both frames from the current customer record and the logged-in user, without asking the
// membership service anything. Later steps rely on earlier ones: the placeholder looks at the name
// already set, and LoadOrderTel may replace the recommender phone.
void CstOneMoaFrm::Form_Load()
{
    const CstCodeRow& c = CurrentCstRec;
    HelpParams.Guard = 0;
    aaClientCodeLbl->setText(OneMoaClientCode);
    bbSalesCodeLbl->setText(OneMoaClientCode);
    // This is the fallback: LoadOrderTel at the end replaces it when a saved phone exists.
    bOrderTelTxt->setText(LoginUser.PcdMbTele);
    bPersonCodeTxt->setText(StripBlanks(c.CcdName).trimmed());
    const QString phone = OneMoaLookupPhone(c);
    aaPerson_NumTxt->setText(phone);
    bPersonTelTxt->setText(phone);
    bSalesPointTxt->setText(CurToText(c.CcdJumsu, 1));
    // A zero key means that no customer is chosen; the birth date then stays empty and the second
    // sex button is preset.
    const bool customer = !c.CcdKey.isZero();
    // Only the value 1 selects the second button; any other value selects the first.
    if (customer) {
        (c.CcdSex == 1 ? bPersonSex1Opt : bPersonSex0Opt)->setChecked(true);
        // Cuts the birth text by position as year, month and day: 19850307 gives the pieces 1985,
        // 03 and 07, read as the numbers 1985, 3 and 7.
        const auto part = [&](int from, int n) {
            return CurToText(Currency::fromInt(WholeNumber(c.CcdBirth.mid(from, n))), 1);
        };
        bPersonBirthYearTxt->setText(part(0, 4));
        bPersonBirthMonTxt->setText(part(4, 2));
        bPersonBirthDayTxt->setText(part(6, 2));
    } else {
        bPersonSex1Opt->setChecked(true);
        for (QLineEdit* e : {bPersonBirthYearTxt, bPersonBirthMonTxt, bPersonBirthDayTxt})
            e->clear();
    }
    bPersonJuso2Txt->setText(c.CcdJuso);
    // The key line appears only for a chosen customer while PosOnLineMode is 1; otherwise caption
    // and value are hidden and the value is emptied.
    const bool key = customer && PosOnLineMode == 1;
    CstKeyTitleLbl->setVisible(key);
    CstKeyLbl->setVisible(key);
    CstKeyLbl->setText(key ? c.CcdKey.toString() : QString());
    ShowNamePlaceholder();
    LoadOrderTel();
}

// Looks the typed number up and spreads the answer over the nine labels. An empty number does
// nothing. The member code goes its own way, through heldCode_, because its label shows only a
// masked form.
void CstOneMoaFrm::PsnViewCmd_Click()
{
    const QString number = aaPerson_NumTxt->text().trimmed();
    if (number.isEmpty())
        return;
    // Disabling the focused button would make Qt pick the next widget for the focus, so it is
    // moved deliberately first. The disabled button also takes no second click while the inquiry
    // runs.
    PsnCancel1Cmd->setFocus();
    PsnViewCmd->setEnabled(false);
    {
        const platform::WaitCursor busy;
        QLabel* const labels[] = {aPersonCodeLbl, aClientCodeLbl, aClientGbnLbl, aPersonTelLbl, aPersonNameLbl,
                                  aHapPointLbl, aUsingPointLbl, aResultCodeLbl, aResultMsgLbl};
        // Parallel to labels: key i fills label i. Entry 0, the member code, is treated apart
        // below.
        const QStringList keys{QStringLiteral("personcode"), QStringLiteral("clientcode"), QStringLiteral("clientgbn"),
                               QStringLiteral("persontel"),  QStringLiteral("personname"), QStringLiteral("happoint"),
                               QStringLiteral("usingpoint"), QStringLiteral("resultcode"), QStringLiteral("resultmsg")};
        // Set before the labels are read into v, so the question mark is also the starting value
        // handed over. If no row comes back, it stays on the label as the result.
        aResultCodeLbl->setText(QStringLiteral("?"));
        QHash<QString, QString> v;
        for (qsizetype i = 0; i < keys.size(); ++i)
            v.insert(keys[i], labels[i]->text());
        // The label's text is the masked code; the real one takes its place in the values handed
        // over.
        v.insert(keys[0], heldCode_);
        int rows = 0;
        journal::AskMember(journal::Inquiry(), number, OneMoaClientCode, keys, v, -1, &rows);
        if (rows > 0) {
            // Starts at 1 because entry 0 must not reach its label unmasked.
            for (qsizetype i = 1; i < keys.size(); ++i)
                labels[i]->setText(v.value(keys[i]));
            // The code is held as the service gave it and shown masked.
            heldCode_ = v.value(keys[0]);
            aPersonCodeLbl->setText(OneMoaMaskedCode(heldCode_));
        }
        // With a code shown, the next Enter or Space is meant for the confirm button; without one
        // the focus stays on the frame's cancel button.
        if (!aPersonCodeLbl->text().isEmpty())
            ChtEnterCmd->setFocus();
    }
    PsnViewCmd->setEnabled(true);
}

// Empties the result of a lookup but leaves the typed number and the partner code. The held code
// goes together with its label, since the next inquiry sends it as a starting value.
void CstOneMoaFrm::PsnCancel1Cmd_Click()
{
    for (QLabel* l : {aPersonCodeLbl, aClientCodeLbl, aClientGbnLbl, aPersonTelLbl, aPersonNameLbl, aHapPointLbl,
                      aUsingPointLbl, aResultCodeLbl, aResultMsgLbl})
        l->clear();
    heldCode_.clear();
}

// Hands the result over through the global OneMoaMember and closes the window as accepted. It does
// not demand a lookup: without one the member code is empty and only the typed number is passed
// on.
void CstOneMoaFrm::ChtEnterCmd_Click()
{
    OneMoaMemberRec& m = OneMoaMember;
    m.OneMoaPersonNum = aaPerson_NumTxt->text().trimmed();
    // The label only tells whether there is a code; its text is masked, so the value comes from
    // heldCode_.
    m.OneMoaPersonCode = aPersonCodeLbl->text().isEmpty() ? QString() : heldCode_;
    m.OneMoaPersonName = aPersonNameLbl->text().trimmed();
    // Thirteen digits or more mark a long number: a phone of 11 digits gives 0, a barcode of 13
    // gives 1.
    m.OneMoaLongNum = KeepDigits(m.OneMoaPersonNum, 0).size() >= 13 ? 1 : 0;
    m.OneMoaUsingPoint = ParseAmount(aUsingPointLbl->text());
    accept();
}

void CstOneMoaFrm::ChtExitCmd_Click()
{
    reject();
}

// Registers the customer as a member. Name, phone and recommender phone must be filled: an empty
// name just returns, an empty phone takes the focus. Then comes the question about a repeated
// registration, and only after it is anything sent, so every earlier return leaves the service
// untouched.
void CstOneMoaFrm::PsnInputCmd_Click()
{
    const QString name = bPersonCodeTxt->text().trimmed();
    if (name.isEmpty())
        return;
    const QString tel = bPersonTelTxt->text().trimmed();
    if (tel.isEmpty()) {
        bPersonTelTxt->setFocus();
        return;
    }
    OneMoaRegistration r;
    r.clientCode = OneMoaClientCode;
    r.personName = name;
    r.personTel = tel;
    // Read through the box's shape and not straight from its text, which carries separators once
    // the box has been left.
    r.salesPoint = CurToText(AmountBoxValue(bSalesPointTxt, kSalesPointBox), 0);
    const int32_t year = WholeNumber(bPersonBirthYearTxt->text());
    const int32_t month = WholeNumber(bPersonBirthMonTxt->text());
    const int32_t day = WholeNumber(bPersonBirthDayTxt->text());
    r.personSex = bPersonSex0Opt->isChecked() ? QStringLiteral("M") : QStringLiteral("L");
    const QString juso1 = bPersonJusoTxt->text().trimmed(), juso2 = bPersonJuso2Txt->text().trimmed();
    r.orderTel = bOrderTelTxt->text().trimmed();
    if (r.orderTel.isEmpty()) {
        bOrderTelTxt->setFocus();
        return;
    }
    // The remainders keep each part within int16_t: a year of 12026 would become 2026 and a month
    // of 112 would become 12.
    r.personBirth = FormatDateText(int16_t(year % 10000), int16_t(month % 100), int16_t(day % 100), 2, 0);
    // The two address lines become one, joined by a blank; the trim removes that blank when either
    // line is empty. The joined text then gets the same limit of 100 that each line has alone.
    r.personJuso = CleanTextWidth((juso1 + u' ' + juso2).trimmed(), 100);
    // A person registered once (or whose registration went and was never answered) gets the
    // starting points again with a second one: only on the cashier's word.
    if (RegisteredBefore(tel)
        && platform::MsgBox(QStringLiteral("이미 원모아 회원 등록을 요청한 고객입니다.\r\n다시 등록하시겠습니까?"),
                            platform::vbYesNo | platform::vbQuestion, QStringLiteral("회원등록"))
               != platform::vbYes)
        return;
    // The focus leaves before the button is disabled, as in the lookup; the disabled button cannot
    // start a second registration while this one runs.
    PsnCancel2Cmd->setFocus();
    PsnInputCmd->setEnabled(false);
    {
        const platform::WaitCursor busy;
        // Stays on the label unless an answer arrives, so an unanswered request does not show the
        // result of an earlier one.
        bResultCodeLbl->setText(QStringLiteral("?"));
        // Declared outside the try, so that after an exception the tests below still see its
        // initial state.
        journal::MemberRegistered sent;
        try {
            sent = journal::SendMemberRegistration(PersonRegAddress(r), tel, ToInt32(CurrentCstRec.CcdKey));
        } catch (const PosError& e) {
            qWarning().noquote() << "membership registration: not noted, not sent:" << e.description();
        }
        if (sent.Answered) {
            bResultMsgLbl->setText(sent.ReturnMsg);
            // The result is compared as text after trimming, so only a single 0 counts as success;
            // 00 would show as failed.
            const bool ok = sent.ResultCode.trimmed() == u"0";
            bResultCodeLbl->setText(ok ? QStringLiteral("성공") : QStringLiteral("실패"));
            // A member registered without a chosen customer has no customer record to mark.
            if (ok && !CurrentCstRec.CcdKey.isZero())
                MarkCustomerRegistered(sent);
        } else if (sent.NoAnswer) {
            platform::MsgBox(QStringLiteral("원모아의 응답을 받지 못했습니다. 등록되었을 수 있으니 원모아에서 확인하십시오."),
                             platform::vbExclamation, QStringLiteral("회원등록"));
            // Comes after the box has been closed, so the note is not reported as told before the
            // cashier has had the message.
            journal::MemberRequestTold(sent.Note);
        }
    }
    PsnInputCmd->setEnabled(true);
}

// Asks three sources in turn and stops at the first yes: this terminal's notes, main's record of
// registrations, and the mark on the customer's own row. A database error counts as yes, which
// costs one question instead of risking an unnoticed second registration.
bool CstOneMoaFrm::RegisteredBefore(const QString& tel)
{
    try {
        if (journal::MemberRegistrationNoted(tel))
            return true;
        // Main knows every terminal's registrations, and those a restored or new file forgot.
        // Offline it cannot be asked: the terminal's own notes are what is known here (main's
        // record of a registration made now follows online).
        if (journal::MemberRegistrationOnMain(tel).value_or(false))
            return true;
        // Without a chosen customer there is no row to look at, and the two sources above have
        // already said no.
        if (CurrentCstRec.CcdKey.isZero())
            return false;
        const Recordset rs = MainConn.query(QStringLiteral("SELECT CcdSss2 FROM CstCode WHERE CcdKey=?"), {CurrentCstRec.CcdKey});
        return !rs.eof() && rs.getInt(0) == 1;
    } catch (const PosError& e) {
        qWarning().noquote() << "membership registration: cannot tell whether registered:" << e.description();
        return true;   // the cashier decides
    }
}

// Clears the registration entries and their result. The recommender phone is left standing, as it
// serves the next customer too, and the name gets its placeholder back.
void CstOneMoaFrm::PsnCancel2Cmd_Click()
{
    for (QLineEdit* e : {bPersonCodeTxt, bPersonTelTxt, bSalesPointTxt, bPersonBirthYearTxt, bPersonBirthMonTxt,
                         bPersonBirthDayTxt, bPersonJusoTxt, bPersonJuso2Txt})
        e->clear();
    bPersonSex1Opt->setChecked(true);
    bResultCodeLbl->clear();
    bResultMsgLbl->clear();
    ShowNamePlaceholder();
}

// The question mark is ordinary text in the box, not a Qt placeholder: it is read like a typed
// name and stays until replaced.
void CstOneMoaFrm::ShowNamePlaceholder()
{
    if (bPersonCodeTxt->text().trimmed().isEmpty())
        bPersonCodeTxt->setText(QStringLiteral("?"));
}

// Writes nothing itself: it passes on whether main has the registration and logs when it does not.
bool CstOneMoaFrm::MarkCustomerRegistered(const journal::MemberRegistered& sent)
{
    // The journal marks the customer in main's transaction that records the registration; one
    // main could not take then stays owed by the note, and the next start marks the customer.
    if (!sent.OnMain)
        qWarning().noquote() << "membership registration: the customer's mark is owed to main";
    return sent.OnMain;
}

// A setting that cannot be read is treated like one never saved: the box then keeps the logged-in
// user's phone from Form_Load.
void CstOneMoaFrm::LoadOrderTel()
{
    try {
        OrderTelText = GetSetting(kOrderTelKey).trimmed();
    } catch (const std::exception&) {
        OrderTelText.clear();
    }
    if (!OrderTelText.isEmpty())
        bOrderTelTxt->setText(OrderTelText);
}

// A failure is only logged, because the phone is a convenience for the next opening and the
// registration reads it from the box.
void CstOneMoaFrm::SaveOrderTel()
{
    try {
        SaveSetting(kOrderTelKey, OrderTelText);
    } catch (const std::exception& e) {
        qWarning().noquote() << "membership window: the recommender phone cannot be kept:" << e.what();
    }
}

// The boxes in which the first typed key replaces the old value instead of adding to it.
bool CstOneMoaFrm::isNumberBox(const QLineEdit* b) const
{
    return b == bSalesPointTxt || b == bPersonBirthYearTxt || b == bPersonBirthMonTxt || b == bPersonBirthDayTxt;
}

// Each entry into a number box arms the replacing of its content again. One flag is enough, since
// only one box has the focus at a time.
void CstOneMoaFrm::Box_GotFocus(QLineEdit* b)
{
    platform::SetBackColor(b, kFocusColor);
    if (isNumberBox(b))
        FirstKeyDone = false;
}

// Handles a key before the box itself sees it: first the replacing of an old number, then the
// moves between fields.
void CstOneMoaFrm::Box_KeyDown(QLineEdit* b, int keyCode)
{
    using namespace platform;
    // A box holding 1985 is emptied when 2 is typed first, and the box then inserts the 2 itself.
    // If the first key is another one, such as an arrow, the content stays and later digits edit
    // it, because the flag is set either way.
    if (isNumberBox(b) && !FirstKeyDone) {
        // In Windows key codes 48 to 57 are the digit row, 96 to 111 the keypad and 189 the minus
        // key.
        const bool typing = keyCode == 43 || keyCode == 45 || keyCode == 46 || (keyCode >= 48 && keyCode <= 57)
                            || (keyCode >= 96 && keyCode <= 111) || keyCode == 189;
        if (typing)
            b->clear();
        FirstKeyDone = true;
    }
    struct Move { QLineEdit* box; QWidget* enter; QWidget* down; QWidget* up; };
    // One row for each box with its targets for Enter, Down and Up. Enter visits every field,
    // while Down leaves the birth date at once: from the month, Enter goes to the day, Down to the
    // address and Up to the year.
    const Move moves[] = {
        {aaPerson_NumTxt, PsnViewCmd, PsnViewCmd, aaPerson_NumTxt},
        {bPersonCodeTxt, bPersonTelTxt, bPersonTelTxt, bPersonCodeTxt},
        {bPersonTelTxt, bSalesPointTxt, bSalesPointTxt, bPersonTelTxt},
        {bSalesPointTxt, bPersonBirthYearTxt, bPersonBirthYearTxt, bPersonTelTxt},
        {bPersonBirthYearTxt, bPersonBirthMonTxt, bPersonJusoTxt, bSalesPointTxt},
        {bPersonBirthMonTxt, bPersonBirthDayTxt, bPersonJusoTxt, bPersonBirthYearTxt},
        {bPersonBirthDayTxt, bPersonJusoTxt, bPersonJusoTxt, bPersonBirthMonTxt},
        {bPersonJusoTxt, bPersonJuso2Txt, bPersonJuso2Txt, bPersonBirthYearTxt},
        {bPersonJuso2Txt, bOrderTelTxt, bOrderTelTxt, bPersonJusoTxt},
        {bOrderTelTxt, PsnInputCmd, PsnInputCmd, nullptr},
    };
    for (const Move& m : moves) {
        if (m.box != b)
            continue;
        QWidget* to = nullptr;
        if (keyCode == vbKeyReturn)
            to = m.enter;
        else if (keyCode == vbKeyDown)
            to = m.down;
        else if (keyCode == vbKeyUp)
            to = m.up;
        else if (keyCode == vbKeyEscape)
            to = b == aaPerson_NumTxt ? static_cast<QWidget*>(PsnCancel1Cmd) : PsnCancel2Cmd;
        // Only the focus moves: Enter or Esc lands on a button without pressing it. A null target,
        // as for Up in the recommender box, leaves the focus where it is. Moving on makes the box
        // left behind run Box_LostFocus.
        if (to)
            to->setFocus();
    }
}

// Brings the text into its final form when the box is left, so the buttons, which take the focus
// when clicked or reached by key, read cleaned values.
void CstOneMoaFrm::Box_LostFocus(QLineEdit* b)
{
    platform::SetBackColor(b, platform::kWinWhite);
    const QString t = b->text();
    // A value outside the limits becomes an empty text, not the nearest limit: month 2 stays 2,
    // month 13 or 0 is emptied.
    const auto inRange = [](int32_t v, int32_t lo, int32_t hi) {
        return v >= lo && v <= hi ? QString::number(v) : QString();
    };
    if (b == bSalesPointTxt) {
        // Shown with separators once left; the text is the window's own, not a change to read.
        const QString shown = FmtMoney(AmountBoxValue(b, kSalesPointBox), 1);
        // Blocks textChanged, which would otherwise send the text with separators through
        // TakeAmountBoxChange as if it had been typed.
        const QSignalBlocker quiet(b);
        b->setText(shown);
        // With the signal blocked the amount box routines have not seen the new text, so it is
        // given to them here.
        KeepAmountBoxText(b, shown);
    } else if (b == bPersonBirthYearTxt)
        b->setText(CurToText(Currency::fromInt(WholeNumber(CleanTextWidth(t, 4))), 1));
    else if (b == bPersonBirthMonTxt)
        b->setText(inRange(WholeNumber(CleanTextWidth(t, 2)), 1, 12));
    else if (b == bPersonBirthDayTxt)
        b->setText(inRange(WholeNumber(CleanTextWidth(t, 2)), 1, 31));
    else if (b == bPersonJusoTxt || b == bPersonJuso2Txt)
        b->setText(CleanTextWidth(t, 100));
    else
        b->setText(CleanTextWidth(t, 20));
    // Saved each time this box is left, changed or not, and after the clean-up above, so the
    // setting holds the same text as the box.
    if (b == bOrderTelTxt) {
        OrderTelText = b->text().trimmed();
        SaveOrderTel();
    }
}

// Sees the events of the text boxes before they do. Returning true uses an event up; anything else
// goes on to the box.
bool CstOneMoaFrm::eventFilter(QObject* watched, QEvent* e)
{
    auto* b = qobject_cast<QLineEdit*>(watched);
    // Until buildControls has filled boxes_ no box qualifies, so events during construction take
    // the normal way.
    if (!b || std::find(boxes_.begin(), boxes_.end(), b) == boxes_.end())
        return QDialog::eventFilter(watched, e);
    // Focus events are not used up: the box still needs them for its own cursor and selection.
    if (e->type() == QEvent::FocusIn)
        Box_GotFocus(b);
    else if (e->type() == QEvent::FocusOut)
        Box_LostFocus(b);
    else if (e->type() == QEvent::KeyPress) {
        // Box_KeyDown compares Windows key codes, so Qt's key is translated first.
        const int key = platform::WindowsKeyCode(static_cast<QKeyEvent*>(e));
        Box_KeyDown(b, key);
        // The moving keys are used up here; Esc must not close the window.
        return key == platform::vbKeyReturn || key == platform::vbKeyEscape || key == platform::vbKeyUp
               || key == platform::vbKeyDown;
    }
    return QDialog::eventFilter(watched, e);
}

// Ties the window's name to a function that opens it. The window is created anew for every
// opening, so Form_Load reads the customer current at that moment, and it is gone once closed:
// what must outlast it lies in OneMoaMember or the settings.
void RegisterMemberWindow()
{
    RegisterModalWindow(QStringLiteral("CstOneMoaFrm"), [](QWidget* parent) {
        CstOneMoaFrm w(parent);
        platform::ShowModal(w);
    });
}
