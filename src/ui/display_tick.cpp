// The customer display's tick: the sales grid and captions, the totals, the customer, the messages,
// the movie loop, the four payment panels by their marks, the new-sale signal, the signature
// notice and the membership line.
#include "ui/frm_display.h"

#include "core/settings_store.h"
#include "core/values.h"
#include "db/db_settings.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "ui/display_amounts.h"
#include "ui/grid_routines.h"
#include "ui/movie.h"
#include "van/card_mirror.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

namespace {

// Ticks between two reads of the message rows: once a minute at 500 ms.
constexpr int kMessageEveryTicks = 120;

// A sales-grid cell read without moving the grid's current cell: the tick may run inside any of
// the screen's modal loops, between its own Row/Col settings and their use.
QVariant SalesCell(platform::SpreadGrid& g, int row, int col)
{
    const int keepRow = g.Row(), keepCol = g.Col();
    g.setRow(row);
    g.setCol(col);
    // value() reads the current cell, so the text is taken before the grid is moved back.
    const QString v = g.value();
    g.setRow(keepRow);
    g.setCol(keepCol);
    return v;
}

// The 1 turns a zero into an empty text; the totals in DisplayTick pass 0 instead.
QString GroupedOrEmpty(Currency v) { return FmtMoney(v, 1); }

// Copies the whole sales grid at each tick, one display row per sales row. The display has no
// counterpart of sales column 1, so name 2 goes to column 1 and columns 3, 4, 5 go to 2, 3, 4.
void CopyLines(frmDisplay& d, platform::SpreadGrid& sales)
{
    const int rows = sales.maxRows();
    d.vaSpread1->setMaxRows(rows);
    for (int i = 1; i <= rows; ++i) {
        GridSet(*d.vaSpread1, i, 1, StrNz(SalesCell(sales, i, 2)).trimmed());
        for (int c = 3; c <= 5; ++c) {
            const Currency v = CurNz(SalesCell(sales, i, c));
            // A zero is written as an empty text, which also wipes what an earlier tick left in
            // that cell.
            GridSet(*d.vaSpread1, i, c - 1, v.isZero() ? QString() : v.toString());
        }
    }
    // May be one past the last row, as 4 when three rows are all full, so the range is tested
    // before the cursor moves.
    const int free = d.FirstEmptyDispRow();
    // Every row full: the cursor stays where it is.
    if (free > 0 && free <= d.vaSpread1->maxRows()) {
        d.vaSpread1->setRow(free);
        d.vaSpread1->setCol(1);
        d.vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
    }
}

void ShowCustomer(frmDisplay& d)
{
    const CstCodeRow& c = CurrentCstRec;
    QLabel* const all[] = {d.lblCcdNo, d.lblCcdName, d.lblCcdDegree, d.lblCcdBarcode, d.lblCcdTele,
                           d.lblCcdHp, d.lblCcdJuso, d.lblCcdVelda, d.lblCcdJumsu, d.lblCcdLpDate};
    // A zero key means no customer is chosen. Every customer value is emptied, so the previous
    // customer's data does not stay on the screen.
    if (c.CcdKey.isZero()) {
        for (QLabel* l : all)
            l->clear();
        return;
    }
    d.lblCcdNo->setText(c.CcdNo.toString());
    d.lblCcdName->setText(c.CcdName);
    d.lblCcdDegree->setText(CstDegreeText(c.CcdDegree));
    d.lblCcdBarcode->setText(DisplayBarcode(c.CcdBarcode));
    const std::pair<QLabel*, QString> contacts[] = {{d.lblCcdTele, c.CcdTel}, {d.lblCcdHp, c.CcdHp}, {d.lblCcdJuso, c.CcdJuso}};
    for (const auto& [label, value] : contacts) {
        // An empty value empties its label: another customer's number must not stay on show.
        label->setText(PosCstDisplayNot != 0 ? MaskedCustomerText(value) : value);
    }
    d.lblCcdVelda->setText(GroupedOrEmpty(c.CcdVelda));
    d.lblCcdJumsu->setText(GroupedOrEmpty(c.CcdJumsu));
    d.lblCcdLpDate->setText(AtFormat(c.CcdLpdate, QStringLiteral("@@@@.@@.@@")));
}

void ShowMessages(frmDisplay& d)
{
    // The counter is tested before it grows, so ticks 0, 120 and 240 read the rows and the 119
    // between them return here.
    if (d.MessageTicks++ % kMessageEveryTicks != 0)
        return;
    QStringList keys;
    for (int i = 1; i <= 5; ++i)
        keys << QStringLiteral("PosPrnMsg%1").arg(i);
    const RegistryKeys rows(keys);
    for (int i = 0; i < 5; ++i)
        d.lblMsg[std::size_t(i)]->setText(rows.regChar(keys[i]));
}

void ShowTender(frmDisplay& d)
{
    const bool open = PaymentWindowMarks.TenderWindowOpen == 1;
    // Emptied before the copy below while the window is closed, so the next sale's panel does not
    // open with the last sale's amounts.
    if (!open)
        TenderMirror.fill(Currency());
    for (std::size_t i = 0; i < TenderMirror.size(); ++i)
        d.cashValues[i]->setText(GroupedOrEmpty(TenderMirror[i]));
    d.fraCash->setVisible(open);
}

void ShowCard(std::array<QLabel*, 14>& labels)
{
    const CardMirrorRec& m = CardMirror;
    // The order must match cardNames in the frmDisplay constructor, since text i goes to label i.
    // The loop runs over the 14 labels, so a text removed here without its label would make it
    // read past the end of this array.
    const QString texts[] = {m.CardNo, m.Instalments, GroupedOrEmpty(m.Amount), m.ApprovalNo, m.CardName,
                             m.ApprovalDate, m.ApprovedMark, m.Spare, m.IssuerCode, m.IssuerName,
                             m.AcquirerCode, m.AcquirerName, m.MerchantNo, m.ResultText};
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->setText(texts[i]);
}

void ShowCards(frmDisplay& d)
{
    // Both card dialogs write the one card record; it is emptied only while neither is open.
    const bool approval = PaymentWindowMarks.CardApprovalOpen == 1;
    const bool cancel = PaymentWindowMarks.CardCancelOpen == 1;
    if (!approval && !cancel)
        ClearCardMirror();
    // Both panels receive the same record at each tick; the two marks only decide which of them is
    // visible.
    ShowCard(d.cardValues);
    ShowCard(d.card2Values);
    d.fraCard->setVisible(approval);
    d.fraCard2->setVisible(cancel);
}

void ShowCashReceipt(frmDisplay& d)
{
    const bool open = PaymentWindowMarks.CashReceiptOpen == 1;
    // Same rule as the tender panel: the record is reset while the dialog is closed, before its
    // values are copied to the labels.
    if (!open)
        CashReceiptMirror = CashReceiptMirrorRec{};
    const CashReceiptMirrorRec& m = CashReceiptMirror;
    d.moneyValues[0]->setText(m.IdNo);
    d.moneyValues[1]->setText(GroupedOrEmpty(m.Amount));
    d.moneyValues[2]->setText(m.CancelNo);
    d.moneyValues[3]->setText(m.CancelDate);
    d.moneyValues[4]->clear();
    d.chkSaup->setChecked(m.Business == 1);
    d.fraMoney->setVisible(open);
}

void ShowMember(frmDisplay& d)
{
    // Starts each tick from a blank black line, so the returns below leave neither an old member's
    // name nor an old colour. Without a client code the line stays blank; with a code but no
    // member only the caption shows.
    d.lblOneMoa->setText(QStringLiteral(" "));
    platform::SetForeColor(d.lblOneMoa, platform::kWinBlack);
    if (OneMoaClientCode.isEmpty())
        return;
    d.lblOneMoa->setText(QStringLiteral("원모아포인트: "));
    if (OneMoaMember.OneMoaPersonCode.isEmpty())
        return;
    d.lblOneMoa->setText(QStringLiteral("원모아포인트: ") + OneMoaMember.OneMoaPersonName + u' ' + FmtMoney(OneMoaMember.OneMoaUsingPoint, 0));
    if (OneMoaMember.OneMoaLongNum == 1)
        platform::SetForeColor(d.lblOneMoa, 0x00FF0000);
}

} // namespace

