// unity: alone
#include "lookup/gds_set_fme.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/sql_text.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "lookup/lookup_open.h"
#include "platform/colors.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "screen/screen_state.h"
#include "ui/amount_box_change.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Runs the goods lookup's search conditions: edit boxes, the condition record behind them, and the
// queries that turn a typed number into a key. The editable boxes are watched by eventFilter,
// which passes keys to BoxKeyDown and a lost focus to Leave. Leave tidies the box, reads the boxes
// into the record, shows them again and, for a partner or department box, fetches key and name.
// Code that changes a shown value in the record has to call ShowGoodsConditions before the focus
// moves, or the next Leave overwrites it with the old text. Searching and closing are left to the
// owner through two signals.
constexpr uint32_t kEditBack = 0x0080FFFF;
// Leave paints this back over the kEditBack that a box gets while it has the focus.
constexpr uint32_t kWhite = 0x00FFFFFF;

// The goods number parts, the partner and the department parts: whole numbers read whole or
// refused, plain digits, empty for 0; a minus sign alone waits for its digits, a typed point for
// its decimals, which are dropped when the box is left. Past the box's own limit (any number of
// up to fourteen digits) a number becomes 0 when the box is left, without a word.
constexpr int64_t kConditionNumberMost = 99999999999999;
// The change handler and AmountBoxValue are given this same shape, so typing and reading back
// follow one set of limits. The tighter limit of a single box is applied in Leave.
const AmountBoxShape kConditionNumberBox{
    .range = {-Currency::fromInt(kConditionNumberMost), Currency::fromInt(kConditionNumberMost), 0, true},
    .blank = 1,
    .keepEmpty = true,
    .grouped = false,
    .keepsPoint = true};

// Zero stands for "no condition" and shows as a blank box, which is also how Leave displays a
// refused number.
QString NumberBoxText(Currency value)
{
    return value.isZero() ? QString() : value.toString();
}

// The digit, sign and point keys that replace a number box's text as its first key.
bool TypesOver(int code)
{
    // These are Windows key codes, not characters, as delivered by platform::WindowsKeyCode. The
    // range 96 to 111 already takes in 107 and 109.
    return (code >= 48 && code <= 57) || code == 43 || code == 45 || code == 46 || code == 107 || code == 109
           || code == 189 || (code >= 96 && code <= 111);
}

} // namespace

// The first row found decides; name may be null when the caller needs just the key. Failures are
// not caught here, PartnerByNumber reports them.
Currency PartnerKeyOfNumber(Currency number, QString* name)
{
    const Recordset rs = MainConn.query(QStringLiteral("Select TcdKey, TcdName From TrsCode Where TcdNo = ?"), {number});
    if (name)
        *name = rs.recordCount() > 0 ? StrNz(rs.value(QStringLiteral("TcdName"))) : QString();
    return rs.recordCount() > 0 ? CurNz(rs.value(QStringLiteral("TcdKey"))) : Currency();
}

// The number is looked up within its category, so the same number under 101 and 102 is asked for
// separately. Without a row the name is set empty, which clears an earlier one.
Currency ExtCodeKeyOfNumber(int category, Currency number, QString* name)
{
    const Recordset rs = MainConn.query(QStringLiteral("Select EcdKey, EcdName From ExtCode Where EcdIO = ? And EcdNo = ?"),
                                        {category, number});
    if (name)
        *name = rs.recordCount() > 0 ? StrNz(rs.value(QStringLiteral("EcdName"))) : QString();
    return rs.recordCount() > 0 ? CurNz(rs.value(QStringLiteral("EcdKey"))) : Currency();
}

