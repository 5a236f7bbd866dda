#pragma once
// The card approval log viewer frmCardCancel ("카드승인조회"): this terminal's card-network
// exchanges of one date from CardLog, one grid row each, for looking up a card number, approval
// number or amount of the day. The rows come from ReadCardLogView. Approvals kept open (their sale
// not stored, their cancellation failed) are offered for cancellation from its button. Beside the
// log, the journal's notes the cashier may still act on (card_log_notes.h), the one picked
// cancelled from its own button.
#include "payment/card_log_notes.h"

#include <QDialog>
#include <QString>
#include <vector>

class QDateEdit;
class QPushButton;
namespace platform { class SpreadGrid; }

// A request row's colour (every cell).
constexpr uint32_t kCardLogRequestBack = 0x0080FFFF;

class frmCardCancel : public QDialog {
    Q_OBJECT
public:
    explicit frmCardCancel(QWidget* parent = nullptr);

    QDateEdit* dtpDate;
    platform::SpreadGrid* vaSpread1;
    QPushButton* cmdCancel;
    QPushButton* cmdOpenApproval;   // shown while approvals are kept open
    platform::SpreadGrid* vaNotes;  // the journal's notes to act on
    QPushButton* cmdNoteCancel;     // the picked note cancelled

    // The date listed, "yyyymmdd".
    const QString& queryDate() const { return queryDate_; }

    void Form_Load();
    void dtpDate_Change();
    void cmdCancel_Click();
    void ListCardLog();
    void ShowOpenApprovals();
    void cmdOpenApproval_Click();
    void ListNotes();
    void cmdNoteCancel_Click();
    // Back colour (which 0) or fore colour of one cell.
    void SetGridCellColor(int row, int col, uint32_t colour, int which);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString queryDate_;
    std::vector<NoteLine> notes_;
};

// Registers the viewer under "frmCardCancel": shown modally over the sales screen, which gets
// its grid back, enabled and focused, when the viewer closes.
void RegisterCardLogViewer();
