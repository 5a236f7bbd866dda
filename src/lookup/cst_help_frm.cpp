// CstHelpFrm "고객 코드 조회" (quick goods search): customer member of the lookup family.
#include "lookup/cst_help_frm.h"

#include "core/session.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "lookup/direct_go.h"
#include "lookup/help_queries.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/wait_cursor.h"
#include "screen/screen_state.h"
#include "slips/text_date_routines.h"
#include "ui/grid_routines.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Number of blank rows the grid shows while no search has run; DspNameCmd_Click later recognises
// that state by the empty number in row 1.
constexpr int kCstDesignRows = 500;
const QString kCstOrderKey = QStringLiteral("CstHelpOrder");
const QString kCstDeltKey = QStringLiteral("CstHelpDelt");
const QString kCstStartKey = QStringLiteral("CstHelpStartList");

// By option 1..4: the current order, the stored order and the sort column.
struct CstOrder {
    // Value kept in order_ and handed to the customer query.
    int current;
    // Value saved under kCstOrderKey; it differs from the current one for number and name, where 0
    // and 1 are swapped.
    int stored;
    // Grid column, counted from 1, that OrderOption sorts by.
    int col;
};
// The empty entry 0 lets the option number index the table directly. Option 2 (name), for example,
// sets order_ to 1, saves 0 and sorts by column 3.
constexpr CstOrder kCstOrders[] = {{}, {0, 1, 1}, {1, 0, 3}, {3, 3, 6}, {2, 2, 5}};

} // namespace

