// frmDlvList "배달 전표 조회" (delivery slip window): the day's delivery slips of this cashier, with a delete.
#include "lookup/frm_dlv_list.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "platform/fit_columns.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "print/receipt_text.h"
#include "slips/text_date_routines.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shows the delivery slips of one day, terminal and cashier in a table and deletes the current one
// on request. The constructor builds the table, fixes ListDate from the work date and fills the
// list once. ReadDeliveryList turns each record into a row of texts, and FillDeliveryList copies
// those into cells. The delete goes the other way: it rebuilds the slip's key from the cell texts,
// so the column order and the date format tie both paths together. A successful delete closes the
// window, so the list is not read again.
QString GradeText(int grade)
{
    // Grade 1 is at index 0 and grade 5 at index 4; a number outside 1 to 5 gives an empty cell
    // instead of reading past the array.
    static const char16_t* const kGrades[] = {u"일반", u"우대", u"특별", u"우수", u"VIP"};
    return grade >= 1 && grade <= 5 ? QString::fromUtf16(kGrades[grade - 1]) : QString();
}

// Text of a number, empty for 0.
QString Blank0(const Currency& v) { return CurToText(v, 1); }

} // namespace

// Database errors are not caught here; FillDeliveryList reports them.
std::vector<QStringList> ReadDeliveryList(Connection& conn, const QString& listDate, int posNo, Currency psnKey)
{
    std::vector<QStringList> rows;
    // Each month has its own table: "20240305" gives "2403" and so DlvChit2403. A table name
    // cannot be a bound parameter, hence the joined text, while the values in the Where part are
    // bound.
    const QString table = QStringLiteral("DlvChit") + listDate.mid(2, 4);
    if (!TableExists(conn, table))
        return rows;
    Recordset rs;
    // The left join keeps a slip whose cashier has no row in PsnCode. The Where part fixes year,
    // month and day, so DlvNo alone decides the order of the rows.
    RsOpen(conn, rs,
           QStringLiteral(" Select  A.DlvYear, A.DlvMon, A.DlvDay, A.DlvDate, A.DlvNo, "
                          "         A.DlvPosNo, A.DlvPsnKey, B.PcdName, "
                          "         A.DlvBdlKey, A.DlvCstKey, A.DlvHab, "
                          "         A.DlvName, A.DlvTele, A.DlvPost, A.DlvJuso, A.DlvSss5, "
                          "         A.DlvWrtDate, A.DlvWrtTime "
                          " From    ")
               + table
               + QStringLiteral(" A Left Join PsnCode B On A.DlvPsnKey=B.PcdKey "
                                " Where   A.DlvYear=? And A.DlvMon=? And A.DlvDay=? "
                                "   And   A.DlvPosNo=? And A.DlvPsnKey=? "
                                " Order by A.DlvYear Desc, A.DlvMon Desc, A.DlvDay Desc, A.DlvNo Desc "),
           {listDate.left(4).toInt(), listDate.mid(4, 2).toInt(), listDate.mid(6, 2).toInt(), posNo, psnKey});
    for (; !rs.eof(); rs.moveNext()) {
        auto text = [&](const char* f) { return TextNz(rs.value(QLatin1String(f))); };
        auto num = [&](const char* f) { return CurNz(rs.value(QLatin1String(f))); };
        const Currency no = num("DlvNo");
        QStringList r;
        // The order must match the header labels and the indexes used elsewhere: 0 date, 1 slip, 6
        // amount, 14 write date. "20240305" becomes "2024.03.05" and slip 42 becomes "000042", the
        // forms the delete reads back. Empty texts hold the places of columns 11 to 13 and 17;
        // without them the write date would not be at 14.
        r << AtFormat(text("DlvDate"), QStringLiteral("@@@@.@@.@@"))
          << (no.isZero() ? QString() : (QStringLiteral("000000") + no.toString()).right(6))
          << Blank0(num("DlvPosNo")) << text("PcdName") << Blank0(num("DlvBdlKey")) << text("DlvName")
          << Blank0(num("DlvHab")) << AtFormat(text("DlvPost"), QStringLiteral("@@@-@@@")) << text("DlvJuso")
          << GradeText(int(num("DlvSss5").toInt64HalfEven())) << text("DlvTele") << QString() << QString()
          << QString() << text("DlvWrtDate") << text("DlvWrtTime") << num("DlvCstKey").toString() << QString();
        rows.push_back(r);
    }
    RsClose(rs);
    return rows;
}

// The table name must come out as the one ReadDeliveryList uses for the same month. The slip is
// matched by date and number; terminal and cashier play no part in the condition.
void DeleteDeliverySlip(Connection& conn, int year, int month, int day, int32_t slip)
{
    conn.execute(QStringLiteral(" Delete  from    DlvChit") + FormatYymm(int16_t(year), int16_t(month))
                     + QStringLiteral(" Where   DlvYear=? And DlvMon=? And DlvDay=? And DlvNo=? "),
                 {year, month, day, slip});
}

