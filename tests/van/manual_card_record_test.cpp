// The card recorded by hand without its window: the code prompt of each network, the "00" and
// "000" keys of the code, and the OK routine's fields, checks and messages.
#include "core/settings.h"
#include "slips/card_result.h"
#include "van/manual_card_record.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(ManualCardPrompt, EachNetworksListLineByLine)
{
    // The line count and the two end lines together catch a dropped, added or reordered edge line
    // without repeating the whole list here.
    struct Case {
        int16_t van;
        int lines;
        const char* first;
        const char* last;
    };
    // The separators and blanks differ from list to list, and the comparison is exact, so changing
    // the spacing of a first or last line also means changing it here.
    const Case cases[] = {
        {1, 7, "0006=하나카드    ,    0007=신한카드", "0049=해외MST    ,    0050=해외VISA"},
        {2, 25, "0100=비씨카드사   ,    0103=기업은행", "8900=LG카드(보너스)  , 9999=기타"},
        {5, 18, "0170-국민카드사  , 0171-농협", "9300-INTERBANK  , 9400-KTF"},
        {7, 10, "0001-비씨카드 ,  0002-국민카드", "0019-농협상품권 , 0020-KT월드패스"},
        {8, 47, "1101    국민카드    2231    대구은행", "9001        LG텔레콤"},
        {9, 12, "0001    비씨카드       0002    국민카드", "0039    신세계(한미)"},
        {10, 9, "0001    비씨카드       0002    국민카드", "0028    해외카드(JCB)     0031    씨티카드"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.van);
        const QString prompt = ManualCardPrompt(c.van);
        // The last line must end with a line break too. It is chopped off before the split, which
        // would otherwise report one empty line too many.
        ASSERT_TRUE(prompt.endsWith(u'\n'));
        const QStringList lines = prompt.chopped(1).split(u'\n');
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.first(), QString::fromUtf8(c.first));
        EXPECT_EQ(lines.last(), QString::fromUtf8(c.last));
    }
    // Trailing blanks are part of a line; the longest list has about 1,400 characters.
    EXPECT_TRUE(ManualCardPrompt(1).contains(QStringLiteral("0018=농협카드    ,    \n")));
    EXPECT_GT(ManualCardPrompt(8).size(), 1350);
    // A network without a list gets an empty prompt. That does not stop a record: network 4 still
    // accepts a code in a test below.
    for (int16_t van : {0, 3, 4, 6, 11})
        EXPECT_TRUE(ManualCardPrompt(van).isEmpty()) << van;
}

TEST(ManualCardCode, EqualsIsTwoZerosAndPointThree)
{
    // Each key is replaced where it stands, so "1=2." becomes 1, 00, 2, 000, or "1002000". Digits
    // pass unchanged, and nothing is filled up to four characters.
    const std::pair<const char*, const char*> cases[] = {
        {"1=", "100"}, {"7.", "7000"}, {"0100", "0100"}, {"=.", "00000"}, {"1=2.", "1002000"}, {"", ""},
    };
    for (const auto& [typed, code] : cases)
        EXPECT_EQ(ExpandCodeKeys(QString::fromLatin1(typed)), QString::fromLatin1(code)) << typed;
}

// The routine works on the global settings, result record and approved mark, so each test must
// start from a known state and leave none behind.
class ManualCardRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Network 10 is the default because it has no name list; a test that needs names sets
        // another network itself.
        PosSettings.giSetVan = 10;
        ClearCardResult();
        CardApproved = 0;
    }
    void TearDown() override
    {
        ClearCardResult();
        CardApproved = 0;
        PosSettings.giSetVan = 0;
    }
    // A complete set that passes all checks, so a test changes only the box it is about. The
    // negative amount and the blanks around the approval number are there to show that the sign is
    // kept and the blanks are not.
    static ManualCardBoxes Typed()
    {
        return {QStringLiteral("9410851234567890"), QStringLiteral("3"), QStringLiteral("-12,345"),
                QStringLiteral(" 30012345 "), QStringLiteral("210715")};
    }
};

