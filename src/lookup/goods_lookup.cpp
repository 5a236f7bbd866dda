// GdsHelpFrm "상품 코드 조회" (quick goods search, goods settings): the goods lookup by name, barcode or conditions, with a partner's prices.
// unity: alone
#include "lookup/goods_lookup.h"

#include "db/word_index.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/text_split.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "lookup/gds_set_fme.h"
#include "lookup/lookup_open.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/fit_columns.h"
#include "platform/grid.h"
#include "lookup/direct_go.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/key_lookups.h"
#include "slips/text_date_routines.h"
#include "ui/col_size.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Back colour of GdsStartTxt while it has the focus; eventFilter sets it on FocusIn and puts
// kWhite back on FocusOut.
constexpr uint32_t kEditBack = 0x0080FFFF;
constexpr uint32_t kWhite = 0x00FFFFFF;
const QString kFormName = QStringLiteral("GdsHelpFrm");

GdsHelpLinks DefaultLinks()
{
    GdsHelpLinks l;
    // On a cancelled or unopened dialog this returns false and leaves text and parsedNumber
    // untouched, so a caller may look at them only after true.
    l.DirectGo = [](QWidget* parent, QString& text, Currency& parsedNumber) {
        if (!OpenDirectGo(parent) || DirectGoResult.Ok != 1) {
            return false;
        }
        text = DirectGoResult.Text;
        parsedNumber = DirectGoResult.Number;
        return true;
    };
    l.LoadColSize = [](platform::SpreadGrid& grid, const QString& name) { LoadColSize(grid, name); };
    l.SaveColSize = [](platform::SpreadGrid& grid, const QString& name) { SaveColSize(grid, name); };
    return l;
}

// One set of links for the whole process, shared by all windows of this class; a change through
// SetGdsHelpLinks also reaches a window already open, since the links are fetched again at each
// use.
GdsHelpLinks g_links = DefaultLinks();

