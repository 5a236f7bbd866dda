#pragma once
// The three panels that bring a written sale back into the sales grid: slip recall by slip
// identifier (fraChtNo), recall by card approval number (fraCard), and the modify panel
// (fraChtNoX), which starts a rewrite or a cancellation of the recalled slip. The panels collect
// the input and drive the work mode; the recall itself and the reversal are elsewhere.
#include <QString>
#include <cstdint>
#include <functional>

class frmMain;

// The recalls of written sales, replaceable (tests). Each loads a found sale into the grid; one
// that finds nothing leaves the grid as it is. Defaults: RecallBySlipNo and RecallByApproval.
struct RecallServices {
    std::function<void(frmMain&, const QString& slipId)> RecallBySlipNo;
    std::function<void(frmMain&, const QString& approvalNo)> RecallByApproval;
};
RecallServices& recallServices();
void ResetRecallServices();

// The openers (command codes 8888 and 6000, key Del): grid disabled, panel shown, box emptied and
// focused; the modify panel with the cancel option chosen, the OK button disabled and its labels
// and grid emptied.
void OpenSlipRecallPanel(frmMain& w);
void OpenApprovalPanel(frmMain& w);
void OpenModifyPanel(frmMain& w);

// Key-down of the three boxes (Windows key code and shift mask). True when the key was theirs.
bool txtChtNo_KeyDown(frmMain& w, int keyCode, int shift);
bool txtCommitNo_KeyDown(frmMain& w, int keyCode, int shift);
bool txtChtNoX_KeyDown(frmMain& w, int keyCode, int shift);

// The option marks: the chosen option in blue, the other in black.
void ChtWriteOpt_Click(frmMain& w);
// OK: rewrite (work mode 1, panel closed) or cancel the slip (work mode 2, sale cleared, panel
// closed, FinishModifyJob); nothing unless the slip labels hold a date and a slip number; a slip
// returned already is told and the panel ends as Cancel. Cancel: normal mode, sale cleared. X:
// normal mode, the grid keeps what it shows.
void cmdSave_Click(frmMain& w);
void cmdCancel_Click(frmMain& w);
void cmdExt_Click(frmMain& w);
// Hides the modify panel and gives the grid back.
void CloseModifyPanel(frmMain& w);

// The work mode: 0 normal (caption, key and card amount cleared); 1 modify job "수정작업" and
// 2 reversal job "삭제작업", with the recalled slip's key and card amount taken from the modify
// panel's labels. Any other mode changes nothing.
void SetWorkMode(frmMain& w, int16_t mode);
// The recalled sale's account, customer and grid lines (columns 1..5) into the modify panel.
void CopySaleToModifyPanel(frmMain& w);
// Empties the modify panel's slip, account and customer labels and its grid.
void ClearModifyPanel(frmMain& w);

// Wires the panels' boxes, options and buttons to the handlers above (the screen's construction).
void ConnectRecallPanels(frmMain& w);
