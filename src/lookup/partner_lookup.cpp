// TrsHelpFrm "거래처 코드 조회" (quick goods search, goods settings): partner member of the lookup family: key, number and price class picked.
#include "lookup/partner_lookup.h"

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
#include "slips/key_lookups.h"
#include "ui/grid_routines.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kPurchaseBack = 0x00C0FFC0;
constexpr uint32_t kPsnFore = 0x00FF00FF;
// The blank rows shown while the window opens straight into the go-directly box.
constexpr int kDesignRows = 500;
const QString kOrderKey = QStringLiteral("TrsHelpOrder");
const QString kIOKey = QStringLiteral("TrsHelpIO");
const QString kDeltKey = QStringLiteral("TrsHelpDelt");

// Falls back to 0 and does not clamp: Bounded(5, 2) is 0, not 2, so an unknown stored setting acts
// like a stored 0.
int Bounded(int v, int max) { return v >= 0 && v <= max ? v : 0; }

} // namespace

// Widgets and connections come first, then the load step reads the saved settings and the request
// in HelpParams. The connections are live by then, so setting a check box or an option in the load
// step runs its handler as a click would.
TrsHelpFrm::TrsHelpFrm(QWidget* parent) : LookupHelpForm(QStringLiteral("TrsHelpFrm"), parent)
{
    setWindowTitle(QStringLiteral("거래처 코드 조회"));
    auto* layout = new QVBoxLayout(this);
    auto* options = new QHBoxLayout;
    // Both groups share one array: options 1 to 3 stand for order 0 to 2 and options 4 to 6 for
    // direction 0 to 2, hence i - 1 and i - 4.
    LookupOptions(this, options, {u"번호", u"거래처", u"성명"}, QStringLiteral("TrsHelp%1Opt"), 1, TrsHelpOpt.data(),
                  [this](int i) { OrderOption(i - 1); });
    LookupOptions(this, options, {u"전 체", u"매 입", u"매 출"}, QStringLiteral("TrsHelp%1Opt"), 4, TrsHelpOpt.data(),
                  [this](int i) { DirectionOption(i - 4); });
    TrsIOChk = LookupCheck(this, "TrsIOChk", QStringLiteral("전체조회"));
    CdeDeltChk = LookupCheck(this, "CdeDeltChk", QStringLiteral("정상"));
    options->addWidget(TrsIOChk);
    options->addWidget(CdeDeltChk);
    layout->addLayout(options);

    auto* search = MakeSearchRow(QStringLiteral("Trs"), TrsStartTxt, TrsSeekCmd);
    DspNameCmd = LookupButton(this, "DspNameCmd", QStringLiteral("조건"), QStringLiteral("Space"));
    DspAllsCmd = LookupButton(this, "DspAllsCmd", QStringLiteral("전체"), QStringLiteral("F4"));
    PrevSeekCmd = LookupButton(this, "PrevSeekCmd", QStringLiteral("◀"), QStringLiteral("[-]"));
    NextSeekCmd = LookupButton(this, "NextSeekCmd", QStringLiteral("▶"), QStringLiteral("[+], Delete"));
    CdeInsertCmd = LookupButton(this, "CdeInsertCmd", QStringLiteral("신규등록"), QStringLiteral("Shift+F3, Insert"));
    for (QWidget* w : std::initializer_list<QWidget*>{DspNameCmd, DspAllsCmd, PrevSeekCmd, NextSeekCmd, CdeInsertCmd})
        search->addWidget(w);
    layout->addLayout(search);

    // PcdKey and TcdKey are hidden further down but carry data that SeekPerson and PickRow read by
    // column number, so moving a column means changing those numbers too.
    SetColumns({u"번호",     u"거래처명;", u"성명",     u"업종",      u"담당",   u"PcdKey", u"TcdKey",
                u"사업자번호", u"가격",      u"전화번호", u"전화번호2", u"핸드폰", u"비고"},
               {7, 18, 8, 8, 7, 0, 0, 12, 6, 13, 13, 13, 10});
    layout->addWidget(vaSpread1, 1);

    layout->addLayout(MakePickRow(QStringLiteral("Trs"), QStringLiteral("Trs"), TrsEnterCmd, TrsInputCmd, TrsCancelCmd));

    connect(TrsSeekCmd, &QPushButton::clicked, this, [this] {
        FindPartnerText();
        FocusGrid();
    });
    connect(DspNameCmd, &QPushButton::clicked, this, &TrsHelpFrm::DspNameCmd_Click);
    connect(DspAllsCmd, &QPushButton::clicked, this, &TrsHelpFrm::DspAllsCmd_Click);
    connect(PrevSeekCmd, &QPushButton::clicked, this, [this] { SeekPerson(false); });
    connect(NextSeekCmd, &QPushButton::clicked, this, [this] { SeekPerson(true); });
    connect(CdeInsertCmd, &QPushButton::clicked, this, &TrsHelpFrm::CdeInsertCmd_Click);
    // The handler just stores the choice; the load step of the next opening acts on it.
    connect(TrsIOChk, &QCheckBox::toggled, this, [](bool on) { PutEnvironment(LoginUser.LogID, kIOKey, on ? 1 : 0); });
    // Starts no search: the new value counts from the next one on.
    connect(CdeDeltChk, &QCheckBox::toggled, this, [this](bool on) {
        normalOnly_ = on ? 1 : 0;
        PutEnvironment(LoginUser.LogID, kDeltKey, normalOnly_);
        FocusGrid();
    });
    // The base class puts no filter on the grid, so without this line GridKeyDown would receive no
    // keys.
    vaSpread1->installEventFilter(this);
    TrsStartTxt->installEventFilter(this);
    WatchSearchBox(TrsStartTxt, [this] { FindPartnerText(); });

    // Load step.
    FamilyLoad();
    // Held at 0 so that setting the direction option below does not search; the load starts its
    // own search once everything is in place.
    loaded_ = 0;
    const int order = Bounded(GetEnvInt(LoginUser.LogID, kOrderKey), 2);
    const int io = Bounded(GetEnvInt(LoginUser.LogID, kIOKey), 1);
    normalOnly_ = int16_t(Bounded(GetEnvInt(LoginUser.LogID, kDeltKey), 1));
    // The stored value and the order in use swap 0 and 1: a stored 0 means partner name (1), a
    // stored 1 means number (0), and 2 is person name in both. OrderOption writes with the same
    // swap, so the two must change together. Any Mode the caller set is replaced.
    HelpParams.Mode = int16_t(order == 0 ? 1 : order == 1 ? 0 : 2);
    // Stands before the test for 12, so the stored check wins: a requested Side of 12 is then
    // already 0.
    if (io == 1) {
        TrsIOChk->setChecked(true);
        HelpParams.Side = 0;
    }
    side12_ = 0;
    // Side 12 means sales partners of one person. It is split into direction 2 and a flag, which
    // the query heeds only together with a person key.
    if (HelpParams.Side == 12) {
        side12_ = 1;
        HelpParams.Side = 2;
    }
    CdeDeltChk->setChecked(normalOnly_ == 1);
    vaSpread1->setRowHeightUnits(-1, 15);
    LockGrid(*vaSpread1);
    for (int c : {6, 7}) {
        vaSpread1->setCol(c);
        vaSpread1->setColHidden(true);
    }
    // Later searches work from these copies, since HelpParams is shared with the go-directly box.
    order_ = HelpParams.Mode;
    direction_ = HelpParams.Side;
    psnKey_ = HelpParams.PsnKey;
    goDirectAtStart_ = 0;
    // This exact text is a command to open the go-directly box at the start; it is cleared so that
    // it cannot reach the query as a search text.
    if (HelpParams.Text == u"*{바로가기}*") {
        goDirectAtStart_ = 1;
        HelpParams.Text.clear();
    }
    searchText_ = HelpParams.Text;
    TrsHelpOpt[std::size_t(order_ >= 0 && order_ <= 2 ? order_ + 1 : 1)]->setChecked(true);
    // Side 1 checks option 5, whose handler sets direction_ to 5 - 4 = 1 again. An unknown Side
    // checks option 4 and so turns into direction 0.
    TrsHelpOpt[std::size_t(direction_ == 1 ? 5 : direction_ == 2 ? 6 : 4)]->setChecked(true);
    // The empty design rows stand until the first search.
    if (goDirectAtStart_ == 0) {
        RunPartnerSearch();
    } else {
        vaSpread1->setMaxRows(kDesignRows);
        vaSpread1->setRowHeightUnits(-1, 15);
    }
    if (!psnKey_.isZero()) {
        // The call returns the person's number and leaves the name in CstLookupRec, so the name
        // has to be read before another lookup overwrites it.
        const Currency no = LookupPsnByKey(psnKey_);
        if (!no.isZero())
            setWindowTitle(windowTitle() + QStringLiteral(" ( ") + no.toString() + QStringLiteral(" : ") + CstLookupRec.Name +
                           QStringLiteral(" )"));
    }
    // From here on, choosing a direction searches at once.
    loaded_ = 1;
}