// Runs a step whose failure must not stop the caller, such as saving column widths while closing.
// Exceptions derived from std::exception are swallowed; anything else thrown still passes through.
void Ignore(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

GdsHelpLinks& gdsHelpLinks() { return g_links; }

// A link left empty gets its default back, not the one set before it. Passing a GdsHelpLinks with
// all three empty therefore restores the defaults.
void SetGdsHelpLinks(const GdsHelpLinks& links)
{
    const GdsHelpLinks d = DefaultLinks();
    g_links.DirectGo = links.DirectGo ? links.DirectGo : d.DirectGo;
    g_links.LoadColSize = links.LoadColSize ? links.LoadColSize : d.LoadColSize;
    g_links.SaveColSize = links.SaveColSize ? links.SaveColSize : d.SaveColSize;
}

GdsHelpFrm::GdsHelpFrm(QWidget* parent) : GdsHelpFrm(parent, true) {}

// With load false the controls are built and wired, but Form_Load does not run: no options are
// read, no request is taken from HelpParams and no search starts.
GdsHelpFrm::GdsHelpFrm(QWidget* parent, bool load) : QDialog(parent)
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("상품 코드 조회"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto button = [&](const char16_t* caption, const char* name) {
        auto* b = named(new QPushButton(QString::fromUtf16(caption), this), name);
        // Push buttons inside a QDialog are auto-default, so Enter in the search box would also
        // click one of them. Switched off, Enter is left to StartTxtKeyDown and GridKeyDown.
        b->setAutoDefault(false);
        return b;
    };

    auto* top = new QHBoxLayout;
    const char16_t* orders[] = {u"번호", u"이름", u"바코드", u"최종거래"};
    for (int m = 0; m < 4; ++m) {
        auto* o = new QRadioButton(QString::fromUtf16(orders[m]), this);
        o->setObjectName(QStringLiteral("GdsHelp%1Opt").arg(m + 1));
        // A change of order toggles two radio buttons, the one going off and the one coming on;
        // the test of "on" makes it count once. loaded_ keeps the button that Form_Load checks
        // from being stored as if the cashier had chosen it.
        connect(o, &QRadioButton::toggled, this, [this, m](bool on) {
            if (on && loaded_)
                OrderChanged(m);
        });
        // The index is the search mode itself: 0 number, 1 name, 2 barcode, 3 last trade.
        // Form_Load and the F2, F7 and F8 keys index the array by mode, so the captions must keep
        // this order.
        GdsHelpOpt[std::size_t(m)] = o;
        top->addWidget(o);
    }
    GdsStartChk = named(new QCheckBox(QStringLiteral("상품시작명검색"), this), "GdsStartChk");
    GdsMultiChk = named(new QCheckBox(QStringLiteral("다중검색"), this), "GdsMultiChk");
    GdsMultiChk->setToolTip(QStringLiteral("구분자는Space키"));
    BarStartChk = named(new QCheckBox(QStringLiteral("바코드앞자리검색"), this), "BarStartChk");
    CdeDeltChk = named(new QCheckBox(QStringLiteral("정상상품만검색"), this), "CdeDeltChk");
    GdsPriceChk = named(new QCheckBox(QStringLiteral("지정가+최종가"), this), "GdsPriceChk");
    GdsJegoChk = named(new QCheckBox(QStringLiteral("상품재고조회"), this), "GdsJegoChk");
    // Ties a box to the name its setting is stored under and to its field in Options. The member
    // pointer is resolved when the box is toggled, so the slot works on the Options that Form_Load
    // has assigned by then.
    const std::pair<QCheckBox*, std::pair<const char*, int16_t GoodsHelpOptions::*>> boxes[] = {
        {GdsStartChk, {"GdsHelpStName", &GoodsHelpOptions::OptStartName}},
        {GdsMultiChk, {"GdsHelpMulti", &GoodsHelpOptions::OptMulti}},
        {BarStartChk, {"GdsHelpStBar", &GoodsHelpOptions::OptStartBar}},
        {CdeDeltChk, {"GdsHelpDelt", &GoodsHelpOptions::OptNormalOnly}},
        {GdsPriceChk, {"GdsHelpPrice", &GoodsHelpOptions::OptPrice}},
        {GdsJegoChk, {"GdsHelpJego", &GoodsHelpOptions::OptStock}}};
    auto* opts = new QHBoxLayout;
    for (const auto& [box, what] : boxes) {
        const char* key = what.first;
        int16_t GoodsHelpOptions::*member = what.second;
        // Captured by a name of its own: clang 14 (the fuzz build) cannot capture a structured binding.
        QCheckBox* const check = box;
        connect(check, &QCheckBox::toggled, this, [this, check, key, member] { OptionChanged(check, key, Options.*member); });
        opts->addWidget(box);
    }
    layout->addLayout(top);
    layout->addLayout(opts);

    // The conditions panel and the selected goods lie over the result grid, not beside it.
    GdsSetFme = new GdsSetPanel(GdsSetConditions, this);
    GdsSetFme->hide();
    // The panel lies over the grid, and without a filled background the rows would show through
    // it.
    GdsSetFme->setAutoFillBackground(true);
    TrsMonFme = GdsSetFme->TrsMonFme;
    connect(GdsSetFme, &GdsSetPanel::applyRequested, this, &GdsHelpFrm::GdsSetEnterCmd_Click);
    connect(GdsSetFme, &GdsSetPanel::exitRequested, this, &GdsHelpFrm::GdsSetExitCmd_Click);

    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral(" 찾아보기"), this));
    GdsStartTxt = named(new QLineEdit(this), "GdsStartTxt");
    find->addWidget(GdsStartTxt);
    find->addWidget(new QLabel(QStringLiteral("{ PageDn --> 확인 }"), this));
    GdsSeekCmd = button(u"찾기", "GdsSeekCmd");
    GdsSeekCmd->setToolTip(QStringLiteral("Enter,F4(PgDn),F2,F3"));
    GdsNameCmd = button(u"조", "GdsNameCmd");
    GdsNameCmd->setToolTip(QStringLiteral("Space"));
    PrevSeekCmd = button(u"◀", "PrevSeekCmd");
    NextSeekCmd = button(u"▶", "NextSeekCmd");
    GdsAllsCmd = button(u"전체", "GdsAllsCmd");
    GdsSeltCmd = button(u"조건", "GdsSeltCmd");
    InitColsRtn = button(u"초기", "InitColsRtn");
    for (QWidget* w : std::initializer_list<QWidget*>{GdsSeekCmd, GdsNameCmd, PrevSeekCmd, NextSeekCmd, GdsSeltCmd, GdsAllsCmd, InitColsRtn})
        find->addWidget(w);
    layout->addLayout(find);

    TgsViewFme = named(new QLabel(QStringLiteral("지정가 있는 상품만 조회됨"), this), "TgsViewFme");
    TgsViewFme->hide();
    layout->addWidget(TgsViewFme);

    vaSpread1 = named(new platform::SpreadGrid(this), "vaSpread1");
    DesignGoodsGrid(*vaSpread1);
    layout->addWidget(vaSpread1, 1);
    auto* marks = new QHBoxLayout;
    BuildMarkControls(marks);
    layout->addLayout(marks);
    GdsSeltFme->setAutoFillBackground(true);
    // PlaceOverlays cuts the conditions panel to the grid's size, so the grid must be at least as
    // tall as the panel for all its fields to be reachable.
    vaSpread1->setMinimumHeight(GdsSetFme->sizeHint().height());
    // Room for the 23 columns at their header widths on a 1024-wide screen: no row numbers.
    vaSpread1->verticalHeader()->hide();
    vaSpread1->setMinimumWidth(960);

    auto* bottom = new QHBoxLayout;
    GdsHomeCmd = button(u"처음", "GdsHomeCmd");
    GdsPgupCmd = button(u"PUp", "GdsPgupCmd");
    GdsUpCmd = button(u"위로", "GdsUpCmd");
    GdsDnCmd = button(u"아래", "GdsDnCmd");
    GdsPgdnCmd = button(u"PDn", "GdsPgdnCmd");
    GdsEndCmd = button(u"끝에", "GdsEndCmd");
    CdeInsertCmd = button(u"신규등록", "CdeInsertCmd");
    CdeInsertCmd->setToolTip(QStringLiteral("Shift+F3, Insert"));
    GdsEnterCmd = button(u"선택", "GdsEnterCmd");
    GdsInputCmd = button(u"확인", "GdsInputCmd");
    GdsCancelCmd = button(u"취소", "GdsCancelCmd");
    for (QWidget* w : std::initializer_list<QWidget*>{GdsHomeCmd, GdsPgupCmd, GdsUpCmd, GdsDnCmd, GdsPgdnCmd, GdsEndCmd,
                                                      CdeInsertCmd, GdsEnterCmd, GdsInputCmd, GdsCancelCmd})
        bottom->addWidget(w);
    layout->addLayout(bottom);

    connect(GdsSeekCmd, &QPushButton::clicked, this, [this] {
        FindGoodsText();
        FocusGrid();
    });
    connect(GdsNameCmd, &QPushButton::clicked, this, &GdsHelpFrm::GdsNameCmd_Click);
    connect(PrevSeekCmd, &QPushButton::clicked, this, &GdsHelpFrm::PrevSeekCmd_Click);
    connect(NextSeekCmd, &QPushButton::clicked, this, &GdsHelpFrm::NextSeekCmd_Click);
    connect(GdsAllsCmd, &QPushButton::clicked, this, &GdsHelpFrm::GdsAllsCmd_Click);
    connect(GdsSeltCmd, &QPushButton::clicked, this, &GdsHelpFrm::GdsSeltCmd_Click);
    connect(InitColsRtn, &QPushButton::clicked, this, &GdsHelpFrm::InitColsRtn_Click);
    // In these calls the first argument is the direction and the second the number of rows, so a
    // page is 24 rows. Direction 0 jumps instead: 0 to the first row, 1 to the last.
    connect(GdsHomeCmd, &QPushButton::clicked, this, [this] { Scroll(0, 0); });
    connect(GdsEndCmd, &QPushButton::clicked, this, [this] { Scroll(0, 1); });
    connect(GdsUpCmd, &QPushButton::clicked, this, [this] { Scroll(-1, 1); });
    connect(GdsDnCmd, &QPushButton::clicked, this, [this] { Scroll(1, 1); });
    connect(GdsPgupCmd, &QPushButton::clicked, this, [this] { Scroll(-1, 24); });
    connect(GdsPgdnCmd, &QPushButton::clicked, this, [this] { Scroll(1, 24); });
    // The next page comes when the view or the cursor nears the last row read.
    connect(vaSpread1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { NearListEnd(); });
    connect(vaSpread1, &QTableWidget::currentCellChanged, this, [this] { NearListEnd(); });
    connect(CdeInsertCmd, &QPushButton::clicked, this, &GdsHelpFrm::CdeInsertCmd_Click);
    connect(GdsEnterCmd, &QPushButton::clicked, this, &GdsHelpFrm::GdsInputCmd_Click);
    connect(GdsInputCmd, &QPushButton::clicked, this, &GdsHelpFrm::GdsInputCmd_Click);
    connect(GdsCancelCmd, &QPushButton::clicked, this, &GdsHelpFrm::Cancel);
    connect(vaSpread1, &QTableWidget::cellDoubleClicked, this, [this] { GdsInputCmd_Click(); });
    connect(vaSpread1, &platform::SpreadGrid::KeyDown, this, &GdsHelpFrm::GridKeyDown);
    connect(vaSpread1, &platform::SpreadGrid::KeyPress, this, &GdsHelpFrm::GridKeyPress);

    // Lets eventFilter see keys wherever the focus is, which Shift+F3 needs. The filter reaches
    // the children that exist at this point, so a control created later has to install it itself.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    if (load)
        Form_Load();
}