frmDlvList::frmDlvList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDlvList"));
    setWindowTitle(QStringLiteral("배달 전표 조회"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    vaSpread1 = new QTableWidget(0, kDlvListCols, this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setHorizontalHeaderLabels(
        {QStringLiteral("일자"), QStringLiteral("전표"), QStringLiteral("계산대"), QStringLiteral("계산원"),
         QStringLiteral("고객No"), QStringLiteral("고객명"), QStringLiteral("판매금액"), QStringLiteral("우편No"),
         QStringLiteral("주소"), QStringLiteral("등급"), QStringLiteral("바코드"), QStringLiteral("상태"),
         QStringLiteral("No"), QStringLiteral("배달원"), QStringLiteral("기록일자"), QStringLiteral("기록시간"),
         QStringLiteral("CstKey"), QStringLiteral("비고")});
    // The delete takes its key from the cell texts, so an edited cell would point it at another
    // slip.
    vaSpread1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vaSpread1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vaSpread1->setSelectionMode(QAbstractItemView::SingleSelection);
    vaSpread1->verticalHeader()->setDefaultSectionSize(22);
    // Eighteen columns in the window: the widths follow what the list holds, empty ones give way.
    platform::FitColumnsToText(vaSpread1);
    layout->addWidget(vaSpread1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    DlvDeltCmd = new QPushButton(QStringLiteral("삭제"), this);
    DlvDeltCmd->setObjectName(QStringLiteral("DlvDeltCmd"));
    DlvExitCmd = new QPushButton(QStringLiteral("나가기"), this);
    DlvExitCmd->setObjectName(QStringLiteral("DlvExitCmd"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one;
    // with this off, Enter in the list does not start a delete.
    for (QPushButton* b : {DlvDeltCmd, DlvExitCmd}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(DlvDeltCmd, &QPushButton::clicked, this, [this] { DlvDeltCmd_Click(); });
    connect(DlvExitCmd, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
    resize(1000, 480);

    const WorkDateRec& d = WorkDate;
    // The zero padding keeps the fixed positions that ReadDeliveryList cuts at: 2024, 3, 5 gives
    // "20240305".
    ListDate = QStringLiteral("%1%2%3")
                   .arg(d.Year, 4, 10, QLatin1Char('0'))
                   .arg(d.Month, 2, 10, QLatin1Char('0'))
                   .arg(d.Day, 2, 10, QLatin1Char('0'));
    // Comes last because it needs both the table and ListDate. A read failure is therefore
    // reported before the window is shown.
    FillDeliveryList();
}

// The rows are read completely before the table is touched, so a failed read leaves the cells as
// they were.
void frmDlvList::FillDeliveryList()
{
    std::vector<QStringList> rows;
    try {
        rows = ReadDeliveryList(MainConn, ListDate, PosSettings.giSetPosNo, LoginUser.LogPsnKey);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("배달 목록을 읽지 못했습니다. 다시 조회하십시오."), QStringLiteral("ReadDeliveryList"), e, QString(),
                    platform::vbCritical);
        return;
    }
    // Going through zero drops the old items and the current cell before the new rows are made.
    vaSpread1->setRowCount(0);
    vaSpread1->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < kDlvListCols; ++c) {
            // value(c) gives an empty text past the end of a row, where an index would fail. The
            // table takes ownership of the item.
            auto* item = new QTableWidgetItem(rows[std::size_t(r)].value(c));
            if (c == 6)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            vaSpread1->setItem(r, c, item);
        }
    // The highest slip becomes current, so the delete has a target without a click. With no rows
    // the current row stays -1 and the delete does nothing.
    if (!rows.empty())
        vaSpread1->setCurrentCell(0, 0);
}

void frmDlvList::DlvDeltCmd_Click()
{
    const int r = vaSpread1->currentRow();
    if (r < 0)
        return;
    // A cell without an item reads as empty, which the check below turns away.
    auto cell = [&](int c) { return vaSpread1->item(r, c) ? vaSpread1->item(r, c)->text().trimmed() : QString(); };
    const QString t = cell(0);
    // In "2024.03.05" the year starts at 0, the month at 5 and the day at 8, the dots being
    // skipped: 2024, 3, 5. The slip text "000042" reads as 42.
    const int year = int(ReadLeadingNumber(t.mid(0, 4)));
    const int month = int(ReadLeadingNumber(t.mid(5, 2)));
    const int day = int(ReadLeadingNumber(t.mid(8, 2)));
    const int32_t slip = ToInt32(ReadLeadingNumber(cell(1)));
    // An empty write date or a zero in any part of the key ends the delete silently, before the
    // question is asked.
    if (cell(14).isEmpty() || year == 0 || month == 0 || day == 0 || slip == 0)
        return;
    if (platform::MsgBox(QStringLiteral("* 배달전표(") + t + u'-' + QString::number(slip) + QStringLiteral(")를 삭제할까요 ?"),
                         platform::vbYesNo | platform::vbInformation, QStringLiteral("삭제정보"))
        != platform::vbYes)
        return;
    try {
        // Lives only inside the try block, so it is gone before the failure message appears or the
        // window closes.
        platform::WaitCursor wait;
        // Both ways out, the catch and the normal end, must enable the button again.
        DlvDeltCmd->setEnabled(false);
        DeleteDeliverySlip(MainConn, year, month, day, slip);
    } catch (const PosError& e) {
        // The slip stays listed and the window open: the cashier is told.
        DlvDeltCmd->setEnabled(true);
        ShowFailure(QStringLiteral("배달 전표를 삭제하지 못했습니다. 다시 삭제하십시오."), QStringLiteral("DeleteDeliverySlip"), e, QString(),
                    platform::vbCritical);
        return;
    }
    DlvDeltCmd->setEnabled(true);
    // The accepted result sets a completed delete apart from leaving with the exit button or Esc,
    // which both reject.
    accept();
}

void frmDlvList::keyPressEvent(QKeyEvent* e)
{
    if (platform::WindowsKeyCode(e) == platform::vbKeyEscape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}
