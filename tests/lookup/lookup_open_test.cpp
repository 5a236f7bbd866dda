// The guarded opening of a lookup window: the guard, a window that picks, one whose load fails.
#include "support/scripted_services.h"

#include "core/pos_error.h"
#include "lookup/lookup_open.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "support/failure_box.h"

#include <gtest/gtest.h>

namespace {

struct GuardCase {
    const char* name;
    int16_t guardBefore;
    // What the window does when shown: 0 not registered (never loads), 1 loads and picks,
    // 2 loads and is cancelled, 3 raises an error in its load, 4 fails before its load clears the guard.
    int window;
    int16_t result;
    bool shown;
    bool message;
    const char* logged;   // a failure box: the detail the daily log keeps under its reference
};

} // namespace

TEST(LookupOpen, GuardTable)
{
    const GuardCase cases[] = {
        {"guard up", 1, 1, 0, false, false, nullptr},
        {"picked", 0, 1, 1, true, false, nullptr},
        {"cancelled", 0, 2, 0, true, false, nullptr},
        {"load raises", 0, 3, 0, true, true, "no such table: TrsCode"},
        {"load fails before the guard", 0, 4, 0, true, true, "창을 열 수 없습니다"},
        // The notice of a window not built yet, no failure.
        {"not built", 0, 0, 0, false, true, nullptr},
    };
    const QString name = QStringLiteral("TestHelpFrm");
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedServices services;
        bool shown = false;
        if (c.window == 0)
            RegisterModalWindow(name, {});
        else
            RegisterModalWindow(name, [&](QWidget*) {
                shown = true;
                if (c.window == 4)
                    throw PosError(5, QStringLiteral("창을 열 수 없습니다"));
                HelpParams.Guard = 0;
                HelpParams.Result = 0;
                if (c.window == 3)
                    throw PosError(-2147217865, QStringLiteral("no such table: TrsCode"));
                if (c.window == 1)
                    HelpParams.Result = 1;
            });
        HelpParams.Guard = c.guardBefore;
        HelpParams.Result = 7;   // stale
        EXPECT_EQ(OpenGuardedLookup(name, nullptr), c.result);
        EXPECT_EQ(HelpParams.Result, c.result);
        // The guard is up only while it was up before: nothing cleared the first request's.
        EXPECT_EQ(HelpParams.Guard, c.guardBefore);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(!services.msg.boxes.empty(), c.message);
        if (c.logged && !services.msg.boxes.empty())
            ExpectFailureBox(services.msg.boxes.back(), FailureLog().text(), QString::fromUtf8(c.logged));
        // The next request opens a window again.
        if (c.guardBefore == 0) {
            EXPECT_EQ(HelpParams.Guard, 0);
        }
    }
    RegisterModalWindow(name, {});
    ClearScreenState();
}

TEST(LookupOpen, NumberSplitThreeThreeFour)
{
    struct {
        long long number;
        int16_t p1, p2, p3;
    } const cases[] = {
        {12345, 0, 1, 2345}, {10020003, 1, 2, 3}, {0, 0, 0, 0}, {123, 0, 0, 123}, {1234567, 0, 123, 4567},
        {9999999999LL, 999, 999, 9999},
    };
    for (const auto& c : cases) {
        SetHelpNumber(Currency::fromInt(c.number));
        EXPECT_EQ(HelpParams.Number, Currency::fromInt(c.number));
        EXPECT_EQ(HelpParams.NumberPart1, c.p1) << c.number;
        EXPECT_EQ(HelpParams.NumberPart2, c.p2) << c.number;
        EXPECT_EQ(HelpParams.NumberPart3, c.p3) << c.number;
    }
    ClearScreenState();
}

TEST(LookupOpen, PartnerKeyIsTheCustomerRecordsField)
{
    CstLookupRec.TrsKey = Currency::fromInt(77);
    EXPECT_EQ(HelpParams.PartnerKey(), Currency::fromInt(77));
    HelpParams.PartnerKey() = Currency();
    EXPECT_TRUE(CstLookupRec.TrsKey.isZero());
}
