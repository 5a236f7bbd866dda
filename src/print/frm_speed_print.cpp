// frmSpeedPrint "영수증 재발행 (속도용)" (sales grid Page Up): reprints one of the day's 20 latest slips.
#include "print/frm_speed_print.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "platform/desktop.h"
#include "platform/fit_columns.h"
#include "platform/grid.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "print/receipt_composer.h"
#include "print/receipt_reprint.h"
#include "print/receipt_text.h"
#include "screen/modal_windows.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Lists the latest slips of the work date for this terminal and reprints the chosen one.
// SpeedPrintList turns each database row into a list of texts in grid column order, and Form_Load
// copies these into the grid. Enter, the button or a double click goes to PrintRow, which reads
// date, slip number and slip type back from the grid and hands them to SpeedPrintChit. Form_Load
// is not part of the constructor, so whoever creates the window must call it before showing it.
struct Column {
    const char16_t* header;
    double width;   // 0: the grid's default
};
// Entry 0 is grid column 1. The order must match the order in which SpeedPrintList appends its
// texts, since Form_Load copies them by position; a column added here needs its text there as
// well.
constexpr Column kColumns[SpeedCols] = {
    {u"시간", 12},       {u"전표", 9},        {u"합계금액", 14},   {u"[현금입금]", 14}, {u"(카드금액)", 14},
    {u"(외상금액)", 14}, {u"(사내소비)", 14}, {u"일자", 12},       {u"S1", 5},          {u"S2", 5},
    {u"거래처No", 12},   {u"거래처명", 18},   {u"성명", 12},       {u"고객No", 14},     {u"고객명", 14},
    {u"상호", 18},       {u"비고", 0},
};

} // namespace

// The first match wins: a slip with both a credit and a company-use amount is type 1, and sss2
// counts only when both are zero. Of these types only 4 changes how SpeedPrintChit prints.
int SpeedPrintSlipType(bool credit, bool companyUse, int32_t sss2)
{
    if (credit)
        return 1;
    if (companyUse)
        return 2;
    return sss2 == 9 ? 4 : 0;
}

// An empty result means no slips, a date of the wrong length or a month without a table. A failing
// query leaves as an exception, which Form_Load catches.
std::vector<QStringList> SpeedPrintList(const QString& date, int32_t posNo)
{
    std::vector<QStringList> rows;
    // Slips are kept in one table per month, named by year and month: 20240315 gives PanChit2403.
    const QString table = QStringLiteral("PanChit") + date.mid(2, 4);
    // The length is tested first, so a malformed date never reaches the table lookup. A month
    // without sales has no table, and asking for it would fail.
    if (date.size() != 8 || !TableExists(MainConn, table))
        return rows;
    Recordset rs;
    // Descending order makes the limit keep the newest slips. Slips without a time go last, and
    // equal times are ordered by slip number. The left joins keep slips that have no supplier or
    // customer.
    RsOpen(MainConn, rs,
           QStringLiteral(" SELECT A.PctWrtTime, A.PctHab, A.PctDate, A.PctChtNo, A.PctOiSang, A.PctCSobi, A.PctCard, "
                          "        A.PctSss2, B.TcdNo, B.TcdName, B.TcdPsn, C.CcdNo, C.CcdName, C.CcdEMail "
                          " FROM ") + table
               + QStringLiteral(" A "
                                " LEFT JOIN TrsCode B ON A.PctTrsKey=B.TcdKey "
                                " LEFT JOIN CstCode C ON A.PctCstKey=C.CcdKey "
                                " WHERE A.PctDate=? AND A.PctPosNo=? "
                                " ORDER BY A.PctWrtTime DESC NULLS LAST, A.PctChtNo DESC "
                                " LIMIT %1")
                     .arg(kSpeedPrintRows),
           {date, posNo});
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const Currency hab = CurNz(rs.value(QStringLiteral("PctHab")));
        const Currency card = CurNz(rs.value(QStringLiteral("PctCard")));
        const Currency credit = CurNz(rs.value(QStringLiteral("PctOiSang")));
        const Currency companyUse = CurNz(rs.value(QStringLiteral("PctCSobi")));
        const Currency sss2 = CurNz(rs.value(QStringLiteral("PctSss2")));
        const Currency trsNo = CurNz(rs.value(QStringLiteral("TcdNo")));
        const Currency cstNo = CurNz(rs.value(QStringLiteral("CcdNo")));
        QStringList r;
        // The fourth text, cash, is not stored but is what remains of the total: 50,000 with
        // 30,000 by card and 5,000 on credit shows 15,000.
        r << AtFormat(StrNz(rs.value(QStringLiteral("PctWrtTime"))), QStringLiteral("@@:@@:@@"))
          << PlainNum(CurNz(rs.value(QStringLiteral("PctChtNo")))) << FmtMoney(hab, 0)
          << FmtMoney(hab - card - credit - companyUse, 0) << FmtMoney(card, 0) << FmtMoney(credit, 0)
          << FmtMoney(companyUse, 0) << AtFormat(StrNz(rs.value(QStringLiteral("PctDate"))), QStringLiteral("@@@@@@@@"))
          << PlainNum(sss2)
          << QString::number(SpeedPrintSlipType(!credit.isZero(), !companyUse.isZero(), int32_t(sss2.toInt64HalfEven())));
        // A slip without a matching row has number 0 here. Three blanks then take the place of the
        // three texts, so that the later columns do not shift.
        if (!trsNo.isZero())
            r << PlainNum(trsNo) << StrNz(rs.value(QStringLiteral("TcdName"))) << StrNz(rs.value(QStringLiteral("TcdPsn")));
        else
            r << QString() << QString() << QString();
        if (!cstNo.isZero())
            r << PlainNum(cstNo) << StrNz(rs.value(QStringLiteral("CcdName"))) << StrNz(rs.value(QStringLiteral("CcdEMail")));
        else
            r << QString() << QString() << QString();
        // The last column, the remark, has no source in the query. The blank keeps the row as long
        // as the column table.
        r << QString();
        rows.push_back(r);
    }
    RsClose(rs);
    return rows;
}

