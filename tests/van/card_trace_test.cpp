// The card transaction sequence and the three trace rows around every exchange, on both engines.
#include "support/store_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "van/van_steps.h"

#include <vector>

namespace {

TEST(CardSequence, WrapsAfter999999AndIsStoredAtOnce)
{
    // The sequence runs from 1 to 999999, which fits the six digits of the pad text. After the
    // last number it goes back to 1 and not 0, and a stored value already past the end, 1000000,
    // does the same.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "1"}, {"57", "58"}, {"999998", "999999"}, {"999999", "1"}, {"1000000", "1"},
    };
    for (const auto& [before, after] : cases) {
        PosSettings.gcSetCdCount = CurNz(QString::fromLatin1(before));
        const Currency next = AdvanceCardSequence();
        EXPECT_EQ(next.toString(), QString::fromLatin1(after)) << before;
        EXPECT_EQ(PosSettings.gcSetCdCount, next) << before;
        // Stored before anything else happens: a fresh read of the store has it.
        EXPECT_EQ(SettingsStore().value(QStringLiteral("gcSetCdCount")), QString::fromLatin1(after)) << before;
    }
}

class CardTraceTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the code
        // below would run on a store that was never opened.
        if (IsSkipped())
            return;
        createTables({"CardLog"});
        PosSettings.giSetPosNo = 3;
        PosSettings.giSetVan = kVanKis;
    }
    // Reads the trace back in the order of ClgChtNo, so a comparison covers the sequence of the
    // rows as well as their content.
    std::vector<std::pair<int, QString>> rows()
    {
        std::vector<std::pair<int, QString>> out;
        Recordset rs = conn().query(QStringLiteral("SELECT ClgGbn, ClgData FROM CardLog ORDER BY ClgChtNo"));
        for (; !rs.eof(); rs.moveNext())
            out.emplace_back(rs.getInt(0), rs.getText(1));
        return out;
    }
};

TEST_P(CardTraceTest, EveryRoadAndKindWithNulsStripped)
{
    // The base fixes the row kinds: the request is stored under base + 0, the return under base +
    // 1 and the verdict under base + 2.
    struct Case {
        const char16_t* tag;
        VanTraceBase base;
        QString amount;
        bool ok;
        const char* request;
    };
    const QString nul(QChar(0));
    // The amounts take the eight-digit form: "7,000" becomes 00007000, and "123,456,789" keeps
    // only its last eight digits. The two NULs after "5,500" must vanish before the zeros are
    // added.
    const Case cases[] = {
        {kTagKis, kTraceCard, QStringLiteral("7,000"), true, "KIS_Approval : 00007000"},
        {kTagKicc, kTraceCard, QStringLiteral("123,456,789"), false, "WinHttpOpenPOST : 23456789"},
        {kTagSmartro, kTraceCash, QStringLiteral("1000"), true, "SMT_SendToVCat : 00001000"},
        {kTagNice, kTraceCash, QStringLiteral("5,500") + nul + nul, false, "NICE_NICEVCAT : 00005500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.tag).toStdString());
        // Emptied for each case, so that exactly three rows can be expected.
        conn().execute(QStringLiteral("DELETE FROM CardLog"));
        const QString tag = QString::fromUtf16(c.tag);
        TraceRequest(tag, c.amount, c.base);
        TraceReturned(tag + nul, c.base);   // a NUL never reaches the table
        TraceVerdict(tag, c.ok, c.base);
        const std::vector<std::pair<int, QString>> want = {
            {c.base + 0, QString::fromLatin1(c.request)},
            {c.base + 1, tag + QStringLiteral("_OutRet")},
            {c.base + 2, tag + (c.ok ? QStringLiteral("_OutRet_Ok") : QStringLiteral("_OutRet_Err"))},
        };
        EXPECT_EQ(rows(), want);
    }
}

ZEVPOS_DB_TEST(CardTraceTest);

} // namespace
