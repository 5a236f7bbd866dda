/*
 * Turns one cash receipt input into the request of each of four card networks, and each network's
 * answer into one common reply. The input's kind steers the requests: a cancel adds the earlier
 * approval's date and number. KIS and SMARTRO take lists of numbered values, KICC and NICE a
 * single text. Nothing is kept between calls, but the KICC and NICE answers are read from shared
 * records, which must be filled before their reply functions run.
 */
#include "van/cash_receipt_requests.h"

#include "core/money_ops.h"
#include "core/text_width.h"
#include "van/van_reply.h"
#include "van/van_steps.h"

namespace {

constexpr int64_t kLeastAmount = 10;

bool IsIssue(const CashReceiptInput& in) { return in.kind == CashReceiptKind::Issue; }

QString Plain(Currency value) { return value.toString(); }

// The identity number as KIS and NICE take it.
QString IdNo13(const CashReceiptInput& in) { return TrimBlanks(in.idNo.left(13)); }

const QString kRetry = QStringLiteral("* 승인을 다시 하세요 !");
const QString kCrLf = QStringLiteral("\r\n");

// Leaves `approved` false and the numbers empty, so a refusal never carries parts of an approval.
CashReceiptReply Refused(const QString& message)
{
    CashReceiptReply r;
    r.title = kCashReceiptRetryTitle;
    r.message = message;
    return r;
}

} // namespace

// Both limits are inclusive: 10 is an issue and -10 a cancel, while 9 and 0 give nullopt. The sign
// is used up here, since CashReceiptInput holds positive amounts for both kinds.
std::optional<CashReceiptKind> CashReceiptKindOf(Currency amount)
{
    if (amount >= Currency::fromInt(kLeastAmount))
        return CashReceiptKind::Issue;
    if (amount <= Currency::fromInt(-kLeastAmount))
        return CashReceiptKind::Cancel;
    return std::nullopt;
}

Currency CashReceiptSupply(Currency amount, CashReceiptKind kind)
{
    // The cut to two decimals comes before the half is applied. For 1050, 954.5454 is cut to
    // 954.54; an issue then gives 955.04 and so 955, a cancel 954.04 and so 954.
    const Currency cut = CurDiv(amount, Currency::fromDouble(1.1), kRoundCutDec2);
    const Currency half = Currency::fromDouble(0.5);
    return kind == CashReceiptKind::Issue ? CurAdd(cut, half, kRoundFloor) : CurSub(cut, half, kRoundFloor);
}

// The same text differs by network: "01" is business use for KIS and KICC but personal use for
// NICE. Any non-zero `business` counts as business, and an unknown network gives an empty text.
QString CashReceiptBusinessCode(int16_t vanKind, int16_t business)
{
    const bool biz = business != 0;
    switch (vanKind) {
    case kVanKis:
    case kVanKicc: return biz ? QStringLiteral("01") : QStringLiteral("00");
    case kVanSmartro: return biz ? QStringLiteral("13") : QStringLiteral("03");
    case kVanNice: return biz ? QStringLiteral("02") : QStringLiteral("01");
    default: return QString();
    }
}

QString CancelDate6(const QString& date)
{
    // Padding before the cut gives exactly 6 characters for any length: "2107" gets two blanks, an
    // empty date becomes six.
    return (date + QString(6, u' ')).left(6);
}

QString CancelNumber9(const QString& number)
{
    return (number + QString(9, u' ')).left(9);
}

QString MaskedIdNo(const QString& idNo)
{
    // NiceCashReceiptReply returns members like "****5678"; masking that again would keep only its
    // last digit, as "*******8".
    if (idNo.isEmpty() || idNo.contains(u'*'))
        return idNo;
    return MaskCardNo(idNo);
}

QString CashReceiptAuditText(const QString& memberNo, Currency amount, const QString& approvalDate,
                             const QString& approvalNo)
{
    return MaskedIdNo(memberNo) + u',' + amount.toString() + u',' + approvalDate + approvalNo;
}

