#pragma once
// Name resolution as a probe of whether the network is reachable: callers resolve a card-network
// operator's web host and compare the answer with "No DNS Entry".
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

inline constexpr auto kNoDnsEntry = u"No DNS Entry";
inline constexpr int kHostNameLength = 64;

// What the system resolver says about a name: the first IPv4 address of its entry, no entry, or
// the resolver's socket-error value.
struct HostAnswer {
    enum Kind { Found, NoEntry, SocketError } kind = NoEntry;
    std::array<uint8_t, 4> address{};  // network order, first byte first
};
using HostResolver = std::function<HostAnswer(const QString& name)>;

// Installs a resolver in place of the system's (tests); an empty one restores the system's.
void SetHostResolver(HostResolver resolver);

// Pads `name` in place with NUL characters to 64 and resolves it: the dotted address, "No DNS
// Entry" when the resolver knows no entry (or cannot be reached), "" for its socket-error value.
// A name longer than 64 characters throws PosError.
QString ResolveHost(QString& name);

// "10.0.0.254" for the bytes 10, 0, 0, 254.
QString IpToText(const std::array<uint8_t, 4>& bytes);
