// XgsViewFrm "상품가격,이름 찾기.." (new goods window's buttons): what the goods price service knows of a barcode.
#include "lookup/xgs_view_frm.h"

#include "core/failure_note.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/db_settings.h"
#include "lookup/frm_gds_new.h"
#include "lookup/goods_windows.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "screen/screen_state.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Colours are held in Windows order, 0x00BBGGRR: the low byte is red, so 0x000000FF is pure red
// and 0x000080FF an orange.
constexpr uint32_t kOwnColor = 0x00FF00FF;
constexpr uint32_t kCheaperColor = 0x000080FF;
constexpr uint32_t kRedCaption = 0x000000FF;

// Builds an empty read-only grid with one column per header. One whole row is selected at a time
// because a pick takes the current row, whichever cell was clicked. Sorting stays off, which keeps
// grid rows in the order they were added.
QTableWidget* NewGrid(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(headers);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    return g;
}

// The row must already exist, since the grid takes ownership of the item only when it can place
// it. An item already in the cell is replaced.
void SetCell(QTableWidget* g, int row, int col, const QString& text, uint32_t color, bool right = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setForeground(platform::WinColor(color));
    // The raw colour number is kept beside the brush, so it can be read back from the cell without
    // converting a QColor.
    item->setData(Qt::UserRole, QVariant::fromValue(color));
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(row, col, item);
}

} // namespace

// Builds both tabs, wires the buttons, then runs the query through Form_Load, so the object is
// already filled or has failed when the constructor returns.
XgsViewFrm::XgsViewFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("XgsViewFrm"));
    setWindowTitle(QStringLiteral("상품가격,이름 찾기.."));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layout->addWidget(SSTab1);
    // Makes one tab: a grid above a row of buttons. The grid and button members are passed by
    // reference and by address, so this fills them in; the connections below need them set.
    const auto page = [this](QTableWidget*& grid, const char* name, const QStringList& headers,
                             std::initializer_list<std::pair<QPushButton**, std::pair<const char*, const char16_t*>>> buttons,
                             const QString& caption) {
        auto* w = new QWidget(SSTab1);
        auto* v = new QVBoxLayout(w);
        grid = NewGrid(w, name, headers);
        grid->installEventFilter(this);
        v->addWidget(grid);
        auto* h = new QHBoxLayout;
        for (const auto& [slot, button] : buttons) {
            *slot = NewGoodsButton(w, button.first, QString::fromUtf16(button.second));
            h->addWidget(*slot);
        }
        v->addLayout(h);
        SSTab1->addTab(w, caption);
    };
    page(vaSpread1, "vaSpread1",
         {QStringLiteral("상호"), QStringLiteral("매입가"), QStringLiteral("판매가"), QStringLiteral("매익율"),
          QStringLiteral("이익율"), QStringLiteral("날짜"), QStringLiteral("매입가2"), QStringLiteral("상호"), QStringLiteral("S")},
         {{&Command1, {"Command1", u"매입"}}, {&Command2, {"Command2", u"매출"}}, {&Command3, {"Command3", u"전체"}},
          {&Command4, {"Command4", u"취소"}}},
         QStringLiteral("상품가격(F1,F2,F3)"));
    page(vaSpread2, "vaSpread2",
         {QStringLiteral("업체"), QStringLiteral("상품명"), QStringLiteral("규격"), QStringLiteral("박스"),
          QStringLiteral("과세"), QStringLiteral("날짜"), QStringLiteral("상호"), QStringLiteral("S")},
         {{&Command5, {"Command5", u"품명"}}, {&Command6, {"Command6", u"취소"}}}, QStringLiteral("상품이름(F1)"));
    connect(Command1, &QPushButton::clicked, this, [this] { PickPriceRow(1); });
    connect(Command2, &QPushButton::clicked, this, [this] { PickPriceRow(2); });
    connect(Command3, &QPushButton::clicked, this, [this] { PickPriceRow(3); });
    connect(Command5, &QPushButton::clicked, this, [this] { PickNameRow(); });
    for (QPushButton* b : {Command4, Command6})
        connect(b, &QPushButton::clicked, this, [this] { CancelLookup(); });
    connect(vaSpread1, &QTableWidget::cellDoubleClicked, this, [this] { PickPriceRow(0); });
    connect(vaSpread2, &QTableWidget::cellDoubleClicked, this, [this] { PickNameRow(); });
    resize(760, 420);
    // Comes last because it fills the grids and reads the window title for its messages.
    Form_Load();
}

