/*
 * Builds the cheque inquiry for each network from the same dialog boxes: named values for KIS,
 * numbered fields for SMARTRO, one joined text each for KICC and NICE. All four start from the
 * code and amount of the selected face value; KIS and KICC then replace both for a household
 * cheque.
 */
#include "van/cheque_requests.h"

#include "core/values.h"
#include "van/van_reply.h"

#include <QStringList>
#include <iterator>

namespace {

const ChequeFaceValue& Face(const ChequeInput& in)
{
    // An index outside 0 to 3 falls back to the first entry, so the table is never read out of
    // bounds.
    const int n = in.face >= 0 && in.face < int(std::size(kChequeFaceValues)) ? in.face : 0;
    return kChequeFaceValues[n];
}

QString Code(const ChequeInput& in) { return QString::fromUtf16(Face(in).code); }
QString FaceAmount(const ChequeInput& in) { return QString::fromUtf16(Face(in).amount); }

} // namespace

KisChequeValues KisChequeRequest(const ChequeInput& in)
{
    KisChequeValues v{in.chequeNo.trimmed(), in.issueDate.trimmed(), Code(in), FaceAmount(in), in.accountNo.trimmed()};
    if (in.household) {
        // The amount goes as the box shows it, thousands separators and all.
        v.kindCode = QStringLiteral("19");
        v.amount = TextNz(in.householdAmount);
    }
    return v;
}

QString KiccChequeRequest(const ChequeInput& in)
{
    QString code = Code(in);
    QString amount = FaceAmount(in);
    if (in.household) {
        code = QStringLiteral("42");
        // "1,234,000" goes as "1234000" here, while KIS keeps the commas. The copy is needed
        // because remove() changes the text in place.
        amount = QString(in.householdAmount).remove(u',').trimmed();
    }
    // The date is field 5; the 15 carets then make 14 empty fields, which puts the cheque number
    // in field 20.
    return QStringLiteral("C1^^") + amount + u'^' + code + u'^' + in.issueDate.trimmed() + QString(15, u'^')
         + in.chequeNo.trimmed();
}

std::vector<std::pair<int16_t, QString>> VcatChequeFields(const ChequeInput& in)
{
    // The account part has 6 characters whatever was typed: "123" gets three blanks, a longer
    // number is cut.
    const QString account = in.accountNo.trimmed().left(6).leftJustified(6, u' ');
    return {
        {1, QString::fromUtf16(kVcatChequeKind)},
        {56, QStringLiteral("00")},
        {57, in.chequeNo.trimmed() + account},
        {58, in.issueDate.trimmed()},
        {59, Code(in)},
        {60, FaceAmount(in)},
    };
}

QString NiceChequeRequest(const ChequeInput& in)
{
    const QStringList fields = {
        QStringLiteral("0200"),
        QStringLiteral("20"),
        QStringLiteral("K"),
        in.household ? QStringLiteral("01") : QStringLiteral("00"),
        Code(in),
        in.chequeNo.trimmed(),
        in.issueDate.trimmed(),
        in.household ? in.residentNo.trimmed() : QString(13, u' '),
        FaceAmount(in),
        in.accountNo.trimmed(),
    };
    QString request;
    for (const QString& f : fields)
        request += f + kNiceFieldSeparator;
    return request;
}
