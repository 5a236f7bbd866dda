/*
 * Gives a modal list window its common life: load, moving about, picking and closing. A derived
 * window builds its columns and rows with the functions here and then calls FamilyLoad, which
 * notes the design widths before the saved ones are applied. Keys come in through the event filter
 * and go to the handler of the grid or of the search box; both lead to the same moves, Pick or
 * Cancel. The answer travels in the shared HelpParams: Pick lets PickRow fill it and sets Result
 * to 1, and done puts Result back to 0 for a close without a pick.
 */
#include "lookup/lookup_family.h"

#include "platform/colors.h"
#include "platform/fit_columns.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "screen/screen_state.h"
#include "ui/col_size.h"
#include "ui/grid_routines.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

namespace {

constexpr uint32_t kEditBack = 0x0080FFFF;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr int kPageRows = 18;

} // namespace

LookupHelpForm::LookupHelpForm(const QString& name, QWidget* parent) : QDialog(parent), name_(name)
{
    setObjectName(name);
    setModal(true);
    // The grid and the reset button must exist before the derived constructor runs, since
    // SetColumns and MakePickRow use them. FamilyLoad cannot be called here: there are no columns
    // yet whose widths could be noted.
    vaSpread1 = new platform::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    InitColsRtn = new QPushButton(QStringLiteral("초기"), this);
    InitColsRtn->setObjectName(QStringLiteral("InitColsRtn"));
    InitColsRtn->setAutoDefault(false);
    connect(InitColsRtn, &QPushButton::clicked, this, &LookupHelpForm::InitColsRtn_Click);
}

// Call it once the columns and the layout stand, because it measures both.
void LookupHelpForm::FamilyLoad()
{
    // Lowering the guard is the sign that the window loaded: OpenGuardedLookup takes a guard still
    // up after the call as a failed load.
    HelpParams.Guard = 0;
    HelpParams.Result = 0;
    closingWithPick_ = 0;
    // Entry 0 stays unused so that the index is the grid's column number, which counts from 1;
    // designPixels counts from 0 like the header sections.
    designWidths_.assign(std::size_t(vaSpread1->maxCols()) + 1, 0.0);
    std::vector<int> designPixels;
    for (int c = 1; c <= vaSpread1->maxCols(); ++c) {
        designWidths_[std::size_t(c)] = vaSpread1->colWidthUnits(c);
        designPixels.push_back(vaSpread1->columnWidth(c - 1));
    }
    // Has to follow the loop above. Otherwise the reset would bring back the saved widths, and no
    // column would differ from its design in the fit below.
    LoadColSize(*vaSpread1, name_);
    // The list shows its columns at their widths where the screen has the room.
    const int need = vaSpread1->horizontalHeader()->length() + vaSpread1->verticalHeader()->sizeHint().width() +
                     vaSpread1->verticalScrollBar()->sizeHint().width() + 2 * vaSpread1->frameWidth();
    const QScreen* screen = this->screen();
    // Keeps 48 pixels of the screen free. With 1280 available and a need of 1500 the minimum
    // becomes 1232, and the rest is reached by scrolling.
    const int room = screen ? screen->availableGeometry().width() - 48 : need;
    vaSpread1->setMinimumWidth(std::min(need, room));
    adjustSize();
    // A stored width off the design is one the cashier set and stands; the other columns show
    // codes and names whole and give way where empty, whatever the list holds.
    platform::FitColumnsToText(vaSpread1, {}, platform::ColumnsOffDesign(vaSpread1, designPixels));
    // Set last, after adjustSize: a default QSize is invalid, and until then resizeEvent lets any
    // size through.
    designSize_ = size();
}

// A size other than the stored one is undone by resize, which brings a further resize event; that
// one matches and ends the round.
void LookupHelpForm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The window keeps its designed size.
    if (designSize_.isValid() && e->size() != designSize_)
        resize(designSize_);
}

