// The points-usage slip and the blocks after the totals: gift certificates, customer and points,
// membership, partner balance, card, footer.
#include "print/receipt_composer.h"

#include "core/money_ops.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "devices/printer_port.h"
#include "platform/services.h"
#include "print/receipt_text.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/sale_records.h"
#include "slips/text_date_routines.h"
#include "van/card_codes.h"

namespace {

// Every label is 15 columns, every value 25.
QString ValueLine(const QString& label, Currency value)
{
    return label + AmountField(value, 25);
}
QString BracketLine(const QString& label, Currency value)
{
    return label + NumField(u'(' + HashFmt(value) + u')', 25);
}
// The won sign and an amount, then a second amount in brackets.
QString WonLine(const QString& label, Currency won, Currency inBrackets)
{
    return label + NumField(u'\\' + HashFmt(won) + QStringLiteral(" (") + HashFmt(inBrackets) + u')', 25);
}
// Right-aligned by display columns; a blank text still fills its columns.
QString RightColumns(const QString& text, int width)
{
    return text.trimmed().isEmpty() ? QString(width, u' ') : RightBytes(text, width);
}

} // namespace

// Asks only the shared records, so CurrentCstRec and PanListRec must already hold this slip. Both
// a customer and a spent amount are needed; a sale that merely earns points gives false.
bool ReceiptComposer::PointsSlipDue()
{
    return !CurrentCstRec.CcdKey.isZero() && !PanListRec.PclGum05.isZero();
}

// Prints a complete slip of its own, outside copy(): heading, customer, account movement,
// signature space and cut.
void ReceiptComposer::pointsSlip()
{
    const CstCodeRow& cst = CurrentCstRec;
    // Without a store row only the heading is dropped; the customer and account lines still print.
    if (const std::optional<StoreHeading> s = src_.store()) {
        out_.control(ReceiptPrinterCommands::DoubleWidth);
        out_.line(QStringLiteral("[고객점수 사용내역]"));
        out_.line(MidByte(s->PrtName, 1, 20));
        out_.control(ReceiptPrinterCommands::Normal);
        out_.line(dateTelLine(*s));
        out_.line(QStringLiteral("Time:") + AtFormat(PanChitRec.PctWrttime, QStringLiteral("@@:@@:@@")));
        out_.line(LeftBytes(s->Addr, 40));
        out_.line(LeftChars(DigitPattern(s->SaupNo, QStringLiteral("###-##-#####")), 20) + LeftBytes(s->Psn, 20));
        QString kindLine = LeftBytes(s->Uptae, 20) + LeftBytes(s->Jongmok, 14);
        // The slip number fills the last 6 columns after 20 and 14, making 40; a nonzero setting
        // leaves it out.
        if (PosSettings.giSetJunPrnNone == 0)
            kindLine += LastDigits(call_.chitNo, 6);
        out_.line(kindLine);
    }
    out_.line(QStringLiteral("고 객 바코드 : [") + RightBytes(PlainNum(cst.CcdNo), 6) + u']' + RightBytes(cst.CcdBarcode, 17));
    out_.line(QStringLiteral("고 객  성 명 : ") + RightBytes(cst.CcdName, 25));
    // accountLines chooses its account by this setting. copy() loads it for receipts, but this
    // slip does not pass through copy(), so it has to be read here first.
    cstPanPrt_ = src_.regInt(QStringLiteral("PosCstPanPrt"));
    accountLines(true);
    out_.line(QStringLiteral("서        명 : "));
    out_.line(QString());
    out_.line(QString());
    out_.line(cashierLine());
    out_.line(kReceiptDashes);
    paperEnd();
}

