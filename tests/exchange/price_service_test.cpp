// The goods price service's reply reader at its edges (line breaks, markup, piece counts, own
// records, sorting), the request's escaping, and the synchronous GET against a loopback server:
// a reply, an error status, a peer that never answers (released at the bound), a refused port.
#include "support/http_stub.h"

#include "core/cp949.h"
#include "core/sync_http.h"
#include "exchange/price_service.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// A record line of n pieces: store code, name, purchase, sale, date; the rest filled in.
QString PriceLine(const char* store, const char* name, const char* meip, const char* danga, const char* date,
                  int pieces = 14, const char* openName = "")
{
    // Piece 1 is the record mark and piece 2 the store code. Purchase price, sale price and date
    // are pieces 5, 7 and 10, and the optional shop name is piece 11.
    QStringList p{QStringLiteral("~>"), QString::fromUtf8(store), QString::fromUtf8(name), QStringLiteral("1개"),
                  QString::fromLatin1(meip), QStringLiteral("0"), QString::fromLatin1(danga), QStringLiteral("1"),
                  QStringLiteral("12"), QString::fromLatin1(date), QString::fromUtf8(openName), QStringLiteral("그룹"),
                  QStringLiteral("3"), QStringLiteral("3")};
    // Cut from the end, so a 10-piece line still has everything up to the date; a count above 14
    // is padded instead.
    while (p.size() > pieces)
        p.removeLast();
    while (p.size() < pieces)
        p << QStringLiteral("x");
    // The apostrophe is the separator, so an argument holding one would change the piece count.
    return p.join(u'\'');
}

QStringList Names(const PriceReply& r)
{
    // The names keep the order of the reply, so one comparison checks both which records were read
    // and how they were sorted.
    QStringList out;
    for (const PriceRecord& rec : r.records)
        out << rec.name;
    return out;
}

} // namespace

TEST(PriceReplyReader, LinesMarkupAndPieces)
{
    // The own store is MYSTORE1, and its record b has the oldest date. The sorted order b, c, a
    // therefore shows that own records go first whatever their date, and that 20210601 then comes
    // before 20210101.
    const QString a = PriceLine("OTHER001", "가", "800", "1000", "20210101");
    const QString b = PriceLine("MYSTORE1", "나", "900", "1100", "20200101");
    const QString c = PriceLine("OTHER002", "다", "700", "900", "20210601", 14, "행복마트");
    struct {
        const char* what;
        QString body;
        QStringList names;
        bool malformed;
    } const cases[] = {
        {"one line without a line end shows nothing", a, {}, false},
        {"the same followed by <P>", a + QStringLiteral("<P>"), {QStringLiteral("가")}, false},
        {"lower-case <p> is no break", a + QStringLiteral("<p>"), {}, false},
        {"markup lines ignored, own first, newest first",
         QStringLiteral("<html>\n") + a + u'\n' + b + QStringLiteral("\r\n") + c + QStringLiteral("\n</html>"),
         {QStringLiteral("나"), QStringLiteral("다"), QStringLiteral("가")}, false},
        {"a 13-piece record stops the reading, unsorted",
         a + u'\n' + PriceLine("X", "라", "1", "2", "20990101") + u'\n' + QStringLiteral("~>'bad'line\n") + b + u'\n',
         {QStringLiteral("가"), QStringLiteral("라")}, true},
        {"blank reply", QStringLiteral("  \n "), {}, false},
        {"trimmed lines", QStringLiteral("  ") + a + QStringLiteral("  \n"), {QStringLiteral("가")}, false},
    };
    for (const auto& t : cases) {
        // Page 0 takes records of 14 pieces. The malformed case keeps the records read before the
        // bad line, in the order they came, and never reaches b.
        const PriceReply r = ParsePriceReply(t.body, 0, QStringLiteral("MYSTORE1"));
        EXPECT_EQ(Names(r), t.names) << t.what;
        EXPECT_EQ(r.malformed, t.malformed) << t.what;
    }
    const PriceReply r = ParsePriceReply(a + u'\n' + b + u'\n' + c + u'\n', 0, QStringLiteral("MYSTORE1"));
    // Fatal on a wrong count, because the lines below index the records.
    ASSERT_EQ(r.records.size(), 3u);
    EXPECT_TRUE(r.records[0].own);
    // The literal is split because two question marks followed by a minus form a trigraph, which a
    // compiler honouring trigraphs would turn into a tilde.
    EXPECT_EQ(r.records[0].sourceText(0), QStringLiteral("????" "----"));
    // Record c is the one with a shop name in piece 11. Argument 0 shows it and argument 1 gives
    // the placeholder; records without a name show the placeholder under 0 as well.
    EXPECT_EQ(r.records[1].sourceText(0), QStringLiteral("행복마트"));
    EXPECT_EQ(r.records[1].sourceText(1), QStringLiteral("????" "----"));
    EXPECT_EQ(r.records[2].sourceText(0), QStringLiteral("????" "----"));
    EXPECT_EQ(r.records[1].meip, Currency::fromInt(700));
    EXPECT_EQ(r.records[1].danga, Currency::fromInt(900));
    EXPECT_EQ(r.records[1].tax, 1);
    EXPECT_EQ(r.records[1].boxSu, Currency::fromInt(12));

    // Ten-piece records on the other page; a 14-piece one is malformed there.
    EXPECT_EQ(Names(ParsePriceReply(PriceLine("S", "마", "1", "2", "3", 10) + u'\n', 1, QString())),
              QStringList{QStringLiteral("마")});
    // The count has to fit the page exactly: more pieces than 10 are refused here just as fewer
    // than 14 are on page 0.
    EXPECT_TRUE(ParsePriceReply(a + u'\n', 1, QString()).malformed);
    // An empty store code: a record with an empty piece 2 counts as the store's own.
    EXPECT_TRUE(ParsePriceReply(PriceLine("", "바", "1", "2", "3") + u'\n', 0, QString()).records.at(0).own);
    // Pieces that are no number read 0.
    EXPECT_EQ(ParsePriceReply(PriceLine("S", "사", "abc", "1e999", "3") + u'\n', 0, QString()).records.at(0).danga,
              Currency());
}

