// ExtHelpFrm "기타 코드 조회" (goods settings' code boxes): extra-code member of the lookup family (goods categories in three levels).
#include "lookup/ext_help_frm.h"

#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "lookup/direct_go.h"
#include "lookup/help_queries.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/wait_cursor.h"
#include "screen/screen_state.h"
#include "ui/grid_routines.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Both settings are stored under LoginUser.LogID, so sort order and level view are remembered for
// each login.
const QString kExtOrderKey = QStringLiteral("ExtHelpOrder");
const QString kExtViewKey = QStringLiteral("ExtHelpBmnView");

struct ExtCategory {
    int io;
    const char16_t* caption;
};
constexpr ExtCategory kExtCategories[] = {
    {101, u"상품:부문1"},   {102, u"상품:부문2"},  {103, u"상품:부문3"},  {104, u"상품:위치"},  {105, u"상품:관리"},
    {106, u"상품:제조"},    {107, u"상품:창고"},   {201, u"사원:분류1"},  {202, u"사원:분류2"}, {203, u"사원:분류3"},
    {204, u"사원:그룹"},    {208, u"사원:고객분류"}, {209, u"사원:주요전화"}, {301, u"거래:분류1"}, {302, u"거래:분류2"},
    {303, u"거래:분류3"},   {304, u"거래:그룹"},   {305, u"거래:지역"},   {306, u"거래:업종"},  {307, u"거래:결제"},
    {401, u"금융:카드"},    {402, u"금융:은행"},   {403, u"금융:어음"},   {501, u"물류:차량"},  {502, u"물류:운반자"},
    {503, u"물류:출하자"},  {504, u"물류:승인자"}, {601, u"영화:구분"},   {602, u"영화:국가"},  {603, u"영화:쟝르"},
    {604, u"영화:포멧"},    {605, u"영화:오디오"}, {606, u"영화:위치"},   {607, u"영화:위치2"},
};

// The upper bound matters: 106 and 107 are goods categories too, but they are handled without
// levels.
bool HasLevels(int category) { return category >= 101 && category <= 105; }

// The stored view becomes an index into BmnViewOpt, so a value outside 0 to 2 falls back to 0.
int BoundedView(int v) { return v >= 0 && v <= 2 ? v : 0; }

} // namespace

QString ExtCategoryCaption(int category)
{
    for (const ExtCategory& c : kExtCategories)
        if (c.io == category)
            return QString::fromUtf16(c.caption);
    return QString();
}