QString DisplayBarcode(const QString& code) { return AtFormat(code, QStringLiteral("@@@ @@@@ @@@@@ @")); }

QString MaskedCustomerText(const QString& text)
{
    // "010-1234-5678" becomes "010-1 ********** ". The second trim matters when the fifth
    // character is a blank: "1234 Main" gives "1234" before the mask, not "1234" and two blanks.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    return t.left(5).trimmed() + QStringLiteral(" ********** ");
}

// Runs one refresh from top to bottom. The amounts are put on the labels before the new-sale step
// resets them, so a finished sale's figures are still written in the tick that sees the signal and
// vanish with the next one.
void DisplayTick(frmDisplay& d, const DisplaySource& src)
{
    d.lblNow2->setText(src.now.trimmed());
    d.lblTime2->setText(src.time.trimmed());
    // Without a grid the lines already shown are left alone.
    if (src.grid)
        CopyLines(d, *src.grid);

    d.lblHabGum->setText(FmtMoney(DisplayAmounts.Total, 0));
    d.lblRGum->setText(FmtMoney(DisplayAmounts.Received, 0));
    // Change taken as points is not handed out in cash: 1,300 of change with 300 as points shows
    // 1,000.
    d.lblCGum->setText(FmtMoney(DisplayAmounts.Change - DisplayAmounts.ChangePoints, 0));

    ShowCustomer(d);
    ShowMessages(d);

    // Movie is null until Form_Load creates it. At the end it is rewound and started again, which
    // makes the loop.
    if (d.Movie && d.Movie->Position() == d.Movie->Duration()) {
        d.Movie->setPosition(0);
        d.Movie->Play();
    }

    ShowTender(d);
    ShowCards(d);
    ShowCashReceipt(d);

    // Passes the signal on through the settings, then clears it so that one sale is announced
    // once. Total is left as it is, because the sale totals write it themselves.
    if (DisplayAmounts.NewSale == 1) {
        SaveSetting(QStringLiteral("giSetWavStart"), QStringLiteral("1"));
        SaveSetting(QStringLiteral("giSetWavCard"), QStringLiteral("1"));
        DisplayAmounts.Received = {};
        DisplayAmounts.Change = {};
        DisplayAmounts.ChangePoints = {};
        DisplayAmounts.NewSale = 0;
    }
    d.SignPleaseFme->setVisible(SignPadState == 1);
    ShowMember(d);
}