// The movement of the customer's amount or points account: on the points slip (slip true) or in
// the receipt's customer block.
void ReceiptComposer::accountLines(bool slip)
{
    const PanListRow& l = PanListRec;
    const CstCodeRow& cst = CurrentCstRec;
    const bool reprint = call_.kind == kReceiptReprint;
    // Setting 0 prints the amount account and returns; every other value prints the points account
    // below.
    if (cstPanPrt_ == 0) {
        // The opening balance is worked back from the closing one: a balance of 12,000 with 500
        // added gives 11,500. A reprinted receipt omits it, the points slip never does.
        if (slip || !reprint)
            out_.line(ValueLine(QStringLiteral("이 전  금 액 : "), l.PclGum03 - l.PclGum01));
        if (!l.PclGum01.isZero())
            out_.line(ValueLine(QStringLiteral("추 가  금 액 : "), l.PclGum01));
        // A points unit of 0 leaves the spent amount out rather than failing every print of the slip.
        const Currency u = ConvertByRateSafe(l.PclGum05, call_.bnsMoney, call_.bnsGum);
        if (!u.isZero())
            out_.line(BracketLine(QStringLiteral("사용 금액(-) : "), u));
        // The net addition already contains the change paid in and the deduction for spending, so
        // the sale's own share is recovered by undoing both. With 300 added, 100 of change and
        // 1,000 spent it is 300 - 100 + 1,000 = 1,200.
        const Currency sold = l.PclGum01 - l.PclGum06 + u;
        if (!sold.isZero())
            out_.line(BracketLine(QStringLiteral("판매 금액(+) : "), sold));
        if (!l.PclGum06.isZero())
            out_.line(BracketLine(QStringLiteral("잔돈 금액(+) : "), l.PclGum06));
        // The points slip shows the balance in the customer record, the receipt the balance kept
        // with the sale, so the two can differ when the customer record has moved on.
        out_.line(ValueLine(QStringLiteral("현 재  금 액 : "), slip ? cst.CcdVelda : l.PclGum03));
        if (slip && !call_.usableByAmount.isZero())
            out_.line(ValueLine(QStringLiteral("사용가능금액 : "), call_.usableByAmount));
        return;
    }
    if (slip || !reprint)
        out_.line(ValueLine(QStringLiteral("이 전  점 수 : "), l.PclGum04 - l.PclGum02));
    if (!l.PclGum02.isZero())
        out_.line(ValueLine(QStringLiteral("추 가  점 수 : "), l.PclGum02));
    // The same spent amount as in the amount account, converted with the points rate bnsJumsu
    // instead of bnsGum. The line below shows it in won, with the points in brackets.
    const Currency p = ConvertByRateSafe(l.PclGum05, call_.bnsMoney, call_.bnsJumsu);
    if (!p.isZero())
        out_.line(WonLine(QStringLiteral("사용 점수(-) : "), l.PclGum05, p));
    // Each kind of points printed on its own line below is taken out and the spent points are put
    // back, so the lines add up to the net addition. With 50 added, 5 from change, 10 from goods
    // and 100 spent, the sale line shows 50 - 5 - 10 + 100 = 135.
    const Currency sold = l.PclGum02 - l.PclGum07 - l.PclGum09 - l.PclGum08 - l.PclGum10 + p;
    if (!sold.isZero())
        out_.line(BracketLine(QStringLiteral("판매 점수(+) : "), sold));
    if (!l.PclGum09.isZero())
        out_.line(BracketLine(QStringLiteral("상품 점수(+) : "), l.PclGum09));
    // The points decide whether the line prints, not the won amount: change that earned zero
    // points prints nothing.
    if (!l.PclGum07.isZero())
        out_.line(WonLine(QStringLiteral("잔돈 점수(+) : "), l.PclGum06, l.PclGum07));
    if (!l.PclGum08.isZero())
        out_.line(BracketLine(QStringLiteral("판매 할증(+) : "), l.PclGum08));
    if (!l.PclGum10.isZero())
        out_.line(BracketLine(QStringLiteral("추가 점수(+) : "), l.PclGum10));
    out_.line(ValueLine(QStringLiteral("현 재  점 수 : "), slip ? cst.CcdJumsu : l.PclGum04));
    if (slip && !call_.usableByPoints.isZero())
        out_.line(ValueLine(QStringLiteral("사용가능금액 : "), call_.usableByPoints));
}

