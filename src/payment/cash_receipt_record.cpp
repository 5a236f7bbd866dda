/*
 * Turns an approved cash receipt into the shared PanMoneyRec row, the values for the sale's
 * receipt, a printed slip and an audit row. CompleteCashReceipt reads the approval number and date
 * back from PanMoneyRec, not from the reply, so they must be there before it runs.
 * SaveCustomerIdNo stands apart from that path and works on the current customer's row.
 */
#include "payment/cash_receipt_record.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "exchange/cst_bank.h"
#include "platform/services.h"
#include "print/money_receipt_slip.h"
#include "screen/screen_state.h"
#include "slips/audit_records.h"
#include "slips/goods_customer_records.h"
#include "slips/money_slip.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"

#include <QLabel>

namespace {

constexpr int kIdNoWidth = 20;
// An exclusive limit: 15 characters pass, 16 do not.
constexpr int kPrefillLimit = 16;

// The numbered layout with Korean words; the device's or engine's own text goes to the log.
QString ErrorText(const QString& said, const QString& where, const PosError& e)
{
    return NumberedFailureText(e.number(), said, NoteFailure(where, e));
}

} // namespace

void FillCashReceiptRecord(const QString& memberNo)
{
    PanMoneyRow& m = PanMoneyRec;
    m.PmoYear = WorkDate.Year;
    m.PmoMon = WorkDate.Month;
    m.PmoDay = WorkDate.Day;
    // Zero padding keeps the date at eight digits: year 2024, month 3, day 5 gives 20240305.
    m.PmoDate = QStringLiteral("%1%2%3")
                    .arg(WorkDate.Year, 4, 10, QChar(u'0'))
                    .arg(WorkDate.Month, 2, 10, QChar(u'0'))
                    .arg(WorkDate.Day, 2, 10, QChar(u'0'));
    m.PmoPosNo = PosSettings.giSetPosNo;
    m.PmoNo = 0;
    m.PmoChtNo = 0;
    m.PmoPsnKey = LoginUser.LogPsnKey;
    m.PmoCardNo = memberNo;
    // One clock reading serves both fields, so the date and time cannot fall on different sides of
    // midnight. PmoDate above follows the work date and may differ from this one.
    const QDateTime now = platform::Now();
    m.PmoWrtDate = now.toString(QStringLiteral("yyyyMMdd"));
    m.PmoWrtTime = now.toString(QStringLiteral("HHmmss"));
    m.PmoJunsong = 0;
    m.PmoSss1 = m.PmoSss2 = m.PmoSss3 = m.PmoSss4 = m.PmoSss5 = 0;
}

void CompleteCashReceipt(const CashReceiptReply& reply, Currency amount, bool business)
{
    // The record first: a slip that cannot print must not leave a half-filled money slip behind,
    // nor make the cashier ask the network for a second receipt.
    FillCashReceiptRecord(reply.memberNo);
    PanMoneyRow& m = PanMoneyRec;
    m.PmoHab = amount;
    CashReceiptPrintInfo = {reply.memberNo, m.PmoCmitNo};
    HelpParams.Result = 1;

    MoneyReceiptSlip slip;
    slip.business = business;
    // The sale slip's own date wins when it has one; otherwise the slip carries today's.
    slip.date = PanChitRec.PctWrtdate.isEmpty() ? platform::Now().toString(QStringLiteral("yyyyMMdd"))
                                                : PanChitRec.PctWrtdate;
    slip.vanName = reply.vanName;
    slip.terminalNo = reply.terminalNo;
    slip.memberNo = reply.memberNo;
    slip.approvalDate = m.PmoCmitDate;
    slip.approvalNo = m.PmoCmitNo;
    slip.amount = m.PmoHab;
    // Printing and the audit row have separate try blocks, so a failed print still leaves the
    // audit row to be written. Errors other than PosError pass to the caller.
    try {
        PrintMoneyReceiptOnPort(slip);
    } catch (const PosError& e) {
        platform::MsgBox(ErrorText(QStringLiteral("현금영수증을 출력하지 못했습니다. 프린터의 전원과 용지를 확인하십시오."),
                                   QStringLiteral("PrintMoneyReceiptOnPort"), e),
                         platform::vbCritical, QStringLiteral("프린트실패"));
    }
    try {
        WritePosLog(1, kLogCashReceipt, CashReceiptAuditText(reply.memberNo, m.PmoHab, m.PmoCmitDate, m.PmoCmitNo),
                    QString(), QString(), 0);
    } catch (const PosError& e) {
        platform::MsgBox(ErrorText(QStringLiteral("현금영수증 기록을 남기지 못했습니다. 승인은 되었습니다."),
                                   QStringLiteral("WritePosLog cash receipt"), e),
                         platform::vbCritical);
    }
}

bool IsPrefillableIdNo(const QString& stored)
{
    // An 11-digit number passes and a 16-digit one does not. Empty text passes too, which is what
    // lets SaveCustomerIdNo clear a stored number.
    const QString t = stored.trimmed();
    return t.size() < kPrefillLimit && !t.contains(u'=');
}

bool SaveCustomerIdNo(const QString& typed, QLabel* screenLabel)
{
    const QString number = CleanTextWidth(typed, kIdNoWidth);
    if (number.size() > kIdNoWidth || CurrentCstRec.CcdKey.isZero() || !IsPrefillableIdNo(number))
        return false;
    // In any other state, such as CstServerState 0 while PosOnLineMode is not 1, nothing is
    // written and the record and label stay as they were.
    if (CstServerState == 0 && PosOnLineMode == 1)
        UpdateCstBank(CurrentCstRec.CcdKey, number);
    else if (CstServerState == 2)
        UpdateCstBankServer(CurrentCstRec.CcdKey, number);
    else
        return false;
    // Changed only after the database write, so an update that throws leaves the old number in
    // memory and on the screen.
    CurrentCstRec.CcdBank = number;
    if (screenLabel)
        screenLabel->setText(number);
    return true;
}
