#pragma once
// A card payment approved outside the terminal, recorded by hand: the card company code prompt of
// each network, the "00" and "000" keys of the code entry, and the OK routine that writes
// CardApprovalResult as a network approval would. Nothing is sent and nothing is logged.
#include <QString>
#include <cstdint>

// The card company list shown when the code is asked for: one line per pair of codes, each line
// ended by a line break. Networks 1, 2, 5, 7, 8, 9 and 10 have one; any other gives "".
QString ManualCardPrompt(int16_t vanKind);

// The code as typed, every "=" made "00" and every "." made "000" ("1=" is "100", "7." "7000").
QString ExpandCodeKeys(const QString& typed);

// The dialog's boxes as typed.
struct ManualCardBoxes {
    QString card;           // txtiCard: a number or a reader's track text
    QString instalments;    // txtiHalbu
    QString amount;         // txtiGum, with its separators
    QString approvalNo;     // txtiNo
    QString approvalDate;   // txtiDate
};

enum class ManualCardOutcome { NoCode, NoCardNo, NoApprovalNo, NoApprovalDate, Recorded };

// The OK routine after the code entry (`code` as the input box gave it, "" for Cancel). A code
// "0000" or "" is stored alone and ends it. Otherwise every field is written (the card number
// masked, the expiry from characters 18 to 21 of the card text), then the checks run in order;
// only when all pass is CardApproved set to 1.
ManualCardOutcome RecordManualCard(const QString& code, const ManualCardBoxes& boxes);
// The message of a failed check; "" for NoCode and Recorded.
QString ManualCardMessage(ManualCardOutcome outcome);