// Left to Qt, the panel would be deleted in the QWidget destructor, when GdsSetConditions, a
// member of this class, is already gone. Deleting it here also takes it off the child list, so it
// is not deleted twice.
GdsHelpFrm::~GdsHelpFrm()
{
    // The panel writes into this window's condition record: it goes first.
    delete GdsSetFme;
}

// Takes the request from HelpParams, which the caller fills before the window is built, and
// prepares the state the search reads. The steps depend on their order: options and side first,
// then text and partner, then loaded_, and the search last. The Mode the caller gave is replaced
// by the order stored for the user.
void GdsHelpFrm::Form_Load()
{
    HelpParams.Guard = 0;
    HelpParams.Result = 0;
    PickDone = 0;
    // Records the widths as designed, in two forms: widths is filled from index 1 to 100, with 0
    // past the last column, and the returned pixels count from 0. It must run before LoadColSize
    // overwrites the widths, or no column could be recognised as changed by the cashier.
    auto design = [](platform::SpreadGrid& g, std::array<double, 101>& widths) {
        std::vector<int> pixels;
        for (int i = 1; i <= 100; ++i)
            widths[std::size_t(i)] = i <= g.maxCols() ? g.columnWidth(i - 1) : 0;
        for (int c = 0; c < g.maxCols(); ++c)
            pixels.push_back(g.columnWidth(c));
        return pixels;
    };
    const std::vector<int> design1 = design(*vaSpread1, ColWidths1);
    gdsHelpLinks().LoadColSize(*vaSpread1, kFormName);
    const std::vector<int> design2 = design(*vaSpread2, ColWidths2);
    // The suffix gives the second grid a name of its own; with the same name the two grids would
    // overwrite each other's stored widths. done() must save under the same name.
    gdsHelpLinks().LoadColSize(*vaSpread2, kFormName + u'G');
    // A stored width off the design is one the cashier set and stands; the other columns show
    // codes and names whole and give way where empty, whatever the list holds.
    FitColumns(vaSpread1, platform::ColumnsOffDesign(vaSpread1, design1));
    FitColumns(vaSpread2, platform::ColumnsOffDesign(vaSpread2, design2));

    Options = LoadGoodsHelpSettings(LoginUser.LogID);
    HelpParams.Mode = ModeOfStoredOrder(Options.OptOrder);
    // The boxes show the stored options; showing them stores nothing.
    const std::pair<QCheckBox*, int16_t> shown[] = {
        {GdsStartChk, Options.OptStartName}, {GdsMultiChk, Options.OptMulti},    {BarStartChk, Options.OptStartBar},
        {CdeDeltChk, Options.OptNormalOnly}, {GdsPriceChk, Options.OptPrice},    {GdsJegoChk, Options.OptStock}};
    for (const auto& [box, value] : shown) {
        const QSignalBlocker quiet(box);
        box->setChecked(value == 1);
    }
    PricedOnly = 0;
    // Sides 11 and 12 mean side 1 or 2 with the priced goods alone: 12 becomes side 2 with
    // PricedOnly 1. This must come before the tests of Side further down and in the search, which
    // know just 1 and 2.
    if (HelpParams.Side == 11 || HelpParams.Side == 12) {
        HelpParams.Side = int16_t(HelpParams.Side - 10);
        PricedOnly = 1;
    }
    vaSpread1->setRowHeightUnits(-1, 15);
    for (platform::SpreadGrid* g : {vaSpread1, vaSpread2}) {
        g->setRow(-1);
        for (int c = 1; c <= g->maxCols(); ++c) {
            g->setCol(c);
            g->setLock(true);
        }
    }
    vaSpread2->setCol(6);
    vaSpread2->setColHidden(true);
    vaSpread2->setMaxRows(0);

    SearchStarted = 0;
    ExactRequest = 0;
    SearchMode = HelpParams.Mode;
    SearchText = HelpParams.Text;
    if (!SearchText.isEmpty()) {
        SearchStarted = 1;
        bool barcode = false;
        const QString inner = GoodsSearchTextOf(SearchText, &barcode);
        // Marks a request for one barcode. "~8801234567890~" is in barcode form and digits
        // throughout, so it gives 1; a plain 8801234567890 without the marks leaves 0.
        // Form_Activate may then pick a single hit unasked.
        if (barcode && inner == KeepDigits(inner, 0))
            ExactRequest = 1;
    }
    // A mode outside 1 to 3 shows the number button. loaded_ is set further down, so checking the
    // button here neither stores the order nor sorts anything.
    const int opt = SearchMode >= 1 && SearchMode <= 3 ? SearchMode : 0;
    GdsHelpOpt[std::size_t(opt)]->setChecked(true);
    GdsSetFme->ClearGoodsConditions();
    GdsSetFme->ShowGoodsConditions();
    TgoSeltCmd->setEnabled((HelpParams.Side == 1 || HelpParams.Side == 2) && !HelpParams.PartnerKey().isZero());

    PartnerKey = HelpParams.PartnerKey();
    TrsMonFme->setEnabled(false);
    if (!PartnerKey.isZero()) {
        // The lookup returns the partner's number and leaves its record in CstLookupRec, so it has
        // to run before the name is read for the title. When it gives 0, the partner is dropped
        // and the search goes on without one.
        PartnerNo = int32_t(LookupTrsByKey(PartnerKey).toInt64HalfEven());
        if (PartnerNo != 0) {
            setWindowTitle(windowTitle() + QStringLiteral(" ( %1 : %2 )").arg(PartnerNo).arg(CstLookupRec.Name));
            TrsMonFme->setEnabled(true);
        } else {
            PartnerKey = Currency();
        }
    }
    loaded_ = true;
    if (SearchStarted == 1)
        RunGoodsSearch();
    // Taken last, after the grids, options and title are settled. From now on resizeEvent holds
    // the visible window at this size.
    formSize_ = sizeHint();
}

