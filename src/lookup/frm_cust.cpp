// frmCust "고객정보조회" (sales screen's customer search box): the sales screen's customer lookup of a search statement.
#include "lookup/frm_cust.h"

#include "core/failure_note.h"
#include "core/money_ops.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "lookup/customer_search.h"
#include "platform/colors.h"
#include "platform/fit_columns.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "screen/screen_state.h"
#include "slips/text_date_routines.h"
#include "ui/keypad_params.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr uint32_t kSelectedBack = 14535134;
constexpr uint32_t kOptionBack = 14016463;
constexpr uint32_t kEditBack = 0x0080FFFF;
constexpr uint32_t kWhite = 0x00FFFFFF;
// Applies to lists from the customer server, which are read in one go and not by pages.
constexpr int kServerRowCap = 100;
// Rows read at a time: far more than a screen shows, far fewer than a store's customers.
constexpr int kCustPageRows = 200;

// Captions, object names and conditions of the range buttons are three parallel arrays, indexed by
// range - 1. A change to one needs the same change in the other two.
const char16_t* const kRangeCaptions[] = {u"가", u"나", u"다", u"라", u"마", u"바", u"사", u"아",
                                          u"자", u"차", u"카", u"타", u"파", u"하", u"A",  u"#"};
const char* const kRangeNames[] = {"cmdGa", "cmdNa", "cmdDa", "cmdLa", "cmdMa", "cmdBa", "cmdSa", "cmdAh",
                                   "cmdJa", "cmdCh", "cmdKa", "cmdTa", "cmdPa", "cmdHa", "cmdAl", "cmdSp"};
const char16_t* const kRanges[] = {
    u" Where CcdName >='가' And CcdName <'나' ", u" Where CcdName >='나' And CcdName <'다' ",
    u" Where CcdName >='다' And CcdName <'라' ", u" Where CcdName >='라' And CcdName <'마' ",
    u" Where CcdName >='마' And CcdName <'바' ", u" Where CcdName >='바' And CcdName <'사' ",
    u" Where CcdName >='사' And CcdName <'아' ", u" Where CcdName >='아' And CcdName <'자' ",
    u" Where CcdName >='자' And CcdName <'차' ", u" Where CcdName >='차' And CcdName <'카' ",
    u" Where CcdName >='카' And CcdName <'타' ", u" Where CcdName >='타' And CcdName <'파' ",
    u" Where CcdName >='파' And CcdName <'하' ", u" Where CcdName >='하' And CcdName <='힣' ",
    u" Where CcdName >='A' And CcdName <='Z' ",  u" Where CcdName <='가' ",
};

// The order text is appended to the statement and later cut off again by its length; column names
// the same field alone, for comparing against a mark. searchCol is the grid column that the search
// box looks through.
struct OptionDef {
    const char* name;
    const char16_t* caption;
    const char16_t* order;
    int searchCol;
    const char16_t* column;
};
const OptionDef kOptions[] = {
    {"optBarcd", u"바코드", u" Order by CcdBarCode ", 3, u"CcdBarCode"},
    {"optName", u"고객명", u" Order by CcdName ", 4, u"CcdName"},
    {"optTel", u"전화번호", u" Order by CcdTel ", 5, u"CcdTel"},
    {"optMobile", u"핸드폰", u" Order by CcdHP ", 6, u"CcdHP"},
    {"optJuso", u"고객번호", u" Order by CcdNo ", 7, u"CcdNo"},
};

// Korean two-set keyboard letters and the initial each stands for (name order only).
struct InitialKey {
    int key;
    const char16_t* syllable;
};
const InitialKey kInitialKeys[] = {
    {platform::vbKeyQ, u"바"}, {platform::vbKeyW, u"자"}, {platform::vbKeyE, u"다"}, {platform::vbKeyR, u"가"},
    {platform::vbKeyT, u"사"}, {platform::vbKeyA, u"마"}, {platform::vbKeyS, u"나"}, {platform::vbKeyD, u"아"},
    {platform::vbKeyF, u"라"}, {platform::vbKeyG, u"하"}, {platform::vbKeyZ, u"카"}, {platform::vbKeyX, u"타"},
    {platform::vbKeyC, u"차"}, {platform::vbKeyV, u"파"},
};

const QString kOptionKey = QStringLiteral("PosCstFrm");

} // namespace

// Any stored value outside 1 to 5 becomes 3, the telephone order. The list functions use the
// result minus 1 as an index, so they pass their option through here first.
int CustOrderOption(int32_t stored)
{
    return stored >= 1 && stored <= 5 ? int(stored) : 3;
}

CustomerListStatement CustomerListQuery(int option, int range)
{
    CustomerListStatement st;
    // A kept search statement wins over the range: the range buttons do not narrow the result of a
    // search. Without one the whole table is listed, with range 0 adding no condition.
    if (!CustomerSearchText.isEmpty()) {
        st.Sql = CustomerSearchText.Sql;
        st.Args = CustomerSearchText.Args;
    } else {
        st.Sql = QStringLiteral(" Select CcdNo, CcdBarcode, CcdName, CcdEMail, CcdTel, CcdHP, CcdJuso, CcdKey, "
                                "CcdSss1, CcdSss5 From CstCode ");
        if (range >= 1 && range <= 16)
            st.Sql += QString::fromUtf16(kRanges[range - 1]);
    }
    st.Order = QString::fromUtf16(kOptions[CustOrderOption(option) - 1].order);
    st.SortColumn = QString::fromUtf16(kOptions[CustOrderOption(option) - 1].column);
    // The order must be the last piece of a statement that is read by pages: the functions below
    // recover the unordered statement by cutting Order.size() characters off the end.
    st.Sql += st.Order;
    // The LIMIT goes after the order, so a capped statement can no longer be cut that way. The
    // flag tells CustomerQuery to read it whole.
    if (CstServerState == 2) {
        st.Sql += QStringLiteral(" LIMIT %1 ").arg(kServerRowCap);
        st.capped = true;
    }
    return st;
}

