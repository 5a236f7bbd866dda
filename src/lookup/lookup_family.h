#pragma once
// What the lookup windows TrsHelpFrm, CstHelpFrm and ExtHelpFrm share: the load and unload steps
// (guard, design and saved column widths, fixed size), the guard check at activation, the
// navigation buttons, the find in the list, the width reset, the pick and the cancel. Each window
// gives its grid, its search box, its query and its pick.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
namespace platform {
class SpreadGrid;
}

class LookupHelpForm : public QDialog {
    Q_OBJECT
public:
    // name: the window's name, also the grid name of its saved widths.
    LookupHelpForm(const QString& name, QWidget* parent);

    platform::SpreadGrid* vaSpread1 = nullptr;
    QPushButton* InitColsRtn = nullptr;   // "초기"

    // Navigation; nothing happens on an empty grid.
    void MoveHome();
    void MoveEnd();
    void MoveUp();
    void MoveDown();
    void MovePageUp();    // 18 rows up
    void MovePageDown();  // 18 rows down
    // The first row after the active one whose line (the trimmed texts of cols, each followed by a
    // blank) holds text exactly; it becomes active in activeCol. Without a match nothing moves.
    void FindInList(const QString& text, const std::vector<int>& cols, int activeCol);
    // Asks, then sets every column back to the width it had before the saved ones were applied.
    void InitColsRtn_Click();
    // Pick: PickRow copies the active row into HelpParams; the window closes only when it did.
    void Pick();
    void Cancel();
    // Makes row active with its cell in column 1.
    void MakeActive(int row);
    void FocusGrid();

    void done(int r) override;

protected:
    // Steps 1 to 3 of the load: guard and result down, design and saved widths, fixed size.
    void FamilyLoad();
    // Copies the active row into the result fields; false when there is none (or it is empty).
    virtual bool PickRow() = 0;
    // Activation after the guard check: the go-directly box when the window opened into it.
    virtual void ActivatedWithoutGuard() {}
    // The window's own part of the unload, before the widths are saved.
    virtual void UnloadStep() {}
    // A key pressed in the grid or in the search box (Windows key code); true when it was used.
    virtual bool GridKeyDown(int) { return false; }
    virtual bool TextKeyDown(int) { return false; }
    // The six navigation buttons "처음" .. "끝에", named prefix + "HomeCmd" .. "EndCmd".
    QHBoxLayout* MakeNavButtons(const QString& prefix);
    // Puts a search box's edit colours on (focus in) and off.
    void WatchSearchBox(QLineEdit* box);

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

    QString name_;
    int16_t closingWithPick_ = 0;

private:
    std::vector<double> designWidths_;
    QLineEdit* searchBox_ = nullptr;
    QSize designSize_;
};