// Both reactions wait for the event loop, so they run after the show or activation is finished;
// Form_Activate may close the window, which must not happen inside the event. A first showing
// usually brings both events, so Form_Activate has to bear being called twice. The timers are tied
// to this and die with the window.
bool GdsHelpFrm::event(QEvent* e)
{
    const bool r = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
    else if (e->type() == QEvent::Show)
        QTimer::singleShot(0, this, [this] {
            TakeRoomForColumns();
            // A view taller than the rows read reads on until it is full.
            NearListEnd();
            Form_Activate();
        });
    return r;
}

void GdsHelpFrm::Form_Activate()
{
    // A delayed call can arrive after the window has been hidden or accepted; without this test it
    // could pick a row or open the panel again.
    if (!isVisible() || result() != 0)
        return;
    // Guard set to 1 asks for the window to close itself at its next activation, with no result.
    // It is cleared first so that the next opening is not closed too.
    if (HelpParams.Guard == 1) {
        HelpParams.Guard = 0;
        HelpParams.Result = 0;
        reject();
        return;
    }
    // SearchStarted goes to 1 after the panel is opened, because GdsSeltCmd_Click is a toggle: a
    // second activation would otherwise hide the panel again.
    if (SearchStarted == 0) {
        // No request text: the list waits for the conditions.
        GdsSeltCmd_Click();
        SearchStarted = 1;
    } else if (vaSpread1->maxRows() == 1 && !pageEnd_ && ExactRequest == 1) {
        // One row, nothing left to read after it and an all-digit barcode request: the answer is
        // certain, so it is taken without the cashier pressing a key. With pageEnd_ set, more rows
        // could follow and the choice stays open.
        GdsInputCmd_Click();
    }
}

