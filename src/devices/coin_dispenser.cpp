/*
 * Asks a coin dispenser's bridge for pay-outs over a serial port, one request at a time. CoinOpen
 * must have opened the port before CoinOut can send anything. Both end in request(), which writes
 * the line, blocks until a carriage return comes back and turns a closed port, a failed write,
 * silence or an unreadable answer into the same -1.
 */
#include "devices/coin_dispenser.h"

#include "core/pos_error.h"

#include <QDeadlineTimer>

namespace platform {
namespace {

CoinDispenser* currentDispenser = nullptr;

} // namespace

SerialCoinDispenser& serialCoinDispenser()
{
    static SerialCoinDispenser d;
    return d;
}

CoinDispenser& coinDispenser() { return currentDispenser ? *currentDispenser : serialCoinDispenser(); }
void setCoinDispenser(CoinDispenser* d) { currentDispenser = d; }

int16_t SerialCoinDispenser::CoinOpen(int16_t portNo)
{
    // The old port goes first, so a failed reopening leaves port_ null and CoinOut answers -1.
    port_.reset();
    auto p = std::make_unique<CommPort>();
    p->setPorts(ports_);
    try {
        p->setCommPort(portNo);
        p->setSettings(QStringLiteral("9600,N,8,1"));
        p->setPortOpen(true);
    } catch (const PosError&) {
        return -1;
    }
    port_ = std::move(p);
    return request("OPEN\r");
}

int16_t SerialCoinDispenser::CoinOut(int16_t amount)
{
    return request("OUT " + QByteArray::number(amount) + '\r');
}

int16_t SerialCoinDispenser::request(const QByteArray& line)
{
    if (!port_ || !port_->portOpen())
        return -1;
    port_->input();   // an answer that came too late belongs to an earlier request
    try {
        port_->output(line);
    } catch (const PosError&) {
        return -1;
    }
    // The pay-out blocks the screen until the dispenser answers, as the maker's library did.
    QByteArray reply;
    QDeadlineTimer deadline(timeoutMs_);
    while (!reply.contains('\r')) {
        if (deadline.hasExpired())
            return -1;
        port_->waitForInput(int(std::max<qint64>(1, deadline.remainingTime())));
        reply += port_->input();
    }
    bool ok = false;
    // Text after the first carriage return is dropped: "-2\r" gives -2, while "40000\r" does not
    // fit 16 bits and gives -1.
    const int code = reply.left(reply.indexOf('\r')).trimmed().toInt(&ok);
    if (!ok || code < INT16_MIN || code > INT16_MAX)
        return -1;
    return int16_t(code);
}

} // namespace platform
