/*
 * Turns the journal's notes into display rows and acts on the row the cashier picks. Loading pairs
 * each note with six texts, and the note travels with its row, so the pick is judged by the state
 * read at load time. That state decides the path: an open approval goes straight to cancellation,
 * a cancellation already asked or given only brings a message, and an unanswered request must
 * first be turned into an open approval in the journal.
 */
#include "payment/card_log_notes.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/values.h"
#include "journal/journal_cancels.h"
#include "payment/approval_cancel.h"
#include "platform/services.h"
#include "van/van_steps.h"

namespace {

const QString kTitle = QStringLiteral("승인취소");

QString StateText(journal::NoteState state)
{
    switch (state) {
    case journal::NoteState::Open: return QStringLiteral("미취소 승인");
    case journal::NoteState::CancelAsked:
    case journal::NoteState::CancelAskedTold: return QStringLiteral("취소 여부 모름");
    case journal::NoteState::CancelGiven:
    case journal::NoteState::CancelGivenTold: return QStringLiteral("취소됨, 반품 미저장");
    // Requested and Told land here, as does any state not named above; CancelPickedNote's default
    // branch treats the same states as unanswered requests.
    default: return QStringLiteral("승인 여부 모름");
    }
}

bool IsCancel(journal::NoteState state)
{
    return state == journal::NoteState::CancelAsked || state == journal::NoteState::CancelAskedTold || state == journal::NoteState::CancelGiven || state == journal::NoteState::CancelGivenTold;
}

// Date "20240305" with time "140709" gives "2024.03.05 14:07:09". A date that is not 8 characters
// long is shown as it stands, and a time that is not 6 is left out.
QString TimeText(const OpenApprovalRow& r)
{
    const QString d = r.Date;
    const QString t = r.Approval.NoteTime;
    const QString day = d.size() == 8 ? d.left(4) + u'.' + d.mid(4, 2) + u'.' + d.right(2) : d;
    return t.size() == 6 ? day + u' ' + t.left(2) + u':' + t.mid(2, 2) + u':' + t.right(2) : day;
}

// An answer the cashier typed, trimmed; nullopt when the box was closed or left empty.
std::optional<QString> Typed(const QString& prompt)
{
    const std::optional<QString> v = platform::InputBox(prompt, kTitle);
    if (!v || v->trimmed().isEmpty())
        return std::nullopt;
    return v->trimmed();
}

} // namespace

std::vector<NoteLine> ReadNoteLines()
{
    std::vector<NoteLine> out;
    for (const NoteToSettle& n : LoadNotesToSettle()) {
        const PendingApprovalRec& a = n.Row.Approval;
        NoteLine l;
        l.Note = n;
        // The order must match the columns listed at NoteLine::cells, since the texts carry no
        // labels of their own.
        l.cells = {ApprovalKindName(a) + (IsCancel(n.State) ? QStringLiteral(" 취소") : QStringLiteral(" 승인")), VanName(a.VanGbn),
                   FmtMoney(a.Amount, 0), TimeText(n.Row), a.ApprovalNo.trimmed(), StateText(n.State)};
        out.push_back(l);
    }
    return out;
}

void CancelPickedNote(const NoteLine& line)
{
    // A copy, because an approval number and date typed below are written into it before it is
    // handed on.
    OpenApprovalRow row = line.Note.Row;
    switch (line.Note.State) {
    case journal::NoteState::Open:
        CancelOpenApproval(row);
        return;
    case journal::NoteState::CancelAsked:
    case journal::NoteState::CancelAskedTold:
        platform::MsgBox(QStringLiteral("취소를 요청하였으나 응답을 받지 못해 취소되었는지 알 수 없습니다. 다시 취소하지 않으니 "
                                        "카드사(VAN사)에 확인하십시오."),
                         platform::vbExclamation, kTitle);
        return;
    case journal::NoteState::CancelGiven:
    case journal::NoteState::CancelGivenTold:
        platform::MsgBox(QStringLiteral("승인은 이미 취소되었습니다. 원래 전표를 반품하면 반품이 저장됩니다."), platform::vbInformation,
                         kTitle);
        return;
    default:
        break;
    }
    // A request whose answer never came: cancelled only with the approval the network named.
    PendingApprovalRec& a = row.Approval;
    // A request that already has its number skips the questions. Answering no, or leaving either
    // box empty, ends here with the journal untouched.
    if (a.ApprovalNo.trimmed().isEmpty()) {
        if (platform::MsgBox(QStringLiteral("승인 여부를 알 수 없는 요청입니다.\r\n") + ApprovalKindName(a) + u' ' + ApprovalLine(a)
                                 + QStringLiteral("\r\n카드사(VAN사)에서 승인되었다고 확인하였으면 [예]를 누르고 승인번호와 승인일자를 "
                                                  "입력하십시오."),
                             platform::vbYesNo | platform::vbQuestion, kTitle)
            != platform::vbYes)
            return;
        const std::optional<QString> no = Typed(QStringLiteral("승인번호를 입력하십시오."));
        if (!no)
            return;
        const std::optional<QString> date = Typed(QStringLiteral("승인일자를 입력하십시오. (YYMMDD)"));
        if (!date)
            return;
        a.ApprovalNo = *no;
        a.ApprovalDate = *date;
    }
    // The journal is changed before the cancellation starts, so a failed write stops here with
    // nothing cancelled. FillNote gets the two states it may start from; false means the note was
    // no longer waiting, as when the list on screen is stale.
    try {
        // The note becomes an open approval with the approval it names: the offer's cancellation.
        if (!FillNote(row.Date, row.Seq, {journal::NoteState::Requested, journal::NoteState::Told}, a, journal::NoteState::Open)) {
            platform::MsgBox(QStringLiteral("이 요청은 이미 처리되었습니다. 목록을 다시 확인하십시오."), platform::vbInformation, kTitle);
            return;
        }
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("승인 기록을 바꾸지 못해 취소하지 않았습니다. 다시 시도하십시오."), QStringLiteral("FillNote"), e, kTitle,
                    platform::vbCritical);
        return;
    }
    // The row now carries the typed number and date, since `a` refers into it.
    CancelOpenApproval(row);
}
