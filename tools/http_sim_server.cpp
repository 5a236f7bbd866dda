/*
 * Answers HTTP requests on the local machine with prepared replies. serve gathers a request until
 * its headers end, records the target and takes a Reply from the handler, else the script, else
 * the price pages. The Reply's flags then decide whether answer sends it now, later or not at all.
 * Everything runs in event loop callbacks, and each connection gets at most one answer.
 */
#include "http_sim_server.h"

#include "core/cp949.h"

#include <QFile>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

HttpSimServer::HttpSimServer()
{
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, hence the loop. A socket belongs
        // to this object and is freed once it disconnects.
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            s->setParent(this);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

HttpSimServer::~HttpSimServer() = default;

bool HttpSimServer::listen(quint16 port)
{
    return server_.listen(QHostAddress::LocalHost, port);
}

void HttpSimServer::reply(const QString& target, const Reply& r)
{
    script_[target].push_back(r);
}

void HttpSimServer::clear()
{
    // The handler, the price records and the price mode stay as they are.
    script_.clear();
    requests_.clear();
}

bool HttpSimServer::loadPriceData(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    int n = 0;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // Skipped lines count too, so an error names the line as an editor shows it. Records read
        // before a bad line stay loaded.
        ++n;
        const QString line = QString::fromUtf8(raw).remove(u'\r');
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u'\t');
        if (parts.size() != 3) {
            if (error)
                *error = QStringLiteral("%1:%2: not page<TAB>barcode<TAB>record").arg(path).arg(n);
            return false;
        }
        addPriceRecord(parts[0].trimmed(), parts[1].trimmed(), parts[2]);
    }
    return true;
}

void HttpSimServer::addPriceRecord(const QString& page, const QString& barcode, const QString& record)
{
    prices_.push_back({page, barcode, record});
}

void HttpSimServer::setPriceMode(PriceMode mode, int delayMs)
{
    mode_ = mode;
    delayMs_ = delayMs;
}

QByteArray HttpSimServer::pricePage(const QString& page, const QString& barcode) const
{
    QString body = QStringLiteral("<html><body>\n");
    for (const PriceLine& p : prices_) {
        if (p.page != page || p.barcode != barcode)
            continue;
        QString record = p.record;
        // A malformed reply loses each record's last piece.
        if (mode_ == PriceMode::Malformed && record.contains(u'\''))
            record.truncate(record.lastIndexOf(u'\''));
        body += record + QStringLiteral("<P>\n");
    }
    body += QStringLiteral("</body></html>\n");
    return ToCp949(body);
}

HttpSimServer::Reply HttpSimServer::priceReply(const QString& target) const
{
    const QUrl url(target);
    const QString page = url.path().section(u'/', -1);
    if (page != u"zevprisgp.php" && page != u"zevprisdn.php")
        return Reply{404, "not found", 0, false};
    // The query's values are percent-encoded code page 949 bytes.
    QString barcode;
    // The query is taken still encoded, because QUrl would decode the bytes as UTF-8. If Bar
    // occurs twice, the last one counts.
    for (const QByteArray& pair : url.query(QUrl::FullyEncoded).toLatin1().split('&'))
        if (pair.startsWith("Bar="))
            barcode = FromCp949(QByteArray::fromPercentEncoding(pair.mid(4)));
    Reply r{200, pricePage(page, barcode), 0, false};
    if (mode_ == PriceMode::Late)
        r.delayMs = delayMs_;
    r.never = mode_ == PriceMode::Never;
    return r;
}

void HttpSimServer::serve(QTcpSocket* s)
{
    // The request has been taken already; further bytes are read and dropped so that it is not
    // answered twice.
    if (s->property("read").toBool()) {
        s->readAll();
        return;
    }
    // A request may arrive in pieces, so the bytes so far are kept on the socket until the blank
    // line that ends the headers.
    const QByteArray buf = s->property("buf").toByteArray() + s->readAll();
    s->setProperty("buf", buf);
    if (buf.indexOf("\r\n\r\n") < 0)
        return;
    s->setProperty("read", true);
    // "GET /path?query HTTP/1.1"
    const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
    const QString target = first.size() >= 2 ? QString::fromLatin1(first[1]) : QString();
    requests_ << target;
    Reply r;
    if (handler_) {
        r = handler_(target);
    } else if (auto it = script_.find(target); it != script_.end() && !it->empty()) {
        r = it->front();
        // The last reply is left in the queue and so repeats.
        if (it->size() > 1)
            it->pop_front();
    } else {
        r = priceReply(target);
    }
    if (r.never)
        return;
    if (r.hangup) {
        s->disconnectFromHost();
        return;
    }
    if (r.delayMs <= 0) {
        answer(s, r);
        return;
    }
    // The client may give up during the delay and its socket be deleted; the QPointer is then null
    // and nothing is sent.
    QTimer::singleShot(r.delayMs, this, [this, p = QPointer<QTcpSocket>(s), r] {
        if (p)
            answer(p, r);
    });
}

void HttpSimServer::answer(QTcpSocket* s, const Reply& r)
{
    // Content-Length gives the whole body even when it is cut: of 100 bytes promised, 50 are sent.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error")
                      + "\r\nContent-Type: " + r.contentType + "\r\nContent-Length: " + QByteArray::number(r.body.size())
                      + "\r\nConnection: close\r\n\r\n";
    s->write(head + (r.cut ? r.body.left(r.body.size() / 2) : r.body));
    s->disconnectFromHost();
}
