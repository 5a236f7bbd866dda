#pragma once
// frmGdsHelp "상품찾기!!": the sales grid's quick goods search (F1). A short number lists goods by
// initial range or barcode part in the window itself; any other text is classified and, once the
// window has closed, handed on to the goods, partner or customer lookup (RegisterLookupFamily's
// opener runs the hand-off in the same call, so the sales screen reads both results after one
// modal call).
#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace platform {
class SpreadGrid;
}

class frmGdsHelp : public QDialog {
    Q_OBJECT
public:
    explicit frmGdsHelp(QWidget* parent = nullptr);

    QLineEdit* gdsTxt = nullptr;
    QCheckBox* ChtTgdsChk = nullptr;
    QPushButton* KeyBoarCmd = nullptr;
    QLabel* lblSelect = nullptr;
    platform::SpreadGrid* vaSpread1 = nullptr;

    // The kind (1..4) whose lookup follows the window's close, 0 for none.
    int16_t handOffKind() const { return handOff_; }
    int16_t TgdsOption = 0;

    void gdsTxt_Enter();
    void fcGdsSerch(const QString& numberText);
    void KeyBoarCmd_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool Form_KeyDown(int code);
    void ChtTgdsChk_Click();
    void HeaderBold(bool bold);

    int16_t loading_ = 0;
    int16_t handOff_ = 0;
};

// The quick goods search, the partner, customer and extra-code lookups and the go-directly box in
// the modal window registry.
void RegisterLookupFamily();
