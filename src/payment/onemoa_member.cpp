/*
 * Looks up a membership-points member with one journal inquiry and copies the reply into
 * OneMoaMember, reading the points text as an amount.
 */
#include "payment/onemoa_member.h"

#include "core/values.h"
#include "customer/onemoa_client.h"
#include "journal/journal_roads.h"
#include "screen/screen_state.h"
#include "slips/text_date_routines.h"

#include <QHash>

void ReadOneMoaMember(const QString& number)
{
    OneMoaMember.OneMoaPersonNum = number;
    const QString code = QStringLiteral("personcode"), name = QStringLiteral("personname"),
                  points = QStringLiteral("usingpoint");
    // Code and name go in with their present values, so a reply without them leaves them alone;
    // points are not seeded, so when the reply lacks them the old balance stays.
    QHash<QString, QString> v{{code, OneMoaMember.OneMoaPersonCode}, {name, OneMoaMember.OneMoaPersonName}};
    const bool read = journal::AskMember(journal::Inquiry(), number, OneMoaClientCode, {code, name, points}, v);
    // Rows read before a failure stay, as they would have been taken one by one.
    OneMoaMember.OneMoaPersonCode = v.value(code);
    OneMoaMember.OneMoaPersonName = v.value(name);
    if (v.contains(points)) {
        try {
            OneMoaMember.OneMoaUsingPoint = ReadLeadingCurrency(v.value(points));
        } catch (const std::exception&) {
            OneMoaMember.OneMoaUsingPoint = Currency();
        }
    }
    if (read)
        OneMoaMember.OneMoaLongNum = KeepDigits(number, 0).size() >= 13 ? 1 : 0;
}
