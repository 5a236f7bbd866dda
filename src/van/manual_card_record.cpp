/*
 * Fills the shared card approval record from boxes typed by hand. The expanded code is stored
 * first, the other fields follow, and only then are the required ones checked, so a failed check
 * leaves a written record behind. CardApproved is touched only on success, so callers must go by
 * the returned outcome.
 */
#include "van/manual_card_record.h"

#include "core/pos_error.h"
#include "core/values.h"
#include "slips/card_result.h"
#include "van/card_codes.h"

QString ExpandCodeKeys(const QString& typed)
{
    QString code = typed;
    // Neither replacement puts in a key, so their order does not matter. "==" becomes "0000",
    // which RecordManualCard takes as no code.
    code.replace(u'=', QStringLiteral("00"));
    code.replace(u'.', QStringLiteral("000"));
    return code;
}

ManualCardOutcome RecordManualCard(const QString& code, const ManualCardBoxes& boxes)
{
    CardApprovalResultRec& r = CardApprovalResult;
    r.AcquirerCode = ExpandCodeKeys(code);
    if (r.AcquirerCode == u"0000" || r.AcquirerCode.isEmpty())
        return ManualCardOutcome::NoCode;
    r.AcquirerName = GetCardCodeName(r.AcquirerCode);
    r.IssuerName.clear();
    const QString card = boxes.card.trimmed();
    r.CardNo = MaskCardNumber(card.left(16));
    // Positions count from the trimmed text, and character 17 is skipped: 16 digits, "=" and
    // "2512" give "2512". A bare 16-digit number leaves the expiry empty.
    r.CardExpiry = card.mid(17, 4);
    QString amount = boxes.amount.trimmed();
    amount.remove(u',');
    try {
        r.ApprovedAmount = ReadLeadingCurrency(amount);
    } catch (const PosError&) {
        // No amount of the money range has that many digits.
        r.ApprovedAmount = Currency();
    }
    // Only the last two characters count: "3" becomes "003", then "03" and 3; an empty box gives
    // 0.
    r.Instalments = int16_t((QStringLiteral("00") + boxes.instalments).right(2).toInt());
    r.ApprovalNo = boxes.approvalNo.trimmed();
    r.ApprovalDate = boxes.approvalDate.trimmed();
    r.MerchantNo.clear();
    if (r.CardNo.isEmpty())
        return ManualCardOutcome::NoCardNo;
    if (r.ApprovalNo.isEmpty())
        return ManualCardOutcome::NoApprovalNo;
    if (r.ApprovalDate.isEmpty())
        return ManualCardOutcome::NoApprovalDate;
    CardApproved = 1;
    return ManualCardOutcome::Recorded;
}

QString ManualCardMessage(ManualCardOutcome outcome)
{
    switch (outcome) {
    case ManualCardOutcome::NoCardNo: return QStringLiteral("카드번호가 입력되지 않았습니다.");
    case ManualCardOutcome::NoApprovalNo: return QStringLiteral("승인번호가 입력되지 않았습니다.");
    case ManualCardOutcome::NoApprovalDate: return QStringLiteral("승인일자가 입력되지 않았습니다.");
    case ManualCardOutcome::NoCode:
    case ManualCardOutcome::Recorded: break;
    }
    return QString();
}