// Builds the read of up to rows customers next to a known row, the mark, which is that row's sort
// value and key. Forward gives the rows after it. Backward gives the rows before it, nearest
// first, so putRows has to fill from the bottom up.
CustomerPage CustomerPageNear(const CustomerListStatement& list, bool sqlite, const CustomerRowMark& mark, bool backward,
                              int rows)
{
    // Wrapped as a subquery, the list can take a further condition whatever Where clause it
    // already has.
    const QString base = QStringLiteral("Select * From (") + list.Sql.left(list.Sql.size() - list.Order.size()) + QStringLiteral(") Q");
    // The key as second column makes the order complete: customers with the same name keep a fixed
    // sequence, so a page edge between them neither repeats nor skips anyone.
    const QString order = list.Order + (backward ? QStringLiteral(" Desc, CcdKey Desc LIMIT ?") : QStringLiteral(", CcdKey LIMIT ?"));
    // With no mark the read starts at the beginning of the list, or at its end when it goes
    // backward.
    if (!mark) {
        CustomerPage page{base + order, list.Args};
        page.Args.emplace_back(rows);
        return page;
    }
    const auto& [value, key] = *mark;
    // Missing values come first in SQLite's order and last in PostgreSQL's.
    const bool missingFirst = sqlite != backward;
    const QString c = QStringLiteral("Q.") + list.SortColumn;
    const QString op = backward ? QStringLiteral("<") : QStringLiteral(">");
    // Each part is one range of the order's index (the column, then the key), so the read seeks
    // to the mark instead of filtering every row before it; where the rows after the mark also
    // hold the missing values, those are a second range and the two are joined in the order.
    struct Part {
        QString cond;
        SqlArgs args;
    };
    std::vector<Part> parts;
    // The mark itself has no value, so the rest of the missing ones follow by key. When they lead,
    // all the rows with a value still lie beyond them.
    if (value.variant().isNull()) {
        parts.push_back({QStringLiteral("%1 Is Null And Q.CcdKey %2 ?").arg(c, op), {key}});
        if (missingFirst)
            parts.push_back({QStringLiteral("%1 Is Not Null").arg(c), {}});
    } else {
        // Forward from the mark (A, 7) this reads "at least A, and either above A or with a key
        // above 7": A with key 8 and B with key 3 stay, the mark itself drops out. The value is
        // bound twice because the condition names it twice before the key.
        parts.push_back({QStringLiteral("%1 %2= ? And (%1 %2 ? Or Q.CcdKey %2 ?)").arg(c, op), {value, value, key}});
        // Missing values at the far end still lie ahead of a mark that has a value, and a
        // comparison with Null would not select them.
        if (!missingFirst)
            parts.push_back({QStringLiteral("%1 Is Null").arg(c), {}});
    }
    CustomerPage page;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        const QString one = base + QStringLiteral(" Where ") + part.cond + order;
        if (parts.size() == 1)
            page.Sql = one;
        else
            page.Sql += (i > 0 ? QStringLiteral(" Union All ") : QString()) + QStringLiteral("Select * From (") + one
                        + QStringLiteral(") P%1").arg(i);
        // The values follow the placeholders from left to right: those of the list, those of the
        // condition, then the limit. Each part repeats the whole list statement and so needs its
        // own copy of the list's values.
        page.Args.insert(page.Args.end(), list.Args.begin(), list.Args.end());
        page.Args.insert(page.Args.end(), part.args.begin(), part.args.end());
        page.Args.emplace_back(rows);
    }
    // Each part may bring the full number of rows, and a union promises no order of its own, so
    // the joined result is sorted and cut once more. With 30 rows in the first part and 200 in the
    // second, a request for 200 returns 200 and not 230.
    if (parts.size() > 1) {
        page.Sql += order;
        page.Args.emplace_back(rows);
    }
    return page;
}

// Reads just the sort value and key of one row, which together make a mark. Position counts from
// 0: with fromEnd, 0 is the last row of the list and 199 the 200th from the end.
CustomerPage CustomerRowAt(const CustomerListStatement& list, int64_t position, bool fromEnd)
{
    const QString c = QStringLiteral("Q.") + list.SortColumn;
    const QString desc = fromEnd ? QStringLiteral(" Desc") : QString();
    CustomerPage page{QStringLiteral("Select %1, Q.CcdKey From (%2) Q Order by %1%3, Q.CcdKey%3 LIMIT 1 OFFSET ?")
                          .arg(c, list.Sql.left(list.Sql.size() - list.Order.size()), desc),
                      list.Args};
    page.Args.emplace_back((long long)position);
    return page;
}

