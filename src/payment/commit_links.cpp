/*
 * Passes the commit's calls on to the free functions that post the sale, report to the membership
 * service and produce receipts. The commit reaches them through commitLinks(), which returns
 * whichever object SetCommitLinks last installed. A refusal by the customer server comes back as
 * text and is told to the cashier, and a PosError from printing or reprinting is shown here. The
 * staging and membership calls catch nothing, so their exceptions reach the caller.
 */
#include "payment/commit_links.h"

#include "core/daily_log.h"
#include "core/failure_note.h"
#include "core/pos_error.h"
#include "payment/onemoa_member.h"
#include "exchange/cst_server_post.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "payment/onemoa_report.h"
#include "print/receipt_file.h"
#include "print/receipt_print.h"
#include "print/receipt_reprint.h"

#include <QDebug>

namespace {

CommitLinks g_defaultLinks;
// Not owned and never null: a null passed to SetCommitLinks puts the default object back.
// Installed links must outlive their use.
CommitLinks* g_links = &g_defaultLinks;

} // namespace

void CommitLinks::WriteSaleToServer(int16_t repayment)
{
    // The reason goes to the log only; the cashier sees a fixed text.
    const QString why = ::WriteSaleToServerOrStage(repayment);
    if (why.isEmpty())
        return;
    // The sale itself is written and waits in the queue: nothing for the cashier to do.
    WriteLog(kLogCodeCustomerPostStaged, QStringLiteral("통합고객 저장 실패, 대기열에 보관: ") + why);
    platform::MsgBox(QString::fromUtf16(kCustomerPostStagedText), platform::vbInformation, QStringLiteral("통합고객"));
}

// Without the leading :: these members would call themselves without end.
void CommitLinks::WriteSaleStagingOn(int16_t repayment) { ::WriteSaleStagingOn(repayment); }
void CommitLinks::WriteSaleStagingOff(int16_t repayment) { ::WriteSaleStagingOff(repayment); }

void CommitLinks::DeleteOneMoaChit(Currency points)
{
    ::DeleteOneMoaChit(points);
}

void CommitLinks::WriteOneMoaChit()
{
    ::WriteOneMoaChit();
}

void CommitLinks::ReadCstOneMoa(const QString& memberCode)
{
    // Holds the wait cursor until the function is left, by an exception too.
    const platform::WaitCursor busy;
    ReadOneMoaMember(memberCode);
}

void CommitLinks::PrintReceiptFile(const QString& chitDate, int32_t chitNo, int16_t kind, int16_t reload)
{
    ::PrintReceiptFile(chitDate, chitNo, kind, reload);   // shows its own failure
}

void CommitLinks::PrintReceipt(const QString& chitDate, int32_t chitNo, int16_t kind, int16_t reload)
{
    // A failure once the port is open is shown by the printer itself; reaching the port is ours.
    try {
        ::PrintReceipt(chitDate, chitNo, kind, reload);
    } catch (const PosError& e) {
        ShowFailure(ReceiptFailureSaid(e), QStringLiteral("PrintReceipt"), e, QStringLiteral("프린트실패(Print_Velda)"),
                    platform::vbCritical);
    }
}

void CommitLinks::ReprintReceiptFile(const QString& fileName, int16_t banner)
{
    try {
        ::ReprintReceiptFile(fileName, banner);
    } catch (const PosError& e) {
        ShowReceiptFailure(e, StoredFileReceiptFlags().failureTitle);
    }
}

CommitLinks& commitLinks() { return *g_links; }
void SetCommitLinks(CommitLinks* links) { g_links = links ? links : &g_defaultLinks; }
