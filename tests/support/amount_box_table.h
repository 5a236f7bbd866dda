#pragma once
// The table every amount, quantity and price box is tried with, and its loop. Each text below was
// once read as another amount by the plain reader (in brackets); the guarded reader takes it whole
// or refuses it with the box's message, the box keeping what it held and the focus, and the key
// typed next still lands.
#include "support/scripted_services.h"
#include "support/wait_for.h"

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <vector>

struct AmountBoxCase {
    const char16_t* typed;
    const char* shown;    // what the box shows after it; nullptr: refused
    long long value = 0;  // what is read from it when taken
    bool told = false;    // the box's message comes before it shows `shown`
};

// The texts every box is tried with; zero and empty are what the box shows for "-0" and for an
// emptied box. A box's own cases follow them.
inline std::vector<AmountBoxCase> AmountBoxCases(const char* zero, const char* empty,
                                                 std::initializer_list<AmountBoxCase> own = {})
{
    std::vector<AmountBoxCase> cases = {
        {u"1e3", nullptr},                      // [13]
        {u"0x10", nullptr},                     // [10]
        {u"10^15", nullptr},                    // [1015]
        {u"\uFF11\uFF12\uFF13", "123", 123},    // full-width digits [0]
        {u"1234567890123456", nullptr},         // a 16-digit paste [cut to 14 digits]
        {u"-0", zero, 0},
        {u"", empty, 0},
    };
    cases.insert(cases.end(), own);
    return cases;
}

// One box of a window and what it does with a text it refuses.
struct AmountBoxTrial {
    QLineEdit* box = nullptr;
    QString held = QStringLiteral("500");   // put into the box before each text
    std::optional<QString> kept;            // what a refusal leaves; none: what the box showed of held
    std::optional<QString> afterKey;        // the box after "7" is typed at its end; none: no key tried
    QString message = QStringLiteral("입력된 숫자가 범위를 넘었습니다.");
    QString title = QStringLiteral("입력오류");
    bool takesFocus = true;                 // false: a box the cashier cannot reach keeps no focus
    std::function<void()> before;           // run before each text (e.g. the focus into the box)
    std::function<void(const AmountBoxCase&)> after;   // the window's own checks after each text, before the key
};

// A `before` that puts the focus into the box from another widget, so that the first key typed
// after a refusal replaces the box's number as a first key does.
inline std::function<void()> FocusAfresh(QWidget* from, QLineEdit* box)
{
    return [from, box] {
        from->setFocus();
        box->setFocus();
        ASSERT_TRUE(WaitFor([box] { return box->hasFocus(); }));
    };
}

// A box whose first key replaces its number (held before each text): entered afresh from another
// widget, so that "7" typed after a refusal shows "7".
inline AmountBoxTrial TypeOverTrial(QLineEdit* box, QWidget* from, const QString& held)
{
    AmountBoxTrial t;
    t.box = box;
    t.held = held;
    t.afterKey = QStringLiteral("7");
    t.before = FocusAfresh(from, box);
    return t;
}

// Puts each text into the box as a paste or an input method does, and checks what the box shows,
// the message of a refusal, the focus, and the next key.
inline void TryAmountBoxTable(const AmountBoxTrial& t, const std::vector<AmountBoxCase>& cases,
                              platform::ScriptedMessages& msg)
{
    QLineEdit* const box = t.box;
    for (const AmountBoxCase& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(box->objectName().toStdString() + " \"" + typed.toStdString() + "\"");
        if (t.before)
            t.before();
        box->setText(t.held);
        const QString kept = t.kept.value_or(box->text());
        msg.boxes.clear();
        box->setText(typed);
        EXPECT_EQ(box->text(), c.shown ? QString::fromUtf8(c.shown) : kept);
        const bool told = !c.shown || c.told;
        ASSERT_EQ(msg.boxes.size(), told ? 1u : 0u);
        if (t.after)
            t.after(c);
        if (told) {
            EXPECT_EQ(msg.boxes[0].text, t.message);
            EXPECT_EQ(msg.boxes[0].title, t.title);
            if (t.takesFocus) {
                EXPECT_EQ(box->window()->focusWidget(), box);
                if (box->window()->isActiveWindow()) {
                    EXPECT_TRUE(box->hasFocus());
                }
            }
            if (t.afterKey && !c.shown) {
                box->setCursorPosition(int(box->text().size()));
                QTest::keyClick(box, Qt::Key_7);
                EXPECT_EQ(box->text(), *t.afterKey);
            }
        }
    }
}