// Column indexes here count from 0 while setCol counts from 1: 0 and 4 are the number and the
// barcode that PickGoodsRow reads as cells 1 and 5. The second list is the order in which columns
// give up width, first to last. The grid of selected goods has no such needs.
void GdsHelpFrm::FitColumns(platform::SpreadGrid* grid, const std::vector<int>& cashier)
{
    // Where even the texts' widths do not fit, the name and the codes stay whole: the empty
    // columns narrow first, then the repeated prices, the partner's and the dates.
    static const platform::ColumnNeeds goods{{0, 2, 4}, {19, 18, 16, 13, 5, 6, 9, 8, 3}};
    platform::FitColumnsToText(grid, grid == vaSpread1 ? goods : platform::ColumnNeeds{}, cashier);
}

void GdsHelpFrm::PlaceOverlays()
{
    const QRect g = vaSpread1->geometry();
    GdsSetFme->setGeometry(QRect(g.topLeft(), GdsSetFme->sizeHint().boundedTo(g.size())));
    const QSize list = GdsSeltFme->sizeHint().boundedTo(g.size());
    // QRect::right() and bottom() are the last pixel inside, hence the + 1. With the grid at x 0
    // and 960 wide, right() is 959; a list 300 wide starts at 660 and ends at 959, flush with the
    // grid.
    GdsSeltFme->setGeometry(QRect(QPoint(g.right() + 1 - list.width(), g.bottom() + 1 - list.height()), list));
    GdsSetFme->raise();
    GdsSeltFme->raise();
    // The scroll bars may have come or gone with the rows: the columns fit the view again.
    platform::KeepColumnsInView(vaSpread1);
}

void GdsHelpFrm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    PlaceOverlays();
    // The window cannot be resized by hand: it goes straight back to formSize_. The resize causes
    // a second event, but then the size matches and the recursion ends. Until Form_Load has set
    // formSize_, or while hidden, the layout is free to choose.
    if (formSize_.isValid() && size() != formSize_ && isVisible())
        Ignore([this] { resize(formSize_); });
}

// accept, reject and closing from the title bar all end here, so a Result left from elsewhere is
// cleared unless GdsInputCmd_Click has set PickDone. A failure to store the widths must not keep
// the window open.
void GdsHelpFrm::done(int r)
{
    if (PickDone == 0)
        HelpParams.Result = 0;
    Ignore([this] { gdsHelpLinks().SaveColSize(*vaSpread1, kFormName); });
    Ignore([this] { gdsHelpLinks().SaveColSize(*vaSpread2, kFormName + u'G'); });
    QDialog::done(r);
}

// Copies the search state as it is now. RunGoodsSearch keeps this copy in listed_, so options
// ticked later do not alter the terms on which the shown list was read.
GoodsSearchRequest GdsHelpFrm::Request() const
{
    GoodsSearchRequest r;
    r.SearchMode = SearchMode;
    r.SearchText = SearchText;
    r.OptStartName = Options.OptStartName;
    r.OptMulti = Options.OptMulti;
    r.OptStartBar = Options.OptStartBar;
    r.OptNormalOnly = Options.OptNormalOnly;
    r.OptStock = Options.OptStock;
    r.PartnerKey = PartnerKey;
    r.Conditions = GdsSetConditions;
    r.Panel = GdsSetFme->Choices();
    r.WorkYear = WorkDate.Year;
    r.WorkMonth = WorkDate.Month;
    r.WorkDay = WorkDate.Day;
    return r;
}