// Refills the grid from one query, then leaves a row active and the grid focused. The text serves
// one search: it is cleared once the statement is built, so a later change of direction lists
// without it.
void TrsHelpFrm::RunPartnerSearch()
{
    platform::WaitCursor wait;
    PartnerHelpRequest req{order_, direction_, searchText_, psnKey_, side12_ == 1, normalOnly_ == 1};
    const PartnerStatement st = PartnerHelpQuery(req);
    searchText_.clear();
    Recordset rs;
    const int count = RsOpen(MainConn, rs, st.Sql, st.Args);
    platform::SpreadGrid& g = *vaSpread1;
    {
        platform::GridBatch batch(g);
        // Going through 0 drops the rows of the former list. All new rows are made before the loop
        // fills them, so count has to match the records.
        g.setMaxRows(0);
        g.setMaxRows(count);
        g.setRowHeightUnits(-1, 15);
        numbers_.clear();
        // Positions in the select list of PartnerHelpQuery.
        constexpr int fKey = 0, fIO = 1, fNo = 2, fDegree = 3, fSel2 = 4, fSaup = 9, fPcdKey = 13;
        // Pairs of select position and grid column: {14, 5} puts PcdName into column 5.
        const int texts[][2] = {{5, 2}, {6, 3}, {7, 4}, {14, 5}, {10, 10}, {11, 11}, {12, 12}};
        int firstOfPerson = 0;
        int row = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            ++row;
            const int io = int(CurNz(rs.value(fIO)).toInt64HalfEven());
            const QString key = CurNz(rs.value(fKey)).toString();
            const Currency no = CurNz(rs.value(fNo));
            const Currency pcdKey = CurNz(rs.value(fPcdKey));
            // Kept by partner key and not by row, so the numbers stay right when the grid is
            // sorted.
            numbers_.insert(key, no);
            // Number 42 of a purchase partner shows as 000042~, number 1234567 of a sales partner
            // as 234567.
            GridSet(g, row, 1, (QStringLiteral("000000") + no.toString()).right(6) + (io == 0 ? QStringLiteral("~") : QString()));
            for (const auto& t : texts)
                GridSet(g, row, t[1], StrNz(rs.value(t[0])).trimmed());
            GridSet(g, row, 6, pcdKey.toString());
            GridSet(g, row, 7, key);
            const QString saup = StrNz(rs.value(fSaup)).trimmed();
            // Ten characters are split 3-2-5, so 1234567890 becomes 123-45-67890; any other length
            // is shown without hyphens added.
            GridSet(g, row, 8, saup.size() == 10 ? saup.left(3) + u'-' + saup.mid(3, 2) + u'-' + saup.mid(5) : saup);
            GridSet(g, row, 9, PartnerPriceClassText(int(CurNz(rs.value(fSel2)).toInt64HalfEven())));
            // Colours the whole row, background or text. The order of the calls matters: the text
            // colour for degree 99, 91 or 92 comes last and replaces the person's colour, while
            // the purchase background remains.
            const auto paint = [&](bool back, uint32_t color) {
                g.setRow(row);
                for (int c = 1; c <= g.maxCols(); ++c) {
                    g.setCol(c);
                    back ? g.setBackColor(color) : g.setForeColor(color);
                }
            };
            // Without the test for zero, a search with no person would match the partners whose
            // PcdKey reads as 0.
            if (!psnKey_.isZero() && pcdKey == psnKey_) {
                paint(false, kPsnFore);
                if (firstOfPerson == 0)
                    firstOfPerson = row;
            }
            if (io == 0)
                paint(true, kPurchaseBack);
            const int degree = int(CurNz(rs.value(fDegree)).toInt64HalfEven());
            if (degree == 99)
                paint(false, 0x00C0C0FF);
            else if (degree == 91)
                paint(false, 0x00FFC0C0);
            else if (degree == 92)
                paint(false, 0x00C0C000);
        }
        // The person's first partner, else the first row: Enter picks at once.
        MakeActive(firstOfPerson > 0 ? firstOfPerson : 1);
    }
    RsClose(rs);
    FocusGrid();
}

