/*
 * Checks the resident number's check digit and what ChkJuminNo leaves in the caller's variable.
 */
#include "core/resident_no.h"

#include <gtest/gtest.h>

TEST(ChkJuminNo, CheckDigitAndCallersText)
{
    // For 900215234567 the weights 2 to 9, then 2 to 5, give 194. The remainder by 11 is 7, and 11
    // - 7 = 4 is the check digit. A result of 11 becomes 1 and 10 becomes 0. Outer spaces and a
    // hyphen after the sixth digit are removed even when the number fails, but a tab or a
    // misplaced hyphen stays and makes it invalid.
    const struct {
        QString in;
        bool valid;
        QString after; // the caller's variable afterwards
    } cases[] = {
        {QString(), false, QString()},
        {QStringLiteral("   "), false, QString()},
        {QStringLiteral("9002152345674"), true, QStringLiteral("9002152345674")},
        {QStringLiteral("900215-2345674"), true, QStringLiteral("9002152345674")},
        {QStringLiteral(" 900215-2345674 "), true, QStringLiteral("9002152345674")},
        {QStringLiteral("900215-2345675"), false, QStringLiteral("9002152345675")},
        // Weighted sum a multiple of 11: only check digit 1.
        {QStringLiteral("1000000100001"), true, QStringLiteral("1000000100001")},
        {QStringLiteral("1000000100000"), false, QStringLiteral("1000000100000")},
        {QStringLiteral("0000000000001"), true, QStringLiteral("0000000000001")},
        // Remainder 1: only check digit 0.
        {QStringLiteral("8001011234560"), true, QStringLiteral("8001011234560")},
        {QStringLiteral("8001011234561"), false, QStringLiteral("8001011234561")},
        {QStringLiteral("900215234567"), false, QStringLiteral("900215234567")},
        {QStringLiteral("90021523456740"), false, QStringLiteral("90021523456740")},
        {QStringLiteral("9002152-345674"), false, QStringLiteral("9002152-345674")},
        {QStringLiteral("\t9002152345674"), false, QStringLiteral("\t9002152345674")},
    };
    for (const auto& c : cases) {
        // A fresh copy, because the call changes its argument.
        QString no = c.in;
        EXPECT_EQ(ChkJuminNo(no), c.valid) << qPrintable(c.in);
        EXPECT_EQ(no, c.after) << qPrintable(c.in);
    }
}