// A window is activated again whenever the focus returns to it, for instance after a box above it
// closes. The guard test and ActivatedWithoutGuard therefore run many times, and an override must
// cope with that.
bool LookupHelpForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        if (HelpParams.Guard == 1) {
            // A second opening on its way up: this one gives way.
            HelpParams.Guard = 0;
            HelpParams.Result = 0;
            close();
            return true;
        }
        ActivatedWithoutGuard();
    }
    return QDialog::event(e);
}

QHBoxLayout* LookupHelpForm::MakeNavButtons(const QString& prefix)
{
    auto* row = new QHBoxLayout;
    const struct {
        const char* name;
        const char16_t* caption;
        void (LookupHelpForm::*move)();
    } buttons[] = {{"HomeCmd", u"처음", &LookupHelpForm::MoveHome},   {"PgupCmd", u"PUp", &LookupHelpForm::MovePageUp},
                   {"UpCmd", u"위로", &LookupHelpForm::MoveUp},       {"DnCmd", u"아래", &LookupHelpForm::MoveDown},
                   {"PgdnCmd", u"PDn", &LookupHelpForm::MovePageDown}, {"EndCmd", u"끝에", &LookupHelpForm::MoveEnd}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf16(b.caption), this);
        button->setObjectName(prefix + QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        // The click leaves the focus where it is, and the move then puts it on the grid. On an
        // empty grid the move returns early, so the focus stays put.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, b.move);
        row->addWidget(button);
    }
    return row;
}

// widths needs at least as many entries as headers: the two lists are walked together and only the
// end of headers is tested.
void LookupHelpForm::SetColumns(std::initializer_list<const char16_t*> headers, std::initializer_list<double> widths)
{
    vaSpread1->setMaxCols(int(headers.size()));
    int c = 1;
    auto width = widths.begin();
    for (const char16_t* header : headers) {
        vaSpread1->setColHeader(c, QString::fromUtf16(header));
        if (*width > 0)
            vaSpread1->setColWidthUnits(c, *width);
        ++c;
        ++width;
    }
}

QHBoxLayout* LookupHelpForm::MakePickRow(const QString& navPrefix, const QString& pickPrefix, QPushButton*& enter,
                                         QPushButton*& input, QPushButton*& cancel)
{
    auto* row = MakeNavButtons(navPrefix);
    const auto make = [&](const char* name, const QString& caption) {
        return LookupButton(this, (pickPrefix + QString::fromLatin1(name)).toLatin1().constData(), caption);
    };
    enter = make("EnterCmd", QStringLiteral("선택"));
    input = make("InputCmd", QStringLiteral("확인"));
    cancel = make("CancelCmd", QStringLiteral("취소"));
    // The constructor made InitColsRtn but gave it no place; it gets one here.
    for (QPushButton* b : {InitColsRtn, enter, input, cancel})
        row->addWidget(b);
    connect(enter, &QPushButton::clicked, this, &LookupHelpForm::Pick);
    connect(input, &QPushButton::clicked, this, &LookupHelpForm::Pick);
    connect(cancel, &QPushButton::clicked, this, &LookupHelpForm::Cancel);
    connect(vaSpread1, &QTableWidget::cellDoubleClicked, this, [this] { Pick(); });
    return row;
}

