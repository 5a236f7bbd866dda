/*
 * Composes a sales receipt line by line into an output that may be the printer or the stored file;
 * the output's flags select the small layout differences. copy() loads the settings, then runs the
 * blocks from header to paper end, taking the slip from the shared records PanChitRec, PanGodsRec
 * and PanListRec. The goods, store and settings come through the source. Goods lines are written
 * into one reused buffer, and the last goods row looked up ends in GdsCodeRec.
 */
#include "print/receipt_composer.h"

#include "core/settings.h"
#include "core/text_width.h"
#include "db/connection.h"
#include "devices/printer_port.h"
#include "print/receipt_text.h"
#include "slips/goods_customer_records.h"
#include "slips/record_fields.h"
#include "slips/sale_records.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

// A whole number's digits (and sign) into buf, room for 24; returns their count.
qsizetype IntText(int64_t v, char16_t* buf)
{
    // The longest 64-bit number has 20 characters with its sign, so the conversion cannot run out
    // of room. No terminator is written; callers rely on the count.
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    std::copy(static_cast<const char*>(digits), end, buf);
    return end - digits;
}

} // namespace

ReceiptComposer::ReceiptComposer(ReceiptOutput& out, ReceiptSource& src, const ReceiptCall& call, ReceiptExtras extras)
    : out_(out), src_(src), call_(call), extras_(std::move(extras)), flags_(out.flags())
{
}

// Prints one whole copy. The pass decides what the blocks show: 1 is the store's copy with the
// signature space, 2 the customer's. The settings are read anew for each copy, and must be loaded
// before the first block because the blocks test them.
void ReceiptComposer::copy(int pass)
{
    pass_ = pass;
    prnFreeze_ = src_.regInt(QStringLiteral("PosPrnFreeze"));
    cardFreeze_ = src_.regInt(QStringLiteral("PosCardFreeze"));
    cstPanPrt_ = src_.regInt(QStringLiteral("PosCstPanPrt"));
    // The two goods-line settings are read only when a two-line goods entry first needs them;
    // clearing the mark makes each copy read them again.
    lineSettingsRead_ = false;
    header();
    body();
    giftBlock();
    customerBlock();
    membershipBlock();
    partnerBlock();
    cardBlock();
    footer();
    paperEnd();
}

// A double-width text that ends its line: the printer returns to normal characters before the
// line end, the stored file after.
void ReceiptComposer::doubleWidthTail(const QString& text)
{
    if (flags_.lineEndBeforeNormal) {
        out_.line(text);
        out_.control(ReceiptPrinterCommands::Normal);
    } else {
        out_.openText(text);
        out_.control(ReceiptPrinterCommands::Normal);
        out_.line(QString());
    }
}

// Without the flag the banner stays an open line, and whatever is written next continues behind
// it.
void ReceiptComposer::slipBanner(const QString& text)
{
    if (flags_.slipBannersEndLine)
        out_.line(text);
    else
        out_.openText(text);
}

QString ReceiptComposer::dateTelLine(const StoreHeading& s) const
{
    return LeftChars(QStringLiteral("Date: ") + AtFormat(PanChitRec.PctWrtdate, QStringLiteral("@@@@.@@.@@")), 20)
         + RightChars(QStringLiteral("Tel: ") + s.Tel, 20);
}

QString ReceiptComposer::cashierLine() const
{
    // The number is rounded half away from zero first, so 12.5 prints as 00013; converting
    // directly would round it to the even 12. With an 18-column name the line is exactly 40 wide.
    return QStringLiteral("계 산 원:") + ZeroPad(PosSettings.giSetPosNo, 5) + u'-'
         + ZeroPad(call_.cashierNo.roundHalfAway().toInt64HalfEven(), 5) + u'(' + LeftBytes(call_.cashierName, 18) + u')';
}

