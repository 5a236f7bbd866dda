/*
 * Turns the dialog's box texts into each network's request, and each network's answer into one
 * common CardAnswer. For each network the approval and the cancellation share a layout and differ
 * in their codes and in the number and date of the cancelled approval. The readers fill the same
 * result record whatever the network, and the refusal builders make the cashier's text instead
 * when there is no approval. Nothing is kept between calls, so the caller carries values from one
 * step to the next.
 */
#include "van/card_requests.h"

#include "core/money_ops.h"
#include "core/paths.h"
#include "core/pos_error.h"
#include "core/settings_store.h"
#include "core/text_width.h"
#include "core/values.h"
#include "slips/text_date_routines.h"
#include "van/card_codes.h"
#include "van/van_steps.h"

#include <QDir>

namespace van {
namespace {

const QString kBreak = QStringLiteral("\r\n");

// The first n characters of text padded with `fill` to n.
QString Field(const QString& text, int n, QChar fill = u'0')
{
    return (text + QString(n, fill)).left(n);
}

// The last n characters of n zeros followed by text.
QString Zeros(const QString& text, int n)
{
    // The counterpart of Field: the end of the text survives. "7" to 3 gives "007", while "12345"
    // to 3 gives "345", losing the leading digits without any error.
    return (QString(n, u'0') + text).right(n);
}

QString Again() { return QStringLiteral("* 승인을 다시 하세요 "); }

int16_t InstalmentsOf(const QString& inst2)
{
    return int16_t(ToInt16(CurNz(Zeros(inst2, 2))));
}

int WaitSetting(const char* key, int defaultMs)
{
    // toInt gives 0 for a missing or non-numeric text, so those, zero and negative values all fall
    // back to the default.
    const int ms = GetSetting(QString::fromLatin1(key)).trimmed().toInt();
    return ms > 0 ? ms : defaultMs;
}

} // namespace

QString CardAmountText(const QString& amountBox)
{
    return StripChar(amountBox, u",");
}

QString Inst2(const QString& halbuBox)
{
    return Zeros(halbuBox, 2);
}

QString PadCardText(const QString& cardBox)
{
    return Field(cardBox, 20);
}

QString PadTerminalId(const QString& danId)
{
    return Field(danId, 16);
}

QString PadSaleText(int16_t posNo, Currency sequence, const QDate& today, const QString& amount)
{
    // Fixed widths of 3, 6, 3, 6 and 12 put each part at a set position. POS 1, sequence 42 and
    // amount "12345" give "001", "000042", "000", the date and "000000012345". The amount must
    // come without commas, as they would take up places.
    return Zeros(QString::number(posNo), 3) + Zeros(sequence.toString(), 6) + QStringLiteral("000")
           + today.toString(QStringLiteral("yyMMdd")) + Zeros(amount, 12);
}

QString PadInfoText(const QString& danId, int16_t posNo, Currency sequence, const QDate& today,
                    const QString& amount)
{
    return PadTerminalId(danId) + PadSaleText(posNo, sequence, today, amount);
}

QString SignImageCardText(const QString& cardBox, const QString& danId)
{
    return PadCardText(cardBox) + PadTerminalId(danId);
}

namespace {

// The pad and the agents write and read the images here; the folder must be there for them.
QString InDataFolder(const QString& name)
{
    QDir().mkpath(DataDir());
    return QDir(DataDir()).filePath(name);
}

} // namespace

QString SignImagePath()
{
    return InDataFolder(QStringLiteral("sign.bmp"));
}

QString BlankSignImagePath()
{
    return InDataFolder(QStringLiteral("sign0.bmp"));
}

QString CardExpiryFromBox(const QString& cardBox)
{
    // Counting from 0, a 16-digit number fills positions 0 to 15 and "=" is 16, so the four expiry
    // characters start at 17. A box that ends before that gives an empty text.
    return cardBox.mid(17, 4);
}

bool KisAmountFits(const QString& amount)
{
    Currency value;
    try {
        value = CurNz(amount);
    } catch (const PosError&) {
        return false;
    }
    // The limit holds for both signs: 99,999,999 and -99,999,999 pass, 100,000,000 does not.
    return value <= Currency::fromInt(kKisLargestAmount) && value >= Currency::fromInt(-kKisLargestAmount);
}

namespace {

// The 15 "^"-joined fields of a KICC request: code, "", amount, instalments, date, number, five
// empty fields, "30", three empty fields.
QString KiccRequestText(const QString& code, const QString& amount, const QString& inst2, const QString& date6,
                        const QString& number8)
{
    // The six "^" after the number enclose the five empty fields. The text has 14 separators for
    // 15 fields, and dropping one would shift every later field.
    return code + QStringLiteral("^^") + amount + u'^' + inst2 + u'^' + date6 + u'^' + number8
           + QStringLiteral("^^^^^^30^^^");
}

// The 14 fields of a NICE request, each followed by FS.
QString NiceRequestText(const QString& code, const QString& amount, Currency vat, Currency taxFree,
                        const QString& inst2, const QString& number, const QString& date)
{
    const QStringList fields = {code,       QStringLiteral("10"), QStringLiteral("C"), amount,    vat.toString(),
                                QStringLiteral("0"), inst2,       number,              date,      QString(),
                                QString(),  QString(),           QString(),          taxFree.toString()};
    QString text;
    for (const QString& f : fields)
        text += f + kNiceFieldSeparator;
    return text;
}

Currency Abs(Currency v)
{
    return v < Currency() ? -v : v;
}

} // namespace

KisApprovalValues KisApprovalRequest(const QString& amount, const QString& inst2)
{
    // The amount field has 8 places, so KisAmountFits has to be asked before this. With cancel
    // false, KisSetApproval leaves the cancel date and number unset.
    return {QStringLiteral("D1"), inst2, Amount8(amount), false, QString(), QString()};
}

QString KiccApprovalRequest(const QString& amount, const QString& inst2)
{
    return KiccRequestText(QStringLiteral("D1"), amount, inst2, QString(), QString());
}

VcatFields VcatApprovalFields(const QString& amount, const QString& inst2)
{
    // The list is a sequence, not a map: SetVcatFields sets the fields in this order, 6 before 3.
    return {{1, QStringLiteral("0101")}, {2, QStringLiteral("01")}, {6, inst2}, {3, amount}};
}

QString NiceApprovalRequest(const QString& amount, Currency vat, Currency taxFree, const QString& inst2)
{
    return NiceRequestText(QStringLiteral("0200"), amount, vat, taxFree, inst2, QString(), QString());
}

KisApprovalValues KisCancelRequest(const QString& amount, const QString& inst2, const QString& approvalNo,
                                   const QString& approvalDate)
{
    // Blanks pad on the right: a number typed as "12345" goes out with three blanks after it, an
    // empty one as eight blanks.
    return {QStringLiteral("D2"), inst2, Amount8(amount), true, Field(approvalDate, 6, u' '),
            Field(approvalNo, 8, u' ')};
}

QString KiccCancelRequest(const QString& amount, const QString& inst2, const QString& approvalNo,
                          const QString& approvalDate)
{
    return KiccRequestText(QStringLiteral("D4"), amount.trimmed(), inst2, Field(approvalDate, 6, u' '),
                           Field(approvalNo, 8, u' '));
}

VcatFields VcatCancelFields(const QString& amount, const QString& inst2, const QString& approvalNo,
                            const QString& approvalDate)
{
    return {{1, QStringLiteral("2101")}, {2, QStringLiteral("01")}, {6, inst2},
            {3, amount},                 {13, approvalDate.trimmed()}, {12, approvalNo.trimmed()}};
}

QString NiceCancelRequest(const QString& amount, Currency vat, Currency taxFree, const QString& inst2,
                          const QString& approvalNo, const QString& approvalDate)
{
    // Only VAT and the tax-free amount lose their sign; the amount goes out as given, so it must
    // already be positive.
    return NiceRequestText(QStringLiteral("0420"), amount, Abs(vat), Abs(taxFree), inst2, approvalNo.trimmed(),
                           approvalDate.trimmed());
}

QString ResultCardNo(const QString& networkCardNo)
{
    // Masking comes before cutting. A 19-digit number masks to 6 + 6 + 4 = 16 characters and keeps
    // its true last 4; cut first, it would show digits 13 to 16 as its ending.
    return MaskCardNumber(networkCardNo).left(16);
}

CardAnswer ReadKisApproval(const KisAnswer& a, const QString& inst2)
{
    CardAnswer out;
    CardApprovalResultRec& r = out.result;
    r.IssuerName = StrNz(a.issuerName);
    // Zeros pads a short code, "12" to "0012", and turns an empty one into "0000", so the record
    // holds four characters.
    r.AcquirerCode = Zeros(KeepDigits(a.acquirerCode, 0), 4);
    r.AcquirerName = StrNz(a.acquirerName);
    r.CardNo = ResultCardNo(StrNz(a.cardNo));
    r.CardExpiry = QStringLiteral("0000");
    r.Instalments = InstalmentsOf(inst2);
    r.ApprovalNo = StrNz(a.approvalNo);
    r.ApprovalDate = StrNz(a.approvalDate);
    r.MerchantNo = StrNz(a.merchantNo);
    out.slipMessage1 = StrNz(a.message1);
    out.slipMessage2 = StrNz(a.message2);
    return out;
}

CardAnswer ReadKiccApproval(const KiccReplyRec& k, const QString& cardBox)
{
    CardAnswer out;
    CardApprovalResultRec& r = out.result;
    r.IssuerName = k.RS12.trimmed();
    r.AcquirerCode = Zeros(KeepDigits(k.RS05, 0), 4);
    r.AcquirerName = k.RS14.trimmed();
    r.CardNo = ResultCardNo(k.RQ04.trimmed());
    r.CardExpiry = CardExpiryFromBox(cardBox);
    // Instalments come from the reply here, not from the request as in the KIS and SMARTRO
    // readers.
    r.Instalments = InstalmentsOf(k.RQ06);
    r.ApprovalNo = k.RS09.trimmed();
    r.ApprovalDate = k.RS07.left(6);
    r.MerchantNo = k.RS13.trimmed();
    out.slipMessage1 = k.RS17.trimmed();
    return out;
}

CardAnswer ReadVcatApproval(const VcatReplyFieldsRec& v, const QString& inst2)
{
    using F = VcatReplyFieldsRec;
    CardAnswer out;
    CardApprovalResultRec& r = out.result;
    r.IssuerName = MidAnsi(v[F::IssuerCodeName], 5);
    // Code and name share one field, the name from position 5. left(4) has to come before Zeros,
    // because digits in the name may follow the code: from "01012" it keeps "0101", where Zeros
    // alone would keep "1012".
    r.AcquirerCode = Zeros(KeepDigits(v[F::AcquirerCodeName], 0).left(4), 4);
    r.AcquirerName = MidAnsi(v[F::AcquirerCodeName], 5);
    r.CardNo = ResultCardNo(v[F::CardNumber]);
    r.CardExpiry = QStringLiteral("0000");
    r.Instalments = InstalmentsOf(inst2);
    r.ApprovalNo = v[F::ApprovalNumber];
    r.ApprovalDate = v[F::SaleDate];
    r.MerchantNo = v[F::MerchantNumber];
    out.slipMessage1 = v[F::PrintMessage];
    return out;
}

CardAnswer ReadNiceApproval(const NiceReplyFieldsRec& f, const QString& cardBox)
{
    CardAnswer out;
    CardApprovalResultRec& r = out.result;
    r.IssuerName = f[11].trimmed();
    r.AcquirerCode = Zeros(KeepDigits(f[12], 0), 4);
    r.AcquirerName = f[13].trimmed();
    // The library hands no card number back.
    r.CardNo = QStringLiteral("****");
    r.CardExpiry = CardExpiryFromBox(cardBox);
    r.Instalments = InstalmentsOf(f[7]);
    r.ApprovalNo = f[8].trimmed();
    r.ApprovalDate = f[9].left(6);
    r.MerchantNo = f[14].trimmed();
    return out;
}

QString KisRefusalText(const QString& replyCode, const QString& message1, const QString& message2)
{
    QString hint;
    if (replyCode == u"7777")
        hint = QStringLiteral("(IC카드 리딩 오류) ");
    else if (replyCode == u"8888")
        hint = QStringLiteral("(IC카드 리딩 대기시간 초과) ");
    else if (replyCode == u"8001")
        hint = QStringLiteral("(잔액 부족) ");
    return Again() + hint + u'!' + kBreak + message1.trimmed() + kBreak + message2.trimmed();
}

QString KiccRefusalText(const QString& agentMessage)
{
    return Again() + u'!' + kBreak + agentMessage;
}

QString VcatRefusalText(const QString& resultCode, const QString& screenMessage)
{
    return Again() + u'!' + kBreak + QStringLiteral("ErrCode [ ") + resultCode + QStringLiteral(" ] - ")
           + VanErrorText(resultCode) + kBreak + screenMessage;
}

QString NiceRefusalText(const QString& replyCode, const QString& message)
{
    return Again() + u'!' + kBreak + QStringLiteral("ErrCode [ ") + replyCode + QStringLiteral(" ] - ") + message;
}

SignWay SignWayFor(int16_t vanKind, const SignInputs& in)
{
    if (!in.overLimit)
        return SignWay::NotWanted;
    // The KICC agent and the NICE terminal decide on the signature themselves.
    const bool posMayDrive = vanKind == kVanKis || vanKind == kVanSmartro;
    // Where the POS does not drive the pad, sign0 plays no part: a ticked no-signature box gives
    // Skipped even if a blank image is stored.
    if (!posMayDrive || in.vanDan == 0)
        return in.switchedOff ? SignWay::Skipped : SignWay::Component;
    if (!in.switchedOff)
        return SignWay::PadCapture;
    // Reached only on KIS or SMARTRO with vanDan set and the box ticked: sign0 = 1 gives
    // BlankImage, sign0 = 0 gives Skipped.
    return in.sign0 != 0 ? SignWay::BlankImage : SignWay::Skipped;
}

PadOutcome AfterPadCapture(int16_t signWaitState, int16_t sign0)
{
    // Only 1 counts as signed. KisPadCapture ends a timeout as 2, so it takes the same path as a
    // pad error, and sign0 decides between the blank image and none.
    if (signWaitState == 1)
        return PadOutcome::Signed;
    return sign0 != 0 ? PadOutcome::BlankImage : PadOutcome::NoSignature;
}

int VanReplyWaitMs()
{
    // A setting of "0" does not mean waiting without end: WaitSetting replaces it with 60000.
    return WaitSetting("giSetVanWaitMs", 60000);
}

int SignPadWaitMs()
{
    return WaitSetting("giSetSignWaitMs", 120000);
}

} // namespace van