QHBoxLayout* LookupHelpForm::MakeSearchRow(const QString& prefix, QLineEdit*& box, QPushButton*& seek)
{
    auto* row = new QHBoxLayout;
    auto* label1 = new QLabel(QStringLiteral(" 찾아보기"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    box = new QLineEdit(this);
    box->setObjectName(prefix + QStringLiteral("StartTxt"));
    seek = LookupButton(this, (prefix + QStringLiteral("SeekCmd")).toLatin1().constData(), QStringLiteral("찾기"),
                        QStringLiteral("Enter,F4(PgDn),F2,F3"));
    row->addWidget(label1);
    row->addWidget(box);
    row->addWidget(seek);
    return row;
}

QCheckBox* LookupCheck(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QGroupBox* LookupOptions(QWidget* owner, QHBoxLayout* row, std::initializer_list<const char16_t*> captions,
                         const QString& namePattern, int first, QRadioButton** store,
                         const std::function<void(int)>& chosen, const QString& boxName)
{
    auto* box = new QGroupBox(owner);
    if (!boxName.isEmpty())
        box->setObjectName(boxName);
    auto* inner = new QHBoxLayout(box);
    int number = first;
    for (const char16_t* caption : captions) {
        auto* o = new QRadioButton(QString::fromUtf16(caption), box);
        o->setObjectName(namePattern.arg(number));
        inner->addWidget(o);
        // store is indexed by the option number itself, so it must reach first plus the number of
        // captions minus 1. Two groups of three with first 1 and 4 fill entries 1 to 6 of one
        // array and leave entry 0 alone.
        store[number] = o;
        // toggled also fires for the button that loses the selection, hence the test of on. It
        // fires for setChecked in code too, so chosen can run while the window is still loading.
        QObject::connect(o, &QRadioButton::toggled, owner, [chosen, number](bool on) {
            if (on)
                chosen(number);
        });
        ++number;
    }
    row->addWidget(box);
    return box;
}

QPushButton* LookupButton(QWidget* parent, const char* name, const QString& caption, const QString& tip)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter could then press
    // it instead of doing what the grid or the search box wants.
    b->setAutoDefault(false);
    b->setToolTip(tip);
    return b;
}

// Installs the filter on the box alone; a window that wants GridKeyDown has to install it on its
// grid itself.
void LookupHelpForm::WatchSearchBox(QLineEdit* box, std::function<void()> find)
{
    searchBox_ = box;
    find_ = std::move(find);
    box->installEventFilter(this);
}

// True makes the event filter swallow the key, so QDialog's own answer to Esc and Enter does not
// run as well.
bool LookupHelpForm::ListKeyDown(int code)
{
    using namespace platform;
    switch (code) {
    case vbKeyEscape: Cancel(); return true;
    case vbKeyReturn: Pick(); return true;
    case vbKeyHome: MoveHome(); return true;
    case vbKeyEnd: MoveEnd(); return true;
    default: return false;
    }
}

bool LookupHelpForm::TextKeyDown(int code)
{
    using namespace platform;
    switch (code) {
    case vbKeyEscape: Cancel(); return true;
    case vbKeyReturn:
        if (find_)
            find_();
        return true;
    // MoveUp and MoveDown end by focusing the grid, so the box has to take the focus back.
    case vbKeyF2: MoveUp(); searchBox_->setFocus(Qt::OtherFocusReason); return true;
    case vbKeyF3: MoveDown(); searchBox_->setFocus(Qt::OtherFocusReason); return true;
    case vbKeyF4:
    case vbKeyPageDown: Pick(); return true;
    default: return false;
    }
}

bool LookupHelpForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int code = platform::WindowsKeyCode(static_cast<QKeyEvent*>(event));
        if (watched == vaSpread1 && GridKeyDown(code))
            return true;
        // searchBox_ is null until WatchSearchBox has run, and TextKeyDown uses it without a test
        // of its own.
        if (watched == searchBox_ && searchBox_ && TextKeyDown(code))
            return true;
    }
    // The colour follows the focus itself, so F2 and F3 switch it off and on again as the focus
    // goes to the grid and back. The events are passed on, not consumed.
    if (watched == searchBox_ && searchBox_) {
        if (event->type() == QEvent::FocusIn)
            platform::SetBackColor(searchBox_, kEditBack);
        else if (event->type() == QEvent::FocusOut)
            platform::SetBackColor(searchBox_, kWhite);
    }
    return QDialog::eventFilter(watched, event);
}

// A row outside the grid is ignored, so callers may ask for row 1 of a list that could be empty.
// The action works on the row and column set just before it, so the three calls keep their order.
void LookupHelpForm::MakeActive(int row)
{
    if (row < 1 || row > vaSpread1->maxRows())
        return;
    vaSpread1->setRow(row);
    vaSpread1->setCol(1);
    vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
}