void ReceiptComposer::header()
{
    const PanChitRow& c = PanChitRec;
    if (PosOnLineMode != 1) {
        out_.control(ReceiptPrinterCommands::DoubleWidth);
        doubleWidthTail(QStringLiteral("[오 프 라 인 모 드]"));
    }
    // Without a store row the title, the kind of receipt and the sale banners are left out as
    // well, but the shop's own head texts still print.
    if (const std::optional<StoreHeading> s = src_.store()) {
        out_.control(ReceiptPrinterCommands::DoubleWidth);
        if (c.PctSss5 == 1)
            out_.line(QStringLiteral("[현금영수증발행분]"));
        // Double width halves the line, so the name is limited to 20 columns.
        out_.line(MidByte(s->PrtName, 1, 20));
        out_.control(ReceiptPrinterCommands::Normal);
        switch (call_.kind) {
        case kReceiptCreditRepay: out_.line(QStringLiteral("[외상입금 영 수 증]")); break;
        case kReceiptReprint: out_.line(QStringLiteral("[재 발 행 영 수 증]")); break;
        case kReceiptCollection: out_.line(QStringLiteral("[외매회수 영 수 증]")); break;
        default: break;
        }
        // The three banners are independent: a sale paid partly by card and partly on credit shows
        // both.
        if (!c.PctOiSang.isZero())
            slipBanner(QStringLiteral("[외상판매]"));
        if (!c.PctCSobi.isZero())
            slipBanner(QStringLiteral("[사내소비]"));
        if (!c.PctCard.isZero())
            out_.line(QStringLiteral("[카드판매]"));
        storeHeading(*s);
    }
    out_.control(ReceiptPrinterCommands::DoubleWidth);
    static const QString kHeadKeys[] = {QStringLiteral("PosPrnHead1"), QStringLiteral("PosPrnHead2"),
                                        QStringLiteral("PosPrnHead3")};
    for (const QString& key : kHeadKeys) {
        const QString head = src_.regChar(key);
        if (!head.isEmpty())
            out_.line(head);
    }
    out_.control(ReceiptPrinterCommands::Normal);
    out_.line(kReceiptDashes);
}

void ReceiptComposer::storeHeading(const StoreHeading& s)
{
    out_.line(dateTelLine(s));
    out_.line(QStringLiteral("Time:") + AtFormat(PanChitRec.PctWrttime, QStringLiteral("@@:@@:@@")));
    out_.line(LeftBytes(s.Addr, 40));
    out_.line(LeftChars(DigitPattern(s.SaupNo, QStringLiteral("###-##-#####")), 20) + LeftBytes(s.Psn, 20));
    QString kindLine = LeftBytes(s.Uptae, 20) + LeftBytes(s.Jongmok, 14);
    // A layout without the flag prints the slip number whatever the setting says.
    if (!flags_.chitNoObeysJunPrnNone || PosSettings.giSetJunPrnNone == 0)
        kindLine += LastDigits(call_.chitNo, 6);
    out_.line(kindLine);
}

void ReceiptComposer::body()
{
    if (shortCardCopy()) {
        // The goods are still looked up: GdsCodeRec ends as after a full copy.
        for (int i = 1; i <= slips::kLastLine; ++i)
            if (!PanGodsRec.PcgGdsKey[i].isZero())
                lastGoods_ = &src_.goods(PanGodsRec.PcgGdsKey[i]);
        keepLastGoods();
        taxLine();
        out_.line(kReceiptDashes);
        return;
    }
    // A credit collection shows just the collected amount, without goods, tax line or totals.
    if (call_.kind == kReceiptCollection) {
        out_.control(ReceiptPrinterCommands::DoubleWidth);
        out_.openText(QStringLiteral("외매회수:"));
        doubleWidthTail(AmountField(PanChitRec.PctRGum, 11));
    } else {
        int counter = 0;
        Currency qtyTotal;
        try {
            for (int i = 1; i <= slips::kLastLine; ++i)
                goodsLine(i, counter, qtyTotal);
        } catch (...) {
            // If a lookup or line fails midway, GdsCodeRec still receives the last goods found and
            // the held pointer is cleared before the error goes on.
            keepLastGoods();
            throw;
        }
        keepLastGoods();
        out_.line(kReceiptDashes);
        taxLine();
        totals(qtyTotal);
    }
    out_.line(kReceiptDashes);
}