void XgsViewFrm::Form_Load()
{
    // Set before anything can fail, so an early return, or a window closed without a pick, reads
    // as cancelled.
    HelpParams.Result = 0;
    storeCode_ = PriceStoreCode(GetRegChar(QStringLiteral("SupTrsName")));
    barcode_ = XgsViewParams.XgsViewBarCode.trimmed();
    // The asked prices are copied because PickPriceRow clears those in XgsViewParams, while the
    // colouring compares against them.
    meip_ = XgsViewParams.XgsViewMeip;
    danga_ = XgsViewParams.XgsViewDanga;
    SSTab1->setCurrentIndex(XgsViewParams.XgsViewMode == 2 ? 1 : 0);
    selt_ = int16_t(GetRegInt(QStringLiteral("XgsViewSelt")));
    QString base;
    QString timeout;
    try {
        // The address is read first: if only the time-out fails to read, the query still goes out
        // with an empty time-out text. If the address fails, base stays empty and the check below
        // ends the load.
        base = GetSetting(QString::fromUtf16(kPriceServiceUrlKey)).trimmed();
        timeout = GetSetting(QString::fromUtf16(kPriceServiceTimeoutKey));
    } catch (const PosError& e) {
        qWarning().noquote() << "price service: settings unreadable:" << e.description();
    }
    if (base.isEmpty()) {
        platform::MsgBox(QStringLiteral("상품가격 서비스 주소가 설정되어 있지 않습니다."), platform::vbInformation,
                         windowTitle());
        return;
    }
    PriceQueryResult q;
    {
        // The inner block ends the wait cursor before a failure message can appear.
        platform::WaitCursor wait;
        q = RunPriceQuery(base, PriceServiceTimeoutMs(timeout), selt_, barcode_, storeCode_);
    }
    // Taken before the reply is checked, so the count is also kept for a failed query.
    requests_ = q.requests;
    if (!q.reply.ok()) {
        ShowFailure(QStringLiteral("상품가격 서비스에서 답을 받지 못했습니다.\r\n인터넷 연결을 확인한 뒤 다시 조회하십시오."),
                    QStringLiteral("price service"), q.reply.error, windowTitle());
        return;
    }
    // A good reply without records counts as answered too, and the window then opens with empty
    // grids.
    answered_ = true;
    for (const PriceRecord& r : q.parsed.records)
        AddPriceRecord(r);
    // A malformed reply still lists the records that could be parsed; red captions on both tabs
    // mark it.
    for (int tab = 0; tab < 2; ++tab)
        SSTab1->tabBar()->setTabTextColor(tab, platform::WinColor(q.parsed.malformed ? kRedCaption : platform::kWinBlack));
    for (QTableWidget* g : {vaSpread1, vaSpread2})
        if (g->rowCount() > 0)
            g->setCurrentCell(0, 1);
}

// Adds the record at the same index in rows_ and in both grids. The picks rely on this match to
// find the record from a row number, so a row must not be added, removed or moved in one of them
// alone.
void XgsViewFrm::AddPriceRecord(const PriceRecord& r)
{
    const int row = int(rows_.size());
    rows_.push_back(r);
    const uint32_t color = r.own ? kOwnColor : platform::kWinBlack;
    const QString group = r.own ? QStringLiteral("0") : QStringLiteral("2");
    const QString source = r.sourceText(selt_);
    vaSpread1->setRowCount(row + 1);
    SetCell(vaSpread1, row, 0, source, color);
    // Only a strictly lower price is highlighted, even on an own record: with 1000 asked, 900
    // turns orange and 1000 keeps the row's colour. The sale price follows the same rule.
    SetCell(vaSpread1, row, 1, FmtMoney(r.meip, 0), r.meip < meip_ ? kCheaperColor : color, true);
    SetCell(vaSpread1, row, 2, FmtMoney(r.danga, 0), r.danga < danga_ ? kCheaperColor : color, true);
    SetCell(vaSpread1, row, 3, FmtMoneyDec(MarginOnPrice(r.danga, r.meip), 0), color, true);
    SetCell(vaSpread1, row, 4, FmtMoneyDec(MarkupOnPurchase(r.danga, r.meip), 0), color, true);
    SetCell(vaSpread1, row, 5, r.date, color);
    SetCell(vaSpread1, row, 6, FmtMoney(r.meip2, 1), color, true);
    SetCell(vaSpread1, row, 7, source, color);
    SetCell(vaSpread1, row, 8, group, color);
    vaSpread2->setRowCount(row + 1);
    SetCell(vaSpread2, row, 0, source, color);
    SetCell(vaSpread2, row, 1, r.name, color);
    SetCell(vaSpread2, row, 2, r.kyg, color);
    SetCell(vaSpread2, row, 3, FmtMoney(r.boxSu, 0), color, true);
    // Any nonzero tax value marks the goods as tax-free; zero leaves the cell blank.
    SetCell(vaSpread2, row, 4, r.tax != 0 ? QStringLiteral("면세") : QString(), color);
    SetCell(vaSpread2, row, 5, r.date, color);
    SetCell(vaSpread2, row, 6, source, color);
    SetCell(vaSpread2, row, 7, group, color);
}

