#pragma once
// Every round trip to a PostgreSQL server waits a bounded time for its answer. The driver and the
// client library wait as long as the network lets them: a link black-holed by a router, a relay or a
// hung server held the till for good. So each statement is watched while its answer is awaited:
// when none has come within the bound, the link's socket is shut, the call under way fails as a
// lost link, and every later statement on the link fails at once; the caller takes the road of a
// lost link (offline, the open transaction rolled back on the server or its COMMIT in doubt). The
// server ends a statement that runs past the bound itself (the session's statement limit), a little
// before the terminal stops waiting, so that it does not go on holding its locks.
#include <QSqlDatabase>
#include <QString>

// How long one statement may run on the server. The slowest statements of a store's day fit
// under it with room (measured at a store of 1,000,000 goods: bench/README.md, the bound of a
// round trip). The terminal waits kAnswerTravelMs more for the answer to arrive.
inline constexpr int kServerAnswerMs = 120000;
inline constexpr int kAnswerTravelMs = 2000;
int ServerAnswerMs();
// The bound of a round trip as the terminal waits it: the statement's limit and the travel.
int AnswerWaitMs();
// Test seam: the statement limit of links opened from now on and the wait of every round trip
// from now on (the travel a quarter of it, at most kAnswerTravelMs); 0 gives the defaults back.
void SetServerAnswerWait(int ms);

// The socket of a PostgreSQL link (-1 for any other).
int ServerSocket(const QSqlDatabase& db);

// Watches one round trip on the link of socket (nothing when it is -1) from its construction to
// its end. The text names the statement for LongestServerAnswer.
class ServerAnswerWatch {
public:
    explicit ServerAnswerWatch(int socket, const QString& sql = QString());
    ~ServerAnswerWatch();
    ServerAnswerWatch(const ServerAnswerWatch&) = delete;
    ServerAnswerWatch& operator=(const ServerAnswerWatch&) = delete;
    // True when the bound passed and the link was shut.
    bool expired() const;

    struct Slot;

private:
    Slot* slot_ = nullptr;
};

// Ends the thread that watches the round trips (a process about to fork must have no other
// thread); the next watch starts it again.
void StopServerAnswerWatch();

// True when the innermost round trip this thread watches has passed its bound (its link shut):
// the failure at hand is a late answer, not the server's.
bool AnswerLate();

// The longest round trip watched in this process and its statement: what the bound must cover
// (benchmarks print it); Reset starts it again.
struct LongestAnswer {
    qint64 ms = 0;
    QString sql;
};
LongestAnswer LongestServerAnswer();
void ResetLongestServerAnswer();