// Controls and connections are made first and the saved settings applied afterwards, because
// setting an option or check box there can fire the handlers, which already need the grid and the
// buttons.
CstHelpFrm::CstHelpFrm(QWidget* parent) : LookupHelpForm(QStringLiteral("CstHelpFrm"), parent)
{
    setWindowTitle(QStringLiteral("고객 코드 조회"));
    auto* layout = new QVBoxLayout(this);
    auto* options = new QHBoxLayout;
    LookupOptions(this, options, {u"번호", u"이름", u"바코드", u"상호"}, QStringLiteral("CstHelp%1Opt"), 1, CstHelpOpt.data(),
                  [this](int i) { OrderOption(i); });
    CdeDeltChk = LookupCheck(this, "CdeDeltChk", QStringLiteral("정상"));
    StartChk = LookupCheck(this, "StartChk", QStringLiteral("시작시 전체 조회"));
    options->addWidget(CdeDeltChk);
    options->addWidget(StartChk);
    layout->addLayout(options);

    auto* search = MakeSearchRow(QStringLiteral("Cst"), CstStartTxt, CstSeekCmd);
    DspNameCmd = LookupButton(this, "DspNameCmd", QStringLiteral("조건"), QStringLiteral("Space,F3"));
    DspAllsCmd = LookupButton(this, "DspAllsCmd", QStringLiteral("전체"), QStringLiteral("F4"));
    search->addWidget(DspNameCmd);
    search->addWidget(DspAllsCmd);
    layout->addLayout(search);

    // The column positions are a contract: kCstOrders, FillCustomerGrid, PickRow,
    // FindCustomerListText and DirectGoCustomer address these columns by number, so moving one
    // means changing them all.
    SetColumns({u"번호", u"S",    u"고객명", u"전화번호", u"상호",  u"바코드", u"핸드폰", u"등급",
                u"CcdKey", u"주소", u"비고",   u"고객2",    u"전화2", u"상호2",  u"핸폰2",  u"주소2"},
               {7, 3, 12, 14, 15, 14, 14, 5, 0, 50, 10, 0, 0, 0, 0, 0});
    layout->addWidget(vaSpread1, 1);

    layout->addLayout(MakePickRow(QStringLiteral("Cht"), QStringLiteral("Cst"), CstEnterCmd, CstInputCmd, CstCancelCmd));

    connect(CstSeekCmd, &QPushButton::clicked, this, [this] {
        FindCustomerListText();
        FocusGrid();
    });
    connect(DspNameCmd, &QPushButton::clicked, this, &CstHelpFrm::DspNameCmd_Click);
    connect(DspAllsCmd, &QPushButton::clicked, this, &CstHelpFrm::DspAllsCmd_Click);
    // Saves the choice but starts no query: the rows on screen stay until the next
    // RunCustomerSearch reads normalOnly_.
    connect(CdeDeltChk, &QCheckBox::toggled, this, [this](bool on) {
        normalOnly_ = on ? 1 : 0;
        PutEnvironment(LoginUser.LogID, kCstDeltKey, normalOnly_);
        FocusGrid();
    });
    vaSpread1->installEventFilter(this);
    CstStartTxt->installEventFilter(this);
    WatchSearchBox(CstStartTxt, [this] { FindCustomerListText(); });

    // Load step.
    FamilyLoad();
    const int startList = GetEnvInt(LoginUser.LogID, kCstStartKey);
    StartChk->setChecked(startList == 1);
    int remembered = GetEnvInt(LoginUser.LogID, kCstOrderKey);
    // A saved order outside 0 to 3 falls back to 0, which means name order.
    if (remembered < 0 || remembered > 3)
        remembered = 0;
    const int delt = GetEnvInt(LoginUser.LogID, kCstDeltKey);
    const int16_t normalOnly = int16_t(delt == 1 ? 1 : 0);
    // Undoes the swap between stored and current order: stored 0 becomes 1 (name), stored 1
    // becomes 0 (number), while 2 and 3 pass unchanged.
    HelpParams.Mode = int16_t(remembered == 0 ? 1 : remembered == 1 ? 0 : remembered);
    phoneKind_ = 0;
    phoneText_.clear();
    const struct {
        const char16_t* prefix;
        int16_t kind;
    } prefixes[] = {{u"*{+", 1}, {u"*{-", 2}};
    // A caller can ask for a phone search by prefix: "*{+1234" gives kind 1 with text "1234", and
    // "*{-1234" gives kind 2. A prefix with nothing after it leaves the kind at 0.
    for (const auto& p : prefixes)
        if (HelpParams.Text.left(3) == QString::fromUtf16(p.prefix)) {
            phoneKind_ = p.kind;
            phoneText_ = HelpParams.Text.mid(3).trimmed();
            if (phoneText_.isEmpty())
                phoneKind_ = 0;
        }
    order_ = HelpParams.Mode;
    // This marker asks for the direct-go window at once; it is cleared so that it is not searched
    // for as text.
    if (HelpParams.Text == u"*{바로가기}*") {
        goDirectAtStart_ = 1;
        HelpParams.Text.clear();
    } else {
        // With no text from the caller, the start setting decides: 0 opens the direct-go window on
        // activation, 1 lists customers right away. Any text given is searched right away.
        goDirectAtStart_ = HelpParams.Text.isEmpty() && startList == 0 ? 1 : 0;
    }
    searchText_ = HelpParams.Text;
    vaSpread1->setRowHeightUnits(-1, 15);
    LockGrid(*vaSpread1);
    // Column 9 holds the customer key that PickRow needs; 12 to 16 hold second copies of the name,
    // phones, shop name and address, most of them stripped.
    for (int c : {9, 12, 13, 14, 15, 16}) {
        vaSpread1->setCol(c);
        vaSpread1->setColHidden(true);
    }
    // The reverse of kCstOrders: order 2 belongs to option 4 and order 3 to option 3.
    const int option = order_ == 0 ? 1 : order_ == 1 ? 2 : order_ == 2 ? 4 : 3;
    // Checking a button that is already checked emits no signal, so the handler is called directly
    // in that case.
    if (CstHelpOpt[std::size_t(option)]->isChecked())
        OrderOption(option);
    else
        CstHelpOpt[std::size_t(option)]->setChecked(true);
    CdeDeltChk->setChecked(normalOnly == 1);
    // Set here as well, since the check box emits nothing when its state does not change.
    normalOnly_ = normalOnly;
    // The empty design rows stand until the first search, which replaces them at once when it
    // runs here.
    if (goDirectAtStart_ == 0) {
        RunCustomerSearch();
    } else {
        vaSpread1->setMaxRows(kCstDesignRows);
        vaSpread1->setRowHeightUnits(-1, 15);
    }
}

