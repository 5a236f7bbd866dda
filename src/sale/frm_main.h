#pragma once
// The sales screen: the terminal's main window from the login to the end of the run. The window
// holds its controls and forwards its events; the work is in the routines beside it
// (screen_load, screen_ports, screen_commands, work_date, sale_clear, account_panel,
// customer_panel).
#include "sale/screen_ports.h"
#include "screen/written_sale.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QProgressBar;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace platform { class SpreadGrid; class WaitLine; }

// Cleared by the login window; set by the sales screen's first activation, which runs its
// one-time work only while it is 0.
extern int16_t SalesScreenActivated;

// The design caption, before the program's version is appended.
inline constexpr auto kMainCaption = u"POS 판매 for Windows (IC) ";
// The caption with the version: "POS 판매 for Windows (IC) [V.8.0.0]".
QString MainCaption();

class frmMain : public QWidget, public SalesScreenLink {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // What the windows it opens hand back and read (frm_main_links.cpp).
    void SaleWritten(const WrittenSale& sale) override;
    platform::CommPort* PoleDisplayPort() override;
    QLabel* CustomerBankLabel() override;
    void GridBackInUse() override;
    platform::SpreadGrid& SalesGrid() override;

    // The sales grid and the modify panel's grid.
    platform::SpreadGrid* vaSpread1;
    platform::SpreadGrid* vaSpread2;
    // Serial ports, the polling timer and the scanner mode.
    ScreenPorts ports;
    platform::PosTimer Timer1;

    // Status and header.
    QLabel* lblDate;
    QLabel* lblSaName;
    QLineEdit* txtPosNo;
    QLabel* lblLine;
    QLabel* lblVan;
    QLabel* lblPosSpeedWait;
    QLabel* lblNow;
    QLabel* lblTime;
    QLabel* Image1;
    QLabel* Label7;
    QLabel* lblHabGum;
    QLabel* CwtStatLbl;
    // Work date.
    QDateEdit* dtpWrkDate;
    QPushButton* cmdDateSet;
    // Price level and switches.
    QComboBox* Combo1;
    QPushButton* cmdHalin;
    QPushButton* cmdCoin;
    QPushButton* cmdPrint;
    QPushButton* cmdOIPrnSu;
    QLabel* lblOIPrnSu;
    // Options.
    QCheckBox* chkDanga;
    QCheckBox* chkMisuNotPrn;
    QCheckBox* chkPrintBar;
    QCheckBox* chkCstAll;
    // The sale period and whether it runs today.
    QLabel* lblSaleDate;
    // Customer-server link and code receive.
    QLabel* TotPointLbl;
    QPushButton* CstCcCmd;
    QLabel* CstCcLbl;
    QPushButton* CmdCC;
    QGroupBox* PanDeltFme;
    QLabel* PosWaitMsgLbl;
    QProgressBar* PanDeltPrg;   // how far the purge is
    // Command row.
    QPushButton* cmdTrsMast;
    QPushButton* Command1;
    QPushButton* Command4;
    QPushButton* cmdTerMinate;
    QPushButton* cmdRebuild;
    QPushButton* cmdHelp;
    QPushButton* cmdExit;
    // Help frame.
    QGroupBox* fraHelp;
    QPlainTextEdit* txtHelp;
    QPushButton* fraExitCmd;
    QLineEdit* PanDcTxt;
    // Slip-kind marks.
    QLabel* lblWait;
    QLabel* lblCard;
    QLabel* lblOiip;
    QLabel* lblBdl;
    // The return mark: coloured while new lines are return lines (F12).
    QLabel* lblBanKey;
    // Account panel.
    QLineEdit* txtTrsNo;
    QPushButton* TrsHelpCmd;
    QLabel* lblTrsName;
    QLabel* lblTrsPsn;
    // The balance frame: "현재미수:", the balance and the ledger button; online, real accounts only.
    QGroupBox* frmTrsMast;
    QLabel* lblTrsMisu;
    // Customer labels.
    QLabel* lblCcdNo;
    QLabel* lblCcdName;
    QLabel* lblCcdComp;
    QLabel* lblCcdStat;
    QLabel* lblCcdDegree;
    QLabel* lblCcdBarcode;
    QLabel* lblCcdTele;
    QLabel* lblCcdHp;
    QLabel* lblCcdBank;
    QLabel* lblCcdJuso;
    QLabel* lblCcdVelda;
    QLabel* lblCcdJumsu;
    QLabel* lblCcdLpDate;
    // Membership service.
    QPushButton* OneMoaCmd;
    QLabel* OneMoaNoLbl;
    QLabel* OneMoaNameLbl;
    QLabel* OneMoaPointLbl;
    // Entry panels, hidden until used, and the modify-slip panel.
    QGroupBox* fraCard;
    QGroupBox* fraChtNo;
    QGroupBox* fraCST;
    QGroupBox* fraTrs;
    QGroupBox* fraNumber;
    QGroupBox* fraOneMoa;
    QLineEdit* txtOneMoa;
    QGroupBox* fraChtNoX;
    QRadioButton* ChtWrite0Opt;
    QRadioButton* ChtWrite1Opt;
    // The customer search panel (in fraCST): the search box, the five kinds (1..5; 0 unused) and
    // the hint.
    QLineEdit* txtCstNo;
    std::array<QRadioButton*, 6> CstSeltOpt{};
    QLabel* CstSeekLbl;
    QLabel* CstSeltLbl;
    // Small entry boxes: the goods-edit password and the hand scanner.
    QLabel* lblNumber;
    QLineEdit* txtNumber;
    QGroupBox* BarScanFme;
    QLineEdit* BarScanTxt;
    // The recall panels' boxes, and the modify panel's buttons and labels (recall_panels).
    QLineEdit* txtChtNo;
    QLineEdit* txtCommitNo;
    QLineEdit* txtChtNoX;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QPushButton* cmdExt;
    QLabel* CwtChtDateLbl;
    QLabel* CwtChtNoLbl;
    QLabel* CwtChtHabLbl;
    QLabel* CwtChtMoneyLbl;
    QLabel* CwtChtCardLbl;
    QLabel* CwtChtOisangLbl;
    QLabel* CwtChtSobiLbl;
    QLabel* CwtTrsNoLbl;
    QLabel* CwtTrsNameLbl;
    QLabel* CwtTrsPsnLbl;
    QLabel* CwtCstNoLbl;
    QLabel* CwtCstBarLbl;
    QLabel* CwtCstNameLbl;
    QLabel* CwtCstCompLbl;
    // Sale totals: item count, discount, supply value, tax-free total, VAT, quantity sum.
    QLabel* lblSuSum;
    QLabel* lblDCSum;
    QLabel* lblKongSum;
    QLabel* lblNtxSum;
    QLabel* lblBugaSum;
    QLabel* lblSuHab;