ExtHelpFrm::ExtHelpFrm(QWidget* parent) : LookupHelpForm(QStringLiteral("ExtHelpFrm"), parent)
{
    setWindowTitle(QStringLiteral("기타 코드 조회"));
    auto* layout = new QVBoxLayout(this);
    auto* options = new QHBoxLayout;
    // The buttons count from 1 and the stored order from 0, hence i - 1: 0 sorts by number, 1 by
    // name, 2 by remark.
    LookupOptions(this, options, {u"번호", u"이름", u"비고"}, QStringLiteral("ExtHelp%1Opt"), 1, ExtHelpOpt.data(),
                  [this](int i) { OrderOption(i - 1); }, QStringLiteral("Frame1"));
    BmnViewFme = new QGroupBox(this);
    BmnViewFme->setObjectName(QStringLiteral("BmnViewFme"));
    auto* vb = new QHBoxLayout(BmnViewFme);
    const char16_t* views[] = {u"소", u"중", u"대"};
    for (int k = 0; k <= 2; ++k) {
        auto* o = new QRadioButton(QString::fromUtf16(views[k]), BmnViewFme);
        o->setObjectName(QStringLiteral("BmnView%1Opt").arg(k));
        vb->addWidget(o);
        BmnViewOpt[std::size_t(k)] = o;
        // toggled also fires for the button being switched off. Acting on the checked one alone
        // gives a single reload for each change.
        connect(o, &QRadioButton::toggled, this, [this, k](bool on) {
            if (on)
                LevelView(k);
        });
    }
    ExtOnCmd = LookupButton(BmnViewFme, "ExtOnCmd", QStringLiteral("<-"), QStringLiteral("F3"));
    ExtOffCmd = LookupButton(BmnViewFme, "ExtOffCmd", QStringLiteral("->"), QStringLiteral("F4"));
    vb->addWidget(ExtOnCmd);
    vb->addWidget(ExtOffCmd);
    options->addWidget(BmnViewFme);
    layout->addLayout(options);

    auto* search = MakeSearchRow(QStringLiteral("Ext"), ExtStartTxt, ExtSeekCmd);
    layout->addLayout(search);

    // The sixth column has no width and is hidden further down; it carries the key that PickRow
    // reads back.
    SetColumns({u"번호", u"코드명", u"구분", u"그룹", u"비고", u"EcdKey"},
               {11, 20, 5, 5, 20, 0});
    layout->addWidget(vaSpread1, 1);

    layout->addLayout(MakePickRow(QStringLiteral("Ext"), QStringLiteral("Ext"), ExtEnterCmd, ExtInputCmd, ExtCancelCmd));

    connect(ExtSeekCmd, &QPushButton::clicked, this, [this] {
        FindExtCodeText();
        FocusGrid();
    });
    connect(ExtOnCmd, &QPushButton::clicked, this, &ExtHelpFrm::ExtOnCmd_Click);
    connect(ExtOffCmd, &QPushButton::clicked, this, &ExtHelpFrm::ExtOffCmd_Click);
    // Keys arrive at the grid itself and mouse presses at its viewport, so the filter has to sit
    // on both.
    vaSpread1->installEventFilter(this);
    vaSpread1->viewport()->installEventFilter(this);
    ExtStartTxt->installEventFilter(this);
    WatchSearchBox(ExtStartTxt, [this] { FindExtCodeText(); });

    // Load step (the level frame is settled before the window's size is taken).
    levels_ = HasLevels(HelpParams.Category);
    BmnViewFme->setVisible(levels_);
    setWindowTitle(windowTitle() + QStringLiteral(" (") + ExtCategoryCaption(HelpParams.Category) + QStringLiteral(")"));
    FamilyLoad();
    int order = GetEnvInt(LoginUser.LogID, kExtOrderKey);
    // The order is used as index order + 1 into ExtHelpOpt, so a stored value outside 0 to 2 is
    // replaced by 0.
    if (order < 0 || order > 2)
        order = 0;
    HelpParams.Mode = int16_t(order);
    LockGrid(*vaSpread1);
    vaSpread1->setCol(6);
    vaSpread1->setColHidden(true);
    // HelpParams is shared, and the go-directly box writes to it as well, so what later queries
    // need is copied into members at load.
    category_ = HelpParams.Category;
    order_ = HelpParams.Mode;
    startFilter_ = HelpParams.Text;
    // Checking the view button runs LevelView, which would query at once. The flag holds that
    // back, and RunExtCodeSearch below makes the first listing.
    loading_ = 1;
    levelView_ = int16_t(BoundedView(GetEnvInt(LoginUser.LogID, kExtViewKey)));
    BmnViewOpt[std::size_t(levelView_)]->setChecked(true);
    loading_ = 0;
    ExtHelpOpt[std::size_t(order_ + 1)]->setChecked(true);
    RunExtCodeSearch();
    // Done in number order alone, because the seek stops at the first number not below the target,
    // which means nothing in a list sorted by name or remark.
    if ((HelpParams.NumberPart1 != 0 || HelpParams.NumberPart2 != 0 || HelpParams.NumberPart3 != 0) && HelpParams.Mode == 0)
        SeekExtCodeNumber();
    // The parts are used up here and cleared, so they are not taken for the start position of a
    // later lookup.
    HelpParams.NumberPart1 = 0;
    HelpParams.NumberPart2 = 0;
    HelpParams.NumberPart3 = 0;
}

