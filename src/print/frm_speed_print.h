#pragma once
// The quick reprint window frmSpeedPrint ("영수증 재발행 (속도용)"): the 20 latest slips of the work
// date on this terminal, newest first; Enter, the print button or a double click on a row reprints
// that slip (its stored file with the reprint banner, else rebuilt from the database) and closes
// the window. The sales screen opens it modally (Page Up) when receipt printing is on.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;

namespace platform {
class KeyPreview;
class SpreadGrid;
}

// Grid columns of the list.
enum SpeedPrintCol : int {
    SpeedColTime = 1, SpeedColChtNo = 2, SpeedColTotal = 3, SpeedColCash = 4, SpeedColCard = 5,
    SpeedColCredit = 6, SpeedColCompanyUse = 7, SpeedColDate = 8, SpeedColS1 = 9, SpeedColSlipType = 10,
    SpeedColTrsNo = 11, SpeedColTrsName = 12, SpeedColTrsPsn = 13, SpeedColCstNo = 14, SpeedColCstName = 15,
    SpeedColCstEmail = 16, SpeedColNote = 17, SpeedCols = 17
};
inline constexpr int kSpeedPrintRows = 20;

// The 17 column texts of the latest slips of the date ("yyyymmdd") on terminal posNo, read from
// the month's slips on MainConn (none when the month has no slip table). Errors reach the caller.
std::vector<QStringList> SpeedPrintList(const QString& date, int32_t posNo);

// The slip type of column 10: 1 credit, 2 company use, 4 credit collection (PctSss2 9), else 0.
int SpeedPrintSlipType(bool credit, bool companyUse, int32_t sss2);

// Reprints one listed slip: a credit collection (type 4) rebuilds with print kind 8, any other
// with kind 6. The customer and the held-slip records stay as they were. Never throws.
void SpeedPrintChit(int slipType, const QString& date, int32_t chitNo);

class frmSpeedPrint : public QDialog {
    Q_OBJECT
public:
    explicit frmSpeedPrint(QWidget* parent = nullptr);
    ~frmSpeedPrint() override;

    platform::SpreadGrid* vaSpread1 = nullptr;
    QPushButton* OkCmd = nullptr;
    QPushButton* CancelCmd = nullptr;
    QFrame* PrtOnFme = nullptr;
    QLabel* Label1 = nullptr;

    void Form_Load();
    void Form_KeyDown(int& keyCode, int& shift);
    void OkCmd_Click();
    void CancelCmd_Click();
    void vaSpread1_DblClick(int col, int row);
    // The list date, "yyyymmdd" from the work date.
    const QString& listDate() const { return listDate_; }

private:
    void buildControls();
    void PrintRow(int row);

    platform::KeyPreview* preview_ = nullptr;
    QString listDate_;
    int16_t keyBusy_ = 0;
};

// Puts the window into the sales screen's registry of modal windows.
void RegisterSpeedPrintWindow();
