#pragma once
// The statements of the closing report's sections, built as text over the closing's month
// slots: one part per month table that exists (previous, current, next), joined by UNION ALL and
// grouped once more outside, so a supplier, department, goods item, partner or issuer found in two
// months gives one row. The current closing's builders take the cashier's open slips
// (PctSss3 = 0); their twins take the slips a saved interim closing lists in TemDetail, closed
// since or not. Numbers enter as plain decimal text, the saved date through the literal helper.
// With no month table in any slot there is nothing to ask: every builder returns "".
#include "core/currency.h"
#include "slips/closing_totals.h"

#include <QString>
#include <cstdint>

struct ClosingSectionSql {
    ClosingMonthsRec months;
    Currency psnKey;   // LogPsnKey of the logged-in cashier

    QString MakeSqlMeipSale() const;
    QString MakeSqlBumun1Sale() const;
    QString MakeSqlBumun2Sale() const;
    QString MakeSqlBumun3Sale() const;
    QString MakeSqlBanGds() const;
    QString MakeSqlCouponGds() const;
    QString MakeSqlOisang() const;
    QString MakeSqlOiReturn() const;
    QString MakeSqlCardCom() const;
    QString MakeSqlCardComName() const;

    QString MakeTemSqlMeipSale(const QString& temDate, int32_t temChtNo) const;
    QString MakeTemSqlBumun1Sale(const QString& temDate, int32_t temChtNo) const;
    QString MakeTemSqlBumun2Sale(const QString& temDate, int32_t temChtNo) const;
    QString MakeTemSqlBumun3Sale(const QString& temDate, int32_t temChtNo) const;
    QString MakeTemSqlBanGds(const QString& temDate, int32_t temChtNo) const;
    QString MakeTemSqlCouponGds(const QString& temDate, int32_t temChtNo) const;
    QString MakeTemSqlOisang(const QString& temDate, int32_t temChtNo) const;
    QString MakeTemSqlOiReturn(const QString& temDate, int32_t temChtNo) const;
    QString MakeTemSqlCardCom(const QString& temDate, int32_t temChtNo) const;
    QString MakeTemSqlCardComName(const QString& temDate, int32_t temChtNo) const;
};

// The short name of a card issuer code under the configured card network (giSetVan): exact match
// of the four-character code only; "" for a code the network's list lacks and for networks
// without a list.
QString GetCardComName(const QString& code);
QString CardComName(int van, const QString& code);