QString KisCashReceiptTranCode(CashReceiptKind kind)
{
    return kind == CashReceiptKind::Issue ? QStringLiteral("CC") : QStringLiteral("CR");
}

std::vector<std::pair<int, QString>> KisCashReceiptProps(const CashReceiptInput& in)
{
    // 36 identity, 4 use, 37 no signature, 38 no signature file, 5 amount, 6 VAT, 8 and 9 the
    // approval to cancel.
    std::vector<std::pair<int, QString>> props = {
        {36, IdNo13(in)},
        {4, CashReceiptBusinessCode(kVanKis, in.business)},
        {37, QStringLiteral("N")},
        {38, QString()},
        {5, Amount8(Plain(in.amount))},
        {6, Amount8(Plain(in.vat))},
    };
    if (!IsIssue(in)) {
        props.emplace_back(8, CancelDate6(in.cancelDate));
        props.emplace_back(9, CancelNumber9(in.cancelNo));
    }
    return props;
}

QString KiccCashReceiptRequest(const CashReceiptInput& in)
{
    // All 13 places exist from the start, so an unset one still keeps its caret. An issue has
    // eight empty fields between the amount and "30", a cancel six.
    QStringList f(13);
    f[0] = IsIssue(in) ? QStringLiteral("B1") : QStringLiteral("B2");
    f[1] = CashReceiptBusinessCode(kVanKicc, in.business);
    f[2] = Plain(in.amount);
    if (!IsIssue(in)) {
        f[4] = CancelDate6(in.cancelDate);
        f[5] = CancelNumber9(in.cancelNo);
    }
    f[11] = QStringLiteral("30");
    f[12] = QStringLiteral("A");
    return f.join(u'^');
}

// The code is field 1 followed by field 2 of VcatCashReceiptFields ("0111" and "02" give
// "011102"), so the two functions must change together.
QString VcatCashReceiptMessageCode(const CashReceiptInput& in)
{
    const bool typed = !in.idNo.isEmpty();
    if (IsIssue(in))
        return typed ? QStringLiteral("011102") : QStringLiteral("010102");
    return typed ? QStringLiteral("211102") : QStringLiteral("210102");
}

std::vector<std::pair<int16_t, QString>> VcatCashReceiptFields(const CashReceiptInput& in)
{
    const bool typed = !in.idNo.isEmpty();
    std::vector<std::pair<int16_t, QString>> f = {{6, CashReceiptBusinessCode(kVanSmartro, in.business)}};
    f.emplace_back(1, (IsIssue(in) ? QStringLiteral("01") : QStringLiteral("21"))
                          + (typed ? QStringLiteral("11") : QStringLiteral("01")));
    f.emplace_back(2, QStringLiteral("02"));
    f.emplace_back(9, typed ? QStringLiteral("3") : QStringLiteral("1"));
    if (typed)
        f.emplace_back(68, TrimBlanks(in.idNo));
    if (!IsIssue(in))
        f.emplace_back(14, QString::number(in.cancelReason));
    f.emplace_back(3, Plain(in.amount));
    f.emplace_back(4, Plain(in.vat));
    // Date and number go as given, without the cut and padding used for KIS and KICC. The
    // 8-character rule is not tested here; VcatCancelDateValid is a separate call.
    if (!IsIssue(in)) {
        f.emplace_back(13, in.cancelDate);
        f.emplace_back(12, in.cancelNo);
    }
    return f;
}

bool VcatCancelDateValid(const CashReceiptInput& in)
{
    return IsIssue(in) || in.cancelDate.size() == 8;
}

QString NiceCashReceiptEntryMode(const CashReceiptInput& in)
{
    // A typed number wins over the pad; the button decides only when the trimmed number is empty.
    if (!IdNo13(in).isEmpty())
        return QStringLiteral("P");
    return in.signButtonShown ? QStringLiteral("C") : QStringLiteral("K");
}

