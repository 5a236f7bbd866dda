// The card networks' replies as read, the SMARTRO error texts, the card company lists, the card
// number mask and the traced amount.
#include "core/pos_error.h"
#include "core/settings.h"
#include "support/test_values.h"
#include "van/card_codes.h"
#include "van/van_reply.h"
#include "van/van_steps.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The expected SUC is compared both with the returned text and with the record. The map is keyed
// by pointer, so it serves only to be walked through and not to be searched by text.
struct ParseCase {
    const char* name;
    const char* reply;
    const char* suc;
    std::map<const char*, const char*> fields;   // further fields expected
};

TEST(VanReply, ParseVanReplyTable)
{
    // The text after "({" is split at commas, each piece is searched for a known key followed by a
    // colon, and single quotes are removed. So MSG:'1,000원' breaks into two pieces and leaves "1",
    // and "RS13 :" with a blank before the colon does not match. The closing "'})" goes only if it
    // is the very end: one blank after it leaves "x})".
    const ParseCase cases[] = {
        {"jsonp", "vq1({SUC:'00',MSG:'정상',RQ04:'9410851234567890',RS04:'0000',RS17:'감사'})", "00",
         {{"MSG", "정상"}, {"RQ04", "9410851234567890"}, {"RS04", "0000"}, {"RS17", "감사"}}},
        {"without the opening, the whole text", "SUC:'01',MSG:'거절'", "01", {{"MSG", "거절"}}},
        {"'})' dropped only at the very end", "cb({SUC:'00',MSG:'a})b'})", "00", {{"MSG", "a})b"}}},
        {"'})' before a trailing blank stays", "cb({SUC:'00',MSG:'x'}) ", "00", {{"MSG", "x})"}}},
        {"quoted keys", "cb({'SUC':'00','RS09':'30012345'})", "00", {{"RS09", "30012345"}}},
        {"RS10 and RS01 apart, RS20 its own", "cb({RS10:'ten',RS01:'one',RS20:'twenty'})", "",
         {{"RS10", "ten"}, {"RS01", "one"}, {"RS20", "twenty"}, {"RS02", ""}}},
        {"a repeated key: the later piece wins", "cb({SUC:'01',MSG:'a',SUC:'00'})", "00", {{"MSG", "a"}}},
        {"text before the key in a piece", "cb({xxRS09:'123',  RS13 : '9'})", "", {{"RS09", "123"}, {"RS13", ""}}},
        {"a value with a comma is cut there", "cb({SUC:'00',MSG:'1,000원',RS04:'0000'})", "00",
         {{"MSG", "1"}, {"RS04", "0000"}}},
        {"a piece without a key changes nothing", "cb({SUC:'00',foo:'bar',MSG:'m'})", "00", {{"MSG", "m"}}},
        {"double quotes stay", "cb({SUC:\"00\"})", "\"00\"", {}},
        {"an empty reply", "", "", {{"MSG", ""}, {"RS04", ""}}},
        {"blanks only", "   ", "", {}},
    };
    for (const ParseCase& c : cases) {
        // Every case starts from a filled record: a parse blanks what it does not fill.
        for (const char* k : {"SUC", "MSG", "RS04", "RS01", "RS13", "RS02"})
            *KiccReply.field(QString::fromLatin1(k)) = QStringLiteral("old");
        EXPECT_EQ(ParseVanReply(Q(c.reply)), Q(c.suc)) << c.name;
        EXPECT_EQ(KiccReply.SUC, Q(c.suc)) << c.name;
        for (const auto& [key, value] : c.fields)
            EXPECT_EQ(*KiccReply.field(QString::fromLatin1(key)), Q(value)) << c.name << " " << key;
    }
    // A filled field from the end of the record is cleared as well as the first one. RS21 is not a
    // field, and asking for it gives a null pointer, so a caller must check before using the
    // result.
    ParseVanReply(QStringLiteral("SUC:'00',RS20:'x'"));
    ClearVanReply();
    EXPECT_EQ(KiccReply.SUC, QString());
    EXPECT_EQ(KiccReply.RS20, QString());
    EXPECT_EQ(KiccReply.field(u"RS21"), nullptr);
}

