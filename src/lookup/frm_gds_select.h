#pragma once
// The pack chooser frmGdsSelect: up to 60 buttons in six groups of ten, one goods item or pack
// each, filled from the statement in GdsSelectResult.SelectSql; pressing a button that holds a
// goods key leaves it in GdsSelectResult.SelectKey. And the key list frmKeylist: the goods items
// that share one shortcut-key number, Enter picks the current one. WindowKeyChooser shows both
// as the goods lookups' chooser.
#include "slips/key_choosers.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QPushButton;
class QTableWidget;
class Recordset;

constexpr int kPackButtons = 60;

// One button's caption and tag (the goods key as text); filled when a row landed on it.
struct PackButtonFill {
    QString caption;
    QString tag;
    bool filled = false;
};
// The buttons 1..60 (entry 0 unused) from the rows of the statement, in the rows' order: the row's
// Key2Pack names the button (0 goes to 1), a later row on the same button wins, a pack above 60
// has no button.
std::array<PackButtonFill, kPackButtons + 1> PackButtonsFromRows(Recordset& rs);

class frmGdsSelect : public QDialog {
    Q_OBJECT
public:
    explicit frmGdsSelect(QWidget* parent = nullptr);
    QPushButton* GdsNameCmd(int index) const { return buttons_.at(std::size_t(index)); }
    int16_t SelectGroup() const { return selectGroup_; }
    // False when the statement failed; the error has been shown and nothing can be picked.
    bool loaded() const { return loaded_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Form_Load();
    void FillPackButtons();
    bool Form_KeyDown(int keyCode);
    bool Form_KeyPress(QChar c);
    void GdsNameCmd_GotFocus(int index);
    void GdsNameCmd_Click(int index);
    void CloseGdsSelect();
    void focusButton(int index);

    std::array<QPushButton*, kPackButtons + 1> buttons_{};
    int16_t selectGroup_ = 1;
    bool loaded_ = false;
};

class frmKeylist : public QDialog {
    Q_OBJECT
public:
    explicit frmKeylist(const std::vector<KeyListItem>& items, QWidget* parent = nullptr);
    QTableWidget* vaSpread1() const { return grid_; }
    // The goods key picked; 0 when closed with Esc.
    Currency picked() const { return picked_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void pickCurrent();
    std::vector<KeyListItem> items_;
    QTableWidget* grid_ = nullptr;
    Currency picked_;
};

// The real windows, modal.
class WindowKeyChooser : public KeyChooser {
public:
    void showGdsSelect() override;
    Currency showKeylist(const std::vector<KeyListItem>& items) override;
};
