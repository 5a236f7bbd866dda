#pragma once
// The journal's notes beside the card log (frmCardCancel): each request the cashier may still have
// to act on, as the note has it (card or cash receipt, approval or cancellation, the network, the
// amount, when it was asked, the approval number when known, where it stands), and the one picked
// cancelled through the journal's cancellation of an open approval: no other road to the network.
#include "journal/journal_notes.h"

#include <QString>
#include <array>
#include <vector>

class QWidget;

struct NoteLine {
    std::array<QString, 6> cells;   // 구분, 카드사, 금액, 요청시각, 승인번호, 상태
    NoteToSettle Note;
};

// The notes to act on, oldest first. Errors reach the caller.
std::vector<NoteLine> ReadNoteLines();

// The note picked: an open approval is cancelled; a request whose answer never came is cancelled
// once the cashier gives the approval number and date the network named (they are written into its
// note first, as an open approval); the others are told why they are not cancelled here.
void CancelPickedNote(const NoteLine& line);