// Fills the grid by one of four readings: through the last of a page of priced rows, a walk along
// the order's index, an ordinary first page, or the whole list. On a PosError the grid, rows_,
// listed_ and pageEnd_ are left as they were, because they are assigned only after the try block.
void GdsHelpFrm::RunGoodsSearch()
{
    platform::WaitCursor wait;
    const GoodsSearchRequest request = Request();
    // The text counts for one search. An empty text makes the next request go by the conditions
    // panel, so this must follow the copy made by Request().
    SearchText.clear();
    // The first page only: the rest comes as the cashier gets to it. A partner's list of its
    // priced goods hides the others unless none is priced: a page's worth of its priced rows tells,
    // and the list is read through the last of them. With the last price counted as priced, which
    // only the rows themselves show, that list is read whole.
    const bool pages = GoodsListPages(request.SearchMode);
    const int firstRows = FirstPageRows();
    const bool pricedPages = PricedOnly == 1 && pages && Options.OptPrice != 1 && (HelpParams.Side == 1 || HelpParams.Side == 2);
    bool paged = PricedOnly == 0 && pages;
    int16_t pricedOnly = PricedOnly;
    GoodsGridFill fill;
    bool wordTable = false;
    std::optional<GoodsRowMark> end;
    try {
        wordTable = GoodsWordTableReady(MainConn);
        std::optional<GoodsStatement> st;
        if (pricedPages) {
            // The mark returned is the last row to list. With none, no goods are priced for the
            // partner, and the search falls back to an ordinary paged list of all goods.
            if ((end = PricedRowsEnd(request, wordTable, std::nullopt))) {
                st = BuildGoodsPage(request, MainConn.dialect(), wordTable, {std::nullopt, end, 0, 0});
                pricedOnly = kPricedOnlyListed;
            } else {
                pricedOnly = 0;
                paged = true;
            }
        }
        // A short word's first page along the order's index, where it is there: the goods it finds
        // may be tens of thousands, and the word index gives them all before the first page.
        std::optional<Recordset> walked;
        if (const int walkRows = !st && paged && GoodsOrderWalks(request)
                                     ? GoodsOrderWalkRows(MainConn, wordTable, GoodsSearchTextOf(request.SearchText), firstRows)
                                     : 0) {
            const GoodsStatement walk =
                BuildGoodsPage(request, MainConn.dialect(), wordTable, {std::nullopt, std::nullopt, firstRows, 0, walkRows});
            Recordset page = MainConn.queryKept(walk.Sql, walk.Args);
            // A short walk proves nothing about the list, as it looked at a limited number of
            // goods. If firstRows is 60 and the walk finds 12, they are thrown away and the
            // ordinary page is read below; with 60 the page is good as it is.
            if (page.recordCount() >= firstRows)
                walked = std::move(page);
        }
        if (!st)
            st = paged ? BuildGoodsPage(request, MainConn.dialect(), wordTable, {std::nullopt, std::nullopt, firstRows, 0})
                       : BuildGoodsQuery(request, MainConn.dialect(), wordTable);
        Recordset rs = walked ? std::move(*walked) : MainConn.queryKept(st->Sql, st->Args);
        fill = FillGoodsRows(rs, HelpParams.Side, Options.OptPrice, pricedOnly);
        if (pricedOnly == kPricedOnlyListed) {
            // Nothing after the last shown row: the list is whole (a single goods found is then
            // picked at once, as from a whole read).
            const GoodsStatement after = BuildGoodsPage(request, MainConn.dialect(), wordTable, {end, std::nullopt, 1, 0});
            if (MainConn.queryKept(after.Sql, after.Args).recordCount() == 0)
                end.reset();
        }
        // A page with fewer rows than asked for is the end of the list, so end stays empty. A list
        // of exactly firstRows goods still gets a mark, and the read after it then finds nothing.
        // The mark is taken from the last row, hence the moveLast.
        if (paged && rs.recordCount() >= firstRows) {
            rs.moveLast();
            end = GoodsMarkOf(rs, request.SearchMode);
        }
    } catch (const PosError& e) {
        // The list stays as it was; the cashier reads what to change. Too many words is the
        // cashier's text refused before any statement, not a failure to look up.
        if (e.number() == kErrSubscript)
            platform::MsgBox(kGoodsSearchTooManyWords, platform::vbExclamation, windowTitle());
        else
            ShowFailure(QStringLiteral("상품을 찾지 못했습니다. 다시 찾으십시오."), QStringLiteral("RunGoodsSearch"), e,
                        windowTitle(), platform::vbCritical);
        FocusGrid();
        return;
    }
    // The priced-only wish of the caller holds for the first search that succeeds; later ones list
    // all goods. After a failure it is still set for the next try.
    PricedOnly = 0;
    // These four describe the list on the screen, and the next page has to be read on the same
    // terms: same request, same use of the word index, same priced-only state, from the row in
    // pageEnd_.
    listed_ = request;
    listedIndex_ = wordTable;
    listedPricedOnly_ = pricedOnly == kPricedOnlyListed;
    pageEnd_ = end;
    // Filling the grid moves its scroll bar and cursor, and both signals lead to NearListEnd.
    // reading_ marks this stretch, in which rows_ still holds the previous list and does not match
    // the grid.
    reading_ = true;
    vaSpread1->setUpdatesEnabled(false);
    ShowGoodsRows(*vaSpread1, fill);
    vaSpread1->setUpdatesEnabled(true);
    reading_ = false;
    rows_ = std::move(fill.rows);
    // The cursor starts on the first priced or marked row, wherever it stands in the list (a
    // priced-only list found to have none has been asked already).
    const bool noneMarked = pricedPages && pricedOnly == 0;
    if (fill.firstMarked == 0 && pageEnd_ && !noneMarked && (HelpParams.Side == 1 || HelpParams.Side == 2))
        SeekFirstMarkedRow();
    TgsViewFme->setVisible(fill.pricedNotice);
    PlaceOverlays();
    if (isVisible())
        TakeRoomForColumns();
    FocusGrid();
}

void GdsHelpFrm::TakeRoomForColumns()
{
    // The window keeps its size, the wider one included.
    const int wide = platform::WindowWidthForColumns(vaSpread1);
    if (!formSize_.isValid() || wide <= formSize_.width())
        return;
    // Must come before the widening: resizeEvent would otherwise see a size that differs from
    // formSize_ and pull the window back.
    formSize_.setWidth(wide);
    platform::WidenWindowForColumns(vaSpread1);
}

// Stores the new order and sorts the rows already found, without running the search again. With an
// empty list just the order is kept, for the next search.
void GdsHelpFrm::OrderChanged(int mode)
{
    GdsSetFme->hide();
    SearchMode = int16_t(mode);
    // The setting has a numbering of its own; ModeOfStoredOrder in Form_Load turns it back into a
    // mode, so the two conversions must stay inverse to each other.
    PutEnvironment(LoginUser.LogID, QStringLiteral("GdsHelpOrder"), StoredOrderOfMode(int16_t(mode)));
    if (!rows_.empty()) {
        platform::WaitCursor wait;
        // The whole list is sorted again: its rest is read first. Rows sorted here are no longer
        // in the statement's order, so nothing is read after them.
        AllGoodsRows();
        pageEnd_.reset();
        // The marks go with their rows.
        for (std::size_t i = 0; i < rows_.size(); ++i)
            rows_[i].marked = IsMarked(int(i) + 1);
        SortGoodsRows(rows_, mode);
        GoodsGridFill again;
        // The rows are lent to a fill because ShowGoodsRows takes one, then moved back, which
        // spares copying a long list. Between the two moves rows_ must not be used.
        again.rows = std::move(rows_);
        ShowGoodsRows(*vaSpread1, again);
        rows_ = std::move(again.rows);
    }
    FocusGrid();
}