// Kind 1 takes the purchase price, 2 the sale price, 3 both. Both are cleared first, so a price
// not asked for goes back as zero. Without a current row they stay cleared and the window stays
// open.
void XgsViewFrm::PickPriceRow(int kind)
{
    XgsViewParams.XgsViewMeip = Currency();
    XgsViewParams.XgsViewDanga = Currency();
    const int row = vaSpread1->currentRow();
    if (row < 0 || row >= int(rows_.size()))
        return;
    // Amounts come from the record, not from the formatted cell text.
    if (kind == 1 || kind == 3)
        XgsViewParams.XgsViewMeip = rows_[std::size_t(row)].meip;
    if (kind == 2 || kind == 3)
        XgsViewParams.XgsViewDanga = rows_[std::size_t(row)].danga;
    HelpParams.Result = 1;
    accept();
}

// Works as PickPriceRow does, but for the name and size, and reports 2 so that the caller can tell
// which fields were filled.
void XgsViewFrm::PickNameRow()
{
    XgsViewParams.XgsViewName.clear();
    XgsViewParams.XgsViewKyg.clear();
    const int row = vaSpread2->currentRow();
    if (row < 0 || row >= int(rows_.size()))
        return;
    XgsViewParams.XgsViewName = rows_[std::size_t(row)].name.trimmed();
    XgsViewParams.XgsViewKyg = rows_[std::size_t(row)].kyg.trimmed();
    HelpParams.Result = 2;
    accept();
}

// Leaves XgsViewParams as it stands, so the result code is what tells a cancel from a pick.
void XgsViewFrm::CancelLookup()
{
    HelpParams.Result = 0;
    reject();
}

// Returns true when the key was used. The grid decides what F1 means: a purchase price on the
// first tab, a name on the second. A null grid leaves only Escape.
bool XgsViewFrm::KeyDown(QObject* grid, int keyCode)
{
    // Handled here rather than left to QDialog, whose own Escape would reject without setting the
    // result.
    if (keyCode == platform::vbKeyEscape) {
        CancelLookup();
        return true;
    }
    if (grid == vaSpread1 && keyCode >= platform::vbKeyF1 && keyCode <= platform::vbKeyF3) {
        // The key codes are consecutive, so F1, F2 and F3 give kinds 1, 2 and 3.
        PickPriceRow(keyCode - platform::vbKeyF1 + 1);
        return true;
    }
    if (grid == vaSpread2 && keyCode == platform::vbKeyF1) {
        PickNameRow();
        return true;
    }
    return false;
}

// Sees the grids' keys before the grids do. The event type is tested before the cast, which is
// valid only for key events.
bool XgsViewFrm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == vaSpread1 || watched == vaSpread2) && event->type() == QEvent::KeyPress
        && KeyDown(watched, platform::WindowsKeyCode(static_cast<QKeyEvent*>(event))))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Gets the keys that the focused control did not use. No grid is named, so the function keys pick
// nothing here.
void XgsViewFrm::keyPressEvent(QKeyEvent* e)
{
    if (KeyDown(nullptr, platform::WindowsKeyCode(e)))
        return;
    QDialog::keyPressEvent(e);
}

// Focus goes to the grid of the open tab, because the function keys work only while a grid has it.
void XgsViewFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activateWindow();
    (SSTab1->currentIndex() == 1 ? vaSpread2 : vaSpread1)->setFocus(Qt::OtherFocusReason);
}

void ShowXgsView(QWidget* parent)
{
    // The query runs inside this constructor, so the call blocks here before any window appears.
    // If it fails, the function returns with the result still 0.
    XgsViewFrm w(parent);
    if (w.answered())
        platform::ShowModal(w);
}