// A reply of more pieces than the split list holds is no agent reply: the unreadable reply's own
// error, with the keys it carries read for the cancellation; up to the bound it reads as ever.
TEST(VanReply, ParseVanReplyRefusesMoreFieldsThanItCanHold)
{
    // The opening part already holds four pieces: SUC, RS04, RS09 and RS07. They come first so
    // that their values can still be checked after a refusal.
    const QString head = QStringLiteral("cb({SUC:'00',RS04:'0000',RS09:'30012345',RS07:'210715103000'");
    // With the four pieces of the head the totals are exactly 10000, which is read, then 10001 and
    // 20004, which are refused. The first two pin the bound from both sides.
    for (const int padding : {10000 - 4, 10000 - 3, 20000}) {
        SCOPED_TRACE(padding);
        QString reply = head;
        for (int i = 0; i < padding; ++i)
            reply += QStringLiteral(",PAD:''");
        reply += QStringLiteral("})");
        if (padding + 4 <= 10000) {
            EXPECT_EQ(ParseVanReply(reply), QStringLiteral("00"));
            continue;
        }
        try {
            ParseVanReply(reply);
            ADD_FAILURE() << "read";
        } catch (const PosError& e) {
            // The error number is checked and not just the type, so another PosError would fail
            // the test.
            EXPECT_EQ(e.number(), kErrVanReplyUnreadable);
        }
        // These fields must be stored before the error is thrown. Without the approval number and
        // date, an approval that went through could not be cancelled.
        EXPECT_EQ(KiccReply.SUC, QStringLiteral("00"));
        EXPECT_EQ(KiccReply.RS09, QStringLiteral("30012345"));
        EXPECT_EQ(KiccReply.RS07, QStringLiteral("210715103000"));
    }
}

// Puts a separator after every piece, the last one too, because a piece counts as a field only
// when a separator ends it.
QString Fs(std::initializer_list<const char*> pieces)
{
    QString t;
    for (const char* p : pieces)
        t += Q(p) + kNiceFieldSeparator;
    return t;
}

TEST(VanReply, SplitVanFieldsTable)
{
    // Twenty pieces, three more than the seventeen fields checked, so the first cases show that
    // the pieces past the count are ignored.
    QString twenty;
    for (int i = 1; i <= 20; ++i)
        twenty += QStringLiteral("p%1").arg(i) + kNiceFieldSeparator;
    struct Case {
        const char* name;
        QString text;
        int16_t count;
        std::map<int, QString> fields;   // every other field empty
    };
    std::map<int, QString> first17;
    for (int i = 1; i <= 17; ++i)
        first17[i] = QStringLiteral("p%1").arg(i);
    // Two separators in a row keep the empty field between them, so "0000" stays third. In the
    // "tail" case the text after the last separator is dropped; the same rule keeps the NULs
    // behind the Korean text out of field 17.
    const Case cases[] = {
        {"20 pieces, count 17", twenty, 17, first17},
        {"count 5 of 20", twenty, 5, {{1, "p1"}, {2, "p2"}, {3, "p3"}, {4, "p4"}, {5, "p5"}}},
        {"two separators in a row", Fs({"0210", "", "0000"}), 17, {{1, "0210"}, {3, "0000"}}},
        {"fewer separators than the count; the tail is no field", Fs({"a", "b"}) + QStringLiteral("tail"), 17,
         {{1, "a"}, {2, "b"}}},
        {"no separator", QStringLiteral("0000"), 17, {}},
        {"Korean and the NULs of the reply area after the last piece",
         Fs({"0210", "10", "8001", "", "", "", "", "", "", "", "", "", "", "", "", "", "잔액부족"}) + QString(20, QChar(0)),
         17, {{1, "0210"}, {2, "10"}, {3, "8001"}, {17, "잔액부족"}}},
    };
    for (const Case& c : cases) {
        // Planted so that a case without a third piece, such as "a" and "b" only, shows that the
        // old text is blanked.
        NiceReplyFields[3] = QStringLiteral("old");
        int16_t count = c.count;
        // The pieces go into the global NiceReplyFields, and the return value is the third of
        // them. The count is a local variable, checked afterwards to show that the call leaves it
        // as it was.
        const QString third = SplitVanFields(c.text, kNiceFieldSeparator, count);
        EXPECT_EQ(count, c.count) << c.name;
        const auto it = c.fields.find(3);
        EXPECT_EQ(third, it == c.fields.end() ? QString() : it->second) << c.name;
        // All seventeen fields are compared, listed or not. After the first case has filled them
        // all, the case with count 5 must leave 6 to 17 empty.
        for (int n = 1; n <= 17; ++n) {
            const auto f = c.fields.find(n);
            EXPECT_EQ(NiceReplyFields[n], f == c.fields.end() ? QString() : f->second) << c.name << " field " << n;
        }
    }
}

