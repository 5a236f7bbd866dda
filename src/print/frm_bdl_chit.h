#pragma once
// The pending delivery list frmBdlChit: this terminal's open delivery holds, newest first, each
// with its date, time, total and the name of its largest line. Enter, the OK button or a double
// click recalls the picked hold into the delivery-hold records (BctChtNo of BdlChitRec not 0
// tells the sales screen to load it); Esc and the cancel button close without a recall. Every
// showing starts from no recalled hold, so a window closed without a recall leaves no hold
// number behind. A failed query is shown.
#include <QDialog>

class QPushButton;
namespace platform {
class KeyPreview;
class SpreadGrid;
}

class frmBdlChit : public QDialog {
    Q_OBJECT
public:
    explicit frmBdlChit(QWidget* parent = nullptr);

    platform::SpreadGrid* vaSpread1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void Form_Load();
    // Recalls the hold of the list row (an empty row recalls nothing) and closes the window.
    void RecallBdlChit(int col, int row);

private:
    void Form_KeyDown(int& keyCode, int& shift);
    platform::KeyPreview* preview_ = nullptr;
};

// Puts the two delivery windows into the sales screen's registry of modal windows.
void RegisterDeliveryWindows();
