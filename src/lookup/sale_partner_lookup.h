#pragma once
// frmTrsHelp "거래처코드조회": the sales screen's partner lookup. Lists TrsCode by side, order and
// initial range, finds a text in the list, and on a pick leaves the partner's key and number in
// HelpParams. Its eight labels F1..F8 set the sale's price level (SalePriceLevel) the moment
// they are chosen; two remembered options make the choice automatic.
#include "core/currency.h"

#include <QDialog>
#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
namespace platform {
class SpreadGrid;
}

class frmTrsHelp : public QDialog {
    Q_OBJECT
public:
    explicit frmTrsHelp(QWidget* parent = nullptr);
    ~frmTrsHelp() override;

    // Marks the label of level 0..7 and unmarks the others; any other index changes nothing.
    void fChkSet(int index);
    // The level whose label is marked.
    int markedLevel() const { return marked_; }

    platform::SpreadGrid* vaSpread1 = nullptr;
    QLineEdit* TrsStartTxt = nullptr;
    QPushButton* TrsSeekCmd = nullptr;
    QPushButton* KeyBoarCmd = nullptr;
    QPushButton* TrsInputCmd = nullptr;
    QPushButton* TrsCancelCmd = nullptr;
    std::array<QRadioButton*, 7> TrsHelpOpt{};   // 1..6 used
    std::array<QToolButton*, 17> RangeCmd{};     // 1..16: "가" .. "하", "A", "#"
    QCheckBox* TrsAutoChk = nullptr;
    QCheckBox* TrsPrisChk = nullptr;
    std::array<QLabel*, 8> LevelLbl{};           // by level: lblD, lblA, lblB, lblC, lblSA, lblSB, lblSC, lblJI

    void PartnerQueryRun(int order, int range);
    void FindTrsText();
    void PickPartner();
    void AutoPriceLevel();
    void ChooseLevel(int level);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    bool Form_KeyDown(int keyCode);
    bool Grid_KeyDown(int keyCode);
    bool Text_KeyDown(int keyCode);
    void OrderOption(int order);
    void SideOption(int side);
    void RangeButton(int range);
    void KeyBoarCmd_Click();
    void Cancel();
    void TextChanged(const QString& text);
    void HeaderBold(bool bold);
    void FocusList();
    void FocusText();

    int16_t trsOrder_ = 0;
    int16_t trsSide_ = 0;
    QString trsText_;
    Currency trsPsnKey_;
    int16_t trsPicked_ = 0;
    int marked_ = 0;
    // Per grid row (index 0 = row 1, the empty row): the partner's key and full number.
    std::vector<Currency> rowKeys_;
    std::vector<Currency> rowNumbers_;
};

// Puts the sales screen's lookup windows (frmTrsHelp, frmCust) and the touch keyboard in place of their placeholders.
void RegisterSaleLookups();
