// frmBdlChit "배달전표 호출" (sales screen's delivery recall (holds.cpp)): open delivery holds; recalls one into the sale.
// unity: alone
#include "print/frm_bdl_chit.h"

#include "core/settings.h"
#include "core/values.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "print/delivery_lists.h"
#include "print/frm_ba_dal_print.h"
#include "print/receipt_text.h"
#include "screen/modal_windows.h"
#include "slips/hold_records.h"
#include "slips/sale_records.h"
#include "ui/grid_routines.h"
#include "ui/key_step_guards.h"
#include "ui/window_routines.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using platform::SpreadGrid;

namespace {

// Lists the terminal's open delivery holds and loads the chosen one into the shared hold records.
// The constructor clears those records and fills the grid, keeping each hold's raw date and number
// in two hidden columns. A double click, the button or Enter leads to RecallBdlChit, which reads
// these keys and calls RecallDeliveryHold. The outcome is judged by BdlChitRec.BctChtNo, so the
// records must be cleared before any pick. The end of the file registers this window and the
// delivery slip window by name.
constexpr int kColDate = 1, kColTime = 2, kColTotal = 3, kColKeyDate = 4, kColKeyNo = 5, kColGoods = 6;

} // namespace

frmBdlChit::frmBdlChit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBdlChit"));
    setWindowTitle(QStringLiteral("배달전표 호출"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    vaSpread1 = new SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setMaxCols(6);
    // The two key columns are left out because Form_Load hides them and they need neither heading
    // nor width.
    const struct {
        int col;
        const char16_t* head;
        double width;
    } cols[] = {{kColDate, u"날짜", 19.37}, {kColTime, u"시간", 16.62}, {kColTotal, u"합계", 17.5}, {kColGoods, u"비고(상품)", 40.1}};
    for (const auto& c : cols) {
        vaSpread1->setColHeader(c.col, QString::fromUtf16(c.head));
        vaSpread1->setColWidthUnits(c.col, c.width);
    }
    outer->addWidget(vaSpread1);
    auto* bar = new QHBoxLayout;
    cmdOK = NewCommandButton(this, "cmdOK", QStringLiteral("호출"));
    cmdCancel = NewCommandButton(this, "cmdCancel", QStringLiteral("취소"));
    bar->addStretch();
    bar->addWidget(cmdOK);
    bar->addWidget(cmdCancel);
    outer->addLayout(bar);
    resize(640, 480);

    // Qt reports cells from 0, while RecallBdlChit and the grid helpers count from 1.
    connect(vaSpread1, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int col) { RecallBdlChit(col + 1, row + 1); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { RecallBdlChit(1, vaSpread1->activeRow()); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    vaSpread1->setFocus();
    Form_Load();
}

void frmBdlChit::Form_Load()
{
    BusyPointer wait;
    // Whatever an earlier showing recalled is not this showing's answer.
    ClearBdlChitRec();
    ClearBdlGodsRec();
    ClearBdlGodsSpeedRec();
    SpreadGrid& g = *vaSpread1;
    g.setRowHeightUnits(-1, 20);
    for (int c : {kColKeyDate, kColKeyNo}) {
        g.setCol(c);
        g.setColHidden(true);
    }
    std::vector<PendingDeliveryRow> holds;
    salekeys::Shown([&] { holds = LoadPendingDeliveries(PosSettings.giSetPosNo); });
    // Holds without lines are counted as well, so row r always matches holds[r - 1].
    g.setMaxRows(int(holds.size()));
    for (int r = 1; r <= int(holds.size()); ++r) {
        const PendingDeliveryRow& h = holds[std::size_t(r - 1)];
        // A hold without lines keeps an empty row, so picking it recalls nothing.
        if (!h.hasLine)
            continue;
        // For display only: 20240315 becomes 2024.03.15. The recall needs the date without dots,
        // which is why it is stored again in the hidden key column.
        GridSet(g, r, kColDate, AtFormat(h.date, QStringLiteral("@@@@.@@.@@")));
        GridSet(g, r, kColTime, AtFormat(h.wrtTime, QStringLiteral("@@:@@:@@")));
        GridSet(g, r, kColTotal, PlainNum(h.total));
        GridSet(g, r, kColKeyDate, h.date);
        GridSet(g, r, kColKeyNo, QString::number(h.chtNo));
        GridSet(g, r, kColGoods, h.topName + QStringLiteral(" 외"));
    }
    LockGrid(g);
    if (g.maxRows() > 0)
        g.setCurrentCell(0, 0);
}

// The column is ignored, so a double click anywhere in a row picks its hold. The inner block ends
// the busy pointer before the window closes.
void frmBdlChit::RecallBdlChit(int, int row)
{
    {
        BusyPointer wait;
        // The current sale records are emptied before the row is checked, so this happens even
        // when the picked row turns out to hold nothing.
        ClearPanChitRec();
        ClearPanGodsRec();
        if (row >= 1 && row <= vaSpread1->maxRows()) {
            const QString date = GridGet(*vaSpread1, row, kColKeyDate);
            const int32_t number = ToInt32(CurNz(GridGet(*vaSpread1, row, kColKeyNo)));
            // A blank key date marks the row of a hold without lines.
            if (!date.isEmpty())
                salekeys::Shown([&] { RecallDeliveryHold(date, number); });
        }
    }
    // The record decides, not the row: its number is still 0 from Form_Load when nothing was
    // recalled, and the window then closes as rejected.
    done(BdlChitRec.BctChtNo != 0 ? QDialog::Accepted : QDialog::Rejected);
}

// Only Enter and Esc are consumed. Other keys return unchanged, so the arrows still move through
// the list.
void frmBdlChit::Form_KeyDown(int& keyCode, int& shift)
{
    if (keyCode == platform::vbKeyReturn)
        RecallBdlChit(1, vaSpread1->activeRow());
    else if (keyCode == platform::vbKeyEscape)
        done(QDialog::Rejected);
    else
        return;
    keyCode = 0;
    shift = 0;
}

// Each showing builds a new window on the stack, and its constructor reads the list afresh. The
// dialog result is not passed on: callers look at HelpParams.Result after the slip window and at
// BdlChitRec after this one.
void RegisterDeliveryWindows()
{
    RegisterModalWindow(QStringLiteral("frmBaDalPrint"), [](QWidget* parent) {
        frmBaDalPrint w(parent);
        platform::ShowModal(w);
    });
    RegisterModalWindow(QStringLiteral("frmBdlChit"), [](QWidget* parent) {
        frmBdlChit w(parent);
        platform::ShowModal(w);
    });
}
