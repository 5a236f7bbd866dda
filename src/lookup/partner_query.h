#pragma once
// The sales screen's partner lookup without its window: the statement of one listing, the number
// and price-class texts of a row, and the price level a class gives.
#include "core/currency.h"
#include "db/connection.h"

#include <QString>

struct PartnerStatement {
    QString Sql;
    SqlArgs Args;
};

// Order 0 by number, 1 by partner name, 2 by person name; side 1 purchase partners, 2 sales
// partners, any other both; range 1..16 an initial-consonant range ("가" .. "하", "A", "#"), 0 none.
// A non-empty text filters names and persons containing it literally ("%", "_" included) and is
// used up: the text is emptied whether or not it was used.
PartnerStatement PartnerQuery(int order, int side, QString& text, int range);

// Column 1 of a row: the last six characters of "000000" and the number, "~" after a purchase
// partner's (TcdIO 0).
QString PartnerNumberText(Currency number, int io);
// Column 9: "판#A" .. "소#A" for TcdSel2 1..7, empty for any other.
QString PartnerClassText(int sel2);
// The price level the automatic choice gives for a trimmed class text: 1..6, else 0.
int PriceLevelOfClass(const QString& cls);
// Range condition 1..16 on a name column (" And <column> >='가' And <column> <'나' " ...), "" for
// any other range.
QString InitialRangeCondition(const QString& column, int range);
// A typed text as a literal piece of a LIKE pattern with "\" as its escape.
QString LikeLiteralText(const QString& text);
