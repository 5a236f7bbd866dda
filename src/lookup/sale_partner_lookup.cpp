// frmTrsHelp "거래처코드조회" (sales screen's account box): the sales screen's partner lookup; F1..F8 set the price level.
// unity: alone
#include "lookup/sale_partner_lookup.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "lookup/lookup_family.h"
#include "lookup/partner_query.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/fit_columns.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "screen/screen_state.h"
#include "ui/keypad_params.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kPurchaseBack = 0x00C0FFC0;   // light green
constexpr uint32_t kPsnFore = 0x00FF00FF;        // magenta
constexpr uint32_t kEditBack = 0x0080FFFF;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kMarkedBack = 14535134;
constexpr uint32_t kUnmarkedBack = 14016463;

const char16_t* const kRangeCaptions[] = {u"가", u"나", u"다", u"라", u"마", u"바", u"사", u"아",
                                          u"자", u"차", u"카", u"타", u"파", u"하", u"A",  u"#"};
// Labels by level 0..7.
const char16_t* const kLevelCaptions[] = {u"기본->[ F8 ]", u"판A가->[ F1 ]", u"판B가->[ F2 ]", u"판C가->[ F3 ]",
                                          u"특A가->[ F4 ]", u"특B가->[ F5 ]", u"특C가->[ F6 ]", u"지정A->[ F7 ]"};
// Parallel to kLevelCaptions: entry 0 belongs to level 0 on F8, entries 1 to 7 to the levels on F1
// to F7. Change both tables together.
const char* const kLevelNames[] = {"lblD", "lblA", "lblB", "lblC", "lblSA", "lblSB", "lblSC", "lblJI"};

// OpenQuickLookup reads the same two settings after its partner lookup, so a tick in this window
// also decides the price level there.
const QString kAutoKey = QStringLiteral("TrsHelpPriceAutoSelect_Pos");
const QString kPrisKey = QStringLiteral("TrsHelpPricePrisSelect_Pos");

} // namespace

