#pragma once
// What the lookup windows TrsHelpFrm, CstHelpFrm and ExtHelpFrm share: the load and unload steps
// (guard, design and saved column widths, fixed size), the guard check at activation, the
// navigation buttons, the find in the list, the width reset, the pick and the cancel. Each window
// gives its grid, its search box, its query and its pick.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace platform {
class SpreadGrid;
}

// A button of a lookup window: named, never the dialog's default, with its tip.
QPushButton* LookupButton(QWidget* parent, const char* name, const QString& caption, const QString& tip = QString());
// A named check box of a lookup window.
QCheckBox* LookupCheck(QWidget* parent, const char* name, const QString& caption);
// Radio options named namePattern with their number (first, first + 1, ...), in a new group box
// of owner (named boxName when given) added to row, each kept in store[number]; an option runs
// chosen(number) when it becomes selected, by mouse, key or code.
QGroupBox* LookupOptions(QWidget* owner, QHBoxLayout* row, std::initializer_list<const char16_t*> captions,
                         const QString& namePattern, int first, QRadioButton** store,
                         const std::function<void(int)>& chosen, const QString& boxName = QString());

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
    // The search box's keys are the family's: Esc cancels, Enter finds, F2 and F3 move up and down
    // and keep the box, F4 and Page Down pick.
    virtual bool GridKeyDown(int code) { return ListKeyDown(code); }
    virtual bool TextKeyDown(int code);
    // The grid keys every member has: Esc cancels, Enter picks, Home and End.
    bool ListKeyDown(int code);
    // The six navigation buttons "처음" .. "끝에", named prefix + "HomeCmd" .. "EndCmd".
    QHBoxLayout* MakeNavButtons(const QString& prefix);
    // The search row: " 찾아보기" (Label1), the search box and "찾기", named prefix + "StartTxt" and
    // prefix + "SeekCmd"; the window adds its own buttons after them.
    QHBoxLayout* MakeSearchRow(const QString& prefix, QLineEdit*& box, QPushButton*& seek);
    // The grid's columns: their headers, and their widths (0 keeps the grid's own width).
    void SetColumns(std::initializer_list<const char16_t*> headers, std::initializer_list<double> widths);
    // The bottom row: the navigation buttons (navPrefix), "초기", and "선택", "확인" and "취소"
    // named pickPrefix + "EnterCmd", "InputCmd" and "CancelCmd". The first two and a double click
    // in the grid pick, the third cancels.
    QHBoxLayout* MakePickRow(const QString& navPrefix, const QString& pickPrefix, QPushButton*& enter,
                             QPushButton*& input, QPushButton*& cancel);
    // Puts a search box's edit colours on (focus in) and off; find is its Enter.
    void WatchSearchBox(QLineEdit* box, std::function<void()> find);

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

    QString name_;
    int16_t closingWithPick_ = 0;

private:
    std::vector<double> designWidths_;
    QLineEdit* searchBox_ = nullptr;
    std::function<void()> find_;
    QSize designSize_;
};