void ReceiptComposer::giftBlock()
{
    const PanListRow& l = PanListRec;
    // Heading and closing dashes belong to the block, so they are skipped too when both amounts
    // are zero.
    if (l.PclJaSangPum.isZero() && l.PclTaSangPum.isZero())
        return;
    out_.line(QStringLiteral("[ 상품권 판매내역 ]"));
    // Both layouts fill 40 columns: the plain label is 12 wide with a 28-column amount, the spaced
    // one 15 with 25. A zero amount prints no line.
    auto gift = [&](const QString& label, const QString& spacedLabel, Currency amount) {
        if (amount.isZero())
            return;
        if (flags_.spacedGiftLabels)
            out_.line(spacedLabel + AmountField(amount, 25));
        else
            out_.line(label + AmountField(amount, 28));
    };
    gift(QStringLiteral("자사상품권: "), QStringLiteral("자 사 상품권 : "), l.PclJaSangPum);
    gift(QStringLiteral("타사상품권: "), QStringLiteral("타 사 상품권 : "), l.PclTaSangPum);
    out_.line(kReceiptDashes);
}

// Decides for the customer and the membership block alike whether this copy carries them.
bool ReceiptComposer::customerBlockDue() const
{
    const PanChitRow& c = PanChitRec;
    // The two layouts differ for a card amount without a card number. On pass 1 this one still
    // prints the block, while the other drops it for any card amount. On other passes both print
    // it.
    if (flags_.fileCustomerBlock)
        return !(!c.PctCard.isZero() && !c.PctCardNo.trimmed().isEmpty() && pass_ == 1);
    return c.PctCard.isZero() || pass_ != 1;
}

void ReceiptComposer::customerBlock()
{
    if (PanChitRec.PctCstKey.isZero() || !customerBlockDue())
        return;
    const CstCodeRow& cst = CurrentCstRec;
    if (flags_.fileCustomerBlock) {
        out_.line(QStringLiteral("고 객 바코드 : [") + RightColumns(PlainNum(cst.CcdNo), 6) + u']'
                  + RightColumns(cst.CcdBarcode, 17));
        out_.line(QStringLiteral("고 객  성 명 : ") + RightColumns(cst.CcdName, 25));
    } else {
        out_.line(QStringLiteral("고객 바코드 : [") + RightBytes(PlainNum(cst.CcdNo), 6) + u']' + RightBytes(cst.CcdBarcode, 18));
        out_.line(QStringLiteral("고 객 성 명 : ") + RightBytes(cst.CcdName, 26));
    }
    // Unless the setting is 1, the goods points are cleared before accountLines runs: their line
    // disappears and their points are counted in the sale line instead. The zero goes into the
    // shared PanListRec, so it remains after this block and for later copies.
    if (src_.regInt(QStringLiteral("PosGdsBnsPoint")) != 1)
        PanListRec.PclGum09 = Currency();
    accountLines(false);
    if (src_.regInt(QStringLiteral("PosPrtTjumsu")) == 1 && !cst.CcdTjumsu.isZero())
        out_.line(ValueLine(QStringLiteral("총 판  점 수 : "), cst.CcdTjumsu));
    out_.line(QStringLiteral("*.누적금액,누적점수는 발행일시 기준임"));
    out_.line(kReceiptDashes);
}

void ReceiptComposer::membershipBlock()
{
    // An empty member name stands for no membership data, and the whole block is left out.
    if (!flags_.membershipBlock || !customerBlockDue() || extras_.memberName.isEmpty())
        return;
    out_.line(QStringLiteral("원모아고객명 : ") + RightColumns(extras_.memberName, 25));
    if (PanListRec.PclSss1 != 0)
        out_.line(QStringLiteral("사용한포인트 : ") + RightChars(QString::number(PanListRec.PclSss1), 25));
    out_.line(QStringLiteral("포인트=잔액= : ") + AmountField(extras_.memberPoints, 25));
    out_.line(kReceiptDashes);
}