void CstHelpFrm::OrderOption(int option)
{
    // The option must be 1 to 4, as the table is indexed without a check.
    const CstOrder& o = kCstOrders[option];
    order_ = int16_t(o.current);
    PutEnvironment(LoginUser.LogID, kCstOrderKey, o.stored);
    {
        platform::WaitCursor wait;
        SortGridRows(*vaSpread1, {o.col});
    }
    FocusGrid();
}

void CstHelpFrm::RunCustomerSearch()
{
    platform::WaitCursor wait;
    CustomerHelpRequest req{phoneKind_, phoneText_, searchText_, normalOnly_ == 1, order_};
    const PartnerStatement st = CustomerHelpQuery(req);
    // The phone kind and the search text serve one search only; the request already holds them.
    // The next search starts without them unless its caller sets searchText_ again.
    phoneKind_ = 0;
    searchText_.clear();
    Recordset rs;
    const int count = RsOpen(MainConn, rs, st.Sql, st.Args);
    platform::SpreadGrid& g = *vaSpread1;
    {
        platform::GridBatch batch(g);
        // Dropping to zero rows first matters because FillCustomerGrid colours only some rows and
        // never resets a colour.
        g.setMaxRows(0);
        g.setMaxRows(count);
        g.setRowHeightUnits(-1, 15);
        int row = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            FillCustomerGrid(rs, ++row);
        MakeActive(1);
    }
    RsClose(rs);
    FocusGrid();
}

void CstHelpFrm::FillCustomerGrid(Recordset& rs, int row)
{
    platform::SpreadGrid& g = *vaSpread1;
    const int status = int(CurNz(rs.value(10)).toInt64HalfEven());
    const QString name = StrNz(rs.value(2)).trimmed();
    // Despite the variable's name, this value fills the shop name column (5) and its stripped copy
    // (14).
    const QString email = StrNz(rs.value(4)).trimmed();
    const QString tel = StrNz(rs.value(5)).trimmed();
    const QString hp = StrNz(rs.value(6)).trimmed();
    const QString juso = StrNz(rs.value(7)).trimmed();
    const Currency sss1 = CurNz(rs.value(9));
    const int degree = int(CurNz(rs.value(8)).toInt64HalfEven());
    GridSet(g, row, 1, CurNz(rs.value(1)).toString());
    GridSet(g, row, 2, CurToText(sss1, 1));
    GridSet(g, row, 3, name);
    // The home store's customers stand out by name.
    QTableWidgetItem* nameItem = g.item(row - 1, 2);
    // The item is addressed from 0, so index 2 is the name column that GridSet calls 3. A SupTrsNo
    // of 0 makes no name bold.
    if (nameItem) {
        QFont f = g.font();
        f.setBold(CstServerSettings.SupTrsNo != 0 && sss1 == Currency::fromInt(CstServerSettings.SupTrsNo));
        nameItem->setFont(f);
    }
    GridSet(g, row, 4, tel);
    GridSet(g, row, 5, email);
    GridSet(g, row, 6, StrNz(rs.value(3)).trimmed());
    GridSet(g, row, 7, hp);
    GridSet(g, row, 8, degree == 1 ? QStringLiteral("우대") : degree == 2 ? QStringLiteral("특별") : QString());
    GridSet(g, row, 9, CurNz(rs.value(0)).toString());
    GridSet(g, row, 10, juso);
    GridSet(g, row, 11, QString());
    GridSet(g, row, 12, StripBlanks(name));
    GridSet(g, row, 13, KeepDigits(tel, 0));
    GridSet(g, row, 14, StripBlanks(email));
    GridSet(g, row, 15, KeepDigits(hp, 0));
    GridSet(g, row, 16, juso);
    const uint32_t colors[] = {0, 0x00C0C0FF, 0x00FFC0C0, 0x00FFFFC0};
    // Status serves as the index into colors, so the range test also guards the array; any other
    // status keeps the default colour.
    if (status >= 1 && status <= 3) {
        g.setRow(row);
        for (int c = 1; c <= g.maxCols(); ++c) {
            g.setCol(c);
            g.setForeColor(colors[status]);
        }
    }
}