TEST_F(ManualCardRecordTest, RecordsLikeANetworkApprovalWithTheNumberMasked)
{
    // Old values from an earlier card are planted in two fields that a manual record cannot
    // supply. Both must be empty afterwards, or the slip data of one card would carry the names of
    // another.
    CardApprovalResult.IssuerName = QStringLiteral("old");
    CardApprovalResult.MerchantNo = QStringLiteral("old");
    EXPECT_EQ(RecordManualCard(QStringLiteral("7."), Typed()), ManualCardOutcome::Recorded);
    const CardApprovalResultRec& r = CardApprovalResult;
    // The typed "7." is expanded before it is stored, so the record holds "7000" and never the
    // keys.
    EXPECT_EQ(r.AcquirerCode, QStringLiteral("7000"));
    EXPECT_EQ(r.AcquirerName, QString());   // network 10 has no name list
    EXPECT_EQ(r.IssuerName, QString());
    EXPECT_EQ(r.CardNo, QStringLiteral("941085******7890"));
    EXPECT_EQ(r.CardExpiry, QString());
    // The comma goes and the sign stays: "-12,345" is recorded as -12345, a return.
    EXPECT_EQ(r.ApprovedAmount, Currency::fromInt(-12345));
    EXPECT_EQ(r.Instalments, 3);
    EXPECT_EQ(r.ApprovalNo, QStringLiteral("30012345"));
    EXPECT_EQ(r.ApprovalDate, QStringLiteral("210715"));
    EXPECT_EQ(r.MerchantNo, QString());
    // The approved mark is set as after a network approval, which is how the rest of the program
    // can treat both alike.
    EXPECT_EQ(CardApproved, 1);
}

