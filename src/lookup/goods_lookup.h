#pragma once
// GdsHelpFrm "상품 코드 조회": the goods lookup. Lists the goods a name, barcode or the search
// conditions find, with the request's partner's prices and marks beside them; picks one goods
// into HelpParams. Options and the order are remembered per user.
#include "core/currency.h"
#include "lookup/goods_help_grid.h"
#include "lookup/goods_help_query.h"

#include <QDialog>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class GdsSetPanel;
class PosError;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace platform {
class SpreadGrid;
}

// What the window takes from the lookup family: the go-directly box (its typed text and that
// text read as a goods number) and the saved column widths; tests put their own in place.
struct GdsHelpLinks {
    std::function<bool(QWidget* parent, QString& text, Currency& parsedNumber)> DirectGo;
    std::function<void(platform::SpreadGrid& grid, const QString& name)> LoadColSize;
    std::function<void(platform::SpreadGrid& grid, const QString& name)> SaveColSize;
};
GdsHelpLinks& gdsHelpLinks();
void SetGdsHelpLinks(const GdsHelpLinks& links);   // empty members restore the defaults

class GdsHelpFrm : public QDialog {
    Q_OBJECT
public:
    explicit GdsHelpFrm(QWidget* parent = nullptr);
    ~GdsHelpFrm() override;

    platform::SpreadGrid* vaSpread1 = nullptr;
    std::array<QRadioButton*, 4> GdsHelpOpt{};   // modes 0..3: "번호", "이름", "바코드", "최종거래"
    QCheckBox* GdsStartChk = nullptr;
    QCheckBox* GdsMultiChk = nullptr;
    QCheckBox* BarStartChk = nullptr;
    QCheckBox* CdeDeltChk = nullptr;
    QCheckBox* GdsPriceChk = nullptr;
    QCheckBox* GdsJegoChk = nullptr;
    QLineEdit* GdsStartTxt = nullptr;
    QPushButton* GdsSeekCmd = nullptr;
    QPushButton* GdsEnterCmd = nullptr;
    QPushButton* GdsInputCmd = nullptr;
    QPushButton* GdsCancelCmd = nullptr;
    QPushButton* GdsHomeCmd = nullptr;
    QPushButton* GdsPgupCmd = nullptr;
    QPushButton* GdsUpCmd = nullptr;
    QPushButton* GdsDnCmd = nullptr;
    QPushButton* GdsPgdnCmd = nullptr;
    QPushButton* GdsEndCmd = nullptr;
    QPushButton* CdeInsertCmd = nullptr;
    QPushButton* GdsNameCmd = nullptr;
    QPushButton* PrevSeekCmd = nullptr;
    QPushButton* NextSeekCmd = nullptr;
    QPushButton* InitColsRtn = nullptr;
    QPushButton* GdsAllsCmd = nullptr;
    QPushButton* GdsSeltCmd = nullptr;           // "조건": the conditions panel open or closed
    QLabel* TgsViewFme = nullptr;
    GdsSetPanel* GdsSetFme = nullptr;
    QGroupBox* TrsMonFme = nullptr;               // in the panel
    // Marks and the selected-goods list.
    QPushButton* ChtSeltCmd = nullptr;
    QPushButton* ChtTotalCmd = nullptr;
    QPushButton* ChtCancelCmd = nullptr;
    QPushButton* ChtAllCmd = nullptr;
    QPushButton* MoveSeltCmd = nullptr;
    QPushButton* TgoSeltCmd = nullptr;
    QGroupBox* GdsSeltFme = nullptr;
    platform::SpreadGrid* vaSpread2 = nullptr;
    QPushButton* SelEnterCmd = nullptr;
    QPushButton* SelDeltCmd = nullptr;
    QPushButton* SelDelt1Cmd = nullptr;
    QPushButton* SelCloseCmd = nullptr;
    QPushButton* InitCol2Rtn = nullptr;

    // The window's state (read by tests).
    int16_t SearchStarted = 0;
    int16_t ExactRequest = 0;
    int16_t PickDone = 0;
    int16_t PickValid = 0;
    int16_t SearchMode = 0;
    QString SearchText;
    int16_t PricedOnly = 0;
    Currency PartnerKey;
    int32_t PartnerNo = 0;
    GoodsHelpOptions Options;
    GdsSetConditionsRec GdsSetConditions;
    std::array<double, 101> ColWidths1{};
    std::array<double, 101> ColWidths2{};

    // Rows read at a time: several screens, far fewer than one short word finds in a store.
    static int PageRows;
    // The first page's rows, while the cashier waits for the window: fewer, still screens more
    // than it shows.
    static int FirstPageRows() { return std::min(PageRows, 100); }