void CstHelpFrm::FindCustomerListText() { FindInList(CstStartTxt->text().trimmed(), {1, 3, 4, 5, 6, 7}, 7); }

bool CstHelpFrm::PickRow()
{
    const int row = vaSpread1->activeRow();
    if (row < 1 || row > vaSpread1->maxRows())
        return false;
    const Currency number = CurNz(GridGet(*vaSpread1, row, 1));
    const Currency key = CurNz(GridGet(*vaSpread1, row, 9));
    // Blank design rows have neither number nor key and cannot be picked. HelpParams is written
    // only after this test, so a refused pick leaves it as it was.
    if (number.isZero() || key.isZero())
        return false;
    HelpParams.CstBarcode = GridGet(*vaSpread1, row, 6);
    HelpParams.Number = number;
    HelpParams.Key = key;
    return true;
}

void CstHelpFrm::ActivatedWithoutGuard()
{
    if (goDirectAtStart_ == 1) {
        // Cleared before the call is queued, so activation coming back from the direct-go window
        // does not open it a second time. Queuing lets the current activation finish first.
        goDirectAtStart_ = 0;
        QMetaObject::invokeMethod(this, &CstHelpFrm::DspNameCmd_Click, Qt::QueuedConnection);
    }
}

void CstHelpFrm::DspNameCmd_Click()
{
    DspNameCmd->setEnabled(false);
    OpenDirectGo(this);
    if (HelpParams.Result == 1) {
        searchText_ = DirectGoResult.Text;
        // Row 1 without a number means the blank design rows are still showing. Once customers are
        // listed, OK on an empty box leaves the list alone.
        RunCustomerSearch();
    } else if (DirectGoResult.Ok == 1 && vaSpread1->maxRows() > 0 && CurNz(GridGet(*vaSpread1, 1, 1)).isZero()) {
        // OK on an empty box in the window that opened into it: everyone.
        searchText_.clear();
        RunCustomerSearch();
    }
    DspNameCmd->setEnabled(true);
    FocusGrid();
}

void CstHelpFrm::DspAllsCmd_Click()
{
    DspAllsCmd->setEnabled(false);
    // Only the text condition is dropped; the normal-only choice and the order still apply.
    searchText_.clear();
    RunCustomerSearch();
    DspAllsCmd->setEnabled(true);
    FocusGrid();
}

// Moves the selection within the rows already loaded, without a new query. The column follows the
// checked order: number 1, name 3, shop name 5, otherwise barcode 6.
void CstHelpFrm::DirectGoCustomer()
{
    if (HelpParams.Result != 1 || vaSpread1->maxRows() < 1)
        return;
    const int col = CstHelpOpt[1]->isChecked() ? 1 : CstHelpOpt[2]->isChecked() ? 3 : CstHelpOpt[4]->isChecked() ? 5 : 6;
    if (const int row = DirectGoRow(*vaSpread1, col, col == 1, DirectGoResult.Value, DirectGoResult.Text); row > 0)
        MakeActive(row);
}

// The start check box has no handler of its own, so its state is saved only here and read at the
// next opening.
void CstHelpFrm::UnloadStep() { PutEnvironment(LoginUser.LogID, kCstStartKey, StartChk->isChecked() ? 1 : 0); }

bool CstHelpFrm::GridKeyDown(int code)
{
    using namespace platform;
    switch (code) {
    case vbKeySpace:
    case vbKeyF3: DspNameCmd_Click(); return true;
    case vbKeyF4: DspAllsCmd_Click(); return true;
    case vbKeyF5: CstStartTxt->setFocus(Qt::OtherFocusReason); return true;
    // Switches between number and name: from name it goes to number, from any other order to name.
    // Checking the button runs OrderOption, which sorts and saves.
    case vbKeyF2: CstHelpOpt[std::size_t(CstHelpOpt[2]->isChecked() ? 1 : 2)]->setChecked(true); return true;
    case vbKeyOemSlash:
    case vbKeyOemTilde:
        // Unlike Space and F3, these keys look for the entry in the current list. The key counts
        // as handled even when the window returns false.
        if (OpenDirectGo(this)) {
            DirectGoCustomer();
            FocusGrid();
        }
        return true;
    default: return ListKeyDown(code);
    }
}
