/*
 * Compares the last of 13 digits with one worked out from the weighted first twelve, after tidying
 * the caller's text in place.
 */
#include "core/resident_no.h"

#include "core/text_width.h"

namespace {

// A character read by its numeric value; a non-digit counts as 0.
int ResidentDigitValue(QChar c)
{
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
}

} // namespace

bool ChkJuminNo(QString& number)
{
    number = TrimBlanks(number);
    if (number.isEmpty())
        return false;
    if (number.size() >= 7 && number[6] == u'-')
        number.remove(6, 1);
    if (number.size() != 13)
        return false;
    static constexpr int kWeights[12] = {2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5};
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += ResidentDigitValue(number[i]) * kWeights[i];
    // Runs from 1 to 11, so two-digit results keep their last digit: sum 111 leaves 1, giving 10,
    // then 0.
    int check = 11 - sum % 11;
    if (check > 9)
        check %= 10;
    return ResidentDigitValue(number[12]) == check;
}
