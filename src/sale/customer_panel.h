#pragma once
// The customer search panel of the sales screen (fraCST) and the customer labels that show the
// sale's customer.
#include <QString>
#include <cstdint>

class frmMain;
struct CstCodeRow;

// The hint of the search box; the same for every kind. "&&" shows as "&" on the label.
inline constexpr auto kCstSeekHint =
    u"[검색문자]고객번호일치, [/검색문자]고객번호일치,고객명&&상호&&바코드&&전화&&핸드폰부분일치, "
    u"[+검색문자]고객번호일치,전화&&핸드폰부분일치, [-검색문자]전화&&핸드폰뒷자리부터부분일치 --> "
    u"( '-','공백' 제외됨 ) ";

// The grid's F2: disables the grid, chooses the cashier's remembered kind, shows the hint and
// the panel with an empty box holding the focus.
void OpenCstSearch(frmMain& w);
// Closes the panel: the grid enabled again, with the focus.
void CloseCstSearch(frmMain& w);
// Keys of the search box: Esc closes, F1..F5 choose the kind, Enter searches, lets the cashier
// pick in frmCust, hands the pick to the grid and closes. Failures reach the caller; the panel
// is closed by then.
void CstSearchKeyDown(frmMain& w, int keyCode, int shift);
// A kind chosen: stored for the cashier ("PosCstFrm"), then the hint.
void CstSeltOptClick(frmMain& w, int index);
void ShowCstSeekHint(frmMain& w, int kind);

// Hands a picked customer's barcode to the grid: the first free row's code cell becomes the
// active cell, takes the barcode and is dispatched with Enter, then the audit row of kind 101.
// Nothing when every row holds goods. Failures reach the caller.
void HandOverCustomer(frmMain& w, const QString& barcode);

// Shows CurrentCstRec in the customer labels and looks the member up at the membership service
// by a mobile number beginning with "010".
void ShowCstPanel(frmMain& w);

// The label texts: the barcode in groups of 3, 4, 5 and 1 places filled from the right, the last
// purchase date as yyyy.mm.dd (the state and the grade: CstStateText and CstDegreeText,
// slips/goods_customer_records.h).
QString CstBarcodeText(const QString& barcode);
QString CstDateText(const QString& yyyymmdd);
// The number the membership service is asked with: the mobile number, else the phone number,
// when it begins with "010"; "" when neither does.
QString OneMoaLookupPhone(const CstCodeRow& c);