// Builds the widgets, connects them, puts the event filter on the children and calls Form_Load
// last, because that fills the grid and sets the option buttons and check boxes made here.
frmTrsHelp::frmTrsHelp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTrsHelp"));
    setWindowTitle(QStringLiteral("거래처코드조회"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    // Order and side buttons share one array, numbered 1 to 3 and 4 to 6, so the callbacks
    // subtract their base: button 2 gives order 1, button 6 gives side 2.
    LookupOptions(this, top, {u"번호", u"거래처", u"성명"}, QStringLiteral("TrsHelp%1Opt"), 1, TrsHelpOpt.data(),
                  [this](int i) { OrderOption(i - 1); }, QStringLiteral("Frame1"));
    LookupOptions(this, top, {u"전체", u"매입", u"매출"}, QStringLiteral("TrsHelp%1Opt"), 4, TrsHelpOpt.data(),
                  [this](int i) { SideOption(i - 4); }, QStringLiteral("Frame2"));
    TrsAutoChk = new QCheckBox(QStringLiteral("거래처가격자동"), this);
    TrsAutoChk->setObjectName(QStringLiteral("TrsAutoChk"));
    TrsPrisChk = new QCheckBox(QStringLiteral("거래처지정#A가"), this);
    TrsPrisChk->setObjectName(QStringLiteral("TrsPrisChk"));
    // Stored at every change under the logged-in user, so cancelling the window does not undo a
    // tick.
    connect(TrsAutoChk, &QCheckBox::toggled, this, [this](bool on) { PutEnvironment(LoginUser.LogID, kAutoKey, on ? 1 : 0); });
    connect(TrsPrisChk, &QCheckBox::toggled, this, [this](bool on) { PutEnvironment(LoginUser.LogID, kPrisKey, on ? 1 : 0); });
    top->addWidget(TrsAutoChk);
    top->addWidget(TrsPrisChk);
    layout->addLayout(top);

    auto* levels = new QGridLayout;
    // Screen order follows the keys F1 to F8, which puts level 0 last. With four to a row, level 5
    // (k = 4) starts the second row.
    const int levelOrder[] = {1, 2, 3, 4, 5, 6, 7, 0};
    for (int k = 0; k < 8; ++k) {
        const int level = levelOrder[k];
        auto* l = new QLabel(QString::fromUtf16(kLevelCaptions[level]), this);
        l->setObjectName(QString::fromLatin1(kLevelNames[level]));
        l->setAutoFillBackground(true);
        l->installEventFilter(this);
        LevelLbl[std::size_t(level)] = l;
        levels->addWidget(l, k / 4, k % 4);
    }
    layout->addLayout(levels);

    auto* ranges = new QHBoxLayout;
    for (int r = 1; r <= 16; ++r) {
        // Tool buttons: one syllable needs no push button's width.
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf16(kRangeCaptions[r - 1]));
        static const char* const names[] = {"cmdGa", "cmdNa", "cmdDa", "cmdLa", "cmdMa", "cmdBa", "cmdSa", "cmdAh",
                                            "cmdJa", "cmdCh", "cmdKa", "cmdTa", "cmdPa", "cmdHa", "cmdAl", "cmdSp"};
        b->setObjectName(QString::fromLatin1(names[r - 1]));
        // A click leaves the keyboard where it was, so the list or the search box keeps receiving
        // keys.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(36, 30);
        // r is captured by value because the click comes long after the loop variable has gone.
        connect(b, &QToolButton::clicked, this, [this, r] { RangeButton(r); });
        RangeCmd[std::size_t(r)] = b;
        ranges->addWidget(b);
    }
    layout->addLayout(ranges);

    auto* search = new QHBoxLayout;
    auto* label1 = new QLabel(QStringLiteral(" 찾아보기"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    TrsStartTxt = new QLineEdit(this);
    TrsStartTxt->setObjectName(QStringLiteral("TrsStartTxt"));
    TrsSeekCmd = new QPushButton(QStringLiteral("찾기"), this);
    TrsSeekCmd->setObjectName(QStringLiteral("TrsSeekCmd"));
    KeyBoarCmd = new QPushButton(QStringLiteral("KBD"), this);
    KeyBoarCmd->setObjectName(QStringLiteral("KeyBoarCmd"));
    auto* label2 = new QLabel(QStringLiteral("Spc"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    auto* label3 = new QLabel(QStringLiteral("F12"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    for (QWidget* w : std::initializer_list<QWidget*>{label1, TrsStartTxt, TrsSeekCmd, KeyBoarCmd, label2, label3})
        search->addWidget(w);
    layout->addLayout(search);

    vaSpread1 = new platform::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setMaxCols(10);
    const char16_t* headers[] = {u"번호", u"거래처명", u"성명", u"업종", u"담당", u"TcdKey", u"PcdKey", u"", u"가격", u"비고"};
    const double widths[] = {7, 18.5, 7, 7, 7, 0, 0, 0, 6, 0};
    for (int c = 1; c <= 10; ++c) {
        vaSpread1->setColHeader(c, QString::fromUtf16(headers[c - 1]));
        // A width of 0 means "leave it alone": columns 6 to 8 are hidden by Form_Load, and column
        // 10 keeps the grid's own width.
        if (widths[c - 1] > 0)
            vaSpread1->setColWidthUnits(c, widths[c - 1]);
    }
    // Partner numbers and names whole: the widths follow what the list holds.
    platform::FitColumnsToText(vaSpread1);
    layout->addWidget(vaSpread1, 1);

    auto* buttons = new QHBoxLayout;
    TrsInputCmd = new QPushButton(QStringLiteral("확  인+"), this);
    TrsInputCmd->setObjectName(QStringLiteral("TrsInputCmd"));
    TrsCancelCmd = new QPushButton(QStringLiteral("취  소-"), this);
    TrsCancelCmd->setObjectName(QStringLiteral("TrsCancelCmd"));
    // Push buttons in a QDialog are auto-default, so Enter could click one of them. Here Enter
    // belongs to the list and the search box.
    for (QPushButton* b : {TrsSeekCmd, KeyBoarCmd, TrsInputCmd, TrsCancelCmd})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(TrsInputCmd);
    buttons->addWidget(TrsCancelCmd);
    layout->addLayout(buttons);

    connect(TrsSeekCmd, &QPushButton::clicked, this, [this] {
        FindTrsText();
        FocusList();
    });
    connect(KeyBoarCmd, &QPushButton::clicked, this, &frmTrsHelp::KeyBoarCmd_Click);
    connect(TrsInputCmd, &QPushButton::clicked, this, &frmTrsHelp::PickPartner);
    connect(TrsCancelCmd, &QPushButton::clicked, this, &frmTrsHelp::Cancel);
    connect(TrsStartTxt, &QLineEdit::textChanged, this, &frmTrsHelp::TextChanged);
    // The clicked cell is not passed on; PickPartner works from the active row.
    connect(vaSpread1, &QTableWidget::cellDoubleClicked, this, [this] { PickPartner(); });
    connect(vaSpread1, &platform::SpreadGrid::Click, this, [this](int, int) { AutoPriceLevel(); });

    // Reaches only children that exist by now, so a widget added later needs its own call. The
    // level labels already have the filter, but Qt does not run the same filter twice for one
    // object.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    Form_Load();
}

frmTrsHelp::~frmTrsHelp() = default;

// Prepares the grid, restores the price options and turns the request in HelpParams into the first
// listing.
void frmTrsHelp::Form_Load()
{
    vaSpread1->setMaxRows(1);
    vaSpread1->setRowHeightUnits(-1, 15);
    // Whole columns locked: the rows each listing adds are locked with them.
    vaSpread1->setRow(-1);
    for (int c = 1; c <= vaSpread1->maxCols(); ++c) {
        vaSpread1->setCol(c);
        vaSpread1->setLock(true);
    }
    // Columns 6 and 7 hold the keys as text; PickPartner does not read them but takes the key from
    // rowKeys_.
    for (int c = 6; c <= 8; ++c) {
        vaSpread1->setCol(c);
        vaSpread1->setColHidden(true);
    }
    // Only marks the label. SalePriceLevel keeps its value on opening unless the fixed-price box
    // turns out to be ticked below.
    fChkSet(0);
    // The two price options; ticking a box stores its option again, as a cashier's tick does.
    if (GetEnvInt(LoginUser.LogID, kAutoKey) == 1)
        TrsAutoChk->setChecked(true);
    if (GetEnvInt(LoginUser.LogID, kPrisKey) == 1)
        TrsPrisChk->setChecked(true);
    if (TrsPrisChk->isChecked())
        ChooseLevel(7);

    // Set before anything can be picked, so that every way of closing without a pick reports 0.
    HelpParams.Result = 0;
    trsOrder_ = HelpParams.Mode;
    trsSide_ = HelpParams.Side;
    trsPsnKey_ = HelpParams.PsnKey;
    trsText_ = HelpParams.Text;
    // The side option's query runs in the requested order with the handed-in text (and uses it
    // up); the order option's query then lists again without it.
    const int sideOpt = trsSide_ == 1 ? 5 : trsSide_ == 2 ? 6 : 4;
    TrsHelpOpt[std::size_t(sideOpt)]->setChecked(true);
    // A requested order of 0 becomes 1, by partner name. The side option above has already run
    // with the unchanged value, so this affects the second listing only.
    if (trsOrder_ == 0)
        trsOrder_ = 1;
    const int orderOpt = trsOrder_ == 1 ? 2 : trsOrder_ == 2 ? 3 : 1;
    // A radio button that is already checked emits nothing when checked again, so its handler has
    // to be called directly or the listing would not run.
    if (TrsHelpOpt[std::size_t(orderOpt)]->isChecked())
        OrderOption(orderOpt - 1);
    else
        TrsHelpOpt[std::size_t(orderOpt)]->setChecked(true);
}

// Remembers the order for later side changes and lists with range 0, which drops a consonant range
// chosen before.
void frmTrsHelp::OrderOption(int order)
{
    trsOrder_ = int16_t(order);
    PartnerQueryRun(order, 0);
}

void frmTrsHelp::SideOption(int side)
{
    // Must be set before the query, because PartnerQueryRun takes the side from this member and
    // not as an argument.
    trsSide_ = int16_t(side);
    if (trsOrder_ >= 0 && trsOrder_ <= 2)
        PartnerQueryRun(trsOrder_, 0);
}

// Reads the order from the buttons and does not store the range, so the next order or side change
// lists all initials again.
void frmTrsHelp::RangeButton(int range)
{
    const int order = TrsHelpOpt[1]->isChecked() ? 0 : TrsHelpOpt[2]->isChecked() ? 1 : 2;
    PartnerQueryRun(order, range);
}

// Runs one listing and rebuilds the grid together with rowKeys_ and rowNumbers_. Grid row 1 stays
// empty and record i sits in row i + 1, while the vectors use index i: the first record is row 2,
// index 1. PickPartner depends on this offset.
void frmTrsHelp::PartnerQueryRun(int order, int range)
{
    // trsText_ is passed by reference and comes back empty, so a handed-in text filters a single
    // listing.
    const PartnerStatement st = PartnerQuery(order, trsSide_, trsText_, range);
    Recordset rs;
    int count = 0;
    try {
        count = RsOpen(MainConn, rs, st.Sql, st.Args);
    } catch (const PosError& e) {
        // The list stays empty; the cashier sees why.
        vaSpread1->setMaxRows(0);
        vaSpread1->setMaxRows(1);
        rowKeys_.assign(1, Currency());
        rowNumbers_.assign(1, Currency());
        ShowFailure(QStringLiteral("거래처를 찾지 못했습니다. 다시 찾으십시오."), QStringLiteral("frmTrsHelp"), e, windowTitle(),
                    platform::vbCritical);
        return;
    }
    platform::SpreadGrid& g = *vaSpread1;
    platform::GridBatch batch(g);
    g.setMaxRows(0);
    g.setMaxRows(count + 1);
    g.setRowHeightUnits(-1, 15);
    // One entry for each grid row, with zero at index 0 for the empty row.
    rowKeys_.assign(std::size_t(count) + 1, Currency());
    rowNumbers_.assign(std::size_t(count) + 1, Currency());
    auto put = [&g](int row, int col, const QString& text) {
        g.setRow(row);
        g.setCol(col);
        g.setValue(text);
    };
    int i = 1;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++i) {
        const int row = i + 1;
        const int io = int(CurNz(rs.value(QStringLiteral("TcdIO"))).toInt64HalfEven());
        const Currency no = CurNz(rs.value(QStringLiteral("TcdNo")));
        const Currency key = CurNz(rs.value(QStringLiteral("TcdKey")));
        const Currency pcdKey = CurNz(rs.value(QStringLiteral("PcdKey")));
        rowKeys_[std::size_t(i)] = key;
        rowNumbers_[std::size_t(i)] = no;
        // Passing 1 keeps the "~" off here; the purchase branch below adds it, so purchase partner
        // 1234567 shows as "234567~".
        put(row, 1, PartnerNumberText(no, 1));
        put(row, 2, StrNz(rs.value(QStringLiteral("TcdName"))));
        put(row, 3, StrNz(rs.value(QStringLiteral("TcdPsn"))));
        put(row, 4, StrNz(rs.value(QStringLiteral("TcdUpjong"))));
        put(row, 5, StrNz(rs.value(QStringLiteral("PcdName"))));
        put(row, 6, key.toString());
        put(row, 7, pcdKey.toString());
        put(row, 9, PartnerClassText(int(CurNz(rs.value(QStringLiteral("TcdSel2"))).toInt64HalfEven())));
        // Zero means no person was asked for. Without that test, partners with nobody in charge
        // could match, since the outer join gives them no PcdKey.
        if (!trsPsnKey_.isZero() && pcdKey == trsPsnKey_)
            for (int c = 1; c <= g.maxCols(); ++c) {
                g.setRow(row);
                g.setCol(c);
                g.setForeColor(kPsnFore);
            }
        if (io == 0) {
            g.setRow(row);
            g.setCol(1);
            // value() reads the current cell, so row and column 1 must be set first. The loop
            // after it changes only the column.
            g.setValue(g.value() + u'~');
            for (int c = 1; c <= g.maxCols(); ++c) {
                g.setCol(c);
                g.setBackColor(kPurchaseBack);
            }
        }
    }
    RsClose(rs);
}

// Searches the displayed text of the column that matches the checked order, so "42" finds
// "000042". Without a match the active row stays where it is.
void frmTrsHelp::FindTrsText()
{
    int col = 0;
    if (TrsHelpOpt[1]->isChecked())
        col = 1;
    else if (TrsHelpOpt[2]->isChecked())
        col = 2;
    else if (TrsHelpOpt[3]->isChecked())
        col = 3;
    if (col == 0)
        return;
    platform::SpreadGrid& g = *vaSpread1;
    const QString text = TrsStartTxt->text().trimmed();
    // Starts below the active row and does not wrap, so repeating a find moves on to the next
    // match. An empty text matches any row and simply steps one down.
    for (int r = g.activeRow() + 1; r <= g.maxRows(); ++r) {
        g.setRow(r);
        g.setCol(col);
        if (g.text().trimmed().contains(text, Qt::CaseInsensitive)) {
            g.setAction(platform::SpreadGrid::ActionActiveCell);
            return;
        }
    }
}

// Hands the active row's key and whole number to the caller through HelpParams and closes with
// Result 1. The empty row 1 counts as a pick too and gives a zero key and number.
void frmTrsHelp::PickPartner()
{
    const int row = vaSpread1->activeRow();
    // With no active row the window stays open and Result is left alone.
    if (row < 1) {
        HelpParams.Key = Currency();
        SetHelpNumber(Currency());
        trsPicked_ = 0;
        return;
    }
    // The row's whole number: the list shows only its last six digits.
    const std::size_t i = std::size_t(row - 1);
    HelpParams.Key = i < rowKeys_.size() ? rowKeys_[i] : Currency();
    SetHelpNumber(i < rowNumbers_.size() ? rowNumbers_[i] : Currency());
    trsPicked_ = 1;
    HelpParams.Result = 1;
    accept();
}

void frmTrsHelp::Cancel()
{
    HelpParams.Result = 0;
    reject();
}

// Repaints all eight labels so that exactly one is framed; an index outside 0 to 7 changes
// nothing. The sale's price level is not touched here.
void frmTrsHelp::fChkSet(int index)
{
    if (index < 0 || index > 7)
        return;
    for (int l = 0; l <= 7; ++l) {
        QLabel* lbl = LevelLbl[std::size_t(l)];
        lbl->setFrameStyle(l == index ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
        platform::SetBackColor(lbl, l == index ? kMarkedBack : kUnmarkedBack);
    }
    marked_ = index;
}

// Takes effect at once and not on the pick, so cancelling keeps the chosen level. The value is
// stored without a range check: callers must pass 0 to 7.
void frmTrsHelp::ChooseLevel(int level)
{
    fChkSet(level);
    SalePriceLevel = level;
}

// Makes the price level follow the active row while the automatic box is ticked. It runs on list
// clicks, key releases, list focus and Enter in the search box, so a level chosen by hand lasts
// until the next of these.
void frmTrsHelp::AutoPriceLevel()
{
    if (!TrsAutoChk->isChecked())
        return;
    QString cls;
    const int row = vaSpread1->activeRow();
    if (row >= 1) {
        vaSpread1->setRow(row);
        vaSpread1->setCol(9);
        cls = vaSpread1->text().trimmed();
    }
    // Reset first, so that a row whose class has no level, such as "소#A" or an empty one, does not
    // inherit the level of the row before.
    ChooseLevel(0);
    if (const int level = PriceLevelOfClass(cls); level != 0)
        ChooseLevel(level);
}

void frmTrsHelp::KeyBoarCmd_Click()
{
    if (ShowKeyPad(this)) {
        // Row 1 becomes active before the find, which starts one row below, so the search covers
        // the list from its first record.
        vaSpread1->setRow(1);
        vaSpread1->setCol(1);
        vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
        TrsStartTxt->setText(KeyPadParams.Text);
        TrsSeekCmd->click();
    } else {
        TrsStartTxt->clear();
        FocusText();
    }
}

void frmTrsHelp::TextChanged(const QString& text)
{
    if (!text.trimmed().isEmpty())
        return;
    // Blanks alone are replaced by an empty text. That emits textChanged again, and the nested
    // call does the reset below.
    if (!text.isEmpty()) {
        TrsStartTxt->setText(QString());
        return;
    }
    // The next find starts at the first record.
    vaSpread1->setRow(1);
    vaSpread1->setCol(1);
    vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
}

// The bold header shows that the list has the keyboard; the focus events in eventFilter switch it.
void frmTrsHelp::HeaderBold(bool bold)
{
    QFont f = vaSpread1->horizontalHeader()->font();
    f.setBold(bold);
    vaSpread1->horizontalHeader()->setFont(f);
}

void frmTrsHelp::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // As in the other pickers, the list has the keys at once, on the first partner (row 1 is the
    // empty row): Up, Down and Enter work without a click. With no window manager nobody else
    // gives the window the keyboard.
    vaSpread1->setRow(vaSpread1->maxRows() >= 2 ? 2 : 1);
    vaSpread1->setCol(1);
    vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
    activateWindow();
    // Comes after the active row is set, because focus arriving in the list runs AutoPriceLevel on
    // that row. With both boxes ticked, the row's level thus replaces the 7 from Form_Load.
    FocusList();
}

void frmTrsHelp::FocusList() { vaSpread1->setFocus(Qt::OtherFocusReason); }
void frmTrsHelp::FocusText() { TrsStartTxt->setFocus(Qt::OtherFocusReason); }

// Handles the keys that work wherever the focus is. True means the key is used up and goes no
// further.
bool frmTrsHelp::Form_KeyDown(int keyCode)
{
    using namespace platform;
    if (keyCode >= vbKeyF1 && keyCode <= vbKeyF7) {
        // The function key codes are consecutive, so F3 gives level 3.
        ChooseLevel(keyCode - vbKeyF1 + 1);
        return true;
    }
    switch (keyCode) {
    case vbKeyF8:
        ChooseLevel(0);
        return true;
    case vbKeyEscape:
        reject();   // the result stays at the 0 of the opening
        return true;
    // This key and the next act even while the search box has the focus, because the filter asks
    // this method first.
    case vbKeyAdd:
        PickPartner();
        return true;
    case vbKeySubtract:
        Cancel();
        return true;
    default:
        return false;
    }
}

bool frmTrsHelp::Grid_KeyDown(int keyCode)
{
    using namespace platform;
    switch (keyCode) {
    case vbKeyReturn:
        PickPartner();
        return true;
    // Both keys lead to the search box. F12 also leads back from there, whereas a blank typed in
    // the box is left to the box.
    case vbKeySpace:
    case vbKeyF12:
        FocusText();
        return true;
    default:
        return false;
    }
}

bool frmTrsHelp::Text_KeyDown(int keyCode)
{
    using namespace platform;
    if (keyCode == vbKeyReturn) {
        // The focus stays in the box, so another Enter finds the next match; the find button moves
        // to the list instead. The level is updated by hand because the active row moved without a
        // list event.
        FindTrsText();
        AutoPriceLevel();
        return true;
    }
    if (keyCode == vbKeyF12) {
        FocusList();
        return true;
    }
    return false;
}

// Sees the children's events before they do. Window-wide keys are tried first, then those of the
// list or the search box; whatever is not used up continues to the widget.
bool frmTrsHelp::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int code = platform::WindowsKeyCode(static_cast<QKeyEvent*>(event));
        if (Form_KeyDown(code))
            return true;
        if (watched == vaSpread1 && Grid_KeyDown(code))
            return true;
        if (watched == TrsStartTxt && Text_KeyDown(code))
            return true;
        break;
    }
    case QEvent::KeyRelease:
        // Done on release because an arrow key has moved the active row only after its press was
        // handled.
        if (watched == vaSpread1)
            AutoPriceLevel();
        break;
    case QEvent::FocusIn:
        if (watched == vaSpread1) {
            HeaderBold(true);
            AutoPriceLevel();
        } else if (watched == TrsStartTxt) {
            platform::SetBackColor(TrsStartTxt, kEditBack);
        }
        break;
    case QEvent::FocusOut:
        if (watched == vaSpread1)
            HeaderBold(false);
        else if (watched == TrsStartTxt)
            platform::SetBackColor(TrsStartTxt, kWhite);
        break;
    // Labels have no click signal, so releasing the mouse over one chooses its level. The label's
    // position in LevelLbl is the level itself.
    case QEvent::MouseButtonRelease:
        for (int l = 0; l <= 7; ++l)
            if (watched == LevelLbl[std::size_t(l)]) {
                ChooseLevel(l);
                return true;
            }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Covers keys delivered to the dialog itself, which has no filter on it. Escape is taken here
// before QDialog's own handling.
void frmTrsHelp::keyPressEvent(QKeyEvent* e)
{
    if (Form_KeyDown(platform::WindowsKeyCode(e)))
        return;
    QDialog::keyPressEvent(e);
}