// Finds the first row, in the list's own order, whose column holds the text. Both sides are
// lowered, and for phones both lose their hyphens. The escape sign is doubled before the wildcards
// get theirs, so "5%" is sought as "5!%" and the added signs are not doubled in turn.
CustomerPage CustomerFirstHolding(const CustomerListStatement& list, const QString& column, const QString& text, bool phone)
{
    QString value = QStringLiteral("trim(coalesce(Q.%1, ''))").arg(column);
    QString wanted = text.toLower();
    if (phone) {
        value = QStringLiteral("replace(%1, '-', '')").arg(value);
        wanted.remove(u'-');
    }
    // The text is bound as a pattern: its own wildcards stand for themselves.
    wanted.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
    const QString base = list.Sql.left(list.Sql.size() - list.Order.size());
    CustomerPage page{QStringLiteral("Select * From (%1) Q Where lower(%2) Like ? Escape '!'%3, CcdKey LIMIT 1")
                          .arg(base, value, list.Order.trimmed().isEmpty() ? QStringLiteral(" Order by CcdKey") : list.Order),
                      list.Args};
    page.Args.emplace_back(QStringLiteral("%") + wanted + QStringLiteral("%"));
    return page;
}

// Counts the rows that sort before the mark, so the result plus 1 is the mark's row in the grid.
// The null handling must agree with CustomerPageNear, or the row number would point at another
// customer than the page holds.
CustomerPage CustomerRowsBefore(const CustomerListStatement& list, bool sqlite, const std::pair<SqlValue, SqlValue>& mark)
{
    // Counted along the order's index (the column, then the key), a range at a time, the rows
    // themselves never read; missing values come first in SQLite's order and last in PostgreSQL's.
    const QString count = QStringLiteral("(Select Count(*) From (") + list.Sql.left(list.Sql.size() - list.Order.size())
                          + QStringLiteral(") Q Where %1)");
    const QString c = QStringLiteral("Q.") + list.SortColumn;
    const auto& [value, key] = mark;
    CustomerPage page;
    // Adds one count to the sum together with its values, so text and placeholders stay in step.
    auto part = [&](const QString& cond, const SqlArgs& args) {
        page.Sql += (page.Sql.isEmpty() ? QStringLiteral("Select ") : QStringLiteral(" + ")) + count.arg(cond);
        page.Args.insert(page.Args.end(), list.Args.begin(), list.Args.end());
        page.Args.insert(page.Args.end(), args.begin(), args.end());
    };
    // A mark without a value has the missing ones with lower keys before it, and on PostgreSQL all
    // rows with a value as well.
    if (value.variant().isNull()) {
        part(QStringLiteral("%1 Is Null And Q.CcdKey < ?").arg(c), {key});
        if (!sqlite)
            part(QStringLiteral("%1 Is Not Null").arg(c), {});
    } else {
        // Smaller values plus equal values with a lower key. For the rows (A,1), (A,2), (B,3) and
        // the mark (B,3) that is 2 + 0, so the mark is row 3. On SQLite the missing values come
        // before these and are added.
        part(QStringLiteral("%1 < ?").arg(c), {value});
        part(QStringLiteral("%1 = ? And Q.CcdKey < ?").arg(c), {value, key});
        if (sqlite)
            part(QStringLiteral("%1 Is Null").arg(c), {});
    }
    return page;
}