// Keeps a reference to the record, so the record has to outlive the panel. The boxes start blank
// and the radio groups unchecked: ClearGoodsConditions and ShowGoodsConditions give them their
// first state.
GdsSetPanel::GdsSetPanel(GdsSetConditionsRec& record, QWidget* parent) : QGroupBox(QStringLiteral("조회조건"), parent), rec_(record)
{
    setObjectName(QStringLiteral("GdsSetFme"));
    auto* grid = new QGridLayout(this);
    auto box = [this](const char* name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        // Without the filter a box would have no type-over, no Enter or arrow movement and no
        // storing when it is left.
        b->installEventFilter(this);
        return b;
    };
    auto button = [this](const char16_t* caption, const char* name) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Inside a dialog an auto-default button would answer Enter, which here moves from box to
        // box.
        b->setAutoDefault(false);
        return b;
    };
    auto readOnly = [this](const char* name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setReadOnly(true);
        // The names are results, not input: they stay out of the tab order and get no event
        // filter.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    GdsSetGnameTxt = box("GdsSetGnameTxt");
    GdsSetGname1Txt = box("GdsSetGname1Txt");
    GdsSetGkygTxt = box("GdsSetGkygTxt");
    GdsSetGbarTxt = box("GdsSetGbarTxt");
    GdsSetGno1Txt = box("GdsSetGno1Txt");
    GdsSetGno2Txt = box("GdsSetGno2Txt");
    GdsSetTnoTxt = box("GdsSetTnoTxt");
    GdsSetTnameTxt = readOnly("GdsSetTnameTxt");
    BarSizeLbl = new QLabel(this);
    BarSizeLbl->setObjectName(QStringLiteral("BarSizeLbl"));
    GdsSetThelpCmd = button(u"매입처", "GdsSetThelpCmd");
    // The last widget of a grid row carries the row++, so a widget added to a row has to go before
    // it.
    int row = 0;
    grid->addWidget(button(u"상품명", "GdsSetGNhelpCmd"), row, 0);
    grid->addWidget(GdsSetGnameTxt, row, 1, 1, 2);
    grid->addWidget(GdsSetGname1Txt, row++, 3, 1, 2);
    grid->addWidget(button(u"규격", "GdsSetGKhelpCmd"), row, 0);
    grid->addWidget(GdsSetGkygTxt, row++, 1, 1, 4);
    grid->addWidget(button(u"바코드", "GdsSetGBhelpCmd"), row, 0);
    grid->addWidget(GdsSetGbarTxt, row, 1, 1, 3);
    grid->addWidget(BarSizeLbl, row++, 4);
    grid->addWidget(button(u"No", "GdsSetGnoCmd"), row, 0);
    grid->addWidget(GdsSetGno1Txt, row, 1);
    grid->addWidget(GdsSetGno2Txt, row++, 2);
    grid->addWidget(GdsSetThelpCmd, row, 0);
    grid->addWidget(GdsSetTnoTxt, row, 1);
    grid->addWidget(GdsSetTnameTxt, row++, 2, 1, 3);
    const char16_t* deptCaptions[] = {u"부문1", u"부문2", u"부문3"};
    for (int d = 0; d < 3; ++d) {
        // The temporary byte array behind constData lives until the end of this statement, long
        // enough because button copies the name into a QString.
        GdsSetBhelpCmd[std::size_t(d)] = button(deptCaptions[d], QStringLiteral("GdsSetB%1helpCmd").arg(d + 1).toLatin1().constData());
        grid->addWidget(GdsSetBhelpCmd[std::size_t(d)], row, 0);
        for (int p = 0; p < 3; ++p) {
            // Boxes are numbered straight through the departments: the third part of department 2
            // is 3 * 1 + 2 = 5. Leave and BoxKeyDown go back with index / 3 + 1 and index % 3.
            const int i = 3 * d + p;
            GdsSetB1noTxt[std::size_t(i)] = box("GdsSetB1noTxt");
            // The nine boxes share one object name, so this property is what tells them apart.
            // Boxes without it count as index -1 elsewhere.
            GdsSetB1noTxt[std::size_t(i)]->setProperty("Index", i);
            grid->addWidget(GdsSetB1noTxt[std::size_t(i)], row, 1 + p);
        }
        GdsSetBnameTxt[std::size_t(d)] = readOnly(QStringLiteral("GdsSetB%1nameTxt").arg(d + 1).toLatin1().constData());
        grid->addWidget(GdsSetBnameTxt[std::size_t(d)], row++, 4);
        connect(GdsSetBhelpCmd[std::size_t(d)], &QPushButton::clicked, this, [this, d] { DepartmentHelp(d + 1); });
    }

    // Radio buttons exclude each other within one parent, so the time spans need a group box of
    // their own.
    TrsMonFme = new QGroupBox(this);
    TrsMonFme->setObjectName(QStringLiteral("TrsMonFme"));
    auto* mon = new QHBoxLayout(TrsMonFme);
    const char16_t* spans[] = {u"F1 (전체상품)", u"F2 (3개월이내거래상품)", u"F3 (6개월이내거래상품)", u"F4 (12개월이내거래상품)"};
    const char* spanNames[] = {"TrsMon0Opt", "TrsMon3Opt", "TrsMon6Opt", "TrsMon12Opt"};
    for (int i = 0; i < 4; ++i) {
        auto* o = new QRadioButton(QString::fromUtf16(spans[i]), TrsMonFme);
        o->setObjectName(QString::fromLatin1(spanNames[i]));
        TrsMonOpt[std::size_t(i)] = o;
        mon->addWidget(o);
    }
    grid->addWidget(TrsMonFme, row++, 0, 1, 5);

    auto* groups = new QHBoxLayout;
    GdsSeltChk = new QCheckBox(QStringLiteral("분류"), this);
    GdsSeltChk->setObjectName(QStringLiteral("GdsSeltChk"));
    groups->addWidget(GdsSeltChk);
    const char16_t* frames[] = {u"중요상품", u"선택상품", u"단종상품"};
    const char16_t* choices[] = {u"전체", u"On", u"Off"};
    for (int g = 0; g < 3; ++g) {
        // A separate parent per group keeps the three choices independent; with the panel as
        // common parent, checking one would uncheck the others.
        auto* frame = new QGroupBox(QString::fromUtf16(frames[g]), this);
        auto* l = new QHBoxLayout(frame);
        for (int i = 0; i < 3; ++i) {
            auto* o = new QRadioButton(QString::fromUtf16(choices[i]), frame);
            o->setObjectName(QStringLiteral("GdsSelt%1Opt").arg(g + 1));
            o->setProperty("Index", i);
            GdsSeltOpt[std::size_t(g)][std::size_t(i)] = o;
            l->addWidget(o);
        }
        groups->addWidget(frame);
    }
    grid->addLayout(groups, row++, 0, 1, 5);

    auto* commands = new QHBoxLayout;
    commands->addWidget(new QLabel(QStringLiteral("{ PageDn --> 확인 }"), this));
    GdsSetEnterCmd = button(u"확인", "GdsSetEnterCmd");
    GdsSetExitCmd = button(u"닫기", "GdsSetExitCmd");
    commands->addWidget(GdsSetEnterCmd);
    commands->addWidget(GdsSetExitCmd);
    grid->addLayout(commands, row, 0, 1, 5);

    connect(GdsSetEnterCmd, &QPushButton::clicked, this, &GdsSetPanel::applyRequested);
    connect(GdsSetExitCmd, &QPushButton::clicked, this, &GdsSetPanel::exitRequested);
    connect(GdsSetThelpCmd, &QPushButton::clicked, this, &GdsSetPanel::GdsSetThelpCmd_Click);
    // Has to run after the boxes are created, since isNumberBox compares against the member
    // pointers.
    for (QLineEdit* b : findChildren<QLineEdit*>())
        if (isNumberBox(b))
            connect(b, &QLineEdit::textChanged, this, [b] { TakeAmountBoxChange(b, kConditionNumberBox); });
    // textChanged also fires for setText, so the length follows when ShowGoodsConditions fills the
    // box, not just while typing.
    connect(GdsSetGbarTxt, &QLineEdit::textChanged, this, [this](const QString& text) {
        const int n = LenByte(text.trimmed());
        BarSizeLbl->setText(n == 0 ? QString() : QString::number(n));
    });
}

