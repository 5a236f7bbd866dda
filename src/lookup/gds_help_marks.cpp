// The goods lookup's marks: the check column of the result grid, the selected-goods list with
// its multi-pick, and the partner-goods mark written to TrsGods.
#include "lookup/goods_lookup.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "screen/screen_state.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Handles picking goods in the lookup window. Check marks live in column 2 of the result grid
// vaSpread1, and the picked goods are collected in a second grid, vaSpread2. Toggling one row
// changes both, while the commands that mark or clear many rows touch the check marks only;
// MoveSeltCmd_Click then rebuilds the list from them. SelEnterCmd_Click hands the list to the
// caller through HelpParams and closes the window. The partner mark is separate: TgoSeltCmd_Click
// writes it to the database at once and keeps the grid and rows_ in step.
constexpr uint32_t kBlack = 0x00000000;
constexpr uint32_t kPartnerGoodsFore = 0x000040C0, kPricedFore = 0x00FF00FF, kBothMarksFore = 0x00C000C0;

// A group header's number ends in 0000: it is never marked or listed.
bool IsHeaderNumber(const QString& number)
{
    // The last four digits decide: 1234560000 gives 0000 and is a header, 1234567890 gives 7890
    // and is a goods.
    return CurNz(number.right(4)).isZero();
}

} // namespace

void GdsHelpFrm::BuildMarkControls(QHBoxLayout* commands)
{
    auto button = [this](const char16_t* caption, const char* name) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps Enter in the dialog from pressing one of these buttons by default.
        b->setAutoDefault(false);
        return b;
    };
    ChtSeltCmd = button(u"선택", "ChtSeltCmd");
    ChtTotalCmd = button(u"A", "ChtTotalCmd");
    ChtTotalCmd->setToolTip(QStringLiteral("Ctrl+F1"));
    ChtCancelCmd = button(u"X", "ChtCancelCmd");
    ChtCancelCmd->setToolTip(QStringLiteral("Ctrl+F2"));
    ChtAllCmd = button(u"A", "ChtAllCmd");
    ChtAllCmd->setToolTip(QStringLiteral("Alt+F1"));
    MoveSeltCmd = button(u"S", "MoveSeltCmd");
    MoveSeltCmd->setToolTip(QStringLiteral("선택상품 다시 보여주기"));
    TgoSeltCmd = button(u"거래상품", "TgoSeltCmd");
    TgoSeltCmd->setToolTip(QStringLiteral("{ F9 : 거래상품 선택 On/Off }"));
    for (QPushButton* b : {ChtSeltCmd, ChtTotalCmd, ChtCancelCmd, ChtAllCmd, MoveSeltCmd, TgoSeltCmd})
        commands->addWidget(b);
    commands->addStretch();

    GdsSeltFme = new QGroupBox(QStringLiteral("선택상품(F1)"), this);
    GdsSeltFme->setObjectName(QStringLiteral("GdsSeltFme"));
    GdsSeltFme->hide();
    auto* frame = new QVBoxLayout(GdsSeltFme);
    vaSpread2 = new platform::SpreadGrid(GdsSeltFme);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    // Column 6 carries the goods key that SelEnterCmd_Click sends back; column 5 stays blank in
    // the rows ToggleSelectedGoods adds.
    vaSpread2->setMaxCols(6);
    const char16_t* headers[] = {u"상품번호", u"상품명", u"규격", u"바코드", u"", u"GdsKey"};
    const double widths[] = {11.75, 18, 8, 14, 2, 11};
    for (int c = 1; c <= 6; ++c) {
        vaSpread2->setColHeader(c, QString::fromUtf16(headers[c - 1]));
        vaSpread2->setColWidthUnits(c, widths[c - 1]);
    }
    frame->addWidget(vaSpread2);
    auto* listCommands = new QHBoxLayout;
    SelEnterCmd = button(u"확인", "SelEnterCmd");
    SelDeltCmd = button(u"삭제", "SelDeltCmd");
    SelDelt1Cmd = button(u"D", "SelDelt1Cmd");
    SelCloseCmd = button(u"닫기", "SelCloseCmd");
    InitCol2Rtn = button(u"초기", "InitCol2Rtn");
    for (QPushButton* b : {SelEnterCmd, SelDeltCmd, SelDelt1Cmd, SelCloseCmd, InitCol2Rtn})
        listCommands->addWidget(b);
    // The buttons were created with the window as parent; adding their layout to the frame's
    // layout moves them into GdsSeltFme, so they show and hide with it.
    frame->addLayout(listCommands);

    connect(ChtSeltCmd, &QPushButton::clicked, this, &GdsHelpFrm::ChtSeltCmd_Click);
    connect(ChtTotalCmd, &QPushButton::clicked, this, &GdsHelpFrm::ChtTotalCmd_Click);
    connect(ChtCancelCmd, &QPushButton::clicked, this, &GdsHelpFrm::ChtCancelCmd_Click);
    // Flag 0 marks the group, any other value clears it; the argument is why a lambda is needed
    // here.
    connect(ChtAllCmd, &QPushButton::clicked, this, [this] { MarkGoodsGroup(0); });
    connect(MoveSeltCmd, &QPushButton::clicked, this, &GdsHelpFrm::MoveSeltCmd_Click);
    connect(TgoSeltCmd, &QPushButton::clicked, this, &GdsHelpFrm::TgoSeltCmd_Click);
    connect(SelEnterCmd, &QPushButton::clicked, this, &GdsHelpFrm::SelEnterCmd_Click);
    connect(SelDeltCmd, &QPushButton::clicked, this, &GdsHelpFrm::SelDeltCmd_Click);
    connect(SelDelt1Cmd, &QPushButton::clicked, this, &GdsHelpFrm::SelDelt1Cmd_Click);
    connect(SelCloseCmd, &QPushButton::clicked, this, &GdsHelpFrm::SelCloseCmd_Click);
    connect(InitCol2Rtn, &QPushButton::clicked, this, &GdsHelpFrm::InitCol2Rtn_Click);
}