TEST(VanReply, VanErrorTextTrimsAndKnowsOnlyItsCodes)
{
    // Blanks at the ends are dropped but not those inside, so "-3 " is found and "- 3" is not. The
    // minus sign belongs to the code: "3" is unknown. An unknown code gives an empty text and no
    // error.
    const std::pair<const char*, const char*> cases[] = {
        {"-3 ", "승인 DATA 전문구성실패"}, {" -9", "TimerOut"}, {"-12", "ETX Check Fali"},
        {"-95", "단말기 COM, TCP 선택오류"}, {"-99", "정의되지 않은 오류"},
        {"3", ""}, {"-1", ""}, {"", ""}, {"00", ""}, {"- 3", ""},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(VanErrorText(Q(code)), Q(text)) << code;
}

TEST(VanReply, CardCodeNamesExactPerNetwork)
{
    struct Case { int16_t van; const char* code; const char* name; };
    // The same code can name different companies: "0700" is JCB on network 0 and 현대카드 on network
    // 2. The match is exact, without trimming or zero filling, so "0100 " and "100" find nothing.
    const Case cases[] = {
        {0, "0100", "비씨"}, {2, "0100", "비씨카드"}, {1, "0100", ""}, {5, "0100", ""}, {10, "0100", ""},
        {0, "0700", "JCB"}, {2, "0700", "현대카드"}, {2, "1100", "현대카드"}, {2, "0122", "한빛은행"},
        {2, "0124", "한빛은행"}, {2, "9999", "기타"}, {0, "9999", ""}, {0, "3002", "캐쉬백"},
        {2, "5002", "신보람카드"}, {0, "0100 ", ""}, {0, " 0100", ""}, {0, "100", ""}, {0, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CardCodeNameFor(c.van, Q(c.code)), Q(c.name)) << c.van << " " << c.code;
        // GetCardCodeName takes the network from the settings and CardCodeNameFor from its
        // argument. Both must give the same name for each case.
        PosSettings.giSetVan = c.van;
        EXPECT_EQ(GetCardCodeName(Q(c.code)), Q(c.name)) << c.van << " " << c.code;
    }
}

TEST(VanReply, CardNumberMask)
{
    // Above ten digits the first six and last four stay. At exactly ten these would be the whole
    // number, so only the last four stay: "1234567890" becomes "******7890". Four digits are
    // hidden completely. The six stars do not tell the length: eleven digits hide just one and
    // look the same as sixteen.
    const std::pair<const char*, const char*> cases[] = {
        {"9410851234567890", "941085******7890"},
        {" 9410851234567890 ", "941085******7890"},
        {"9410851234567890=25121010000", "941085******7890"},   // swiped track: the tail goes
        {"94108512345", "941085******2345"},
        {"1234567890", "******7890"},
        {"1234", "****"},
        {"****", "****"},
        {"941085******7890", "941085******7890"},
        {"", ""},
    };
    for (const auto& [card, masked] : cases)
        EXPECT_EQ(MaskCardNumber(Q(card)), Q(masked)) << card;
}

TEST(VanReply, Amount8)
{
    // Commas, blanks and NULs are removed first, then zeros fill the left side: "12,345" becomes
    // 00012345. A longer amount loses its leading digits without an error, so a caller must check
    // the size beforehand. An empty amount gives eight zeros.
    const std::pair<QString, const char*> cases[] = {
        {QStringLiteral("12,345"), "00012345"}, {QStringLiteral(" 1000 "), "00001000"},
        {QStringLiteral("123,456,789"), "23456789"}, {QString(), "00000000"},
        {QStringLiteral("7,000") + QChar(0) + QChar(0), "00007000"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(Amount8(amount), Q(text)) << amount.toStdString();
}

} // namespace
