#pragma once
// What the sale commit needs of other subsystems: the integrated customer server's postings
// (until their code installs itself the default links leave a trace and do nothing) and the
// membership-points service's reports (real). The receipt links are real: the stored receipt
// file, the printed receipt and the stored file's reprint, each showing its own failure. Tests
// install their own links to see the calls.
#include "core/currency.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class CommitLinks {
public:
    virtual ~CommitLinks() = default;

    // The sale to the customer server (one transaction on CstServerConn), or to the staging
    // tables on PosConn for a later upload; repayment is the commit's repayment flag.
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

protected:
    static void record(const QString& call);
};

CommitLinks& commitLinks();
void SetCommitLinks(CommitLinks* links);   // nullptr restores the default links

// Calls of the default links that are not built yet ("WriteOneMoaChit", ...).
const QStringList& CommitLinkCalls();
void ClearCommitLinkCalls();
