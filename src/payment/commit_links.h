#pragma once
// What the sale commit needs of other subsystems: the integrated customer server's postings, the
// membership-points service's reports and the receipts (the stored receipt file, the printed
// receipt and the stored file's reprint, each showing its own failure). Tests install their own
// links to see the calls.
#include "core/currency.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class CommitLinks {
public:
    virtual ~CommitLinks() = default;

    // The sale to the customer server (one transaction on CstServerConn), or to the staging
    // tables on PosConn for a later send; repayment is the commit's repayment flag. A sale the
    // server refuses is staged and the cashier told so; a failed staging reaches the caller.
    virtual void WriteSaleToServer(int16_t repayment);
    virtual void WriteSaleStagingOn(int16_t repayment);
    virtual void WriteSaleStagingOff(int16_t repayment);

    // The membership-points service: the repaid slip's cancellation, the written sale, and the
    // member read again.
    virtual void DeleteOneMoaChit(Currency points);
    virtual void WriteOneMoaChit();
    virtual void ReadCstOneMoa(const QString& memberCode);

    // The receipt: stored as a file, printed from the records (or, reload 1, from the database),
    // or a stored file sent to the printer (banner 0: no reprint banner).
    virtual void PrintReceiptFile(const QString& chitDate, int32_t chitNo, int16_t kind, int16_t reload);
    virtual void PrintReceipt(const QString& chitDate, int32_t chitNo, int16_t kind, int16_t reload);
    virtual void ReprintReceiptFile(const QString& fileName, int16_t banner);
};

// What the cashier is told when the customer server refused a sale that was then queued.
inline constexpr char16_t kCustomerPostStagedText[] =
    u"통합고객 서버에 판매를 보내지 못했습니다.\r\n판매는 저장되었고 다음 연결 때 자동으로 보냅니다.";
inline constexpr int16_t kLogCodeCustomerPostStaged = 533;

CommitLinks& commitLinks();
void SetCommitLinks(CommitLinks* links);   // nullptr restores the default links