// The option is stored at once but does not touch the list on the screen; it takes effect with the
// next search. While the panel is open the focus stays in it, going to the name field for the name
// and price boxes and to the barcode field for the others.
void GdsHelpFrm::OptionChanged(QCheckBox* box, const char* key, int16_t& option)
{
    option = box->isChecked() ? 1 : 0;
    PutEnvironment(LoginUser.LogID, QString::fromLatin1(key), option);
    if (!GdsSetFme->isVisible()) {
        FocusGrid();
        return;
    }
    const bool nameBox = box == GdsStartChk || box == GdsMultiChk || box == GdsPriceChk;
    (nameBox ? GdsSetFme->GdsSetGnameTxt : GdsSetFme->GdsSetGbarTxt)->setFocus(Qt::OtherFocusReason);
}

void GdsHelpFrm::GdsInputCmd_Click()
{
    PickGoodsRow();
    if (PickValid == 1) {
        HelpParams.Result = 1;
        // Has to be set before accept(), which runs done(): there a PickDone of 0 would clear the
        // Result just given.
        PickDone = 1;
        accept();
    }
}

// Writes the active row into HelpParams and says in PickValid whether it may be taken. HelpParams
// is changed even when the row is refused. Without an active row, as in an empty list, key and
// number become zero and PickValid stays 0.
void GdsHelpFrm::PickGoodsRow()
{
    PickValid = 0;
    const int row = vaSpread1->activeRow();
    if (row < 1 || row > vaSpread1->maxRows()) {
        HelpParams.Key = Currency();
        SetHelpNumber(Currency());
        return;
    }
    auto cell = [this, row](int col) {
        vaSpread1->setRow(row);
        vaSpread1->setCol(col);
        return vaSpread1->value().trimmed();
    };
    // Cell 22 carries the goods key, 1 the number and 5 the barcode. The number must be set before
    // the lines below, which use HelpParams.Number and NumberPart3.
    HelpParams.Key = CurNz(cell(22));
    SetHelpNumber(CurNz(cell(1)));
    HelpParams.GdsBarCode = cell(5);
    // Goods without a barcode answer with their number instead, so the caller gets a text it can
    // show or search by.
    if (HelpParams.GdsBarCode.isEmpty())
        HelpParams.GdsBarCode = FmtZeroPad(HelpParams.Number, 0);
    // With GoodsOnly 1 a row whose third number part is 0 is refused and the window stays open;
    // 12-3-0 would be refused and 12-3-4 taken. With another GoodsOnly value any row will do.
    PickValid = HelpParams.GoodsOnly != 1 || HelpParams.NumberPart3 != 0 ? 1 : 0;
}

void GdsHelpFrm::Cancel()
{
    HelpParams.Result = 0;
    reject();
}

void GdsHelpFrm::GdsAllsCmd_Click()
{
    GdsSetFme->hide();
    GdsSetFme->ClearGoodsConditions();
    GdsSetFme->ShowGoodsConditions();
    GdsSetEnterCmd_Click();
}

void GdsHelpFrm::GdsSeltCmd_Click()
{
    // The button and F3 open and close the panel in turn. On opening, PlaceOverlays runs before
    // show(), since the grid may have moved or changed size while the panel was hidden.
    if (GdsSetFme->isVisible()) {
        GdsSetFme->hide();
        return;
    }
    GdsSetFme->ResetGoodsConditions();
    PlaceOverlays();
    GdsSetFme->show();
    GdsSetFme->GdsSetGnameTxt->setFocus(Qt::OtherFocusReason);
}

void GdsHelpFrm::GdsSetEnterCmd_Click()
{
    // RunGoodsSearch reports a PosError itself and returns, so the panel closes and the grid gets
    // the focus after such a failure too.
    RunGoodsSearch();
    GdsSetFme->hide();
    FocusGrid();
}

void GdsHelpFrm::GdsSetExitCmd_Click()
{
    GdsSetFme->hide();
    FocusGrid();
}

void GdsHelpFrm::CdeInsertCmd_Click()
{
    GdsSetFme->hide();
    CdeInsertCmd->setEnabled(false);
    HelpParams.NumberPart1 = 0;
    HelpParams.NumberPart2 = 0;
    HelpParams.NumberPart3 = 0;
    // The partner stays: partner-goods marks made afterwards are still this partner's.
    CdeInsertCmd->setEnabled(true);
    FocusGrid();
}

void GdsHelpFrm::FocusGrid()
{
    vaSpread1->setFocus(Qt::OtherFocusReason);
}

