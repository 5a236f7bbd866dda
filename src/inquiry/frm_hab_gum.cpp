// frmHabGum "합계금액조회" (sales screen command (frm_main_commands.cpp)): running totals of the terminal's open slips.
#include "inquiry/frm_hab_gum.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/settings.h"
#include "core/values.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "slips/hab_gum_totals.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

// Builds the grid and the nine sums, then fills them through Form_Load, which has to come last
// because it writes into vaSpread1 and lblSum.
frmHabGum::frmHabGum(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHabGum"));
    setWindowTitle(QStringLiteral("합계금액조회"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    vaSpread1 = new QTableWidget(0, kHabGumCols, this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setHorizontalHeaderLabels({QStringLiteral("번호"), QStringLiteral("성명 & 시간"), QStringLiteral("건수"),
                                          QStringLiteral("판매금액"), QStringLiteral("받은금액"), QStringLiteral("[봉투판매]"),
                                          QString(), QStringLiteral("객단가"), QStringLiteral("현금판매"),
                                          QStringLiteral("카드판매"), QStringLiteral("사내소비"), QStringLiteral("외상판매")});
    vaSpread1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vaSpread1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vaSpread1->verticalHeader()->setDefaultSectionSize(24);
    // Column 6 is a marker and not for the eye: Form_Load puts "1" there on a cashier's line and
    // leaves it empty on an hour's.
    vaSpread1->setColumnHidden(6, true);
    for (int c = 0; c < kHabGumCols; ++c)
        vaSpread1->setColumnWidth(c, c == 1 ? 120 : 80);
    layout->addWidget(vaSpread1);
    auto* sums = new QGridLayout;
    static const char16_t* const kCaptions[] = {u"건    수:", u"판매금액:", u"실 잔 액:", u"봉투판매:", u"객 단 가:",
                                                u"현금판매:", u"카드판매:", u"사내소비:", u"외상판매:"};
    // Captions count from 0 and lblSum from 1. Three pairs share a row, each a caption and its
    // value: i = 5 gives row 1, caption in column 2, value in column 3.
    for (int i = 1; i <= 9; ++i) {
        auto* caption = new QLabel(QString::fromUtf16(kCaptions[i - 1]), this);
        lblSum[std::size_t(i)] = new QLabel(this);
        lblSum[std::size_t(i)]->setObjectName(QStringLiteral("lblSum%1").arg(i));
        lblSum[std::size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblSum[std::size_t(i)]->setMinimumWidth(120);
        const int row = (i - 1) / 3, col = ((i - 1) % 3) * 2;
        sums->addWidget(caption, row, col);
        sums->addWidget(lblSum[std::size_t(i)], row, col + 1);
    }
    layout->addLayout(sums);
    resize(1000, 620);
    Form_Load();
}

// Reads everything first and writes afterwards: the lines and the float come from the database,
// then one pass fills the grid and adds up the totals, and the sums are written last.
void frmHabGum::Form_Load()
{
    platform::WaitCursor wait;
    std::vector<HabGumLine> lines;
    HabGumFloat cashFloat;
    // Both reads are finished before a cell or sum is touched, so a failure of either one leaves
    // no half-filled window.
    try {
        lines = QueryHabGumLines(LoadClosingMonths(WorkDate));
        cashFloat = QueryHabGumFloat(PosSettings.giSetPosNo);
    } catch (const PosError& e) {
        // The window stays, empty; the sales screen goes on after Esc.
        ShowFailure(QStringLiteral("판매 집계를 읽지 못했습니다. 창을 닫고 다시 여십시오."), QStringLiteral("frmHabGum.Form_Load"),
                    e, QString(), platform::vbCritical);
        // Leaving here keeps the sums blank rather than 0, so a failed read does not look like a
        // day without sales.
        return;
    }
    // These add up the cashier lines in the loop below; the average is not summed but worked out
    // at the end.
    Currency count, hab, cash, card, cSobi, oiSang;
    vaSpread1->setRowCount(0);
    vaSpread1->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const HabGumLine& l = lines[std::size_t(r)];
        const Currency lineCash = l.cash;
        // Amounts grouped as every amount on screen; the cashier's number and the count plain.
        auto amount = [](Currency v) { return FmtMoneyDecOpt(v, 0); };
        // The order here is the column order set in the constructor, hidden column 6 included. An
        // entry added or dropped moves the ones after it under the wrong heading.
        const QStringList cells = {l.psnNo.toString(),
                                   l.cashier ? l.psnName : HabGumHourLabel(CurNz(l.hour)),
                                   l.count.toString(),
                                   amount(l.hab),
                                   amount(l.rGum),
                                   QString(),
                                   l.cashier ? QStringLiteral("1") : QString(),
                                   amount(HabGumAverage(l.hab, l.count)),
                                   amount(lineCash),
                                   amount(l.card),
                                   amount(l.cSobi),
                                   amount(l.oiSang)};
        // The grid takes ownership of each item through setItem, so none is deleted here. The
        // number and the name, columns 0 and 1, keep the default alignment.
        for (int c = 0; c < kHabGumCols; ++c) {
            auto* item = new QTableWidgetItem(cells.value(c));
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (l.cashier)
                item->setBackground(QColor(255, 255, 0));
            vaSpread1->setItem(r, c, item);
        }
        // Each slip counts once: in its cashier's line, not again in its hour's.
        if (l.cashier) {
            count = count + l.count;
            hab = hab + l.hab;
            cash = cash + lineCash;
            card = card + l.card;
            cSobi = cSobi + l.cSobi;
            oiSang = oiSang + l.oiSang;
        }
    }
    lblSum[1]->setText(FmtMoney(count, 1));
    lblSum[2]->setText(FmtMoney(hab, 1));
    // Worked out from the lines and the float read above, not from the cash total, so it can
    // differ from lblSum[6].
    lblSum[3]->setText(FmtMoney(HabGumDrawerCash(lines, cashFloat), 1));
    // The average comes from the totals, not from the lines' own averages: cashiers with 10 slips
    // for 100,000 and 30 slips for 180,000 go in as 280,000 and 40. With no slips or a zero amount
    // the text is a plain "0" and no average is asked for.
    lblSum[5]->setText(count.isZero() || hab.isZero() ? QStringLiteral("0") : FmtMoney(HabGumAverage(hab, count), 1));
    lblSum[6]->setText(FmtMoney(cash, 1));
    lblSum[7]->setText(FmtMoney(card, 1));
    lblSum[8]->setText(FmtMoney(cSobi, 1));
    lblSum[9]->setText(FmtMoney(oiSang, 1));
}

// Esc is recognised by its Windows key code and closes through reject; other keys keep QDialog's
// handling.
void frmHabGum::keyPressEvent(QKeyEvent* e)
{
    if (platform::WindowsKeyCode(e) == platform::vbKeyEscape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}
