#pragma once
// The statements of the lookup family without their windows: the partner, customer and extra-code
// lookups and the quick goods search's range and barcode-part list. Typed text is always bound
// and matched literally ("%", "_" and "\" included).
#include "lookup/partner_query.h"

#include <QString>

// TrsHelpFrm. order 0 number, 1 partner name, 2 person name; direction 0 both, 1 purchase,
// 2 sales. A text ending in ";" asks for the person's partners (person filter when psnKey is not
// 0), as does side12 with a person key. The text is used up.
struct PartnerHelpRequest {
    int order = 0;
    int direction = 0;
    QString text;
    Currency psnKey;
    bool side12 = false;
    bool normalOnly = false;
};
PartnerStatement PartnerHelpQuery(PartnerHelpRequest& req);
// Column 9 of TrsHelpFrm: "판매#A" .. "소매#A" for TcdSel2 1..7, "" for any other.
QString PartnerPriceClassText(int sel2);
// The quick search's price level of a picked partner's class: "판매#A" 1 .. "특판#C" 6, else 0.
int PickedLevelOfClass(const QString& cls);

// CstHelpFrm. phoneKind 0 none, 1 number or phone containing phoneText, 2 ending with it; order
// 0 number, 1 name, 2 company, 3 barcode. A plain text loses its blanks and is sought in seven
// columns without their blanks.
struct CustomerHelpRequest {
    int phoneKind = 0;
    QString phoneText;
    QString text;
    bool normalOnly = false;
    int order = 0;
};
PartnerStatement CustomerHelpQuery(const CustomerHelpRequest& req);

// ExtHelpFrm: one category, a name part, level view 1 (large and medium codes) or 2 (large only)
// when the category has levels, order 0 number, 1 name, 2 remark.
PartnerStatement ExtCodeQuery(int category, const QString& nameFilter, bool levels, int levelView, int order);

// frmGdsHelp's list for a typed number text: 1..16 a name range, three or more characters a
// barcode part, other numbers every goods item; ordered by name.
PartnerStatement GoodsQuickQuery(const QString& numberText);
