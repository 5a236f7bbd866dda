#pragma once
// The cheque check's request on each network, built from the cheque dialog's boxes. The check is
// an inquiry only: it takes no sequence number and leaves no trace.
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// A bank cheque's face value: its code and the amount text the requests carry.
struct ChequeFaceValue {
    const char16_t* code;
    const char16_t* amount;
};
// opt10 .. opt40: 100,000, 300,000, 500,000 and 1,000,000 won.
inline constexpr ChequeFaceValue kChequeFaceValues[] = {
    {u"13", u"100000"}, {u"14", u"300000"}, {u"15", u"500000"}, {u"16", u"1000000"},
};

// The boxes as the dialog holds them (the texts as shown; an empty issue date is already "000000").
struct ChequeInput {
    QString chequeNo;          // txtSuNo: cheque number 8, bank 2, branch 4
    QString accountNo;         // txtGNo
    QString issueDate;         // txtBalDate, YYMMDD
    bool household = false;    // opt2; otherwise a bank cheque (opt1)
    int face = 0;              // the selected face value, 0 to 3 (one always is, for either kind)
    QString householdAmount;   // txtSuGum as shown, with its separators
    QString residentNo;        // txtJumin13
};

// KIS (transaction "C1"): the values of the agent's cheque properties.
inline constexpr auto kKisChequeTranCode = u"C1";
struct KisChequeValues {
    QString chequeNo;   // property 40
    QString issueDate;  // 41
    QString kindCode;   // 42: the face value's code, "19" for a household cheque
    QString amount;     // 5: the face value, or the household amount as the box shows it
    QString accountNo;  // 43
};
KisChequeValues KisChequeRequest(const ChequeInput& in);
// KICC: the REQ text, 20 fields joined by "^".
QString KiccChequeRequest(const ChequeInput& in);
// SMARTRO (message "0401"): the request fields, in order.
inline constexpr auto kVcatChequeKind = u"0401";
std::vector<std::pair<int16_t, QString>> VcatChequeFields(const ChequeInput& in);
// NICE: ten fields, each followed by FS.
QString NiceChequeRequest(const ChequeInput& in);