// Moves the grid's current row and column as a side effect, so code that writes through setRow and
// setCol must set them again after calling this.
QString GdsHelpFrm::GridText(int row, int col)
{
    vaSpread1->setRow(row);
    vaSpread1->setCol(col);
    return vaSpread1->value().trimmed();
}

bool GdsHelpFrm::IsMarked(int row) const
{
    // QTableWidget counts from 0, so this is column 2 in the numbering used by GridText and
    // SetMarked. A cell without an item counts as unmarked, and the current cell is not moved.
    const QTableWidgetItem* it = vaSpread1->item(row - 1, 1);
    return it && it->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void GdsHelpFrm::SetMarked(int row, bool marked)
{
    // Rows outside the grid, and a grid without its check column, are passed over silently.
    if (row >= 1 && row <= vaSpread1->maxRows() && vaSpread1->maxCols() >= 2)
        vaSpread1->cellItem(row, 2)->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
}

void GdsHelpFrm::ShowListFrame()
{
    PlaceOverlays();
    // An empty list hides the frame, so unmarking the last listed goods also closes it.
    GdsSeltFme->setVisible(vaSpread2->maxRows() > 0);
}

void GdsHelpFrm::ChtSeltCmd_Click()
{
    const int row = vaSpread1->activeRow();
    if (row >= 1 && row <= vaSpread1->maxRows()) {
        const QString number = GridText(row, 1).left(10);
        if (!IsHeaderNumber(number)) {
            // The state before the change picks the list action: an unmarked row is marked and
            // added (flag 0), a marked one is unmarked and removed (flag 1).
            const bool was = IsMarked(row);
            SetMarked(row, !was);
            ToggleSelectedGoods(was ? 1 : 0, number, GridText(row, 3), GridText(row, 4), GridText(row, 5),
                                GridText(row, 22));
            ShowListFrame();
        }
    }
    FocusGrid();
}

void GdsHelpFrm::ToggleSelectedGoods(int flag, const QString& number, const QString& name, const QString& size,
                                     const QString& barcode, const QString& key)
{
    platform::SpreadGrid& list = *vaSpread2;
    int found = 0;
    // Goods are matched by number in column 1, and the loop ends at the first match; found stays 0
    // if there is none.
    for (int r = 1; r <= list.maxRows() && found == 0; ++r) {
        list.setRow(r);
        list.setCol(1);
        if (list.value().trimmed() == number)
            found = r;
    }
    if (flag == 0) {
        // A number already listed is not added twice.
        if (found > 0)
            return;
        const int r = list.maxRows() + 1;
        list.setMaxRows(r);
        const QString cells[] = {number, name, size, barcode, QString(), key};
        list.setRow(r);
        for (int c = 1; c <= 6; ++c) {
            list.setCol(c);
            list.setValue(cells[c - 1]);
        }
        list.setCol(1);
        list.setAction(platform::SpreadGrid::ActionActiveCell);
    } else if (found > 0) {
        // SelDelt1Cmd_Click deletes the active row, so the active cell must be moved to the match
        // first or another goods would be removed.
        list.setRow(found);
        list.setCol(1);
        list.setAction(platform::SpreadGrid::ActionActiveCell);
        SelDelt1Cmd_Click();
    }
}

void GdsHelpFrm::ChtTotalCmd_Click()
{
    platform::WaitCursor wait;
    // Every goods found is marked, the rows not read yet too.
    AllGoodsRows();
    // The row count is taken after AllGoodsRows, so rows it has just appended are included. The
    // selected list is not changed here.
    for (int r = 1; r <= vaSpread1->maxRows(); ++r)
        if (!IsHeaderNumber(GridText(r, 1)) && !IsMarked(r))
            SetMarked(r, true);
    FocusGrid();
}

// Clears check marks only; goods already in vaSpread2 stay listed.
void GdsHelpFrm::ChtCancelCmd_Click()
{
    platform::WaitCursor wait;
    for (int r = 1; r <= vaSpread1->maxRows(); ++r)
        if (IsMarked(r))
            SetMarked(r, false);
    FocusGrid();
}

void GdsHelpFrm::MarkGoodsGroup(int flag)
{
    const int row = vaSpread1->activeRow();
    if (row >= 1 && row <= vaSpread1->maxRows() && !IsHeaderNumber(GridText(row, 1))) {
        platform::WaitCursor wait;
        // The group's goods further down are marked too; rows not read yet carry no mark to take.
        if (flag == 0)
            AllGoodsRows();
        // Goods sharing the first six digits form the group: from 1234567890, 1234561111 is marked
        // too, 1234570001 is not, and the header 1234560000 is skipped.
        const QString group = GridText(row, 1).left(6);
        for (int r = 1; r <= vaSpread1->maxRows(); ++r) {
            const QString number = GridText(r, 1);
            // The comparison selects only rows whose mark differs from the wanted state, so the
            // others are not written again.
            if (number.startsWith(group) && !IsHeaderNumber(number) && IsMarked(r) != (flag == 0))
                SetMarked(r, flag == 0);
        }
    }
    FocusGrid();
}

void GdsHelpFrm::MoveSeltCmd_Click()
{
    if (vaSpread1->maxRows() > 0) {
        platform::WaitCursor wait;
        // The list is emptied first, so it ends up holding just the goods marked in the present
        // grid; goods picked from an earlier result drop out.
        vaSpread2->setMaxRows(0);
        for (int r = 1; r <= vaSpread1->maxRows(); ++r) {
            const QString number = GridText(r, 1);
            if (!IsHeaderNumber(number) && IsMarked(r))
                ToggleSelectedGoods(0, number, GridText(r, 3), GridText(r, 4), GridText(r, 5), GridText(r, 22));
        }
        ShowListFrame();
    }
    FocusGrid();
}

void GdsHelpFrm::SelEnterCmd_Click()
{
    platform::SpreadGrid& list = *vaSpread2;
    if (list.maxRows() == 0)
        return;
    SetHelpNumber(Currency());
    QStringList keys, numbers;
    // Keys and numbers are gathered in the same pass, so the second entry of KeyList belongs to
    // the second entry of NumberList.
    for (int r = 1; r <= list.maxRows(); ++r) {
        list.setRow(r);
        list.setCol(6);
        keys << list.value().trimmed();
        list.setCol(1);
        numbers << list.value().trimmed();
    }
    HelpParams.KeyList = keys.join(u',');
    HelpParams.NumberList = numbers.join(u',');
    // The outcome is set before accept, so it is in place when the window closes. With an empty
    // list the method has already returned and the window stays open.
    HelpParams.Result = 2;
    PickDone = 1;
    accept();
}

void GdsHelpFrm::SelDeltCmd_Click()
{
    // Drops the whole list but leaves the check marks in vaSpread1, from which MoveSeltCmd_Click
    // can build it again.
    vaSpread2->setMaxRows(0);
    SelCloseCmd_Click();
}

void GdsHelpFrm::SelDelt1Cmd_Click()
{
    platform::SpreadGrid& list = *vaSpread2;
    const int row = list.activeRow();
    if (list.maxRows() == 0 || row < 1 || row > list.maxRows())
        return;
    list.setRow(row);
    list.setAction(platform::SpreadGrid::ActionDeleteRow);
    // SelEnterCmd_Click reads up to maxRows, so the count has to fall with each deleted row or a
    // blank entry would be sent as a pick.
    list.setMaxRows(list.maxRows() - 1);
}

void GdsHelpFrm::SelCloseCmd_Click()
{
    // Only hides the frame; the listed goods are kept and ShowListFrame can bring them back.
    GdsSeltFme->hide();
    FocusGrid();
}

void GdsHelpFrm::TgoSeltCmd_Click()
{
    const int row = vaSpread1->activeRow();
    if (row < 1 || row > vaSpread1->maxRows()) {
        FocusGrid();
        return;
    }
    const Currency key = CurNz(GridText(row, 22));
    // A row without a goods key has nothing to write the mark for, so it is left as it is.
    if (key.isZero()) {
        FocusGrid();
        return;
    }
    if (HelpParams.PartnerKey().isZero()) {
        platform::MsgBox(PartnerGoodsNoPartnerText(), platform::vbExclamation, windowTitle());
        FocusGrid();
        return;
    }
    const QString p = GridText(row, 12);
    const QString before = GridText(row, 13);
    // The mark toggles: an asterisk becomes empty, anything else becomes an asterisk.
    const QString g = before == u"*" ? QString() : QStringLiteral("*");
    // Writes the mark in column 13 and recolours column 3 to fit. With p an asterisk and the mark
    // empty the colour is kPricedFore; with both set it is kBothMarksFore.
    auto paint = [this, row, &p](const QString& mark) {
        vaSpread1->setRow(row);
        vaSpread1->setCol(13);
        vaSpread1->setValue(mark);
        vaSpread1->setCol(3);
        const bool marked = mark == u"*", priced = p == u"*";
        vaSpread1->setForeColor(marked && priced ? kBothMarksFore : priced ? kPricedFore : marked ? kPartnerGoodsFore : kBlack);
    };
    // The new mark is shown before the database write, and the handler below paints the old one
    // back if the write throws.
    paint(g);
    try {
        // The side and partner of the request as they are now.
        WritePartnerGoods(MainConn, HelpParams.Side, HelpParams.PartnerKey(), key, g == u"*" ? 1 : 0);
    } catch (const PosError& e) {
        // Nothing was written: the screen shows the mark the database holds.
        paint(before);
        ShowFailure(QStringLiteral("표시를 저장하지 못했습니다. 다시 누르십시오."), QStringLiteral("WritePartnerGoods"), e,
                    windowTitle(), platform::vbCritical);
    }
    // rows_ counts from 0, so grid row 5 is rows_[4], while cell and fore inside it use the grid's
    // column numbers. Values are read back from the grid, so the kept copy is right after a
    // success and after a failure.
    if (std::size_t(row - 1) < rows_.size()) {
        GoodsGridRow& kept = rows_[std::size_t(row - 1)];
        kept.cell[13] = GridText(row, 13);
        // Set again because GridText has just moved the current column to 13.
        vaSpread1->setRow(row);
        vaSpread1->setCol(3);
        kept.fore[3] = vaSpread1->foreColor();
    }
    FocusGrid();
}
