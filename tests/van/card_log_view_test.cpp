// The card approval log viewer's reading of CardLog: the two networks' layouts, fields the text
// lacks, the raw text of the other networks, and the rows of one terminal and date in time and
// kind order, on both engines.
#include "support/store_fixture.h"

#include "core/settings.h"
#include "van/card_log_view.h"

#include <QStringList>

namespace {

const QChar FS(28);

QString Msg(std::initializer_list<const char*> fields)
{
    QStringList f;
    for (const char* x : fields)
        f << QString::fromUtf8(x);
    return f.join(FS);
}

using Cells = std::array<QString, 7>;

Cells C(std::initializer_list<const char*> cells)
{
    Cells out;
    size_t i = 0;
    for (const char* c : cells)
        out[i++] = QString::fromUtf8(c);
    return out;
}

TEST(CardLogViewLayout, BothLayoutsFieldsTheTextLacksAndOtherNetworks)
{
    struct Case {
        const char* name;
        int16_t van;
        int16_t kind;
        QString data;
        Cells cells;
        bool request;
    };
    const QString nul(QChar(0));
    const Case cases[] = {
        // Network 3: the card number from the second character of f0, masked.
        {"3 approval request", 3, 0, Msg({"D9410851234567890XYZ", "7000"}),
         C({"941085******7890", "", "", "7000", "", "", "승인요청"}), true},
        {"3 cancel request, NULs dropped", 3, 2, Msg({"X9410851234567890", "0012000"}) + nul,
         C({"941085******7890", "", "", "12000", "", "", "취소요청"}), true},
        {"3 approval reply", 3, 1,
         Msg({"210715 ", "", "", "", "", "", " 30012345 ", "", "정상승인 ", "", " 비씨카드 ", "7"}),
         C({"승인응답", "210715", "30012345", "", "비씨카드", "0007", "정상승인"}), false},
        // Network 5: the card number is the head of f3, the date its tail.
        {"5 approval request", 5, 0, Msg({"0101", "01", "", "9410851234567890", "", "15000"}),
         C({"941085******7890", "", "", "15000", "", "", "승인요청"}), true},
        {"5 cancel reply", 5, 3,
         Msg({"2101", "", "", "9410851234567890  210716", "취소완료", "", "국민", "12", "", "", "40012345"}),
         C({"취소응답", "210716", "40012345", "", "국민", "0012", "취소완료"}), false},
        // A trace row holds a tag and an amount, no message fields: what is missing reads empty.
        {"5 trace row, request", 5, 0, QStringLiteral("SMT_SendToVCat : 00007000"),
         C({"", "", "", "0", "", "", "승인요청"}), true},
        {"5 trace row, reply", 5, 1, QStringLiteral("SMT_SendToVCat_OutRet"),
         C({"승인응답", "", "", "", "", "0000", ""}), false},
        {"3 empty text", 3, 3, QString(), C({"취소응답", "", "", "", "", "0000", ""}), false},
        {"3 amount beyond money", 3, 0, Msg({"x", "99999999999999999999"}), C({"", "", "", "0", "", "", "승인요청"}),
         true},
        // The other networks: the logged text as it is.
        {"10 trace row", 10, 0, QStringLiteral("KIS_Approval : 00007000") + nul,
         C({"", "", "", "", "", "", "KIS_Approval : 00007000"}), false},
        {"1 trace row", 1, 2, QStringLiteral("WinHttpOpenPOST_OutRet_Ok"),
         C({"", "", "", "", "", "", "WinHttpOpenPOST_OutRet_Ok"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CardLogViewRow row = CardLogViewLayout(c.van, c.kind, c.data);
        EXPECT_EQ(row.cells, c.cells);
        EXPECT_EQ(row.request, c.request);
    }
}

class CardLogViewTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"CardLog"});
        PosSettings.giSetPosNo = 3;
        PosSettings.giSetVan = 5;
    }
    void row(const char* date, const char* time, int pos, int kind, int no, const QString& data)
    {
        insert(QStringLiteral("CardLog"), {{"ClgDate", QString::fromLatin1(date)}, {"ClgTime", QString::fromLatin1(time)},
                                           {"ClgPosNo", pos}, {"ClgGbn", kind}, {"ClgChtNo", no}, {"ClgData", data}});
    }
};

TEST_P(CardLogViewTest, OnlyThisTerminalsCardKindsOfTheDateByTimeThenKind)
{
    const QString request = Msg({"0101", "", "", "9410851234567890", "", "7000"});
    const QString reply = Msg({"0101", "", "", "9410851234567890210715", "정상", "", "비씨", "100", "", "", "3001"});
    row("20210715", "103000", 3, 1, 2, reply);     // the reply of the same second comes after its request
    row("20210715", "103000", 3, 0, 1, request);
    row("20210715", "090000", 3, 2, 5, request);   // earlier in the day
    row("20210715", "090000", 3, 10, 6, QStringLiteral("SMT_SendToVCat : 00001000"));   // a cash receipt's trace
    row("20210715", "110000", 4, 0, 7, request);   // another terminal
    row("20210716", "080000", 3, 0, 8, request);   // another date
    row("20210715", "120000", 3, 3, 9, QString());
    const std::vector<CardLogViewRow> rows = ReadCardLogView(QStringLiteral("20210715"));
    QStringList seen;
    for (const CardLogViewRow& r : rows)
        seen << r.cells[0] + u'|' + r.cells[6];
    EXPECT_EQ(seen, (QStringList{QStringLiteral("941085******7890|취소요청"), QStringLiteral("941085******7890|승인요청"),
                                 QStringLiteral("승인응답|정상"), QStringLiteral("취소응답|")}));
    EXPECT_EQ(rows[2].cells[5], QStringLiteral("0100"));
    EXPECT_TRUE(ReadCardLogView(QStringLiteral("20210714")).empty());
    // Another network lists the same rows, as they were logged.
    PosSettings.giSetVan = 9;
    const std::vector<CardLogViewRow> raw = ReadCardLogView(QStringLiteral("20210715"));
    ASSERT_EQ(raw.size(), 4u);
    EXPECT_EQ(raw[0].cells[6], request);
    EXPECT_TRUE(raw[0].cells[0].isEmpty());
}

ZEVPOS_DB_TEST(CardLogViewTest);

} // namespace