void ReceiptComposer::partnerBlock()
{
    const PanChitRow& c = PanChitRec;
    const Currency walkIn = Currency::fromInt(kWalkInAccountNo);
    // The walk-in account is a partner number like any other in the slip, but no balance is
    // printed for it.
    if (c.PctTrsKey.isZero() || call_.partnerNo.isZero() || call_.partnerNo == walkIn)
        return;
    // When the ledger finds no row, number and name come from the call instead, so the partner is
    // still identified.
    const PartnerLedger ledger = src_.partnerLedger(call_.chitDate, c.PctTrsKey, c.PctOiSang);
    const Currency no = ledger.found ? ledger.TcdNo : call_.partnerNo;
    const QString name = ledger.found ? ledger.TcdName : call_.partnerName;
    out_.line(QStringLiteral("거 래 처  No : ") + RightBytes(CurToText(no, 0), 25));
    out_.line(QStringLiteral("거 래 처  명 : ") + RightBytes(name, 25));
    // With the setting at 1 the block ends after number and name, and the closing dashes are not
    // printed either.
    if (CurNz(src_.setting(QStringLiteral("giSetMisuNotPrn"))) == Currency::fromInt(1))
        return;
    // A zero amount leaves its line out, so the length of the block varies from slip to slip.
    auto value = [&](const QString& label, Currency v) {
        if (!v.isZero())
            out_.line(ValueLine(label, v));
    };
    // The ledger's figure includes today's credit and this slip's, so both come off: 50,000 -
    // 10,000 - 5,000 prints 35,000.
    value(QStringLiteral("이 전  미 수 : "), ledger.previous - ledger.today - c.PctOiSang);
    value(QStringLiteral("금 일  미 수 : "), ledger.today);
    value(QStringLiteral("판 매  금 액 : "), c.PctHab);
    // Cash and card less the change handed back: 20,000 in cash with 3,000 change prints 17,000.
    value(QStringLiteral("입 금  금 액 : "), c.PctMoney + c.PctCard - c.PctCGum);
    value(QStringLiteral("사 용  금 액 : "), PanListRec.PclGum05);
    value(QStringLiteral("외 상  금 액 : "), c.PctOiSang);
    // Only a slip with a zero sale total counts as a collection here; any other passes zero, which
    // value() drops.
    value(QStringLiteral("외 매  회 수 : "), c.PctHab.isZero() ? c.PctRGum : Currency());
    value(QStringLiteral("입 금  누 계 : "), ledger.collected);
    value(QStringLiteral("현 재  미 수 : "), ledger.previous - ledger.collected);
    out_.line(kReceiptDashes);
}

void ReceiptComposer::cardBlock()
{
    const PanChitRow& c = PanChitRec;
    const int16_t van = PosSettings.giSetVan;
    // This line comes before the approval test, so it prints even when the slip carries no
    // approval and the rest of the block is skipped.
    if (van == 3)
        out_.line(ValueLine(QStringLiteral("카 드  매 출 : "), c.PctCard));
    if (!hasApproval())
        return;
    QString network;
    switch (van) {
    case 2: network = QStringLiteral("KFTC"); break;
    case 5: network = QStringLiteral("(주)스마트로"); break;
    case 8: network = QStringLiteral("KOCES"); break;
    case 10: network = QStringLiteral("KIS"); break;
    default: break;
    }
    // A network number without a name in the switch prints no network line, rather than an empty
    // one.
    if (!network.isEmpty())
        out_.line(QStringLiteral("밴 사  제 출 : ") + RightBytes(network, 25));
    out_.line(QStringLiteral("승 인  카 드 : ") + RightBytes(c.PctCdComName, 25));
    // Neither copy shows the whole number: the customer's copy keeps its first 12 characters, the
    // store's copy the card mask.
    const QString cardNo = pass_ == 2 ? c.PctCardNo.left(12) + QStringLiteral("****") : MaskCardNumber(c.PctCardNo);
    out_.line(QStringLiteral("카 드  번 호 : ") + RightChars(cardNo, 25));
    out_.line(ValueLine(QStringLiteral("일 부  입 금 : "), c.PctMoney));
    out_.line(ValueLine(QStringLiteral("카 드  매 출 : "), c.PctCard));
    // "00" means payment in one sum; any other code is printed as the number of months just as
    // stored, so "03" becomes "03개월".
    const QString instalment = c.PctCdGubun == u"00" ? QStringLiteral("일시불") : c.PctCdGubun + QStringLiteral("개월");
    out_.line(QStringLiteral("거 래  구 분 : ") + RightBytes(instalment, 25));
    out_.line(QStringLiteral("승 인  번 호 : ") + RightChars(c.PctCmitNo, 25));
    out_.line(QStringLiteral("승 인  일 자 : ") + RightChars(c.PctCmitDate, 25));
    out_.line(QStringLiteral("가맹점 번 호 : ") + RightChars(c.PctGamyNo, 25));
    if (PanListRec.PclSss5 == kSimulatedApprovalMark)
        out_.line(kSimulatedApprovalLine);
    out_.line(kReceiptDashes);
    // The reply texts follow on either copy if the layout wants them. Their closing dashes depend
    // on at least one text remaining after trimming, so two blank replies do not leave a double
    // rule.
    if (flags_.cardReplyLines) {
        const QString m1 = SlipMessage1.trimmed();
        const QString m2 = SlipMessage2.trimmed();
        if (!m1.isEmpty() || !m2.isEmpty()) {
            for (const QString& m : {m1, m2})
                if (!m.isEmpty())
                    out_.line(m);
            out_.line(kReceiptDashes);
        }
    }
    // The signature space belongs to pass 1 only; other copies end at the dashes.
    if (pass_ != 1)
        return;
    out_.line(QStringLiteral("서        명 : "));
    // A signature already taken is confirmed in double width, hence 16 columns, which cover 32
    // normal ones. Normal width must be restored before the blank lines and the footer.
    if (PanListRec.PclSss2 == 1) {
        out_.control(ReceiptPrinterCommands::DoubleWidth);
        out_.line(RightBytes(QStringLiteral("서명완료"), 16));
        out_.control(ReceiptPrinterCommands::Normal);
    }
    out_.line(QString());
    out_.line(QString());
}

