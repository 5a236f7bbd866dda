#pragma once
// A payment dialog's copy of the SMARTRO terminal control's last reply, by the control's reply
// field numbers. Each value is kept exactly as the control returned it; a field a reply does not
// read keeps the earlier reply's value.
#include <QString>

#include <array>
#include <vector>

struct VcatReplyFieldsRec {
    // Field numbers of the control's reply.
    enum Field : int {
        CardNumber = 3, RequestedAmount = 4, TaxAmount = 5, ServiceCharge = 6, CashApprovalType = 7,
        ApprovalNumber = 8, SaleDate = 9, SaleTime = 10, TransactionId = 11, MerchantNumber = 12,
        TerminalNumber = 13, IssuerCodeName = 14, AcquirerCodeName = 15, DdcFlag = 16, ReplyCode = 17,
        ScreenMessage = 18, SlipTitle = 19, PrintMessage = 20, MasterKeyIndex = 21, ReplyWorkingKey = 22,
        SignImage = 23, SignImageInfo = 24, Filler1 = 25, BonusPointsBefore = 36,
        MerchantBizInfo = 40, VcatVersion = 45,
    };
    static constexpr int kLastField = 45;
    std::array<QString, kLastField + 1> fields;

    QString& operator[](int n) { return fields.at(size_t(n)); }
    const QString& operator[](int n) const { return fields.at(size_t(n)); }
};

// Message codes of the exchanges on the SMARTRO road.
inline constexpr auto kVcatWorkingKeyKind = u"5201";
inline constexpr auto kVcatApprovalKind = u"010101";
inline constexpr auto kVcatCancelKind = u"210101";

// The fields the reply event reads for an exchange of `requestKind`, in the order it reads them:
// 17, 3, 18; then 40-45 for a working key (and no more); otherwise 4-16, 19, 20; 21-24 for a card
// approval or cancellation; 25-36.
std::vector<int> VcatReplyFieldsRead(const QString& requestKind);

// The reply as the cancellation window's reply log ("응답메세지") takes it: every field of the
// reply with its label, in the terminal's own order (17, 3, 18, 40-45, 4-16, 19, 20, 21-24,
// 25-36), also fields this reply did not read, each line ended by CR LF. The card number is
// masked: the log is on the screen.
QString VcatReplyLogText(const VcatReplyFieldsRec& reply);