GdsSetPanel::~GdsSetPanel()
{
    // A box losing the focus as the window goes must not write to a record that is gone.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->removeEventFilter(this);
}

// Resets the record and the buttons but not the edit boxes; ResetGoodsConditions shows the cleared
// record afterwards. The :: picks the free function, which this method's own name would otherwise
// hide.
void GdsSetPanel::ClearGoodsConditions()
{
    ::ClearGoodsConditions(rec_);
    TrsMonOpt[0]->setChecked(true);
    GdsSeltChk->setChecked(false);
    for (auto& group : GdsSeltOpt)
        group[0]->setChecked(true);
}

// Copies the record to the boxes and queries nothing. A partner or department name is cleared here
// when its number is 0; otherwise the name of the last lookup stays.
void GdsSetPanel::ShowGoodsConditions()
{
    GdsSetGnameTxt->setText(rec_.SetGname.trimmed());
    // The second name word is shown and read like the first: a cleared record clears its box.
    GdsSetGname1Txt->setText(rec_.SetGname1.trimmed());
    GdsSetGkygTxt->setText(rec_.SetGkyg.trimmed());
    GdsSetGbarTxt->setText(rec_.SetGbar.trimmed());
    GdsSetGno1Txt->setText(NumberBoxText(rec_.SetGno1));
    GdsSetGno2Txt->setText(NumberBoxText(rec_.SetGno2));
    GdsSetTnoTxt->setText(NumberBoxText(rec_.SetTno));
    if (rec_.SetTno.isZero())
        GdsSetTnameTxt->clear();
    const Currency numbers[] = {rec_.SetB1no, rec_.SetB2no, rec_.SetB3no};
    for (int d = 0; d < 3; ++d) {
        // Padded to ten digits and cut 3 + 3 + 4: 10020003 becomes 0010020003, then 001, 002 and
        // 0003, shown as 1, 2 and 3. A part of 0 shows blank.
        const QString ten = (QStringLiteral("0000000000") + numbers[d].truncate().toString()).right(10);
        const int parts[] = {ten.left(3).toInt(), ten.mid(3, 3).toInt(), ten.mid(6, 4).toInt()};
        for (int p = 0; p < 3; ++p)
            GdsSetB1noTxt[std::size_t(3 * d + p)]->setText(parts[p] == 0 ? QString() : QString::number(parts[p]));
        if (parts[0] == 0 && parts[1] == 0 && parts[2] == 0)
            GdsSetBnameTxt[std::size_t(d)]->clear();
    }
}

