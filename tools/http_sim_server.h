#pragma once
// A web server on 127.0.0.1 for tests and the demo store. It answers each GET from a script (by
// the request's path and query as sent), after a delay when one is set, or never (a peer that
// hangs); and it serves the goods price service's two pages, "zevprisgp.php" (14-piece records)
// and "zevprisdn.php" (10-piece records), in code page 949 from a data file. Every request is
// recorded. It serves while the event loop runs, also inside a client's own wait for its reply.
//
// The price data file (UTF-8): one record per line, "page<TAB>barcode<TAB>record line"; blank
// lines and lines beginning "#" are skipped. A page's reply lists the barcode's record lines,
// each followed by "<P>" and a line feed, inside a little page markup.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <deque>
#include <functional>
#include <vector>

class QTcpSocket;

class HttpSimServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        int delayMs = 0;        // before the reply is sent
        bool never = false;     // the request is read and never answered
        bool cut = false;       // the whole body is promised and the connection ends halfway
        bool hangup = false;    // the request is read and the connection ends without a word
        QByteArray contentType = "text/html";
    };
    // Answers every request in place of the scripts and the price pages (other stand-ins).
    using Handler = std::function<Reply(const QString& target)>;
    // How the price pages answer.
    enum class PriceMode { Normal, Late, Never, Malformed };

    HttpSimServer();
    ~HttpSimServer() override;
    // 0 picks a free port. False when it cannot listen.
    bool listen(quint16 port = 0);
    quint16 port() const { return server_.serverPort(); }
    void close() { server_.close(); }
    bool isListening() const { return server_.isListening(); }
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    QString hostPort() const { return QStringLiteral("127.0.0.1:") + QString::number(port()); }
    QString baseUrl() const { return QStringLiteral("http://") + hostPort() + u'/'; }

    // The next request for target gets this reply; replies queued for one target go out in
    // order, and the last one stays for later requests. Scripts come before the price pages.
    void reply(const QString& target, const Reply& r);
    void reply(const QString& target, const QByteArray& body) { reply(target, Reply{200, body, 0, false}); }

    // Reads the price data; false with error set when the file cannot be read or a line is not
    // "page<TAB>barcode<TAB>record".
    bool loadPriceData(const QString& path, QString* error = nullptr);
    void addPriceRecord(const QString& page, const QString& barcode, const QString& record);
    void setPriceMode(PriceMode mode, int delayMs = 0);
    // The price page's body for a barcode as it goes out (code page 949).
    QByteArray pricePage(const QString& page, const QString& barcode) const;

    // Targets without a script and not a price page get 404.
    const QStringList& requests() const { return requests_; }
    void clear();

private:
    void serve(QTcpSocket* s);
    void answer(QTcpSocket* s, const Reply& r);
    Reply priceReply(const QString& target) const;
    QTcpServer server_;
    Handler handler_;
    QHash<QString, std::deque<Reply>> script_;
    QStringList requests_;
    struct PriceLine {
        QString page, barcode, record;
    };
    std::vector<PriceLine> prices_;
    PriceMode mode_ = PriceMode::Normal;
    int delayMs_ = 0;
};