// Both arguments are references into the grid's key handling: set to 0 they stop the key there. A
// key counts as used even when its action failed. Combinations not listed, such as Ctrl+F3, reach
// the last branch and go on unchanged.
void GdsHelpFrm::GridKeyDown(int& keyCode, int& shift)
{
    using namespace platform;
    const int code = keyCode;
    bool used = true;
    // Each action ignores its own failure: a key whose action fails does nothing.
    Ignore([&] {
        // The order of the tests matters for F1 and F2, which have three meanings: plain, with
        // Ctrl and with Alt. The first tests ignore shift, so Escape, F6 or Enter act the same
        // with a modifier held. Changing the order goes through setChecked, so it is stored and
        // sorted just as by a click.
        if (code == vbKeyEscape)
            Cancel();
        else if (code == vbKeyF6)
            SelEnterCmd_Click();
        else if (code == vbKeySpace)
            GdsNameCmd_Click();
        else if (code == vbKeyInsert)
            CdeInsertCmd_Click();
        else if (code == vbKeyOemPeriod)
            GdsStartChk->setChecked(!GdsStartChk->isChecked());
        else if (code == vbKeyOemComma)
            BarStartChk->setChecked(!BarStartChk->isChecked());
        else if (code == vbKeyReturn)
            GdsInputCmd_Click();
        else if (code == vbKeyHome)
            Scroll(0, 0);
        else if (code == vbKeyEnd)
            Scroll(0, 1);
        else if (code == vbKeyDelete)
            NextSeekCmd_Click();
        else if (code == vbKeyF1 && shift == 0)
            ChtSeltCmd_Click();
        else if (code == vbKeyF2 && shift == 0)
            GdsHelpOpt[GdsHelpOpt[1]->isChecked() ? 0 : 1]->setChecked(true);
        else if (code == vbKeyF3 && shift == 0)
            GdsSeltCmd_Click();
        else if (code == vbKeyF4 && shift == 0)
            GdsAllsCmd_Click();
        else if (code == vbKeyF5 && shift == 0)
            GdsStartTxt->setFocus(Qt::OtherFocusReason);
        else if (code == vbKeyF7 && shift == 0)
            GdsHelpOpt[2]->setChecked(true);
        else if (code == vbKeyF8 && shift == 0)
            GdsHelpOpt[3]->setChecked(true);
        else if (code == vbKeyF9 && shift == 0) {
            // The key does not pass through the button, so its disabled state has to be asked for
            // here. F9 is swallowed either way.
            if (TgoSeltCmd->isEnabled())
                TgoSeltCmd_Click();
        } else if ((code == vbKeyF1 || code == vbKeyF2) && shift == vbCtrlMask) {
            if (code == vbKeyF1)
                ChtTotalCmd_Click();
            else
                ChtCancelCmd_Click();
        } else if ((code == vbKeyF1 || code == vbKeyF2) && shift == vbAltMask)
            MarkGoodsGroup(code == vbKeyF1 ? 0 : 1);
        else if (code == vbKeyOemSlash || code == vbKeyOemTilde)
            GoDirectly();
        else
            used = false;
    });
    if (used) {
        keyCode = 0;
        shift = 0;
    }
}

void GdsHelpFrm::GridKeyPress(int& keyAscii)
{
    if (keyAscii == '+')
        Ignore([this] { NextSeekCmd_Click(); });
    else if (keyAscii == '-')
        Ignore([this] { PrevSeekCmd_Click(); });
    else
        return;
    // Reached for plus and minus alone; other characters return above with keyAscii intact.
    keyAscii = 0;
}

// Returns true when the key was used; eventFilter then withholds it from the box. With false the
// box edits as usual.
bool GdsHelpFrm::StartTxtKeyDown(int keyCode)
{
    using namespace platform;
    switch (keyCode) {
    case vbKeyEscape:
        Cancel();
        return true;
    case vbKeyReturn:
        FindGoodsText();
        return true;
    case vbKeyF2:
        // F2 and F3 move the list by one row from within the box; the focus is put back so that
        // typing can go on.
        Scroll(-1, 1);
        GdsStartTxt->setFocus(Qt::OtherFocusReason);
        return true;
    case vbKeyF3:
        Scroll(1, 1);
        GdsStartTxt->setFocus(Qt::OtherFocusReason);
        return true;
    case vbKeyF4:
    case vbKeyPageDown:
        GdsInputCmd_Click();
        return true;
    default:
        return false;
    }
}

bool GdsHelpFrm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        const int code = platform::WindowsKeyCode(k);
        // The modifiers are compared exactly, so Shift together with Ctrl does not count. This
        // test stands before the one for the search box because StartTxtKeyDown looks at the key
        // code alone and would take Shift+F3 for F3.
        if (code == platform::vbKeyF3 && k->modifiers() == Qt::ShiftModifier) {
            CdeInsertCmd_Click();
            return true;
        }
        if (watched == GdsStartTxt && StartTxtKeyDown(code))
            return true;
        break;
    }
    case QEvent::FocusIn:
        if (watched == GdsStartTxt) {
            // Typing a new text replaces the search by conditions, so the panel and the notice
            // give way. The event is not consumed: the box still needs it to show its cursor.
            GdsSetFme->hide();
            TgsViewFme->hide();
            platform::SetBackColor(GdsStartTxt, kEditBack);
        }
        break;
    case QEvent::FocusOut:
        if (watched == GdsStartTxt)
            platform::SetBackColor(GdsStartTxt, kWhite);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void GdsHelpFrm::keyPressEvent(QKeyEvent* e)
{
    // Catches an Escape that no child has used, so it takes the same way out as the cancel button.
    if (e->key() == Qt::Key_Escape) {
        Cancel();
        return;
    }
    QDialog::keyPressEvent(e);
}

void RegisterGoodsLookup()
{
    // Each opening builds a fresh window on the stack. The constructor already runs the search, so
    // the caller must have filled HelpParams before; the answer is left there too and outlives the
    // window.
    RegisterModalWindow(kFormName, [](QWidget* parent) {
        GdsHelpFrm w(parent);
        platform::ShowModal(w);
    });
}