TEST(PriceRequest, StoreCodeAndEscaping)
{
    EXPECT_EQ(PriceStoreCode(QStringLiteral("MYSTORE1")), QStringLiteral("MYSTORE1"));
    EXPECT_EQ(PriceStoreCode(QStringLiteral("마트상점")), QStringLiteral("마트상점"));   // 8 bytes
    // Seven bytes are one short of a store code, and the result is empty rather than padded or
    // cut. The Korean code above passes with four characters because CP949 takes two bytes for
    // each.
    EXPECT_EQ(PriceStoreCode(QStringLiteral("MYSTORE")), QString());
    // The page number picks the script, and both parameters are sent even when the name is empty.
    EXPECT_EQ(PriceRequestUrl(QStringLiteral("http://h/p/"), 0, QStringLiteral("8801"), QString()),
              QStringLiteral("http://h/p/zevprisgp.php?Bar=8801&Tna="));
    // Space, ampersand and equals sign are escaped, so a typed value cannot start another
    // parameter. The name is escaped byte by byte in CP949: 8C becomes %8C, while 63 is the plain
    // letter c and stays as it is.
    EXPECT_EQ(PriceRequestUrl(QStringLiteral("http://h/"), 1, QStringLiteral("1 2&x=3"), QStringLiteral("똠A")),
              QStringLiteral("http://h/zevprisdn.php?Bar=1%202%26x%3D3&Tna=%8CcA"));   // "똠" is 8C 63
    // The setting is text in seconds: 0.3 gives 300 ms, while an empty or negative one falls back
    // to a minute.
    EXPECT_EQ(PriceServiceTimeoutMs(QString()), 60000);
    EXPECT_EQ(PriceServiceTimeoutMs(QStringLiteral("0.3")), 300);
    EXPECT_EQ(PriceServiceTimeoutMs(QStringLiteral("-5")), 60000);
}

TEST(SyncHttp, RepliesErrorsAndBounds)
{
    HttpStub web;
    web.reply(QStringLiteral("/ok"), QByteArray("body"));
    web.reply(QStringLiteral("/missing"), HttpSimServer::Reply{404, "no", 0, false});
    web.reply(QStringLiteral("/never"), HttpSimServer::Reply{200, {}, 0, true});
    web.reply(QStringLiteral("/late"), HttpSimServer::Reply{200, "late", 100, false});
    HttpSimServer::Reply cut{200, "half of it", 0, false};
    cut.cut = true;
    web.reply(QStringLiteral("/cut"), cut);
    const QString base = QStringLiteral("http://") + web.hostPort();

    SyncHttpReply r = SyncHttp(QUrl(base + QStringLiteral("/ok")), 2000, 2000);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.body, QByteArray("body"));
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(r.page, QByteArray("body"));
    EXPECT_EQ(r.contentType, QByteArray("text/html"));
    // A delayed reply that arrives inside the bound is an ordinary success.
    r = SyncHttp(QUrl(base + QStringLiteral("/late")), 2000, 2000);
    EXPECT_EQ(r.body, QByteArray("late"));
    r = SyncHttp(QUrl(base + QStringLiteral("/missing")), 2000, 2000);
    EXPECT_EQ(r.outcome, SyncHttpReply::Failed);
    EXPECT_EQ(r.status, 404);
    // On an error status body stays empty, so a caller reading only body cannot take the error
    // page for data; the page's text is in page.
    EXPECT_TRUE(r.body.isEmpty());
    // An error page is still a whole answer; a reply cut short is not.
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(r.page, QByteArray("no"));
    r = SyncHttp(QUrl(base + QStringLiteral("/cut")), 2000, 2000);
    EXPECT_EQ(r.outcome, SyncHttpReply::Failed) << r.error.toStdString();
    EXPECT_FALSE(r.answered);
    EXPECT_TRUE(r.page.isEmpty());

    QElapsedTimer t;
    t.start();
    // The server takes the connection but sends nothing, so the 300 ms bound ends the wait, and
    // the outcome is TimedOut rather than NotReached.
    r = SyncHttp(QUrl(base + QStringLiteral("/never")), 2000, 300);
    EXPECT_EQ(r.outcome, SyncHttpReply::TimedOut) << r.error.toStdString();
    EXPECT_FALSE(r.answered);
    // A loose ceiling, far above both bounds, so a slow machine does not fail the test while a
    // call that hangs does.
    EXPECT_LT(t.elapsed(), 5000);

    // A port nobody listens on.
    QTcpServer gone;
    // Port 0 lets the system pick a free port. Its number has to be read before close, as a closed
    // QTcpServer reports 0.
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
    const quint16 port = gone.serverPort();
    gone.close();
    r = SyncHttp(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)), 2000, 2000);
    EXPECT_EQ(r.outcome, SyncHttpReply::NotReached) << r.error.toStdString();
    EXPECT_FALSE(r.answered);
    // QUrl reads this text as a relative address with no scheme or host, and the call has to come
    // back as not ok.
    EXPECT_FALSE(SyncHttp(QUrl(QStringLiteral("not a url")), 100, 100).ok());
}
