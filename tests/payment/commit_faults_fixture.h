#pragma once
// The tender window's commit with its faults: the statements a commit sends, a statement failed
// on purpose, and the books of one cash sale (all or nothing, and the screen agreeing).
#include "payment/commit_fixture.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/schema.h"
#include "payment/card_step.h"
#include "payment/frm_cash.h"
#include "sale/frm_main.h"
#include "sale/sale_fill.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace committest {

// The statements one commit sends, in order.
struct StatementTrace {
    QStringList statements;
    StatementTrace()
    {
        SetStatementHook([this](const QString& sql) { statements << sql.simplified(); });
    }
    ~StatementTrace() { SetStatementHook({}); }
};

// Fails the nth statement sent from now on, once, as kind.
struct FailNth {
    int seen = 0;
    FailNth(int nth, PosError::Kind kind)
    {
        SetStatementHook([this, nth, kind](const QString&) {
            if (++seen == nth)
                throw PosError(-1, QStringLiteral("장애 %1").arg(nth), kind);
        });
    }
    ~FailNth() { SetStatementHook({}); }
};

inline bool IsCommit(const QString& sql)
{
    return sql.compare(u"COMMIT", Qt::CaseInsensitive) == 0;
}

// A run that fails statement nth of a clean run's list: every statement as the database would
// refuse it, and each COMMIT once more as a lost link.
struct FailedRun {
    int nth;
    PosError::Kind kind;
};

inline std::vector<FailedRun> FailedRuns(const QStringList& clean)
{
    std::vector<FailedRun> runs;
    for (int n = 1; n <= clean.size(); ++n) {
        runs.push_back({n, PosError::Other});
        if (IsCommit(clean[n - 1]))
            runs.push_back({n, PosError::ConnectionLost});
    }
    return runs;
}

// Cards go to the simulator of the KIS network, its windows registered; nothing is printed.
inline void UseCardSimulator()
{
    PosSettings.giSetVan = kVanKis;
    PosSettings.giSetPrint = 0;
    ReceiptPrintToggle = 0;
    van::sim::RegisterSimulators();
    SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("1"));
    RegisterCardWindows();
}

class CommitFaults : public CommitTest {
protected:
    void useCardSimulator() { UseCardSimulator(); }
    // A new window over the sale with the cash label chosen, nothing typed.
    frmCash& ready()
    {
        frmCash& w = open();
        w.SelectTender(kTenderCash);
        return w;
    }
    // The commit as the save runs it once its own checks passed.
    void commit() { ready().CommitSaleNow(); }
    int saleLogRows() { return count(MainConn, QStringLiteral("SELECT count(*) FROM PosLogs2107 WHERE PlgSel=9")); }
    void clearSales()
    {
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "PosLogs2107", "NetCarry"})
            MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanChitT2107", "PanListT2107", "PanGodsT2107"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // The sales' ids and the reversals' keys go with them: the next case's sale has the same
        // date, terminal and stamp, and a key left would name it reversed already.
        for (Connection* c : {&MainConn, &PosConn})
            for (const char* t : {"SaleId", "SlipReversal"})
                if (SchemaTableExists(*c, QLatin1String(t)))
                    c->execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    // What a failed run leaves must be all or nothing, and the screen must agree with it.
    void checkOutcome(const std::string& what)
    {
        SCOPED_TRACE(what);
        const Group m = mainGroup();
        const Group l = localGroup();
        ASSERT_TRUE(m == None() || m == Sale()) << m.chit << "/" << m.list << "/" << m.gods;
        ASSERT_TRUE(l == None() || l == Sale()) << l.chit << "/" << l.list << "/" << l.gods;
        frmMain& s = screen();
        if (m == None()) {
            EXPECT_EQ(l, None());
            EXPECT_EQ(SalePaidFlag, 0);
            EXPECT_EQ(GridHasLines(*s.vaSpread1), 1);
            EXPECT_EQ(PanChitRec.PctHab, Currency::fromInt(10000));
            EXPECT_EQ(PanGodsRec.PcgGdsKey[2], Currency::fromInt(102));
            EXPECT_FALSE(services.msg.boxes.empty());   // the cashier was told
            EXPECT_EQ(saleLogRows(), 0);                 // the audit row goes with the sale
            // The screen still holds the sale: paying it again writes it once.
            services.msg.boxes.clear();
            BuildSaleRecords(s);
            commit();
            EXPECT_EQ(mainGroup(), Sale());
            EXPECT_EQ(localGroup(), Sale());
            EXPECT_EQ(SalePaidFlag, 1);
            EXPECT_EQ(saleLogRows(), 1);
        } else if (l == None()) {
            // Only the terminal's copy is missing: said, logged, and the sale is done.
            EXPECT_FALSE(offline());
            EXPECT_TRUE(boxTexts().join(u'|').contains(QStringLiteral("포스의 사본을 저장하지 못했습니다")));
        }
        // A written sale leaves nothing behind to be saved a second time.
        EXPECT_EQ(SalePaidFlag, 1);
        EXPECT_EQ(GridHasLines(*s.vaSpread1), 0);
        EXPECT_EQ(PanGodsRec.PcgGdsKey[1], Currency());
        EXPECT_EQ(PanChitRec.PctHab, Currency());
    }
};

} // namespace committest