frmCust::frmCust(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCust"));
    setWindowTitle(QStringLiteral("고객정보조회"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* frame1 = new QGroupBox(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* f1 = new QHBoxLayout(frame1);
    for (int i = 1; i <= 5; ++i) {
        const OptionDef& d = kOptions[i - 1];
        auto* o = new QRadioButton(QString::fromUtf16(d.caption) + QStringLiteral(" F%1").arg(i), frame1);
        o->setObjectName(QString::fromLatin1(d.name));
        o->setAutoFillBackground(true);
        OrderOpt[std::size_t(i)] = o;
        f1->addWidget(o);
        // Acts on the button being checked, not on the one released, so a change of order lists
        // once.
        connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                OptionSelected(i);
        });
    }
    layout->addWidget(frame1);

    auto* search = new QHBoxLayout;
    auto* label1 = new QLabel(QStringLiteral("찾아보기"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    txtSerCh = new QLineEdit(this);
    txtSerCh->setObjectName(QStringLiteral("txtSerCh"));
    KeyBoarCmd = new QPushButton(QStringLiteral("KBD"), this);
    KeyBoarCmd->setObjectName(QStringLiteral("KeyBoarCmd"));
    KeyBoarCmd->setAutoDefault(false);
    auto* label2 = new QLabel(QStringLiteral("☞ 바로가기 ( 1 ~ 0 )"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    auto* label3 = new QLabel(QStringLiteral("F12"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    auto* label4 = new QLabel(QStringLiteral("Spc"), this);
    label4->setObjectName(QStringLiteral("Label4"));
    for (QWidget* w : std::initializer_list<QWidget*>{label1, txtSerCh, KeyBoarCmd, label2, label3, label4})
        search->addWidget(w);
    layout->addLayout(search);

    auto* ranges = new QHBoxLayout;
    for (int r = 1; r <= 16; ++r) {
        // Tool buttons: one syllable needs no push button's width.
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf16(kRangeCaptions[r - 1]));
        b->setObjectName(QString::fromLatin1(kRangeNames[r - 1]));
        // A click on a range leaves the keyboard where it was, so the list's keys go on working.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(36, 30);
        connect(b, &QToolButton::clicked, this, [this, r] { CustomerQuery(r); });
        RangeCmd[std::size_t(r)] = b;
        ranges->addWidget(b);
    }
    layout->addLayout(ranges);

    vaSpread1 = new platform::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    // The ninth column holds the customer key. Form_Load hides it and PickCustRow reads it.
    vaSpread1->setMaxCols(9);
    const char16_t* headers[] = {u"번호", u"S", u"바코드", u"고객명", u"전화번호", u"핸드폰", u"주소", u"회사명", u""};
    const double widths[] = {7.5, 2, 15, 10, 15, 15, 12.12, 8, 8.16};
    for (int c = 1; c <= 9; ++c) {
        vaSpread1->setColHeader(c, QString::fromUtf16(headers[c - 1]));
        vaSpread1->setColWidthUnits(c, widths[c - 1]);
    }
    // Barcodes, names, mobile numbers and addresses whole: the widths follow what the list holds,
    // and where they do not fit the company and the telephone give way first.
    platform::FitColumnsToText(vaSpread1, {{2, 3, 5, 6}, {7, 4}});
    layout->addWidget(vaSpread1, 1);
    CstInfoLbl = new QLabel(this);
    CstInfoLbl->setObjectName(QStringLiteral("CstInfoLbl"));
    CstInfo2Lbl = new QLabel(this);
    CstInfo2Lbl->setObjectName(QStringLiteral("CstInfo2Lbl"));
    layout->addWidget(CstInfoLbl);
    layout->addWidget(CstInfo2Lbl);

    connect(KeyBoarCmd, &QPushButton::clicked, this, &frmCust::KeyBoarCmd_Click);
    // The table signals count rows from 0, the grid's own methods from 1, hence the + 1 here and
    // for the current cell below.
    connect(vaSpread1, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { PickCustRow(r + 1); });
    connect(vaSpread1, &platform::SpreadGrid::Click, this, [this](int, int) { ShowCustRowInfo(); });
    // Rows outside the pages read so far are blank. Scrolling and moving the current cell are the
    // two ways to reach them by hand, and both load what is missing.
    connect(vaSpread1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadVisibleRows(); });
    connect(vaSpread1, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { ensureRow(row + 1); });
    // The filter goes on every child so that the window's keys work wherever the focus is. It
    // covers the controls that exist at this point; one created later would need its own.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Last, because it checks an order option, and the listing that follows needs the grid and the
    // signal connections in place.
    Form_Load();
}

frmCust::~frmCust() = default;

void frmCust::Form_Load()
{
    platform::WaitCursor wait;
    vaSpread1->setCol(9);
    vaSpread1->setColHidden(true);
    vaSpread1->setRowHeightUnits(-1, 14);
    // Whole columns locked: the rows each listing adds are locked with them.
    vaSpread1->setMaxRows(1);
    vaSpread1->setRow(-1);
    for (int c = 1; c <= vaSpread1->maxCols(); ++c) {
        vaSpread1->setCol(c);
        vaSpread1->setLock(true);
    }
    // Selecting the remembered option lists the customers once, in that order.
    const int option = CustOrderOption(GetEnvInt(LoginUser.LogID, kOptionKey));
    OrderOpt[std::size_t(option)]->setChecked(true);
    // A window closed without a pick leaves these cleared values, and so reads as cancelled.
    HelpParams.Result = 0;
    HelpParams.Number = Currency();
    CustPickResult = {};
}

void frmCust::OptionSelected(int option)
{
    // Set before the query below, which takes its order from option_.
    option_ = option;
    for (int i = 1; i <= 5; ++i)
        platform::SetBackColor(OrderOpt[std::size_t(i)], i == option ? kSelectedBack : kOptionBack);
    PutEnvironment(LoginUser.LogID, kOptionKey, option);
    // Range 0 lifts the limit of a range button: a change of order lists everybody again, or the
    // whole search result.
    CustomerQuery(0);
}

// Lists the customers from the start. A capped list is read completely; any other gets a grid of
// its full length with just the first page filled, and ensureRows brings the rest as it is needed.
void frmCust::CustomerQuery(int range)
{
    platform::WaitCursor wait;
    const CustomerListStatement st = CustomerListQuery(option_, range);
    platform::SpreadGrid& g = *vaSpread1;
    Recordset rs;
    int count = 0;
    const bool paged = !st.capped;
    try {
        if (paged) {
            // The whole list's count for the grid, and its first page: the rest is read as the
            // cashier gets to it, so a store's every customer does not wait on one read.
            const QString base = st.Sql.left(st.Sql.size() - st.Order.size());
            count = int(CurNz(CustomerSearchConn().query(QStringLiteral("Select Count(*) From (") + base + QStringLiteral(") Q"), st.Args).value(0))
                            .toInt64HalfEven());
            const CustomerPage first =
                CustomerPageNear(st, CustomerSearchConn().dialect().isSqlite(), std::nullopt, false, kCustPageRows);
            // The record set holds one page here, so the length of the grid comes from the count
            // above and not from RsOpen.
            RsOpen(CustomerSearchConn(), rs, first.Sql, first.Args);
        } else {
            count = RsOpen(CustomerSearchConn(), rs, st.Sql, st.Args);
        }
    } catch (const PosError& e) {
        // The grid stays empty and the window open; the cashier is told.
        g.setMaxRows(0);
        // With no page table ensureRows does nothing, so scrolling after a failure does not read
        // from the list before.
        pageLoaded_.clear();
        ShowFailure(QStringLiteral("고객을 찾지 못했습니다. 연결을 확인한 뒤 다시 찾으십시오."), QStringLiteral("frmCust"), e, windowTitle(),
                    platform::vbCritical);
        return;
    }
    if (st.capped)
        count = std::min(count, kServerRowCap);
    // Stored before fieldPositions runs, which takes the sort column from list_.
    list_ = st;
    // Emptied before the grid changes size: signals from the resizing can reach ensureRows, which
    // must not read by the old pages.
    pageLoaded_.clear();
    pageAfter_.clear();
    pageFirst_.clear();
    {
        platform::GridBatch batch(g);
        g.setMaxRows(0);
        g.setMaxRows(count);
        g.setRowHeightUnits(-1, 14);
        if (!fieldPositions(rs)) {
            g.setMaxRows(0);
            return;
        }
        putRows(rs, 1, paged ? std::min(count, kCustPageRows) : count);
    }
    RsClose(rs);
    if (paged && count > 0) {
        // Rounded up so that a part page counts: 450 rows give (450 + 199) / 200 = 3 pages.
        pageLoaded_.assign(size_t((count + kCustPageRows - 1) / kCustPageRows), 0);
        pageLoaded_[0] = 1;
        // pageAfter_[p] holds the mark of the row just before page p, pageFirst_[p] that of its
        // first row. Page 0 has nothing before it, so its pageAfter_ stays empty.
        pageAfter_.resize(pageLoaded_.size());
        pageFirst_.resize(pageLoaded_.size());
        pageFirst_[0] = firstPut_;
        if (pageAfter_.size() > 1)
            pageAfter_[1] = lastPut_;
    }
    // Before the first showing the window is not widened here; showEvent does it once the list is
    // laid out.
    if (isVisible())
        platform::WidenWindowForColumns(vaSpread1);
}

bool frmCust::fieldPositions(const Recordset& rs)
{
    // Field positions once per listing: a long list reads ten fields a row.
    const char* const names[] = {"CcdNo", "CcdSss1", "CcdBarcode", "CcdName", "CcdTel",
                                 "CcdHP", "CcdJuso", "CcdEMail", "CcdKey", "CcdSss5"};
    // The sequence of names is fixed: putRows takes grid columns 3 to 8 from positions 2 to 7, the
    // key from 8 and the colour value from 9.
    for (int i = 0; i < 10; ++i) {
        pos_[i] = rs.fieldIndex(QString::fromLatin1(names[i]));
        if (pos_[i] < 0) {
            platform::MsgBox(QStringLiteral("%1 : 고객 조회문에 없는 항목입니다.").arg(QString::fromLatin1(names[i])),
                             platform::vbCritical, windowTitle());
            return false;
        }
    }
    // With -1 putRows records no marks.
    sortPos_ = list_.SortColumn.isEmpty() ? -1 : rs.fieldIndex(list_.SortColumn);
    return true;
}

// Writes the records into rows firstRow to lastRow and keeps the marks of the two edge rows in
// firstPut_ and lastPut_, from which neighbouring pages are read. If fewer records come than rows,
// the rest stay blank and the edge not reached has no mark.
void frmCust::putRows(Recordset& rs, int firstRow, int lastRow, bool backward)
{
    platform::SpreadGrid& g = *vaSpread1;
    const int* pos = pos_;
    const int store = CstServerSettings.SupTrsNo;
    QFont bold = g.font();
    bold.setBold(true);
    const int keepRow = g.Row(), keepCol = g.Col();
    firstPut_.reset();
    lastPut_.reset();
    // A backward read delivers the row nearest the end first, so the filling starts at the bottom
    // and climbs.
    int row = backward ? lastRow : firstRow;
    for (rs.moveFirst(); !rs.eof() && row >= firstRow && row <= lastRow; rs.moveNext(), row += backward ? -1 : 1) {
        // Just the edge rows are needed as marks. When the range is a single row, that row is both
        // edges.
        if (sortPos_ >= 0 && (row == firstRow || row == lastRow)) {
            const CustomerRowMark mark{std::pair{SqlValue::ofRead(rs.value(sortPos_)), SqlValue::ofRead(rs.value(pos[8]))}};
            (row == firstRow ? firstPut_ : lastPut_) = mark;
            if (firstRow == lastRow)
                lastPut_ = mark;
        }
        auto put = [&](int col, const QString& text) {
            g.setRow(row);
            g.setCol(col);
            g.setValue(text);
        };
        const Currency sss1 = CurNz(rs.value(pos[1]));
        put(1, CurNz(rs.value(pos[0])).toString());
        put(2, CurToText(sss1, 1));
        for (int c = 3; c <= 8; ++c)
            put(c, StrNz(rs.value(pos[c - 1])).trimmed());
        put(9, CurNz(rs.value(pos[8])).toString());
        // Customers whose CcdSss1 equals this store's number get bold text in columns 2 and 4; a
        // store number of 0 switches that off. The cells exist by now, because put has written
        // them.
        if (store != 0 && sss1 == Currency::fromInt(store))
            for (int c : {2, 4})
                g.cellItem(row, c)->setFont(bold);
        const int64_t sss5 = CurNz(rs.value(pos[9])).toInt64HalfEven();
        const uint32_t colors[] = {0x00C0C0FF, 0x00FFC0C0, 0x00FFFFC0};
        // The values 1 to 3 choose a text colour for the whole row; any other value keeps the
        // normal one and must not reach the array.
        if (sss5 >= 1 && sss5 <= 3)
            for (int c = 1; c <= g.maxCols(); ++c) {
                g.setCol(c);
                g.setForeColor(colors[sss5 - 1]);
            }
    }
    // A page read in the middle of the cashier's work leaves the grid's cursor cell where it was.
    g.setRow(keepRow);
    g.setCol(keepCol);
}

// Makes sure the rows first to last are filled, reading the pages that are missing. Code that
// takes a cell's text from a paged list has to call this or ensureRow first, since a row not read
// yet looks the same as an empty one.
void frmCust::ensureRows(int first, int last)
{
    // No page table means a list that was read whole, or none at all.
    if (pageLoaded_.empty() || last < 1)
        return;
    // Rows count from 1 and pages from 0: row 200 gives 199 / 200 = page 0, row 201 gives page 1.
    const int lastPage = std::min(int(pageLoaded_.size()) - 1, (last - 1) / kCustPageRows);
    for (int p = std::max(0, (first - 1) / kCustPageRows); p <= lastPage; ++p) {
        if (pageLoaded_[size_t(p)])
            continue;
        // A run of pages not read yet is read in one statement: a search through the whole list
        // costs one read, as the whole list did.
        int end = p;
        while (end < lastPage && !pageLoaded_[size_t(end + 1)])
            ++end;
        // Marked first: a failed read is told once, not at every scroll.
        std::fill(pageLoaded_.begin() + p, pageLoaded_.begin() + end + 1, char(1));
        Recordset rs;
        // The last page is usually short, so its end is held to the length of the grid.
        const int firstRow = p * kCustPageRows + 1, lastRow = std::min(vaSpread1->maxRows(), (end + 1) * kCustPageRows);
        const bool atEnd = size_t(end + 1) == pageLoaded_.size();
        // After the row before the run, else before the row after it (backward from the end for
        // the last page); a page far from any read one first reads that row, counted from the
        // nearer end of the list.
        bool backward = p > 0 && !pageAfter_[size_t(p)] && (atEnd || pageFirst_[size_t(end + 1)]);
        try {
            // Neither neighbour is known, as after a jump with the scroll bar. readPageMark reads
            // one of the two and tells which way to go from it.
            if (p > 0 && !pageAfter_[size_t(p)] && !backward)
                backward = readPageMark(p, end);
            // Forward starts from the row before the run, and for page 0 that empty mark means the
            // start of the list. Backward starts from the row after the run, or from the end of
            // the list when the run is the last.
            const CustomerRowMark mark = !backward ? pageAfter_[size_t(p)] : atEnd ? std::nullopt : pageFirst_[size_t(end + 1)];
            const CustomerPage page =
                CustomerPageNear(list_, CustomerSearchConn().dialect().isSqlite(), mark, backward, lastRow - firstRow + 1);
            RsOpen(CustomerSearchConn(), rs, page.Sql, page.Args);
        } catch (const PosError& e) {
            ShowFailure(QStringLiteral("고객을 찾지 못했습니다. 연결을 확인한 뒤 다시 찾으십시오."), QStringLiteral("frmCust"), e,
                        windowTitle(), platform::vbCritical);
            return;
        }
        platform::GridBatch batch(*vaSpread1);
        putRows(rs, firstRow, lastRow, backward);
        RsClose(rs);
        // The edges of this run become the starting points for the pages on either side, so steady
        // scrolling needs no extra read for a mark.
        pageFirst_[size_t(p)] = firstPut_;
        if (!atEnd)
            pageAfter_[size_t(end + 1)] = lastPut_;
        p = end;
    }
}

// Fetches one neighbouring row of the pages first to last and stores it as a mark. True means that
// the row after them was read and the pages are to be read backward.
bool frmCust::readPageMark(int first, int last)
{
    // The row before the first page, or the row after the last, whichever is nearer an end: the
    // read walks the order's index that far and no further.
    const int64_t before = int64_t(first) * kCustPageRows;
    // How many rows lie behind the wanted one, counted from the end. For page 3 of 1000 rows it is
    // 1000 - 800 - 1 = 199, which is row 801. The other choice is row 600 at offset 599, so the
    // read goes from the end.
    const int64_t afterFromEnd = int64_t(vaSpread1->maxRows()) - int64_t(last + 1) * kCustPageRows - 1;
    const bool fromEnd = afterFromEnd < before - 1;
    // The offset counts from 0, so the row just before the pages is at before - 1.
    const CustomerPage at = CustomerRowAt(list_, fromEnd ? afterFromEnd : before - 1, fromEnd);
    Recordset rs;
    RsOpen(CustomerSearchConn(), rs, at.Sql, at.Args);
    if (!rs.eof())
        (fromEnd ? pageFirst_[size_t(last + 1)] : pageAfter_[size_t(first)])
            .emplace(SqlValue::ofRead(rs.value(0)), SqlValue::ofRead(rs.value(1)));
    RsClose(rs);
    return fromEnd && pageFirst_[size_t(last + 1)];
}

void frmCust::loadVisibleRows()
{
    platform::SpreadGrid& g = *vaSpread1;
    // rowAt counts from 0 and gives -1 where there is no row. At the bottom that means the list
    // ends above the edge of the view, so its last row is taken.
    const int top = g.rowAt(0);
    int bottom = g.rowAt(g.viewport()->height() - 1);
    if (bottom < 0)
        bottom = g.rowCount() - 1;
    if (top >= 0)
        ensureRows(top + 1, bottom + 1);
}

void frmCust::setActive(int col, int row)
{
    vaSpread1->setRow(row);
    vaSpread1->setCol(col);
    vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
}

void frmCust::SearchBoxEnter()
{
    const int col = kOptions[CustOrderOption(option_) - 1].searchCol;
    // In the two phone orders hyphens count on neither side, so the cashier may type them or leave
    // them out.
    const bool phone = option_ == 3 || option_ == 4;
    QString text = txtSerCh->text();
    if (phone)
        text.remove(u'-');
    platform::SpreadGrid& g = *vaSpread1;
    if (!pageLoaded_.empty()) {
        // A list read a page at a time is searched by the engine, not read whole to be walked.
        if (const int r = pagedSearchRow(col, text, phone); r > 0) {
            setActive(col, r);
            g.setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // Reached with a list that is in the grid completely. The first row holding the text wins, and
    // without a match the focus stays in the search box.
    for (int r = 1; r <= g.maxRows(); ++r) {
        g.setRow(r);
        g.setCol(col);
        QString cell = g.text();
        if (phone)
            cell.remove(u'-');
        if (cell.contains(text, Qt::CaseInsensitive)) {
            setActive(col, r);
            g.setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Finds the row number without reading the list: one query gets the first customer holding the
// text, a second counts the customers sorted before it. Returns 0 when nobody matches, the column
// is not searchable or the read fails.
int frmCust::pagedSearchRow(int col, const QString& text, bool phone)
{
    platform::WaitCursor wait;
    // The grid's columns 3 to 7 and the fields they show.
    static const char16_t* const shown[] = {u"CcdBarcode", u"CcdName", u"CcdTel", u"CcdHP", u"CcdJuso"};
    if (col < 3 || col > 7)
        return 0;
    const QString column = QString::fromUtf16(shown[col - 3]);
    int row = 0;
    try {
        Recordset rs;
        const CustomerPage first = CustomerFirstHolding(list_, column, text, phone);
        RsOpen(CustomerSearchConn(), rs, first.Sql, first.Args);
        if (rs.eof())
            return 0;
        // Sort value and key of the hit, taken while the record set is still open.
        const CustomerRowMark mark{std::pair{SqlValue::ofRead(rs.value(list_.SortColumn)), SqlValue::ofRead(rs.value(u"CcdKey"_qs))}};
        RsClose(rs);
        const CustomerPage before = CustomerRowsBefore(list_, CustomerSearchConn().dialect().isSqlite(), *mark);
        row = int(CurNz(CustomerSearchConn().query(before.Sql, before.Args).value(0)).toInt64HalfEven()) + 1;
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("고객을 찾지 못했습니다. 연결을 확인한 뒤 다시 찾으십시오."), QStringLiteral("frmCust"), e, windowTitle(),
                    platform::vbCritical);
        return 0;
    }
    // The grid's length was counted when the list was made. Customers added since then can push
    // the hit beyond it.
    if (row > vaSpread1->maxRows())
        return 0;
    // Reads the hit's page and the rows up to a page length after it, so the part of the list
    // shown next is filled.
    ensureRows(row, std::min(vaSpread1->maxRows(), row + kCustPageRows - 1));
    return row;
}

void frmCust::FindInGrid(const QString& syllable)
{
    platform::SpreadGrid& g = *vaSpread1;
    const int w = LenByte(syllable);
    // The walk below compares names in the grid, so all pages must be in it: a blank row not read
    // yet would be compared as an empty name.
    ensureRows(1, g.maxRows());
    for (int r = 1; r <= g.maxRows(); ++r) {
        g.setRow(r);
        g.setCol(4);
        const QString p = CutWidth(g.text().trimmed(), w);
        // The list is in name order, so the first name that does not sort before the syllable
        // starts its group, or the next group when nobody has that initial.
        if (CompareSortText(p, syllable) != -1) {
            setActive(1, r);
            return;
        }
    }
}

void frmCust::GoToCustRow(int n)
{
    // A digit beyond the end of the list leaves the active row alone and just gives the grid the
    // focus.
    if (vaSpread1->maxRows() >= n)
        setActive(1, n);
    vaSpread1->setFocus(Qt::OtherFocusReason);
}

// Hands over the row's key, number and barcode and closes the window. The old pick is cleared
// first, so a row outside the list closes with Result 1 and an empty pick.
void frmCust::PickCustRow(int row)
{
    HelpParams.Result = 1;
    CustPickResult = {};
    HelpParams.Number = Currency();
    if (row >= 1 && row <= vaSpread1->maxRows()) {
        // A double click or Enter can hit a row whose page is not read yet; its key cell would be
        // blank.
        ensureRow(row);
        vaSpread1->setRow(row);
        vaSpread1->setCol(9);
        CustPickResult.Key = CurNz(vaSpread1->value());
        vaSpread1->setCol(1);
        HelpParams.Number = CurNz(vaSpread1->value());
        vaSpread1->setCol(3);
        CustPickResult.Text = StrNz(vaSpread1->value()).trimmed();
    }
    accept();
}

void frmCust::ShowCustRowInfo()
{
    // Cleared before the row is checked, so that no customer's details stay on view when no row is
    // active.
    CstInfoLbl->clear();
    CstInfo2Lbl->clear();
    const int row = vaSpread1->activeRow();
    if (row < 1)
        return;
    ensureRow(row);
    auto cell = [&](int col) {
        vaSpread1->setRow(row);
        vaSpread1->setCol(col);
        return vaSpread1->text().trimmed();
    };
    CstInfoLbl->setText(QStringList{cell(4), cell(1), cell(3), cell(5), cell(6)}.join(QStringLiteral(", ")));
    CstInfo2Lbl->setText(QStringList{cell(4), cell(8), cell(7)}.join(QStringLiteral(", ")));
}

void frmCust::KeyBoarCmd_Click()
{
    if (ShowKeyPad(this)) {
        // Puts the list back on its first row before the search, which moves the active row only
        // when it finds something.
        setActive(1, 1);
        txtSerCh->setText(KeyPadParams.Text);
        SearchBoxEnter();
    } else {
        txtSerCh->clear();
        txtSerCh->setFocus(Qt::OtherFocusReason);
    }
}

// Keys of the whole window. The event filter asks here before any control gets the key, and
// keyPressEvent asks again for keys that reach the dialog itself.
bool frmCust::Form_KeyDown(int keyCode)
{
    using namespace platform;
    if (keyCode == vbKeyEscape) {
        reject();
        return true;
    }
    if (keyCode >= vbKeyF1 && keyCode <= vbKeyF5) {
        // F1 to F5 become the options 1 to 5. Checking a button that is already checked fires no
        // signal, so that case has to call OptionSelected itself.
        const int option = keyCode - vbKeyF1 + 1;
        // The option already selected lists again too.
        if (OrderOpt[std::size_t(option)]->isChecked())
            OptionSelected(option);
        else
            OrderOpt[std::size_t(option)]->setChecked(true);
        return true;
    }
    return false;
}

bool frmCust::Grid_KeyDown(int keyCode)
{
    using namespace platform;
    if (keyCode == vbKeyReturn) {
        PickCustRow(vaSpread1->activeRow());
        return true;
    }
    if (keyCode == vbKeySpace) {
        txtSerCh->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Letters jump to an initial in name order alone, because FindInGrid relies on the names being
    // sorted.
    if (option_ == 2)
        for (const InitialKey& k : kInitialKeys)
            if (k.key == keyCode) {
                FindInGrid(QString::fromUtf16(k.syllable));
                return true;
            }
    return false;
}

bool frmCust::Grid_KeyPress(QChar c)
{
    if (c < u'0' || c > u'9')
        return false;
    // 1 to 9 go to that row and 0 to the tenth.
    GoToCustRow(c == u'0' ? 10 : c.unicode() - u'0');
    return true;
}

bool frmCust::Text_KeyDown(QKeyEvent* e)
{
    using namespace platform;
    const int code = WindowsKeyCode(e);
    if (code == vbKeyReturn) {
        SearchBoxEnter();
        return true;
    }
    if (code == vbKeyF12 || code == vbKeyDown) {
        vaSpread1->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // With this setting a plain F10 types a hyphen into the search box. With a modifier key held
    // it is left to the normal handling.
    if (code == vbKeyF10 && e->modifiers() == Qt::NoModifier && PosSettings.giSetKey == 1) {
        txtSerCh->insert(QStringLiteral("-"));
        return true;
    }
    return false;
}

bool frmCust::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        // The window's keys come first, then those of the control that has the focus. A key that
        // is handled goes no further, so the grid does not also move on it.
        if (Form_KeyDown(platform::WindowsKeyCode(e)))
            return true;
        if (watched == vaSpread1
            && (Grid_KeyDown(platform::WindowsKeyCode(e)) || (!e->text().isEmpty() && Grid_KeyPress(e->text().front()))))
            return true;
        if (watched == txtSerCh && Text_KeyDown(e))
            return true;
        break;
    }
    // On release and not on press, because the grid has moved its active row by then and the
    // labels show the customer arrived at.
    case QEvent::KeyRelease:
        if (watched == vaSpread1)
            ShowCustRowInfo();
        break;
    case QEvent::FocusIn:
        if (watched == vaSpread1)
            ShowCustRowInfo();
        else if (watched == txtSerCh) {
            txtSerCh->selectAll();
            platform::SetBackColor(txtSerCh, kEditBack);
        }
        break;
    case QEvent::FocusOut:
        if (watched == txtSerCh) {
            platform::SetBackColor(txtSerCh, kWhite);
            // A lone "/" or "`" left in the box is dropped when the focus goes elsewhere.
            if (txtSerCh->text() == u"/" || txtSerCh->text() == u"`")
                txtSerCh->clear();
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmCust::keyPressEvent(QKeyEvent* e)
{
    if (Form_KeyDown(platform::WindowsKeyCode(e)))
        return;
    QDialog::keyPressEvent(e);
}

void frmCust::showEvent(QShowEvent* e)
{
    // The list takes the screen's height: a store's customers are many, the rows shown few.
    if (const QScreen* s = screen(); s && !activated_) {
        const QRect room = s->availableGeometry();
        // Before the first showing the height of the title bar may not be known yet and count as
        // 0. The delayed step below measures again and pulls the window back onto the screen.
        const int frame = std::max(0, frameGeometry().height() - height());
        if (room.height() - frame > height()) {
            resize(width(), room.height() - frame);
            move(x(), room.top());
        }
    }
    QDialog::showEvent(e);
    // Only now does the grid have its final height, so this call can load the rows that came into
    // view beyond the first page.
    loadVisibleRows();
    // A long address takes the screen's room, once the list is laid out.
    QTimer::singleShot(0, this, [this] {
        // The frame, known once shown, stays on the screen too.
        if (const QScreen* s = screen()) {
            const QRect room = s->availableGeometry();
            if (frameGeometry().height() > room.height()) {
                resize(width(), room.height() - (frameGeometry().height() - height()));
                move(x(), room.top());
            }
        }
        platform::WidenWindowForColumns(vaSpread1);
    });
    // The first row, the focus and the automatic pick belong to the first showing. When the window
    // is shown again the cashier's position is kept.
    if (activated_)
        return;
    activated_ = true;
    // With no window manager nobody else gives the window the keyboard: it takes it itself, the
    // list on its first row (Down, Enter and the digit keys work at once), or the search box when
    // nothing is listed.
    activateWindow();
    if (vaSpread1->maxRows() > 0) {
        setActive(1, 1);
        vaSpread1->setFocus(Qt::OtherFocusReason);
    } else {
        txtSerCh->setFocus(Qt::OtherFocusReason);
    }
    // A list of one customer is that customer: picked as soon as the window is up.
    if (vaSpread1->maxRows() == 1)
        QTimer::singleShot(0, this, [this] { PickCustRow(1); });
}