TEST_F(ManualCardRecordTest, CardTextAmountsInstalmentsAndNames)
{
    struct Case {
        const char* name;
        int16_t van;
        const char* code;
        const char* card;
        const char* instalments;
        const char* amount;
        const char* cardNo;
        const char* expiry;
        int months;
        long long won;
        const char* acquirer;
    };
    // The card text is cut to sixteen characters before it is masked: the 17-character number ends
    // in 7890 and not 8901. The expiry is up to four characters after "=", so "=25" gives just
    // "25". Empty instalments and an empty amount both count as 0. Only networks 0 and 2 yield a
    // name here; a code without a name is recorded all the same.
    const Case cases[] = {
        {"reader's track", 10, "1=", "9410851234567890=2512101000", "12", "7,000", "941085******7890", "2512", 12, 7000, ""},
        {"17 characters", 10, "1=", "94108512345678901", "", "", "941085******7890", "", 0, 0, ""},
        {"19 characters", 10, "1=", "9410851234567890=25", "5", "0", "941085******7890", "25", 5, 0, ""},
        {"network 0 names its codes", 0, "01=", "9410851234567890", "07", "1,000", "941085******7890", "", 7, 1000, "비씨"},
        {"network 2: the name list, not the prompt", 2, "0106", "9410851234567890", "", "", "941085******7890", "", 0, 0,
         "주택은행"},
        {"network 4: any code, no name", 4, "4321", "9410851234567890", "", "", "941085******7890", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before the record is made, because the acquirer's name is looked up for the
        // current network.
        PosSettings.giSetVan = c.van;
        ManualCardBoxes b = Typed();
        b.card = QString::fromLatin1(c.card);
        b.instalments = QString::fromLatin1(c.instalments);
        b.amount = QString::fromLatin1(c.amount);
        EXPECT_EQ(RecordManualCard(QString::fromLatin1(c.code), b), ManualCardOutcome::Recorded);
        EXPECT_EQ(CardApprovalResult.CardNo, QString::fromLatin1(c.cardNo));
        EXPECT_EQ(CardApprovalResult.CardExpiry, QString::fromLatin1(c.expiry));
        EXPECT_EQ(CardApprovalResult.Instalments, c.months);
        EXPECT_EQ(CardApprovalResult.ApprovedAmount, Currency::fromInt(c.won));
        EXPECT_EQ(CardApprovalResult.AcquirerName, QString::fromUtf8(c.acquirer));
    }
}

TEST_F(ManualCardRecordTest, ChecksInOrderWithTheFieldsWrittenFirst)
{
    struct Case {
        const char* name;
        ManualCardBoxes boxes;
        ManualCardOutcome outcome;
        const char* message;
    };
    // Takes a pointer to the box to spoil and fills it with two blanks, not an empty text, so the
    // checks must trim before they decide that a box is empty.
    const auto without = [](QString ManualCardBoxes::*field) {
        ManualCardBoxes b = Typed();
        b.*field = QStringLiteral("  ");
        return b;
    };
    // Two boxes are missing at once. The expected answer is the card message alone, which fixes
    // the card check ahead of the approval number check.
    ManualCardBoxes all = Typed();
    all.card.clear();
    all.approvalNo.clear();
    // In "=2512" the box is not empty, but nothing stands before "=", so there is no card number
    // and the outcome is the same as for an empty box.
    const Case cases[] = {
        {"no card", without(&ManualCardBoxes::card), ManualCardOutcome::NoCardNo, "카드번호가 입력되지 않았습니다."},
        {"a track without a number", [] {
             ManualCardBoxes b = Typed();
             b.card = QStringLiteral("=2512");
             return b;
         }(), ManualCardOutcome::NoCardNo, "카드번호가 입력되지 않았습니다."},
        {"no approval number", without(&ManualCardBoxes::approvalNo), ManualCardOutcome::NoApprovalNo,
         "승인번호가 입력되지 않았습니다."},
        {"no approval date", without(&ManualCardBoxes::approvalDate), ManualCardOutcome::NoApprovalDate,
         "승인일자가 입력되지 않았습니다."},
        {"card first", all, ManualCardOutcome::NoCardNo, "카드번호가 입력되지 않았습니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each attempt, so the 0 checked afterwards shows that a refused record does
        // not count as an approval.
        CardApproved = 0;
        EXPECT_EQ(RecordManualCard(QStringLiteral("0100"), c.boxes), c.outcome);
        EXPECT_EQ(ManualCardMessage(c.outcome), QString::fromUtf8(c.message));
        EXPECT_EQ(CardApproved, 0);
        // The attempt wrote its fields all the same.
        EXPECT_EQ(CardApprovalResult.AcquirerCode, QStringLiteral("0100"));
        EXPECT_EQ(CardApprovalResult.ApprovedAmount, Currency::fromInt(-12345));
    }
}

TEST_F(ManualCardRecordTest, NoCodeOrTheDefaultCodeWritesTheCodeAlone)
{
    // Both an empty code and "0000" mean that no company was chosen. The routine stops right after
    // storing the code, earlier than the checks above, so the other fields keep what they held
    // before.
    for (const char* code : {"", "0000"}) {
        SCOPED_TRACE(code);
        CardApprovalResult.CardNo = QStringLiteral("before");
        CardApprovalResult.ApprovalNo = QStringLiteral("111");
        EXPECT_EQ(RecordManualCard(QString::fromLatin1(code), Typed()), ManualCardOutcome::NoCode);
        // This outcome has no message text, unlike the three missing-box outcomes, so a caller has
        // to tell it by the outcome itself.
        EXPECT_EQ(ManualCardMessage(ManualCardOutcome::NoCode), QString());
        EXPECT_EQ(CardApprovalResult.AcquirerCode, QString::fromLatin1(code));
        EXPECT_EQ(CardApprovalResult.CardNo, QStringLiteral("before"));
        EXPECT_EQ(CardApprovalResult.ApprovalNo, QStringLiteral("111"));
        EXPECT_EQ(CardApproved, 0);
    }
}

} // namespace
