// frmTrsIODay "매출처 원장!!" (sales screen command (frm_main_commands.cpp)): the credit account's ledger of one month.
// unity: alone
#include "lookup/frm_trs_io_day.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Builds a month's account ledger in three steps: read the rows, turn them into text lines with a
// running balance, and put those lines into the grid. The reading joins the month's ledger table
// with its sales table when both exist, and sorts by date because the balance is added up row by
// row. The first two steps know nothing of the window and take their input as parameters. The
// window loads the work date's month while it is constructed and again on each press of the search
// button; a failed read is reported and leaves the grid empty.
QString Blank0(const Currency& v) { return v.isZero() ? QString() : v.toString(); }

} // namespace

std::vector<LedgerRow> ReadPartnerLedger(Connection& conn, const QDate& month, Currency trsKey)
{
    std::vector<LedgerRow> rows;
    // Each month has its own tables, named by two digits of year and month: March 2024 gives 2403
    // and so TrsMast2403.
    const QString yymm = month.toString(QStringLiteral("yyMM"));
    // Checked first because selecting from a table that does not exist would raise an error
    // instead of giving an empty ledger.
    if (!TableExists(conn, QStringLiteral("TrsMast") + yymm))
        return rows;
    // Days 0 (carried forward) to 31 of the month; the date columns are text, so are their bounds.
    const QString from = month.toString(QStringLiteral("yyyyMM")) + QStringLiteral("00");
    // For March 2024 the bounds are 20240300 and 20240331. As they are only compared as text, 31
    // also serves shorter months.
    const QString to = month.toString(QStringLiteral("yyyyMM")) + QStringLiteral("31");
    // The order has to match the seven placeholders of the condition: year, month, two days, two
    // dates, account. Both halves of the statement use this same order.
    const SqlArgs bounds{month.year(), month.month(), 0, 31, from, to, trsKey};
    QString sql = QStringLiteral(" Select  TmsDate, TmsYear, TmsMon, TmsDay, TmsMech, TmsMcdc, TmsMcSugum, TmsMcMisu "
                                 " From    TrsMast")
                  + yymm
                  + QStringLiteral(" Where   TmsYear=? And TmsMon=? And TmsDay>=? And TmsDay<=? "
                                   "   And   TmsDate >= ? And TmsDate <= ? And TmsTrsKey = ? ");
    SqlArgs args = bounds;
    // A month whose sales table is not there yet has only its ledger rows.
    if (TableExists(conn, QStringLiteral("PanChit") + yymm)) {
        // UNION ALL keeps equal rows; a plain UNION would merge two sales of the same day with the
        // same amounts into one. The columns must stay in the order of the first half. A sale's
        // unpaid part, PctOiSang, is what changes the balance and the rest counts as collected: a
        // total of 10000 with 3000 unpaid gives 7000 collected and a change of 3000.
        sql += QStringLiteral(" UNION ALL "
                              " Select  PctDate As TmsDate, PctYear As TmsYear, PctMon As TmsMon, PctDay As TmsDay, "
                              "PctHab As TmsMech, PctDc As TmsMcdc, (PctHab-PctOiSang) As TmsMcSugum, "
                              "PctOiSang As TmsMcMisu "
                              " From    PanChit")
               + yymm
               + QStringLiteral(" Where   PctYear=? And PctMon=? And PctDay>=? And PctDay<=? "
                                "   And   PctDate >= ? And PctDate <= ? And PctTrsKey = ? And PctJunSong=1 ");
        // The second half has its own seven placeholders, so the same values are appended once
        // more, fourteen in all. Adding them outside this block would leave the ledger-only
        // statement with too many.
        args.insert(args.end(), bounds.begin(), bounds.end());
    }
    // PartnerLedgerLines depends on this order. A carried-forward row dated with day 00 sorts
    // before the days of its month, so its balance is in place before the first movement is added.
    sql += QStringLiteral(" Order By TmsDate, TmsDay ");
    Recordset rs;
    RsOpen(conn, rs, sql, args);
    // There is no moveFirst here; the loop relies on RsOpen leaving the recordset on its first
    // row.
    for (; !rs.eof(); rs.moveNext()) {
        LedgerRow r;
        r.year = int(rs.getMoney(QStringLiteral("TmsYear")).toInt64HalfEven());
        r.month = int(rs.getMoney(QStringLiteral("TmsMon")).toInt64HalfEven());
        r.day = int(rs.getMoney(QStringLiteral("TmsDay")).toInt64HalfEven());
        r.sales = rs.getMoney(QStringLiteral("TmsMech"));
        r.discount = rs.getMoney(QStringLiteral("TmsMcdc"));
        r.collected = rs.getMoney(QStringLiteral("TmsMcSugum"));
        r.change = rs.getMoney(QStringLiteral("TmsMcMisu"));
        rows.push_back(r);
    }
    RsClose(rs);
    return rows;
}

