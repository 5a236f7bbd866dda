#pragma once
// Controls of the sales screen that the sale records and the resets read or write but whose own
// work lives elsewhere (the total labels of the totals, the account's balance frame): found by
// their names, so that each is made once, by whichever part of the screen builds it first.
#include <QString>

class QLabel;
class QWidget;
class frmMain;

inline constexpr auto kLblSuSum = u"lblSuSum";       // quantity total
inline constexpr auto kLblDCSum = u"lblDCSum";       // discount total
inline constexpr auto kLblKongSum = u"lblKongSum";   // supply value of the taxed goods
inline constexpr auto kLblNtxSum = u"lblNtxSum";     // tax-free amount
inline constexpr auto kLblBugaSum = u"lblBugaSum";   // VAT
inline constexpr auto kLblTrsMisu = u"lblTrsMisu";   // the account's balance, in frmTrsMast
inline constexpr auto kFrmTrsMast = u"frmTrsMast";   // the account's balance frame

// The named label or frame of the screen; a missing one throws PosError.
QLabel* ScreenLabel(frmMain& w, const char16_t* name);
QWidget* ScreenFrame(frmMain& w, const char16_t* name);

// Makes those of the controls above that the screen does not hold yet (hidden, "0" captions).
void EnsureScreenLabels(frmMain& w);