// Type 4 is printed as a collection receipt and every other type as an ordinary reprint.
void SpeedPrintChit(int slipType, const QString& date, int32_t chitNo)
{
    // Must stay a named local: it then lives until the function is left, after the reprint has
    // ended or thrown.
    const ScreenRecordsKept kept;
    ReprintChit(date, chitNo, slipType == 4 ? kReceiptCollection : kReceiptReprint, true);
}

// Only builds and wires the window. The list is still empty afterwards, until Form_Load runs.
frmSpeedPrint::frmSpeedPrint(QWidget* parent) : QDialog(parent)
{
    buildControls();
    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
    // Enter and Esc are the window's: their characters reach no control.
    connect(preview_, &platform::KeyPreview::KeyPress, this, [](int& a) {
        if (a == platform::vbKeyReturn || a == platform::vbKeyEscape)
            a = 0;
    });
    connect(OkCmd, &QPushButton::clicked, this, &frmSpeedPrint::OkCmd_Click);
    connect(CancelCmd, &QPushButton::clicked, this, &frmSpeedPrint::CancelCmd_Click);
    connect(vaSpread1, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int col) { vaSpread1_DblClick(col + 1, row + 1); });
}

frmSpeedPrint::~frmSpeedPrint() = default;

void frmSpeedPrint::buildControls()
{
    setObjectName(QStringLiteral("frmSpeedPrint"));
    setWindowTitle(QStringLiteral("영수증 재발행 (속도용)"));
    setModal(true);
    // Wide enough for every column's heading, within the screen.
    const QRect room = (parentWidget() ? parentWidget()->screen() : screen())->availableGeometry();
    // The wanted size gives way to a small screen: with 1024 by 768 available the window becomes
    // 1000 by 560.
    resize(std::min(1200, room.width() - 24), std::min(560, room.height() - 24));
    auto* outer = new QVBoxLayout(this);

    vaSpread1 = new platform::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setMaxCols(SpeedCols);
    for (int c = 1; c <= SpeedCols; ++c) {
        vaSpread1->setColHeader(c, QString::fromUtf16(kColumns[c - 1].header));
        if (kColumns[c - 1].width > 0)
            vaSpread1->setColWidthUnits(c, kColumns[c - 1].width);
    }
    // Times, dates and amounts whole: the widths follow what the list holds.
    platform::FitColumnsToText(vaSpread1);
    outer->addWidget(vaSpread1, 1);

    // The notice that printing is under way. Form_Load hides it and PrintRow shows it for the
    // length of the print.
    PrtOnFme = new QFrame(this);
    PrtOnFme->setObjectName(QStringLiteral("PrtOnFme"));
    PrtOnFme->setFrameShape(QFrame::Box);
    auto* frameLayout = new QHBoxLayout(PrtOnFme);
    Label1 = new QLabel(QStringLiteral("프린터 출력중 !"), PrtOnFme);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    frameLayout->addWidget(Label1);
    outer->addWidget(PrtOnFme);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkCmd = new QPushButton(QStringLiteral("출력 (F1)"), this);
    OkCmd->setObjectName(QStringLiteral("OkCmd"));
    CancelCmd = new QPushButton(QStringLiteral("종료 (ESC)"), this);
    CancelCmd->setObjectName(QStringLiteral("CancelCmd"));
    for (QPushButton* b : {OkCmd, CancelCmd}) {
        // Enter and Esc are the window's keys, never a default button's.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumHeight(40);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
}

void frmSpeedPrint::Form_Load()
{
    PrtOnFme->hide();
    // Override cursors are stacked in Qt, so each set needs its own restore, on the failure path
    // too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    listDate_ = QStringLiteral("%1%2%3")
                    .arg(WorkDate.Year, 4, 10, QLatin1Char('0'))
                    .arg(WorkDate.Month, 2, 10, QLatin1Char('0'))
                    .arg(WorkDate.Day, 2, 10, QLatin1Char('0'));
    std::vector<QStringList> rows;
    try {
        rows = SpeedPrintList(listDate_, PosSettings.giSetPosNo);
    } catch (const PosError& e) {
        // The wait pointer is taken off while the message is open and put back afterwards, so that
        // the restore at the end of the method still has one to remove. The list then simply stays
        // empty.
        QApplication::restoreOverrideCursor();
        ShowFailure(QStringLiteral("영수증 목록을 읽지 못했습니다. 다시 여십시오."), QStringLiteral("SpeedPrintList"), e, windowTitle(),
                    platform::vbCritical);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Going through zero rows drops whatever an earlier load left in the cells.
    vaSpread1->setMaxRows(0);
    vaSpread1->setMaxRows(int(rows.size()));
    vaSpread1->setRowHeightUnits(-1, 20);
    for (int r = 1; r <= int(rows.size()); ++r)
        for (int c = 1; c <= SpeedCols; ++c)
            GridSet(*vaSpread1, r, c, rows[size_t(r - 1)].value(c - 1));
    // Row and column -1 address the whole grid, so the lock covers every cell and not just the
    // current one.
    vaSpread1->setRow(-1);
    vaSpread1->setCol(-1);
    vaSpread1->setLock(true);
    vaSpread1->setRow(1);
    vaSpread1->setCol(1);
    // Puts the cursor on row 1, the newest slip, so Enter can reprint it straight away. An empty
    // list has no cell to activate.
    if (!rows.empty()) {
        vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
    }
    QApplication::restoreOverrideCursor();
}

void frmSpeedPrint::Form_KeyDown(int& keyCode, int& shift)
{
    // A key that arrives while an earlier one is still being handled is ignored, so one print
    // cannot start another.
    if (keyBusy_ != 0)
        return;
    keyBusy_ = 1;
    switch (keyCode) {
    case platform::vbKeyReturn:
        // The key is cleared before the action, which may close the window.
        keyCode = 0;
        shift = 0;
        PrintRow(vaSpread1->activeRow());
        break;
    case platform::vbKeyEscape:
        keyCode = 0;
        shift = 0;
        CancelCmd_Click();
        break;
    default:
        break;
    }
    keyBusy_ = 0;
}

void frmSpeedPrint::OkCmd_Click()
{
    PrintRow(vaSpread1->activeRow());
}

void frmSpeedPrint::CancelCmd_Click()
{
    reject();
}

void frmSpeedPrint::vaSpread1_DblClick(int, int row)
{
    PrintRow(row);
}

// All three ways of printing meet here, so the checks stand here and not in the callers. Each
// early return leaves the window open.
void frmSpeedPrint::PrintRow(int row)
{
    // A terminal set up without a receipt printer ignores the request.
    if (PosSettings.giSetPrint == 0)
        return;
    // A row without a slip (an empty list, a click beside the rows) has nothing to print.
    if (row < 1 || row > vaSpread1->maxRows())
        return;
    // The slip is identified by what the grid row holds, so these columns must keep the plain
    // values SpeedPrintList wrote.
    const QString date = GridGet(*vaSpread1, row, SpeedColDate);
    const int32_t chitNo = int32_t(CurNz(GridGet(*vaSpread1, row, SpeedColChtNo)).toInt64HalfEven());
    const int slipType = int(CurNz(GridGet(*vaSpread1, row, SpeedColSlipType)).toInt64HalfEven());
    if (date.isEmpty() || chitNo == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PrtOnFme->show();
    // The print runs inside this call and the event loop gets no turn before it, so the notice has
    // to be drawn at once.
    PrtOnFme->repaint();
    SpeedPrintChit(slipType, date, chitNo);
    QApplication::restoreOverrideCursor();
    // One reprint ends the showing; another slip needs the window opened again.
    accept();
}

// Form_Load runs between construction and showing, so a failed query is reported before the window
// appears.
void RegisterSpeedPrintWindow()
{
    RegisterModalWindow(QStringLiteral("frmSpeedPrint"), [](QWidget* parent) {
        frmSpeedPrint w(parent);
        w.Form_Load();
        platform::ShowModal(w);
    });
}