void ReceiptComposer::goodsLine(int i, int& counter, Currency& qtyTotal)
{
    const PanGodsLines& g = PanGodsRec;
    // A zero key is an empty slot, not the end of the list, so goods after a gap are still
    // printed.
    if (g.PcgGdsKey[i].isZero())
        return;
    const GdsCodeRow& gd = src_.goods(g.PcgGdsKey[i]);
    // Only the address is held, so the row must stay valid until keepLastGoods copies it, even if
    // the next lookup throws.
    lastGoods_ = &gd;
    QStringView name = gd.GcdName;
    if (!gd.GcdKyg.isEmpty()) {
        name_.resize(0);
        name_.append(gd.GcdName).append(u'[').append(gd.GcdKyg).append(u']');
        name = name_;
    }
    const Currency su = g.PcgSu[i];
    const Currency danga = g.PcgDanga[i];
    const Currency gum = g.PcgGum[i];
    // Added before the layouts part, so the total quantity is right in both.
    qtyTotal += su;

    // One line per goods, 20 + 4 + 8 + 8 = 40 columns, without number, marks or discount.
    if (prnFreeze_ != 0) {
        char16_t* o = lineRoom();
        o = WriteLeftBytes(o, name, 20);
        o = WriteAmountField(o, su, 4);
        o = WriteAmountField(o, danga, 8);
        o = WriteAmountField(o, gum, 8);
        putLine(o);
        return;
    }
    if (!lineSettingsRead_) {
        mechDisp_ = src_.regInt(QStringLiteral("PosMechDisp"));
        dcPrint_ = src_.regInt(QStringLiteral("PosDcPrint"));
        lineSettingsRead_ = true;
    }
    // Counts printed goods, not slots: goods in slots 1 and 3 are numbered 1 and 2.
    ++counter;
    // The line number with its tax mark, right-aligned in 4.
    char16_t number[25];
    qsizetype n = IntText(counter, number);
    number[n++] = g.PcgTax[i] == Currency::fromInt(1) ? u'*' : u':';
    char16_t* o = lineRoom();
    o = WriteNumField(o, QStringView(number, n), 4);
    *o++ = gd.GcdPSel3 == 1 ? u'@' : u' ';
    // The normal price is noted only if it is set and differs from the price charged. The name
    // then shrinks from 35 to 18 columns to make room for the 10-column mark and 7-column price.
    if (mechDisp_ != 1 && gd.GcdMech > Currency() && danga != gd.GcdMech) {
        o = WriteLeftBytes(o, name, 18);
        constexpr std::u16string_view kNormalPriceMark = u"[정상단가]";
        o = std::copy(kNormalPriceMark.begin(), kNormalPriceMark.end(), o);
        o = WriteAmountField(o, gd.GcdMech, 7);
    } else {
        o = WriteLeftBytes(o, name, 35);
    }
    putLine(o);

    int64_t rate = LineDiscountRate(gd.GcdMech, danga, su, gum, gd.GcdBarcode);
    // Any nonzero setting hides the discount, and the line falls back to the plain layout.
    if (dcPrint_ != 0)
        rate = 0;
    o = lineRoom();
    if (gd.GcdBarcode.isEmpty())
        o = WriteLeftChars(o, PlainNum(gd.GcdNo), 13);
    else
        o = WriteLeftChars(o, gd.GcdBarcode, 13);
    // Both forms add up to 40 after the 13-column code: 5 + 8 + 5 + 9 with the discount, 5 + 10 +
    // 12 without.
    if (rate != 0) {
        o = WriteAmountField(o, su, 5);
        o = WriteAmountField(o, danga, 8);
        *o++ = u'D';
        *o++ = u'c';
        char16_t digits[24];
        o = WriteNumField(o, QStringView(digits, IntText(rate, digits)), 2);
        *o++ = u'%';
        o = WriteAmountField(o, gum, 9);
    } else {
        o = WriteAmountField(o, su, 5);
        o = WriteAmountField(o, danga, 10);
        o = WriteAmountField(o, gum, 12);
    }
    putLine(o);
}