// Column 1 holds just the shown six digits, so 42 is found within 000042, but 1234567 typed in
// full does not match its row.
void TrsHelpFrm::FindPartnerText() { FindInList(TrsStartTxt->text().trimmed(), {1, 2, 3}, 3); }

bool TrsHelpFrm::PickRow()
{
    const int row = vaSpread1->activeRow();
    const QString key = row >= 1 && row <= vaSpread1->maxRows() ? GridGet(*vaSpread1, row, 7) : QString();
    // An empty design row is no partner.
    if (key.isEmpty()) {
        // Zeroed so that the key and number of an earlier lookup do not linger in HelpParams; the
        // false keeps the window open.
        HelpParams.Key = Currency();
        SetHelpNumber(Currency());
        return false;
    }
    HelpParams.Key = CurNz(key);
    HelpParams.PriceClass = GridGet(*vaSpread1, row, 9);
    // The whole number: a longer one shows only its last six digits.
    SetHelpNumber(numbers_.value(key, CurNz(GridGet(*vaSpread1, row, 1))));
    return true;
}

// Sorts the rows already in the grid and asks the database nothing. order_ also decides the next
// query's order and the column DirectGoPartner looks in.
void TrsHelpFrm::OrderOption(int order)
{
    order_ = int16_t(order);
    PutEnvironment(LoginUser.LogID, kOrderKey, order == 0 ? 1 : order == 1 ? 0 : 2);
    {
        platform::WaitCursor wait;
        SortGridRows(*vaSpread1, order == 0 ? std::vector<int>{1} : order == 1 ? std::vector<int>{2, 3} : std::vector<int>{3});
    }
    FocusGrid();
}