QString NiceCashReceiptRequest(const CashReceiptInput& in)
{
    const QString mode = NiceCashReceiptEntryMode(in);
    const QStringList fields = {
        IsIssue(in) ? QStringLiteral("0200") : QStringLiteral("0420"),
        QStringLiteral("21"),
        mode,
        Plain(in.amount),
        Plain(in.vat),
        QStringLiteral("0"),
        CashReceiptBusinessCode(kVanNice, in.business),
        IsIssue(in) ? QString() : in.cancelNo,
        IsIssue(in) ? QString() : in.cancelDate,
        QString(),
        QString(),
        QString(),
        mode == u"P" ? IdNo13(in) : QString(),
        QStringLiteral("0"),
    };
    QString request;
    // The separator follows the last field too, which a plain join would leave out. Empty fields
    // are kept so that later ones hold their position.
    for (const QString& f : fields)
        request += f + kNiceFieldSeparator;
    return request;
}

CashReceiptReply KisCashReceiptReply(bool verdict, const std::function<QString(int)>& prop)
{
    if (!verdict)
        return Refused(kRetry + kCrLf + TrimBlanks(prop(31)) + kCrLf + TrimBlanks(prop(32)));
    CashReceiptReply r;
    r.approved = true;
    r.vanName = QStringLiteral("KIS");
    r.terminalNo = prop(11);
    r.memberNo = TrimBlanks(prop(14));
    r.approvalDate = TrimBlanks(prop(21));
    r.approvalNo = TrimBlanks(prop(20));
    return r;
}

CashReceiptReply KiccCashReceiptReply()
{
    // SUC is tested before RS04 because each failure has its own text; when both fail, MSG is the
    // one shown.
    if (KiccReply.SUC != u"00")
        return Refused(kRetry + kCrLf + KiccReply.MSG);
    if (KiccReply.RS04 != u"0000")
        return Refused(kRetry + kCrLf + KiccReply.RS16);
    CashReceiptReply r;
    r.approved = true;
    r.vanName = QStringLiteral("KICC");
    r.terminalNo = TrimBlanks(KiccReply.RQ02);
    r.memberNo = TrimBlanks(KiccReply.RQ04);
    r.approvalDate = TrimBlanks(KiccReply.RS07.left(6));
    r.approvalNo = TrimBlanks(KiccReply.RS09);
    return r;
}

CashReceiptReply VcatCashReceiptReply(const QString& waitCode, const std::function<QString(int)>& field)
{
    if (waitCode != u"00")
        return Refused(kRetry + kCrLf + QStringLiteral("ErrCode [ ") + waitCode + QStringLiteral(" ] - ")
                       + VanErrorText(waitCode) + kCrLf + field(18));
    CashReceiptReply r;
    r.approved = true;
    r.vanName = QStringLiteral("SMARTRO");
    // Reply numbers differ from request numbers: 13 is the terminal here but the cancel date in
    // VcatCashReceiptFields.
    r.terminalNo = field(13);
    r.memberNo = TrimBlanks(field(3));
    r.approvalDate = TrimBlanks(field(9));
    r.approvalNo = TrimBlanks(field(8));
    return r;
}

CashReceiptReply NiceCashReceiptReply(const CashReceiptInput& in)
{
    const NiceReplyFieldsRec& f = NiceReplyFields;
    if (f[3] != u"0000")
        return Refused(kRetry + kCrLf + QStringLiteral("ErrCode [ ") + f[3] + QStringLiteral(" ] - ") + f[17]);
    CashReceiptReply r;
    r.approved = true;
    r.vanName = QStringLiteral("NICE");
    r.terminalNo = TrimBlanks(f[15]);
    // Built from the input, not from the reply fields; an empty identity gives "****" alone.
    r.memberNo = QStringLiteral("****") + in.idNo.right(4);
    r.approvalDate = TrimBlanks(f[9].left(6));
    r.approvalNo = TrimBlanks(f[8]);
    return r;
}