// Takes in all boxes, not just the one being left. The partner and department keys are not
// touched; they change in PartnerByNumber and ExtCodeByNumber.
void GdsSetPanel::ReadGoodsConditions()
{
    rec_.SetGname = GdsSetGnameTxt->text().trimmed();
    rec_.SetGname1 = GdsSetGname1Txt->text().trimmed();
    rec_.SetGkyg = GdsSetGkygTxt->text().trimmed();
    rec_.SetGbar = GdsSetGbarTxt->text().trimmed();
    rec_.SetGno1 = AmountBoxValue(GdsSetGno1Txt, kConditionNumberBox);
    rec_.SetGno2 = AmountBoxValue(GdsSetGno2Txt, kConditionNumberBox);
    rec_.SetTno = AmountBoxValue(GdsSetTnoTxt, kConditionNumberBox);
    Currency* numbers[] = {&rec_.SetB1no, &rec_.SetB2no, &rec_.SetB3no};
    for (int d = 0; d < 3; ++d) {
        // Left-pads a part with zeros to its fixed width, the reverse of the split in
        // ShowGoodsConditions: 1, 2 and 3 give 001, 002 and 0003, so 10020003. A blank part counts
        // as zeros and keeps the later parts in their places.
        auto part = [this, d](int p, int width) {
            return (QString(width, u'0') + GdsSetB1noTxt[std::size_t(3 * d + p)]->text().trimmed()).right(width);
        };
        *numbers[d] = CurNz(part(0, 3) + part(1, 3) + part(2, 4));
    }
}

// The record is cleared first; shown first, the boxes would keep the old conditions and the next
// Leave would bring them back.
void GdsSetPanel::ResetGoodsConditions()
{
    ClearGoodsConditions();
    ShowGoodsConditions();
}

// Ends the failure here instead of passing it on, so the caller carries on with the key and name
// it had already cleared.
void GdsSetPanel::Report(const std::exception& e)
{
    ShowFailure(QStringLiteral("상품 조건을 읽지 못했습니다. 다시 입력하십시오."), QStringLiteral("GdsSetPanel"), e, title(),
                platform::vbCritical);
}