// Unlike the order, the direction changes which partners belong in the list, so it takes a new
// query.
void TrsHelpFrm::DirectionOption(int direction)
{
    direction_ = int16_t(direction);
    if (loaded_ == 1)
        RunPartnerSearch();
    FocusGrid();
}

void TrsHelpFrm::ActivatedWithoutGuard()
{
    if (goDirectAtStart_ == 1) {
        // Cleared before the box opens: closing the box activates this window again, and a flag
        // still at 1 would open it once more.
        goDirectAtStart_ = 0;
        // The box opens once the window is up.
        QMetaObject::invokeMethod(this, &TrsHelpFrm::DspNameCmd_Click, Qt::QueuedConnection);
    }
}

// Searches for the text given in the box. When the box brings no result, a list whose first row
// has no number, as the blank design rows have, is replaced by a full one; a list already filled
// stays as it is.
void TrsHelpFrm::DspNameCmd_Click()
{
    DspNameCmd->setEnabled(false);
    OpenDirectGo(this);
    if (HelpParams.Result == 1) {
        searchText_ = DirectGoResult.Text;
        RunPartnerSearch();
    } else if (vaSpread1->maxRows() > 0 && CurNz(GridGet(*vaSpread1, 1, 1)).isZero()) {
        searchText_.clear();
        RunPartnerSearch();
    }
    DspNameCmd->setEnabled(true);
    FocusGrid();
}