    // Members of the screen.
    QString ScannerBuffer;
    int16_t GridHasFocus = 0;
    int16_t CstPickSource = 1;

    // Probes the main connection; shows "오프라인" when the probe switched the terminal offline.
    void CheckOnline();
    // The scanner switches around modal windows and long steps.
    void ScannerPortOpen() { ports.ScannerPortOpen(); }
    void ScannerPortClose() { ports.ScannerPortClose(); }
    void ScanTimerOn() { ports.ScanTimerOn(); }
    void ScanTimerOff() { ports.ScanTimerOff(); }
    // Gives the sales grid the keyboard focus; a grid that cannot take it is left alone.
    void FocusGrid();
    // Shows the work date in the picker without raising its change.
    void ShowWorkDate(const QDate& d);

public slots:
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void cmdHalin_Click();
    void Combo1_Click();
    void cmdCoin_Click();
    void cmdPrint_Click();
    void cmdOIPrnSu_Click();
    void cmdTrsMast_Click();
    void Command1_Click();
    void Command4_Click();
    void cmdTerMinate_Click();
    void CstCcCmd_Click();
    void cmdRebuild_Click();
    void cmdHelp_Click();
    void fraExitCmd_Click();
    void cmdExit_Click();
    void cmdDateSet_Click();
    void dtpWrkDate_Change();
    void dtpWrkDate_LostFocus();
    void chkDanga_Click();
    void chkMisuNotPrn_Click();
    void chkPrintBar_Click();
    void chkCstAll_Click();
    void TotPointLbl_Click();
    void CmdCC_Click();
    void txtTrsNo_LostFocus();
    void ClearOneMoa();
    void OneMoaCmd_Click();
    // The account and customer search panels (frm_main_panels.cpp).
    void TrsHelpCmd_Click();
    void txtTrsNo_GotFocus();
    void txtTrsNo_KeyDown(int keyCode, int shift);
    void txtCstNo_GotFocus();
    void txtCstNo_KeyDown(int keyCode, int shift);
    void CstSeltOpt_Click(int index);
    // The clock, scanner input, the grid's own events and the small entry boxes
    // (frm_main_entry.cpp; the work is in scanner_input, grid_events and entry_boxes).
    void Timer1_Timer();
    void tmrScan_Timer();
    void MSComm2_OnComm();
    void vaSpread1_GotFocus();
    void vaSpread1_LostFocus();
    void vaSpread1_Click(int col, int row);
    void vaSpread1_Change(int col, int row);
    void txtNumber_KeyDown(int keyCode, int shift);
    void BarScanTxt_KeyDown(int keyCode, int shift);
    void txtOneMoa_GotFocus();
    void txtOneMoa_KeyDown(int keyCode, int shift);
    void BarScanTxt_GotFocus();
    void BarScanTxt_LostFocus();
    // The whole-sale discount rate box of the help frame.
    void PanDcTxt_GotFocus();
    void PanDcTxt_KeyDown(int& keyCode, int& shift);
    void PanDcTxt_LostFocus();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildControls();
    void buildRecallPanels();
    void cmdTerMinate_KeyDown(int key);
    // Esc and Tab on a command button send the focus back to the grid; arrows move along the row.
    bool commandKey(QObject* button, int key);
    void setWaitPanel(const QString& text, bool visible);
    // A long wait on the panel: its line (what it does, its counts; the seconds when they stand
    // still) and its bar; an empty line hides the panel again.
    void showWaitPanelCounts(const QString& line, int percent);
    // Key and focus events of the account box and the customer search box; true when handled.
    bool panelEvent(QObject* watched, QEvent* e);
    void connectPanels();
    void connectEntryEvents();
    void disconnectEntryEvents();

    bool unloaded_ = false;
    std::unique_ptr<platform::WaitLine> waitLine_;
    // The rate box: 0 until a key was typed since it got the focus, and the last key.
    bool PanDcTxtEvent(QEvent* e);
    int16_t PanDcFirstKey = 0;
    QString PanDcLastKey;
};

// The one sales screen of the run: created and loaded on first use.
frmMain* MainScreen();
// Shows the sales screen not modally (loading it first). A load that fails shows its error,
// closes the connections and ends the program.
void ShowMainScreen();
// Deletes the sales screen (tests).
void UnloadMainScreen();
