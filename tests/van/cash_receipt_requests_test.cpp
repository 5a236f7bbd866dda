// The arithmetic and texts of a cash receipt that need no network: which amounts issue or cancel,
// the supply and VAT split of each kind, the cancelled approval's cut fields and the identity
// number as it may be printed.
#include "van/cash_receipt_requests.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

namespace {

TEST(CashReceiptAmounts, KindBySignAndSupplyAndVatOfEachKind)
{
    struct Case {
        long long amount;
        int kind;             // 1 issue, -1 cancel, 0 not sent
        long long issueSupply, cancelSupply;   // of the positive amount
    };
    const Case cases[] = {
        {1000, 1, 909, 908},      {-1000, -1, 909, 908},  {10, 1, 9, 8},       {-10, -1, 9, 8},
        {9, 0, 0, 0},             {-9, 0, 0, 0},          {0, 0, 0, 0},        {11, 1, 10, 9},
        {1100, 1, 1000, 999},     {12345, 1, 11223, 11222}, {55000, 1, 50000, 49999},
        {99999999, 1, 90909090, 90909089},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const std::optional<CashReceiptKind> kind = CashReceiptKindOf(N(c.amount));
        if (c.kind == 0) {
            EXPECT_FALSE(kind);
            continue;
        }
        ASSERT_TRUE(kind);
        EXPECT_EQ(*kind, c.kind > 0 ? CashReceiptKind::Issue : CashReceiptKind::Cancel);
        const Currency positive = N(c.amount < 0 ? -c.amount : c.amount);
        EXPECT_EQ(CashReceiptSupply(positive, CashReceiptKind::Issue), N(c.issueSupply));
        EXPECT_EQ(CashReceiptSupply(positive, CashReceiptKind::Cancel), N(c.cancelSupply));
    }
}

TEST(CashReceiptTexts, CancelledApprovalFieldsAndMaskedIdentity)
{
    // A four-digit year is cut to its first six characters; a short value is padded.
    EXPECT_EQ(CancelDate6(QStringLiteral("20210715")), QStringLiteral("202107"));
    EXPECT_EQ(CancelDate6(QStringLiteral("210715")), QStringLiteral("210715"));
    EXPECT_EQ(CancelDate6(QStringLiteral("2107")), QStringLiteral("2107  "));
    EXPECT_EQ(CancelNumber9(QStringLiteral("1234567")), QStringLiteral("1234567  "));
    EXPECT_EQ(CancelNumber9(QStringLiteral("1234567890")), QStringLiteral("123456789"));

    const std::pair<const char*, const char*> masks[] = {
        {"01012345678", "010****5678"}, {"8001011234567", "800****234567"}, {"1234", "123****"},
        {"****5678", "****5678"},       {"010******78", "010******78"},     {"", ""},
    };
    for (const auto& [in, out] : masks)
        EXPECT_EQ(MaskedIdNo(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

} // namespace