// Key and name are emptied before the query, so a number that is not found or a failed query
// cannot leave the previous partner's key beside the new number.
void GdsSetPanel::PartnerByNumber()
{
    rec_.SetTkey = Currency();
    GdsSetTnameTxt->clear();
    try {
        QString name;
        rec_.SetTkey = PartnerKeyOfNumber(rec_.SetTno, &name);
        GdsSetTnameTxt->setText(name);
    } catch (const std::exception& e) {
        Report(e);
    }
}

// Takes department 1 to 3, not an array index: 2 uses the slots at index 1 and category 102. Key
// and name are emptied first, as in PartnerByNumber.
void GdsSetPanel::ExtCodeByNumber(int d)
{
    Currency* keys[] = {&rec_.SetB1key, &rec_.SetB2key, &rec_.SetB3key};
    const Currency numbers[] = {rec_.SetB1no, rec_.SetB2no, rec_.SetB3no};
    *keys[d - 1] = Currency();
    GdsSetBnameTxt[std::size_t(d - 1)]->clear();
    try {
        QString name;
        *keys[d - 1] = ExtCodeKeyOfNumber(100 + d, numbers[d - 1], &name);
        GdsSetBnameTxt[std::size_t(d - 1)]->setText(name);
    } catch (const std::exception& e) {
        Report(e);
    }
}

// HelpParams also holds the goods lookup's own request, so the fields changed here are saved, set
// for the partner window and put back at the end. The picked number has to be taken from it while
// it still belongs to that window.
void GdsSetPanel::GdsSetThelpCmd_Click()
{
    // Disabled until the window closes, so a second click cannot open another one over it.
    GdsSetThelpCmd->setEnabled(false);
    const int16_t mode = HelpParams.Mode, side = HelpParams.Side;
    const QString text = HelpParams.Text;
    const Currency psnKey = HelpParams.PsnKey;
    HelpParams.Mode = 1;
    HelpParams.Text.clear();
    HelpParams.Side = 1;
    HelpParams.PsnKey = Currency();
    const bool picked = OpenGuardedLookup(QStringLiteral("TrsHelpFrm"), this) == 1;
    if (picked)
        rec_.SetTno = HelpParams.Number;
    // Shown before the focus moves: leaving the box reads it back.
    ShowGoodsConditions();
    // Runs after a cancelled window too, so key and name are fetched again for the number that
    // stayed.
    PartnerByNumber();
    (picked ? GdsSetB1noTxt[0] : GdsSetTnoTxt)->setFocus(Qt::OtherFocusReason);
    GdsSetThelpCmd->setEnabled(true);
    HelpParams.Mode = mode;
    HelpParams.Side = side;
    HelpParams.Text = text;
    HelpParams.PsnKey = psnKey;
}

// Works like GdsSetThelpCmd_Click, with the category telling the window which department to list:
// 3 asks for category 103. The fields are put back after the picked number is stored.
void GdsSetPanel::DepartmentHelp(int d)
{
    QPushButton* button = GdsSetBhelpCmd[std::size_t(d - 1)];
    button->setEnabled(false);
    const int16_t mode = HelpParams.Mode, category = HelpParams.Category;
    const QString text = HelpParams.Text;
    const int16_t n1 = HelpParams.NumberPart1, n2 = HelpParams.NumberPart2, n3 = HelpParams.NumberPart3;
    HelpParams.Mode = 1;
    HelpParams.Text.clear();
    HelpParams.Category = int16_t(100 + d);
    HelpParams.NumberPart1 = HelpParams.NumberPart2 = HelpParams.NumberPart3 = 0;
    Currency* numbers[] = {&rec_.SetB1no, &rec_.SetB2no, &rec_.SetB3no};
    const bool picked = OpenGuardedLookup(QStringLiteral("ExtHelpFrm"), this) == 1;
    if (picked)
        *numbers[d - 1] = HelpParams.Number;
    // Has to come before the focus change below: a Leave would otherwise read the old parts from
    // the boxes and overwrite the picked number.
    ShowGoodsConditions();
    ExtCodeByNumber(d);
    // After a pick the focus goes to the first box of the next department, index 3 or 6, and after
    // department 3 to the confirm button. Without a pick it returns to the first box of this one.
    QWidget* next = !picked ? static_cast<QWidget*>(GdsSetB1noTxt[std::size_t(3 * (d - 1))])
                    : d == 1 ? static_cast<QWidget*>(GdsSetB1noTxt[3])
                    : d == 2 ? static_cast<QWidget*>(GdsSetB1noTxt[6]) : GdsSetEnterCmd;
    next->setFocus(Qt::OtherFocusReason);
    button->setEnabled(true);
    HelpParams.Mode = mode;
    HelpParams.Text = text;
    HelpParams.Category = category;
    HelpParams.NumberPart1 = n1;
    HelpParams.NumberPart2 = n2;
    HelpParams.NumberPart3 = n3;
}

