#pragma once
// What a KICC request is given besides its text: the exchange's four time-outs, and the error
// numbers a failed exchange raises (the request object's own).
namespace van {

// The request object's four time-outs in milliseconds (resolve, connect, send, receive).
struct KiccTimeouts {
    int resolveMs = 0;
    int connectMs = 60000;
    int sendMs = 30000;
    int receiveMs = 30000;
    // The time-outs the card approval and the cheque check ask for.
    static KiccTimeouts Requested() { return {60000, 60000, 60000, 60000}; }
    // When a request asks for none: the request object's own (no resolve; connect 60 s, send and
    // receive 30 s).
    static KiccTimeouts Defaults() { return {}; }
    // The longest the whole exchange may take.
    int totalMs() const { return resolveMs + connectMs + sendMs + receiveMs; }
};

constexpr long kErrKiccTimeout = 12002;       // the operation timed out
constexpr long kErrKiccCannotConnect = 12029; // the connection could not be established
constexpr long kErrKiccConnectionLost = 12030;// the connection was ended abnormally

} // namespace van