void LookupHelpForm::FocusGrid() { vaSpread1->setFocus(Qt::OtherFocusReason); }

void LookupHelpForm::MoveHome()
{
    if (vaSpread1->maxRows() < 1)
        return;
    MakeActive(1);
    FocusGrid();
}

void LookupHelpForm::MoveEnd()
{
    if (vaSpread1->maxRows() < 1)
        return;
    MakeActive(vaSpread1->maxRows());
    FocusGrid();
}

void LookupHelpForm::MoveUp()
{
    if (vaSpread1->maxRows() < 1)
        return;
    // On row 1 the active row stays, but the grid still gets the focus.
    if (vaSpread1->activeRow() >= 2)
        MakeActive(vaSpread1->activeRow() - 1);
    FocusGrid();
}

void LookupHelpForm::MoveDown()
{
    if (vaSpread1->maxRows() < 1)
        return;
    if (vaSpread1->activeRow() < vaSpread1->maxRows())
        MakeActive(vaSpread1->activeRow() + 1);
    FocusGrid();
}

void LookupHelpForm::MovePageUp()
{
    // Single steps stop by themselves at the edge: from row 10, nine reach row 1 and the other
    // nine change nothing.
    for (int i = 0; i < kPageRows; ++i)
        MoveUp();
}

void LookupHelpForm::MovePageDown()
{
    for (int i = 0; i < kPageRows; ++i)
        MoveDown();
}

// Starting below the active row lets a repeated search walk from match to match; it does not wrap
// at the end. Cells 000042, ABC and DEF make the line "000042 ABC DEF ", so "ABC DEF" is found
// across two columns but "abc" is not. An empty text is in every line and moves one row down.
void LookupHelpForm::FindInList(const QString& text, const std::vector<int>& cols, int activeCol)
{
    platform::SpreadGrid& g = *vaSpread1;
    for (int r = std::max(0, g.activeRow()) + 1; r <= g.maxRows(); ++r) {
        QString line;
        for (int c : cols)
            line += GridGet(g, r, c) + u' ';
        if (line.contains(text, Qt::CaseSensitive)) {
            g.setRow(r);
            g.setCol(activeCol);
            g.setAction(platform::SpreadGrid::ActionActiveCell);
            return;
        }
    }
}

void LookupHelpForm::InitColsRtn_Click()
{
    if (platform::MsgBox(QStringLiteral("칼럼 사이즈를 초기화할까요 ?"), platform::vbYesNo | platform::vbQuestion, windowTitle()) !=
        platform::vbYes)
        return;
    // The second test covers columns for which no design width was noted, as before FamilyLoad has
    // run.
    for (int c = 1; c <= vaSpread1->maxCols() && c < int(designWidths_.size()); ++c)
        vaSpread1->setColWidthUnits(c, designWidths_[std::size_t(c)]);
    // As a list opened without stored widths: fitted to what it holds.
    platform::FitColumnsToText(vaSpread1);
}

void LookupHelpForm::Pick()
{
    if (!PickRow())
        return;
    HelpParams.Result = 1;
    // Must be set before accept, which runs done: with the flag still 0, done would take the
    // Result back.
    closingWithPick_ = 1;
    accept();
}

void LookupHelpForm::Cancel()
{
    HelpParams.Result = 0;
    reject();
}

// accept, reject and the window's close button all come through here. The flag is tested rather
// than Result because a box opened from this window writes the same HelpParams.Result and may have
// left it at 1.
void LookupHelpForm::done(int r)
{
    if (closingWithPick_ == 0)
        HelpParams.Result = 0;
    UnloadStep();
    // Widths are saved after a cancel too, under the name FamilyLoad reads them back with.
    SaveColSize(*vaSpread1, name_);
    QDialog::done(r);
}