GoodsPanelChoices GdsSetPanel::Choices() const
{
    GoodsPanelChoices c;
    // Starts at 1 because option 0 means all goods and leaves MonthSpan at the default of
    // GoodsPanelChoices. Options 1, 2 and 3 give 0, 1 and 2.
    for (int i = 1; i <= 3; ++i)
        if (TrsMonOpt[std::size_t(i)]->isChecked())
            c.MonthSpan = int16_t(i - 1);
    c.HeadersOnly = GdsSeltChk->isChecked();
    // The button's position is the value: 0 for all, 1 for On, 2 for Off.
    int16_t* groups[] = {&c.Important, &c.Selected, &c.Discontinued};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 3; ++i)
            if (GdsSeltOpt[std::size_t(g)][std::size_t(i)]->isChecked())
                *groups[g] = int16_t(i);
    return c;
}

// Decides between number and text treatment in the constructor, Leave and BoxKeyDown. A new number
// box has to be listed here, or it gets neither the change handler nor the range check.
bool GdsSetPanel::isNumberBox(QObject* w) const
{
    return w == GdsSetGno1Txt || w == GdsSetGno2Txt || w == GdsSetTnoTxt
           || std::find(GdsSetB1noTxt.begin(), GdsSetB1noTxt.end(), w) != GdsSetB1noTxt.end();
}

// Stores a box that is being left. The lookups at the end read the number from the record, so the
// box has to be corrected and read back before them.
void GdsSetPanel::Leave(QLineEdit* box)
{
    platform::SetBackColor(box, kWhite);
    if (!isNumberBox(box)) {
        box->setText(SqlText(box->text(), 0));
        ReadGoodsConditions();
        ShowGoodsConditions();
        return;
    }
    const int index = box->property("Index").isValid() ? box->property("Index").toInt() : -1;
    // The partner number may have six digits, the last part of a department four, the rest three.
    // The goods number boxes have index -1, and -1 % 3 is -1, so they fall to 999.
    const int top = box == GdsSetTnoTxt ? 999999 : index % 3 == 2 ? 9999 : 999;
    Currency v = AmountBoxValue(box, kConditionNumberBox);
    // A negative or too large number becomes 0 and so a blank box: 1000 in a three-digit box is
    // dropped, not cut to 100.
    if (v < Currency() || v > Currency::fromInt(top))
        v = Currency();
    box->setText(NumberBoxText(v));
    ReadGoodsConditions();
    ShowGoodsConditions();
    // Index 5 gives 5 / 3 + 1, department 2. The goods number boxes match neither branch, as no
    // key belongs to them.
    if (box == GdsSetTnoTxt)
        PartnerByNumber();
    else if (index >= 0)
        ExtCodeByNumber(index / 3 + 1);
}