std::vector<QStringList> PartnerLedgerLines(const std::vector<LedgerRow>& rows)
{
    std::vector<QStringList> lines;
    if (rows.empty())
        return lines;
    Currency sales, discount, collected, balance;
    // Each row is taken as a copy, because the carried-forward case below clears amounts that must
    // stay as they are in the caller's rows.
    for (LedgerRow r : rows) {
        QString date;
        if (r.day == 0) {
            // Assigned, not added: the carried amount replaces whatever balance came before. With
            // 5000 carried in, a change of 3000 gives 8000 and a following change of -2000 gives
            // 6000.
            balance = r.change;
            // Clearing the amounts keeps earlier months out of this line and out of the totals
            // below.
            r.sales = r.discount = r.collected = Currency();
            date = QStringLiteral("이      전");
        } else {
            // Without a carried-forward row the balance simply starts from zero.
            balance = balance + r.change;
            // Padding keeps the dates equally long: year 2024, month 3, day 5 gives 2024.03.05.
            date = QStringLiteral("%1.%2.%3")
                       .arg(r.year, 4, 10, QLatin1Char('0'))
                       .arg(r.month, 2, 10, QLatin1Char('0'))
                       .arg(r.day, 2, 10, QLatin1Char('0'));
        }
        lines.push_back({date, Blank0(r.sales), Blank0(r.discount), Blank0(r.collected), Blank0(balance)});
        sales = sales + r.sales;
        discount = discount + r.discount;
        collected = collected + r.collected;
    }
    // The first three amounts are sums over the rows, but the last is the balance after the final
    // row, not a sum of balances.
    lines.push_back({QStringLiteral("합      계"), Blank0(sales), Blank0(discount), Blank0(collected), Blank0(balance)});
    return lines;
}

frmTrsIODay::frmTrsIODay(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTrsIODay"));
    setWindowTitle(QStringLiteral("매출처 원장!!"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("일 자 :"), this);
    dtpWrkDate = new QDateEdit(this);
    dtpWrkDate->setObjectName(QStringLiteral("dtpWrkDate"));
    dtpWrkDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpWrkDate->setCalendarPopup(true);
    cmdSerch = new QPushButton(QStringLiteral("조회"), this);
    cmdSerch->setObjectName(QStringLiteral("cmdSerch"));
    cmdExit = new QPushButton(QStringLiteral("종료"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    top->addWidget(Label1);
    top->addWidget(dtpWrkDate);
    top->addStretch();
    for (QPushButton* b : {cmdSerch, cmdExit}) {
        // Without this, Enter in the date field could press one of these buttons, since QDialog
        // passes Enter to an auto-default button.
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    layout->addLayout(top);
    vaSpread1 = new QTableWidget(0, 5, this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setHorizontalHeaderLabels({QStringLiteral("날짜"), QStringLiteral("매출금액"), QStringLiteral("할인금액"),
                                          QStringLiteral("수금금액"), QStringLiteral("현재잔액")});
    vaSpread1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vaSpread1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vaSpread1->verticalHeader()->setDefaultSectionSize(24);
    vaSpread1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(vaSpread1);
    connect(cmdSerch, &QPushButton::clicked, this, [this] { cmdSerch_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 560);

    // The date has to be set before the first search, which takes its month from the picker.
    dtpWrkDate->setDate(QDate(WorkDate.Year, WorkDate.Month, WorkDate.Day));
    cmdSerch_Click();
}

void frmTrsIODay::cmdSerch_Click()
{
    // The object lives until the method returns, so it covers both the reading and the filling of
    // the grid.
    platform::WaitCursor wait;
    LoadPartnerLedger();
}

void frmTrsIODay::LoadPartnerLedger()
{
    // Emptied before reading, so that a failure does not leave another month's lines under the
    // newly chosen date.
    vaSpread1->setRowCount(0);
    std::vector<QStringList> lines;
    // The sale's account, the one the sales screen's panel shows: the customer record's own account
    // key is 0 for an account typed in directly, or another customer's.
    try {
        // Only the year and month of the picked date matter; any day of March shows the whole of
        // March.
        lines = PartnerLedgerLines(ReadPartnerLedger(MainConn, dtpWrkDate->date(), SaleTrs.TcdKey));
    } catch (const PosError& e) {
        // The grid stays empty and the cashier is told.
        ShowFailure(QStringLiteral("거래 내역을 읽지 못했습니다. 다시 조회하십시오."), QStringLiteral("ReadPartnerLedger"), e, QString(),
                    platform::vbCritical);
        return;
    }
    // An account without rows gives no lines, not even a total, so the grid then stays at zero
    // rows.
    vaSpread1->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r)
        for (int c = 0; c < 5; ++c) {
            // The five columns follow the order in which PartnerLedgerLines fills each line.
            // value() gives an empty text if a line were shorter, where an index would be out of
            // range.
            auto* item = new QTableWidgetItem(lines[std::size_t(r)].value(c));
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item, and setRowCount(0) at the next search deletes
            // it.
            vaSpread1->setItem(r, c, item);
        }
}

void frmTrsIODay::keyPressEvent(QKeyEvent* e)
{
    // Esc leaves by the same reject() as the exit button; other keys go on to QDialog.
    if (platform::WindowsKeyCode(e) == platform::vbKeyEscape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}
