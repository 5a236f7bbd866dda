#pragma once
// The coin dispenser, behind the two calls the program makes of it: CoinOpen at login and
// CoinOut for each pay-out. CoinOut takes the amount in won and answers
//   -1 not done (try again), -2 amount refused, -3/-4 (ignored by the program),
//   a positive value: the dispenser paid that much less than asked, 0: done.
//
// SerialCoinDispenser talks to the dispenser's serial bridge with one ASCII line per request:
//   "OPEN\r" -> "<code>\r", "OUT <amount>\r" -> "<code>\r", codes as above.
// No answer within the bound counts as -1.
#include "devices/comm_port.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class CoinDispenser {
public:
    virtual ~CoinDispenser() = default;
    virtual int16_t CoinOpen(int16_t portNo) = 0;
    virtual int16_t CoinOut(int16_t amount) = 0;
};

class SerialCoinDispenser;

// The installed dispenser: the serial one unless a test installs another.
CoinDispenser& coinDispenser();
void setCoinDispenser(CoinDispenser* d);   // nullptr restores the serial one
SerialCoinDispenser& serialCoinDispenser();

class SerialCoinDispenser : public CoinDispenser {
public:
    explicit SerialCoinDispenser(int replyTimeoutMs = 3000) : timeoutMs_(replyTimeoutMs) {}
    // Where CoinOpen finds its port number; the default ports until set.
    void setPorts(const PortMap& ports) { ports_ = ports; }
    // Closes the port; CoinOut answers -1 until the next CoinOpen.
    void close() { port_.reset(); }
    // Opens the port (9600,N,8,1) and asks the bridge; -1 when the port cannot be opened.
    int16_t CoinOpen(int16_t portNo) override;
    // -1 when the port is not open or no answer came in time.
    int16_t CoinOut(int16_t amount) override;

private:
    int16_t request(const QByteArray& line);
    PortMap ports_;
    std::unique_ptr<CommPort> port_;
    int timeoutMs_;
};

} // namespace platform