    void RunGoodsSearch();
    void GdsInputCmd_Click();
    void PickGoodsRow();
    void FindGoodsText();
    void GdsNameCmd_Click();
    void PrevSeekCmd_Click() { SeekMarkedRow(-1); }
    void NextSeekCmd_Click() { SeekMarkedRow(1); }
    void InitColsRtn_Click();
    void DirectGoGoods(const QString& text, Currency parsedNumber);
    void GdsAllsCmd_Click();
    void CdeInsertCmd_Click();
    void GdsSeltCmd_Click();
    void GdsSetEnterCmd_Click();
    void GdsSetExitCmd_Click();
    void InitCol2Rtn_Click();

    // Marks (column 2), the selected-goods list and the partner-goods mark.
    bool IsMarked(int row) const;
    void SetMarked(int row, bool marked);
    void ChtSeltCmd_Click();
    void ToggleSelectedGoods(int flag, const QString& number, const QString& name, const QString& size,
                             const QString& barcode, const QString& key);
    void ChtTotalCmd_Click();
    void ChtCancelCmd_Click();
    void MarkGoodsGroup(int flag);
    void MoveSeltCmd_Click();
    void SelEnterCmd_Click();
    void SelDeltCmd_Click();
    void SelDelt1Cmd_Click();
    void SelCloseCmd_Click();
    void TgoSeltCmd_Click();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;

private:
    friend void WarmGoodsLookupWindow();
    // load false: the widgets alone, nothing read (no settings, no search).
    GdsHelpFrm(QWidget* parent, bool load);
    void Form_Load();
    void Form_Activate();
    void GridKeyDown(int& keyCode, int& shift);
    void GridKeyPress(int& keyAscii);
    bool StartTxtKeyDown(int keyCode);
    void OrderChanged(int mode);
    void OptionChanged(QCheckBox* box, const char* key, int16_t& option);
    void Cancel();
    void MoveTo(int row);
    void Scroll(int step, int times);
    void SeekMarkedRow(int step);
    void GoDirectly();
    void FocusGrid();
    GoodsSearchRequest Request() const;
    void BuildMarkControls(QHBoxLayout* commands);
    QString GridText(int row, int col);
    void ShowListFrame();
    void PlaceOverlays();
    // The grid's widths follow its texts, but for the columns the cashier set (counted from 0).
    void FitColumns(platform::SpreadGrid* grid, const std::vector<int>& cashier = {});
    // Widens the window, as far as its screen allows, for columns that do not fit.
    void TakeRoomForColumns();

    // A long list comes a page at a time, as the cashier scrolls or moves down; a routine that
    // needs rows further down reads them first.
    bool MoreGoodsRows();              // the next page listed; false at the list's end or on a failure
    bool GoodsRowsThrough(int row);    // pages read until the row is listed; false when the list is shorter
    bool AllGoodsRows();               // false when a page failed
    void SeekFirstMarkedRow();
    int AppendGoodsPage(Recordset& rs, bool full);
    std::optional<GoodsRowMark> PricedRowsEnd(const GoodsSearchRequest& request, bool wordTable,
                                              const std::optional<GoodsRowMark>& after);
    void NearListEnd();
    void ListFailed(const PosError& e);

    GoodsSearchRequest listed_;
    bool listedIndex_ = false;
    std::optional<GoodsRowMark> pageEnd_;   // the last row read, while more may follow
    bool listedPricedOnly_ = false;         // the list shows the partner's priced or marked rows only
    bool reading_ = false;

    QSize formSize_;
    bool loaded_ = false;
    // The rows of the last search, in the grid's order (re-sorted with the order).
    std::vector<GoodsGridRow> rows_;
};

// Makes the lookup's first page statement on conn ahead of the cashier's first key (PostgreSQL:
// a new server session plans its first statements over its still empty catalogue caches, more
// than the page's reading itself), as the window would make it for the user's stored order and
// options; it reads one goods at most. Does nothing on SQLite or without the word index; a
// failure is left for the window to meet and tell.
void PrepareGoodsLookup(Connection& conn);

// Pays the goods lookup's first-time costs in this process ahead, while the sales screen waits
// for a key: a window's widgets made, polished, laid out and painted off screen with a few rows
// of Korean text (the style, the fonts and their shaping, the grid's cells), never shown. Reads
// and changes nothing else; does its work once.
void WarmGoodsLookupWindow();

// Registers GdsHelpFrm with the modal windows.
void RegisterGoodsLookup();