void TrsHelpFrm::DspAllsCmd_Click()
{
    // Drops the text alone: the direction, side12_ and normalOnly_ still narrow the list.
    DspAllsCmd->setEnabled(false);
    searchText_.clear();
    RunPartnerSearch();
    DspAllsCmd->setEnabled(true);
    FocusGrid();
}

// Moves within the rows already listed and runs no query, unlike DspNameCmd_Click, which uses the
// same box.
void TrsHelpFrm::DirectGoPartner()
{
    if (!OpenDirectGo(this) || HelpParams.Result != 1 || vaSpread1->maxRows() < 1)
        return;
    // The entry is sought in the column the list is ordered by: number, partner name or person
    // name.
    const int col = order_ == 0 ? 1 : order_ == 1 ? 2 : 3;
    if (const int row = DirectGoRow(*vaSpread1, col, order_ == 0, DirectGoResult.Value, DirectGoResult.Text); row > 0)
        MakeActive(row);
    FocusGrid();
}

void TrsHelpFrm::SeekPerson(bool next)
{
    const int active = vaSpread1->activeRow();
    if (active < 1)
        return;
    QPushButton* button = next ? NextSeekCmd : PrevSeekCmd;
    button->setEnabled(false);
    if (!psnKey_.isZero()) {
        platform::WaitCursor wait;
        const int step = next ? 1 : -1;
        // Goes from the active row to the nearest one in that direction whose hidden column 6
        // holds the person's key. It does not wrap, so beyond the last such row the active row
        // stays.
        for (int r = active + step; r >= 1 && r <= vaSpread1->maxRows(); r += step)
            if (CurNz(GridGet(*vaSpread1, r, 6)) == psnKey_) {
                MakeActive(r);
                break;
            }
    }
    button->setEnabled(true);
    FocusGrid();
}

void TrsHelpFrm::CdeInsertCmd_Click()
{
    // Partners are registered at the store's back office; the button only gives the list back.
    CdeInsertCmd->setEnabled(false);
    CdeInsertCmd->setEnabled(true);
    FocusGrid();
}

bool TrsHelpFrm::GridKeyDown(int code)
{
    using namespace platform;
    switch (code) {
    case vbKeySpace: DspNameCmd_Click(); return true;
    // F4 lists everything only while the grid has the focus; in the search box the same key picks.
    case vbKeyF4: DspAllsCmd_Click(); return true;
    case vbKeyF5: TrsStartTxt->setFocus(Qt::OtherFocusReason); return true;
    case vbKeyOemSlash:
    case vbKeyOemTilde: DirectGoPartner(); return true;
    case vbKeyInsert: CdeInsertCmd_Click(); return true;
    case vbKeyDelete: SeekPerson(true); return true;
    // Swaps number and partner name; from person name it goes to partner name. setChecked fires
    // toggled, so the option's handler does the sorting.
    case vbKeyF2: TrsHelpOpt[std::size_t(TrsHelpOpt[2]->isChecked() ? 1 : 2)]->setChecked(true); return true;
    case vbKeyF3:
        // Goes round from all to purchase to sales and back to all, with a new search at each
        // step.
        TrsHelpOpt[std::size_t(TrsHelpOpt[4]->isChecked() ? 5 : TrsHelpOpt[5]->isChecked() ? 6 : 4)]->setChecked(true);
        return true;
    default: return ListKeyDown(code);
    }
}

bool TrsHelpFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int code = platform::WindowsKeyCode(k);
        // Tested before the base class, whose handlers receive the key code without modifiers:
        // Shift+F3 would there count as F3 and change the direction or move down a row.
        if (code == platform::vbKeyF3 && (k->modifiers() & Qt::ShiftModifier)) {
            CdeInsertCmd_Click();
            return true;
        }
        if (watched == vaSpread1) {
            // Compared by the typed character, so the main and the number-pad keys both count. In
            // the search box + and - stay ordinary text, because this part is limited to the grid.
            if (k->text() == u"+") {
                SeekPerson(true);
                return true;
            }
            if (k->text() == u"-") {
                SeekPerson(false);
                return true;
            }
        }
    }
    return LookupHelpForm::eventFilter(watched, event);
}
