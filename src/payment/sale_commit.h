#pragma once
// The save of the tender window and the commit of a paid sale. The save button checks the
// account's receivable limit and loads the grade bonus table, then commits with a card amount of
// 0; an approved card payment commits with the approved amount. The commit checks the boxes
// against the sale (refusals write nothing and leave the window open and enabled), books the
// customer's points, writes the sale on both databases, and then does what follows a written
// sale: postings, audit row, customer display, drawer, coins, receipt, and the cleared records
// and sales screen.
#include "core/currency.h"

#include <QString>
#include <functional>

class frmCash;

// frmCash.cmdSave_Click: the receivable limit and the grade bonus table, then CommitSale(0).
void SaveButton(frmCash& w);
// CommitSale: one run at a time (CommitBusy); a second call while a modal box of the first is up
// does nothing.
void CommitSale(frmCash& w, Currency& cardAmount);
// The print question: asked only when PrintOnOffAnswer is 0; leaves 1 (print), 0 (no print) or -1
// (closed without an answer: no print).
void AskPrintReceipt();
// A step after a slip is written: its failure is logged and shown, and the rest goes on.
void AfterSale(const QString& step, const std::function<void()>& work);
// The written slip in the records to the customer server, or to the staging tables, by
// CstServerState and the online mode (after CheckCustomerServerOnline).
void PostToCustomerServer(int16_t repayment);

// Daily-log codes of what a written sale leaves undone, and of a sale that could not be written.
inline constexpr int16_t kLogCodeLocalCopyUnsaved = 511;
inline constexpr int16_t kLogCodeCommitInDoubt = 512;
inline constexpr int16_t kLogCodeAfterSale = 513;
inline constexpr int16_t kLogCodeSaleUnsaved = 515;

// What the cashier is told when a paid sale could not be written (the why goes to the daily log).
inline constexpr char16_t kSaleUnsavedText[] =
    u"판매를 저장하지 못했습니다.\r\n"
    u"이 판매는 기록되지 않았고 판매 화면에 그대로 남아 있습니다.\r\n"
    u"연결을 확인한 뒤 다시 계산하십시오. 계속 안 되면 관리자에게 알리십시오.";
inline constexpr char16_t kSaleUnsavedTitle[] = u"저장실패";
// A return (a reversal) that could not be written: the screen is cleared after it. With a card or
// cash-receipt cancellation given, the cancellation stays noted on the terminal and the next
// return of the slip takes it without asking the network again.
inline constexpr char16_t kReturnUnsavedText[] =
    u"반품을 저장하지 못했습니다.\r\n"
    u"이 반품은 기록되지 않았습니다.\r\n"
    u"연결을 확인한 뒤 같은 전표를 다시 반품하십시오. 계속 안 되면 관리자에게 알리십시오.";
inline constexpr char16_t kCardReturnUnsavedText[] =
    u"반품을 저장하지 못했습니다.\r\n"
    u"카드(현금영수증) 승인은 취소되었고 그 취소는 포스에 기록되어 있으나, 이 반품은 기록되지 않았습니다.\r\n"
    u"연결을 확인한 뒤 같은 전표를 다시 반품하십시오. 카드사에 다시 요청하지 않고 반품을 마칩니다.";