// Fills the grid from the category, level view and order held in the members, and puts the cursor
// on the first row. LevelView calls it again for each new view, so it must not depend on
// HelpParams.
void ExtHelpFrm::RunExtCodeSearch()
{
    platform::WaitCursor wait;
    const PartnerStatement st = ExtCodeQuery(category_, startFilter_, levels_, levelView_, order_);
    // The start filter serves the first query only.
    startFilter_.clear();
    Recordset rs;
    const int count = RsOpen(MainConn, rs, st.Sql, st.Args);
    platform::SpreadGrid& g = *vaSpread1;
    {
        platform::GridBatch batch(g);
        // Going through 0 rows drops the rows of the previous listing, so their texts and header
        // colours do not carry over into the new one.
        g.setMaxRows(0);
        g.setMaxRows(count);
        int row = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            ++row;
            const QString n = CurNz(rs.value(1)).toString();
            uint32_t back = 0;
            // Level codes have 3 + 3 + 4 digits, so trailing zeros tell a header row. 0010000000
            // arrives as 10000000 and ends in seven zeros: top level. 0010020000 arrives as
            // 10020000 and ends in four: middle level. The seven zeros must be tested first, since
            // a top code ends in four zeros too.
            if (n.right(7) == u"0000000")
                back = 0x00C0C0FF;
            else if (n.right(4) == u"0000")
                back = 0x00FFFFC0;
            if (back != 0) {
                g.setRow(row);
                for (int c = 1; c <= g.maxCols(); ++c) {
                    g.setCol(c);
                    g.setBackColor(back);
                }
            }
            // Padded to the column's width, never cut: the pick reads the number back from here.
            GridSet(g, row, 1, levels_ || HasLevels(category_) ? n.rightJustified(10, u'0')
                                                                 : n.rightJustified(6, u' '));
            GridSet(g, row, 2, StrNz(rs.value(2)).trimmed());
            GridSet(g, row, 3, rs.value(3).toBool() ? QStringLiteral("타사") : QString());
            GridSet(g, row, 4, StrNz(rs.value(4)).trimmed());
            GridSet(g, row, 5, StrNz(rs.value(5)).trimmed());
            GridSet(g, row, 6, CurNz(rs.value(0)).toString());
        }
        MakeActive(1);
    }
    RsClose(rs);
    FocusGrid();
}

// Copies the active row's key and number into HelpParams. Without a valid row both are cleared, so
// the pick of an earlier lookup cannot pass for this one.
bool ExtHelpFrm::PickRow()
{
    const int row = vaSpread1->activeRow();
    if (row < 1 || row > vaSpread1->maxRows()) {
        HelpParams.Key = Currency();
        SetHelpNumber(Currency());
        return false;
    }
    HelpParams.Key = CurNz(GridGet(*vaSpread1, row, 6));
    SetHelpNumber(CurNz(GridGet(*vaSpread1, row, 1)));
    return true;
}

// Goes to the code handed over in three parts, or to the next higher one in the list when it is
// missing. If every code is lower, the active row stays.
void ExtHelpFrm::SeekExtCodeNumber()
{
    const Currency target = CurNz(JoinCodeParts(HelpParams.NumberPart1, HelpParams.NumberPart2, HelpParams.NumberPart3, 0));
    if (const int row = DirectGoRow(*vaSpread1, 1, true, target, QString()); row > 0)
        MakeActive(row);
}

void ExtHelpFrm::FindExtCodeText() { FindInList(ExtStartTxt->text().trimmed(), {1, 2}, 2); }

void ExtHelpFrm::OrderOption(int order)
{
    order_ = int16_t(order);
    PutEnvironment(LoginUser.LogID, kExtOrderKey, order);
    {
        platform::WaitCursor wait;
        // Sorts the rows already in the grid instead of querying again. order_ is kept for the
        // next query, which a change of level view will run.
        SortGridRows(*vaSpread1, {order == 0 ? 1 : order == 1 ? 2 : 5});
    }
    FocusGrid();
}

