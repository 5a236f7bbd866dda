#pragma once
// The closing window frmTerminate ("영업마감 내역"): the logged-in cashier's open closing (float,
// cash drops, sales by tender, collections, returns, goods sold and the derived balances), its
// clock, and the commands of the closing. F1 float, F3 float log, M cash counter, F6 reset and Esc
// are its own; F2 drops, F4/F5 interim closings and F7's options dialog and printers open through
// the modal-window registry. The sales screen's "영업마감" opens it modally.
#include "closing/closing_report.h"
#include "slips/closing_totals.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

class AmountBox;
class QLabel;
class QPushButton;
class QTimer;

namespace platform {
class KeyPreview;
class SpreadGrid;
}

// Grid columns of the goods sold.
enum ClosingGoodsCol : int {
    GoodsColBarcode = 1, GoodsColName = 2, GoodsColSu = 3, GoodsColGum = 4, GoodsColKey = 5, GoodsColSel1 = 6,
    GoodsCols = 6
};

// Registry names of the windows the commands open.
inline constexpr auto kMidGumWindow = u"frmMidInput";        // F2 cash drops (also code 4000)
inline constexpr auto kTemLoadWindow = u"frmTemLoad";        // F4 interim-closing recall
inline constexpr auto kTemSaveWindow = u"frmTemSave";        // F5 interim-closing save
inline constexpr auto kSelPrintWindow = u"frmSelPrint";      // F7 report options

// The report printer F7 runs after the options dialog's print button: live or recalled closing
// ("TemChitLoad"), standard or summary layout ("PosSalePrn8").
QString ClosingReportPrinter(bool recalled, bool summary);

// Work run at the very start of the closing, before the window reads its months and totals (the
// terminal's slips missing locally are copied down from the main database here). Its failure is
// shown and the closing goes on with what the local database holds. Empty to remove.
using ClosingStartWork = std::function<void()>;
void SetClosingStartWork(ClosingStartWork work);

class frmTerminate : public QDialog {
    Q_OBJECT
public:
    explicit frmTerminate(QWidget* parent = nullptr);
    ~frmTerminate() override;

    // Header.
    QLabel* lblSaNo = nullptr;
    QLabel* lblSaName = nullptr;
    QLabel* lblLoad = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblTime = nullptr;
    platform::SpreadGrid* vaSpread1 = nullptr;
    // The 26 value boxes.
    AmountBox *txtInitGum = nullptr, *txtMidGum = nullptr, *txtPctHab = nullptr, *txtPctMoney = nullptr,
              *txtPclJa = nullptr, *txtPclTa = nullptr, *txtPctCard = nullptr, *txtPctOiSang = nullptr,
              *txtPctCSobi = nullptr, *txtPclGum05 = nullptr, *txtPclGum06 = nullptr, *txtOiReturn = nullptr,
              *txtOiMoney = nullptr, *txtOiCard = nullptr, *txtNowMoney = nullptr, *txtRealMoney = nullptr,
              *txtRealCard = nullptr, *txtRealSang = nullptr, *txtBanSu = nullptr, *txtBanGum = nullptr,
              *txtPctGum = nullptr, *txtPctBuga = nullptr, *txtPctNtx = nullptr, *txtCmsSu = nullptr,
              *txtCmsGum = nullptr, *txtDcGum = nullptr;
    QPushButton *cmdInitGum = nullptr, *cmdMidGum = nullptr, *cmdLogView = nullptr, *cmdLoad = nullptr,
                *cmdSave = nullptr, *cmdDelete = nullptr, *cmdPrint = nullptr, *cmdCoinComp = nullptr,
                *cmdExit = nullptr;
    QTimer* tmrTime = nullptr;

    // What the closing report, the reset and the interim closings read.
    ClosingMonthsRec ClosingMonths;
    QString WorkDateText;
    QString FloatDate;
    QString FloatTime;
    std::vector<MidGumEntry> MidGumList;   // drop n (from 1) is MidGumList[n - 1]

    void Form_Load();
    // Live state ("O"): the four queries; recalled interim closing ("L"): nothing.
    void Form_Activate();
    void Form_KeyDown(int& keyCode, int& shift);
    void tmrTime_Timer();

    // The four queries. A failing one shows its error titled with its name and leaves the totals
    // marked invalid until it runs through again.
    void fcPanGdsSerch();
    void fcInitGumSerch();
    void fcOiReturnSerch();
    void fcPanChitSerch();
    bool totalsValid() const { return failed_.isEmpty(); }
    // The month slots of the closing were read (at load, or again at an activation after a failure).
    bool monthsLoaded() const;

    // The same four over the slips of a saved interim closing, with its saved float figures; the
    // discount box sums the closing's own slips.
    void fcTemPanGdsSerch(const QString& temDate, int32_t temChtNo);
    void fcTemInitGumSerch(const QString& temDate, int32_t temChtNo);
    void fcTemOiReturnSerch(const QString& temDate, int32_t temChtNo);
    void fcTemPanChitSerch(const QString& temDate, int32_t temChtNo);

    // The boxes as shown, each read with the decimal amount reader (plain: the reader that stops
    // at the decimal point).
    TerminateTotals shownTotals(bool plain = false) const;

    void cmdInitGum_Click();
    void cmdMidGum_Click();
    void cmdLogView_Click();
    void cmdLoad_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();
    void cmdCoinComp_Click();
    void cmdExit_Click();

    // The closing report on the receipt printer, from the window as it stands. A failure (port,
    // query) is shown; the port is released and the window stays usable.
    ClosingReportInput reportInput() const;
    void PrintTerminate();
    void PrintTerminateSum();
    void PrintTemTerminate();
    void PrintTemTerminateSum();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildControls();
    // With no window manager nobody else gives the window the keyboard.
    void takeFocus();
    void writeBox(AmountBox* box, Currency value);
    // Opens a registered window over this one, then activates this one again.
    void openChild(const QString& name);
    bool runStep(const char* name, const std::function<void()>& step);
    static constexpr const char* kMonthsStep = "ClosingMonths";
    bool loadMonths();
    // A recalled interim closing gives way to the live one (setting, mark, boxes and grid); false,
    // after its message titled title, when the setting cannot be written.
    bool leaveRecalled(const QString& title);
    // The four queries' display, for the live closing (recalled null) or a saved one.
    void showGoods(const char* name, const InterimKey* recalled);
    void showFloat(const char* name, const FloatTotals& f, bool withDrops);
    void showCollections(const char* name, const InterimKey* recalled);
    void showSlipSums(const char* name, const InterimKey* recalled);
    // The reset after the password: send, close, recompute, purge, last audit row.
    void runReset(Currency initGum, Currency pctHab, Currency nowMoney);
    void printReport(ClosingReportKind kind);

    platform::KeyPreview* preview_ = nullptr;
    QSet<QString> failed_;
    bool activated_ = false;
};

// Puts frmTerminate into the sales screen's registry of modal windows.
void RegisterClosingWindows();

// Puts the report options and the four report printers into the registry (part of the above).
void RegisterClosingReportWindows();
