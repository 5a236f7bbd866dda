#pragma once
// The card approval log viewer's reading of CardLog: one row per logged exchange of this terminal
// on a date, its text read as network message fields cut at FS. Two networks have a known
// layout (3 and 5); the rows of the others show their logged text as it is.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct CardLogViewRow {
    std::array<QString, 7> cells;   // the viewer's columns 1 to 7, as written into the grid
    bool request = false;           // kinds 0 and 2: the row is painted
};

// The kinds the viewer lists: approval request and reply, cancel request and reply.
enum CardLogViewKind : int16_t { kViewApprovalRequest = 0, kViewApprovalReply = 1, kViewCancelRequest = 2,
                                 kViewCancelReply = 3 };

// The cells of one CardLog row of `kind` with the text `data`. A field the text lacks reads as
// "" (a trace row holds a tag and an amount, no message fields); a card number is masked. On a
// network without a layout the text, NULs removed and trimmed, goes into column 7.
CardLogViewRow CardLogViewLayout(int16_t vanKind, int16_t kind, const QString& data);

// This terminal's (giSetPosNo) rows of kinds 0 to 3 of the date "yyyymmdd" on PosConn, by time,
// then kind, then number, laid out for the terminal's network. Database errors reach the caller.
std::vector<CardLogViewRow> ReadCardLogView(const QString& date);
