#pragma once
// A receipt source held in memory: the store row, goods by key and settings, for composing a
// receipt without a database (composer tests and the benchmark).
#include "print/receipt_composer.h"
#include "slips/goods_customer_records.h"

#include <map>
#include <unordered_map>

class MemoryReceiptSource : public ReceiptSource {
public:
    std::optional<StoreHeading> heading;
    std::unordered_map<int64_t, GdsCodeRow> goodsByKey;   // by raw key
    std::map<QString, int32_t> ints;
    std::map<QString, QString> chars;
    std::map<QString, QString> settings;
    PartnerLedger ledger;

    std::optional<StoreHeading> store() override { return heading; }
    const GdsCodeRow& goods(Currency key) override
    {
        static const GdsCodeRow none;
        auto it = goodsByKey.find(key.raw());
        return it == goodsByKey.end() ? none : it->second;
    }
    int32_t regInt(const QString& key) override
    {
        auto it = ints.find(key);
        return it == ints.end() ? 0 : it->second;
    }
    Currency regIntCur(const QString& key) override { return Currency::fromInt(regInt(key)); }
    QString regChar(const QString& key) override
    {
        auto it = chars.find(key);
        return it == chars.end() ? QString() : it->second;
    }
    QString setting(const QString& key) override
    {
        auto it = settings.find(key);
        return it == settings.end() ? QString() : it->second;
    }
    PartnerLedger partnerLedger(const QString&, Currency, Currency) override { return ledger; }
};
