/*
 * Moves the tender figures into the global sale records that make up the slip. SpreadTenders
 * computes its ratio from PanChitRec, so it has to run after TenderToSale has stored the card
 * amount there. Each routine converts the slip number through TenderChtNo, so the same text gives
 * the same number in all three records.
 */
#include "payment/tender_records.h"

#include "core/text_width.h"
#include "core/values.h"
#include "payment/tender_math.h"
#include "platform/services.h"
#include "slips/card_result.h"
#include "slips/sale_records.h"

int32_t TenderChtNo(const QString& text)
{
    return ToInt32(ShownAmount(text));
}

void TenderToSale(const TenderEntry& e)
{
    PanChitRow& c = PanChitRec;
    c.PctChtNo = TenderChtNo(e.ChtNoText);
    c.PctRGum = e.Received;
    c.PctCGum = e.Change;
    c.PctMoney = e.Cash;
    c.PctCard = e.Card;
    c.PctOiSang = e.Credit;
    c.PctCSobi = e.CompanyUse;
    // With no card payment these are the empty values of a cleared card result.
    const CardApprovalResultRec& r = CardApprovalResult;
    c.PctCdComNo = r.AcquirerCode;
    // Trimmed after the cut, so a blank that ends up last is removed too.
    c.PctCdComName = TrimBlanks(LeftAnsi(r.AcquirerName, 50));
    c.PctCardNo = r.CardNo;
    c.PctCardDate = r.CardExpiry;
    c.PctCdGubun = QStringLiteral("%1").arg(r.Instalments, 2, 10, QChar(u'0'));
    c.PctCmitNo = r.ApprovalNo;
    c.PctCmitDate = r.ApprovalDate;
    c.PctGamyNo = TrimBlanks(LeftAnsi(r.MerchantNo, 15));
    // One clock reading serves both stamps, so date and time cannot fall on different sides of
    // midnight.
    const QDateTime now = platform::Now();
    c.PctWrtdate = now.toString(QStringLiteral("yyyyMMdd"));
    c.PctWrttime = now.toString(QStringLiteral("hhmmss"));
}

void TenderToSaleExtra(const TenderEntry& e)
{
    PanListRow& l = PanListRec;
    l.PclChtNo = TenderChtNo(e.ChtNoText);
    l.PclJaSangPum = e.OwnGift;
    l.PclTaSangPum = e.OtherGift;
    l.PclGum05 = e.Customer;
    // Reads the own gift amount stored above, so it must come after it; the 0 clears a value from
    // an earlier slip.
    l.PclSss1 = e.OneMoaAsGiftCert == 1 ? ToInt32(l.PclJaSangPum) : 0;
}

void SpreadTenders(const QString& chtNoText)
{
    const SpreadRatios k = SpreadRatiosOf(PanChitRec.PctHab, PanChitRec.PctCard);
    const int32_t chtNo = TenderChtNo(chtNoText);
    PanGodsLines& g = PanGodsRec;
    for (std::size_t n = 1; n <= std::size_t(slips::kLastLine); ++n) {
        // Lines are counted from 1, and one without a goods key keeps its fields untouched.
        if (g.PcgGdsKey[n].isZero())
            continue;
        g.PcgChtNo[n] = chtNo;
        // With 3,000 of 10,000 on the card, a quantity of 2 splits into 1.4 cash and 0.6 card.
        g.PcgMoneysu[n] = QuantityShare(g.PcgSu[n], k.Cash);
        g.PcgCardsu[n] = QuantityShare(g.PcgSu[n], k.Card);
        g.PcgMoneygum[n] = AmountShare(g.PcgGum[n], k.Cash);
        g.PcgCardgum[n] = AmountShare(g.PcgGum[n], k.Card);
    }
}