// Moving the focus makes Qt send FocusOut to the old box, and that runs Leave, so nothing is
// stored here.
void GdsSetPanel::MoveFocus(QLineEdit* box, int code)
{
    using namespace platform;
    auto b = [this](int i) -> QWidget* { return GdsSetB1noTxt[std::size_t(i)]; };
    // Enter, Down, Up.
    struct Step {
        QWidget* from;
        QWidget* enter;
        QWidget* down;
        QWidget* up;
    };
    // Enter visits the boxes in turn, while Down skips the rest of a row: from b(1) Enter goes to
    // b(2) and Down to b(3). Up steps back inside a department, but from its first box goes to the
    // first box above.
    const Step steps[] = {
        {GdsSetGnameTxt, GdsSetGname1Txt, GdsSetGkygTxt, GdsSetGnameTxt},
        {GdsSetGname1Txt, GdsSetGkygTxt, GdsSetGkygTxt, GdsSetGnameTxt},
        {GdsSetGkygTxt, GdsSetGbarTxt, GdsSetGbarTxt, GdsSetGnameTxt},
        {GdsSetGbarTxt, GdsSetGno1Txt, GdsSetTnoTxt, GdsSetGkygTxt},
        {GdsSetGno1Txt, GdsSetGno2Txt, GdsSetTnoTxt, GdsSetGbarTxt},
        {GdsSetGno2Txt, GdsSetTnoTxt, GdsSetTnoTxt, GdsSetGno1Txt},
        {GdsSetTnoTxt, b(0), b(0), GdsSetGbarTxt},
        {b(0), b(1), b(3), GdsSetTnoTxt}, {b(1), b(2), b(3), b(0)}, {b(2), b(3), b(3), b(1)},
        {b(3), b(4), b(6), b(0)},         {b(4), b(5), b(6), b(3)}, {b(5), b(6), b(6), b(4)},
        {b(6), b(7), GdsSetEnterCmd, b(3)}, {b(7), b(8), GdsSetEnterCmd, b(6)}, {b(8), GdsSetEnterCmd, GdsSetEnterCmd, b(7)},
    };
    for (const Step& s : steps)
        if (s.from == box) {
            // A code other than Enter or Down counts as Up; BoxKeyDown passes just these three.
            QWidget* to = code == vbKeyReturn ? s.enter : code == vbKeyDown ? s.down : s.up;
            to->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// Returns true when the key is used up, which keeps it from the line edit; false lets the box
// handle it as normal typing.
bool GdsSetPanel::BoxKeyDown(QLineEdit* box, int code)
{
    using namespace platform;
    const bool textBox = box == GdsSetGnameTxt || box == GdsSetGname1Txt || box == GdsSetGkygTxt || box == GdsSetGbarTxt;
    const int index = box->property("Index").isValid() ? box->property("Index").toInt() : -1;
    if (isNumberBox(box)) {
        LastKeyChar = QString(QChar(code));
        // The first key after entering a box replaces its number: with 123 shown, 5 gives 5. The
        // box is emptied before the line edit inserts the digit. If another key came first,
        // KeyTyped is already 1 and the old text stays.
        if (KeyTyped == 0 && TypesOver(code))
            box->clear();
    }
    KeyTyped = 1;
    switch (code) {
    case vbKeyEscape:
        emit exitRequested();
        return true;
    case vbKeyPageDown:
        // The box is stored first, then the search runs: not left to the order of Qt's focus events.
        Leave(box);
        emit applyRequested();
        return true;
    case vbKeyReturn:
    case vbKeyDown:
    case vbKeyUp:
        MoveFocus(box, code);
        return true;
    default:
        break;
    }
    // F1 to F4 pick the time span from the text boxes, F3 being option 2. The number boxes are
    // left out because F1 opens a lookup in the partner and department boxes.
    if (code >= vbKeyF1 && code <= vbKeyF4 && textBox) {
        TrsMonOpt[std::size_t(code - vbKeyF1)]->setChecked(true);
        return true;
    }
    if (code == vbKeyF1 && box == GdsSetTnoTxt) {
        GdsSetThelpCmd_Click();
        return true;
    }
    // Index 7 gives 7 / 3 + 1, department 3. A goods number box has index -1 and lets F1 pass.
    if (code == vbKeyF1 && index >= 0) {
        DepartmentHelp(index / 3 + 1);
        return true;
    }
    return false;
}

bool GdsSetPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && box->parent() == this) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (BoxKeyDown(box, platform::WindowsKeyCode(static_cast<QKeyEvent*>(event))))
                return true;
            break;
        case QEvent::FocusIn:
            // Arms the type-over again for each visit to a box.
            KeyTyped = 0;
            platform::SetBackColor(box, kEditBack);
            break;
        // Breaks out instead of returning true, so the line edit still gets the event and can
        // finish its own focus handling.
        case QEvent::FocusOut:
            Leave(box);
            break;
        default:
            break;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}