// Every line written in place is at most 40 units: fields fill their widths or less.
char16_t* ReceiptComposer::lineRoom()
{
    // The buffer is shared by all lines written in place, so each must reach putLine before the
    // next begins; the pointer is not valid beyond that.
    line_.resize(48);
    return reinterpret_cast<char16_t*>(line_.data());
}

void ReceiptComposer::putLine(const char16_t* end)
{
    line_.truncate(end - reinterpret_cast<const char16_t*>(line_.constData()));
    out_.line(line_);
}

void ReceiptComposer::keepLastGoods()
{
    // The source may hand back GdsCodeRec itself, which needs no copy. A slip without goods leaves
    // the record untouched.
    if (lastGoods_ && lastGoods_ != &GdsCodeRec)
        GdsCodeRec = *lastGoods_;
    lastGoods_ = nullptr;
}

void ReceiptComposer::taxLine()
{
    const PanChitRow& c = PanChitRec;
    const auto label = [](char16_t* o, std::u16string_view text) { return std::copy(text.begin(), text.end(), o); };
    // Labels of 7, 4 and 4 columns, three 8-column amounts and the bracket make 40.
    char16_t* o = label(lineRoom(), u"[공급가");
    o = WriteNumField(o, PlainNum(c.PctGum), 8);
    o = label(o, u"세액");
    o = WriteNumField(o, PlainNum(c.PctBuga), 8);
    o = label(o, u"면세");
    o = WriteNumField(o, PlainNum(c.PctNtx), 8);
    *o++ = u']';
    putLine(o);
}

void ReceiptComposer::totals(Currency qtyTotal)
{
    const PanChitRow& c = PanChitRec;
    // Double-width text counts twice: 5 columns of label and 11 of amount take 32, and the
    // quantity in normal width fills the other 8.
    out_.control(ReceiptPrinterCommands::DoubleWidth);
    out_.openText(QStringLiteral("총액:"));
    out_.control(ReceiptPrinterCommands::Normal);
    out_.openText(AmountField(qtyTotal, 8));
    out_.control(ReceiptPrinterCommands::DoubleWidth);
    doubleWidthTail(AmountField(c.PctHab, 11));
    // The part sold on credit was not received: 10,000 less 4,000 on credit prints 6,000.
    out_.line(QStringLiteral("받은금액:") + AmountField(c.PctRGum - c.PctOiSang, 31));
    if (!c.PctSss4.isZero())
        out_.line(QStringLiteral("할인금액:") + AmountField(c.PctSss4, 31));
    if (!c.PctOiSang.isZero())
        out_.line(QStringLiteral("외상금액:") + AmountField(c.PctOiSang, 31));
    // Change credited to the customer's account is not handed out, so 3,000 with 500 credited
    // prints 2,500.
    out_.line(QStringLiteral("거 스 름:") + AmountField(c.PctCGum - PanListRec.PclGum06, 31));
}

void ReceiptComposer::paperEnd()
{
    // With this setting eight blank lines move the paper instead of the feed command; the cut
    // follows either way.
    if (PosSettings.giSetDisp == 5) {
        for (int i = 0; i < 8; ++i)
            out_.line(QString());
    } else {
        out_.line(QString());
        out_.line(QString());
        out_.control(ReceiptPrinterCommands::Feed3);
        if (flags_.feedEndsLine)
            out_.line(QString());
    }
    out_.control(ReceiptPrinterCommands::Cut);
}

// Both numbers must be present, and a field of blanks counts as empty.
bool ReceiptComposer::hasApproval() const
{
    return !PanChitRec.PctCmitNo.trimmed().isEmpty() && !PanChitRec.PctCardNo.trimmed().isEmpty();
}

bool ReceiptComposer::shortCardCopy() const
{
    // Relies on pass_ and cardFreeze_, which copy() sets before any block runs.
    return hasApproval() && cardFreeze_ == 1 && pass_ == 1;
}