void ExtHelpFrm::LevelView(int view)
{
    // The view being left is needed below to decide how many digits of the old code must match.
    previousView_ = levelView_;
    levelView_ = int16_t(view);
    PutEnvironment(LoginUser.LogID, kExtViewKey, view);
    // The active code is read before the query runs, because the query replaces the rows it is
    // read from.
    QString kept;
    if (vaSpread1->maxRows() > 0 && vaSpread1->activeRow() > 0)
        kept = GridGet(*vaSpread1, vaSpread1->activeRow(), 1);
    if (loading_ == 0)
        RunExtCodeSearch();
    if (kept.isEmpty())
        return;
    // A coarser view lands on the header of the code that was active, a finer one on that row.
    int same = 10;
    // Works on the zero-padded number in column 1. With 0010020003 active, going from view 0 to 1
    // looks for the first row beginning 001002, and going to view 2 for one beginning 001. Other
    // changes ask for all 10 digits, so a header is found again as itself.
    if (view == 1 && previousView_ == 0)
        same = 6;
    else if (view == 2)
        same = 3;
    for (int r = 1; r <= vaSpread1->maxRows(); ++r) {
        const QString t = GridGet(*vaSpread1, r, 1);
        if (same == 10 ? t == kept : t.left(same) == kept.left(same)) {
            MakeActive(r);
            return;
        }
    }
}

// Steps the view down by one, and setChecked reloads the list through LevelView. The else keeps it
// to a single step: without it, 2 would turn into 1 and at once into 0.
void ExtHelpFrm::ExtOnCmd_Click()
{
    if (!levels_)
        return;
    ExtOnCmd->setEnabled(false);
    if (BmnViewOpt[2]->isChecked())
        BmnViewOpt[1]->setChecked(true);
    else if (BmnViewOpt[1]->isChecked())
        BmnViewOpt[0]->setChecked(true);
    ExtOnCmd->setEnabled(true);
}

void ExtHelpFrm::ExtOffCmd_Click()
{
    if (!levels_)
        return;
    // Off while setChecked reloads the list, on again when the new view is in place.
    ExtOffCmd->setEnabled(false);
    if (BmnViewOpt[0]->isChecked())
        BmnViewOpt[1]->setChecked(true);
    else if (BmnViewOpt[1]->isChecked())
        BmnViewOpt[2]->setChecked(true);
    ExtOffCmd->setEnabled(true);
}

void ExtHelpFrm::DirectGoExtCode()
{
    // Result is 1 only after the box was confirmed with some text in it. Otherwise the active row
    // stays where it is.
    if (HelpParams.Result != 1 || vaSpread1->maxRows() < 1)
        return;
    int row = 0;
    // In number order the levelled categories compare with the 3-3-4 reading of the text, the
    // others with its plain leading number. In the other two orders the text is compared with the
    // column the list is sorted by.
    if (ExtHelpOpt[1]->isChecked())
        row = DirectGoRow(*vaSpread1, 1, true, HasLevels(category_) ? DirectGoResult.Number : DirectGoResult.Value, QString());
    else
        row = DirectGoRow(*vaSpread1, ExtHelpOpt[2]->isChecked() ? 2 : 5, false, Currency(), DirectGoResult.Text);
    if (row > 0)
        MakeActive(row);
}

bool ExtHelpFrm::GridKeyDown(int code)
{
    using namespace platform;
    switch (code) {
    case vbKeyF3: ExtOnCmd_Click(); return true;
    case vbKeyF4: ExtOffCmd_Click(); return true;
    // F2 switches from name to number, and from number or remark to name.
    case vbKeyF2: ExtHelpOpt[std::size_t(ExtHelpOpt[2]->isChecked() ? 1 : 2)]->setChecked(true); return true;
    case vbKeyOemSlash:
    case vbKeyOemTilde:
        // When the guard is up no box opens and the position stays, but the key still counts as
        // handled.
        if (OpenDirectGo(this)) {
            DirectGoExtCode();
            FocusGrid();
        }
        return true;
    default: return ListKeyDown(code);
    }
}

bool ExtHelpFrm::eventFilter(QObject* watched, QEvent* event)
{
    // The right button goes one level finer, the middle one a level coarser. The press is
    // swallowed, so the grid does not move its active row first; LevelView needs that row to find
    // its place again.
    if (event->type() == QEvent::MouseButtonPress && watched == vaSpread1->viewport()) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::RightButton) {
            ExtOnCmd_Click();
            return true;
        }
        if (button == Qt::MiddleButton) {
            ExtOffCmd_Click();
            return true;
        }
    }
    return LookupHelpForm::eventFilter(watched, event);
}