void ReceiptComposer::footer()
{
    const PanChitRow& c = PanChitRec;
    // The legend explains the * and @ marks, which goodsLine writes only in its two-line layout,
    // so it is left out with the one-line layout.
    if (prnFreeze_ == 0) {
        out_.line(QStringLiteral("상품명 앞 *표시는 면세제품임."));
        out_.line(QStringLiteral("상품명 앞 @표시는 고객점수제외 제품임."));
    }
    out_.line(cashierLine());
    // The time of issue is the current clock, not the sale time, which the heading already shows.
    if (call_.kind == kReceiptReprint) {
        const QDateTime now = platform::Now();
        out_.line(QStringLiteral("발행일시 : ") + now.toString(QStringLiteral("yyyy년MM월dd일")) + u'-'
                  + now.toString(QStringLiteral("HH시mm분ss초")));
    }
    out_.line(kReceiptDashes);
    // The short card copy stops after the cashier line: no shop messages, cash-receipt lines or
    // identification number.
    if (shortCardCopy())
        return;
    static const QString kMessageKeys[] = {QStringLiteral("PosPrnMsg1"), QStringLiteral("PosPrnMsg2"),
                                           QStringLiteral("PosPrnMsg3"), QStringLiteral("PosPrnMsg4"),
                                           QStringLiteral("PosPrnMsg5")};
    for (const QString& key : kMessageKeys) {
        const QString msg = src_.regChar(key);
        if (!msg.isEmpty())
            out_.line(msg);
    }
    out_.line(QString());
    // Both the id and the approval number are needed; with either one missing neither line is
    // printed.
    if (flags_.cashReceiptLines && !extras_.cashReceiptId.isEmpty() && !extras_.cashReceiptApproval.isEmpty()) {
        out_.line(QStringLiteral("현금영수: ") + MaskCardNo(extras_.cashReceiptId));
        out_.line(QStringLiteral("승인번호: ") + extras_.cashReceiptApproval);
        // cardBlock has already printed the simulated-approval line when the slip has a card
        // approval, so this test keeps it from appearing twice.
        if (PanListRec.PclSss5 == kSimulatedApprovalMark && !hasApproval())
            out_.line(kSimulatedApprovalLine);
    }
    const int16_t check = ChitBarcodeCheck(c.PctHab, src_.regInt(QStringLiteral("PosChitBar1M")));
    // Six date digits without the century, then the last six of the slip number and two check
    // digits: "20240315" contributes "240315". The check depends on the sale total and a setting,
    // so a changed total can change the number.
    const QString id = c.PctDate.mid(2, 6) + LastDigits(c.PctChtNo, 6) + LastDigits(check, 2);
    out_.line(QStringLiteral("식별번호: ") + id);
    out_.line(QString());
}
