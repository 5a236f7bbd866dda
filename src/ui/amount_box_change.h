#pragma once
// The change handler every amount, quantity and price box shares, over the one guarded reader
// (core/amount_read.h). A key that can be no part of an amount (a letter) is dropped where it was
// typed, without a message box, so the keys typed after it still land in the box. Any other text
// the reader refuses (a paste of "1e3", an amount beyond the box's range) is refused with the
// box's message; the box takes back the last text it accepted and keeps the focus. Nothing is
// read, computed or shown from refused text.
#include "core/amount_read.h"
#include "platform/services.h"

#include <QString>
#include <cstdint>

class QLineEdit;

struct AmountBoxRefusal {
    QString text = QStringLiteral("입력된 숫자가 범위를 넘었습니다.");
    QString title = QStringLiteral("입력오류");
    int style = platform::vbInformation;
};

struct AmountBoxShape {
    AmountBoxRange range;
    int16_t blank = 0;        // the money format's blank flag: 1 shows "" for 0
    bool keepEmpty = false;   // an empty box (or a sign alone) stays as typed
    bool grouped = true;      // false: shown as plain digits, without thousands separators
    bool emptyOnRefusal = false;   // a refused text empties the box instead of restoring it
    // A typed point and its decimals stay as typed until the box is left, so that 7, ".", 9 is
    // 7.9 (whole part 7), not 79.
    bool keepsPoint = false;
    AmountBoxRefusal refusal = {};
};

// Call from the box's change handler. The amount now in the box, or nullopt when the change was
// refused (the box then shows its last accepted text again).
std::optional<Currency> TakeAmountBoxChange(QLineEdit* box, const AmountBoxShape& shape);

// The last text the box accepted: what it is put back to after a refusal. Set it where the window
// writes the box itself without its change handler.
void KeepAmountBoxText(QLineEdit* box, const QString& text);
QString KeptAmountBoxText(const QLineEdit* box);

// The box's amount by the guarded reader; its last accepted amount when the text is refused.
Currency AmountBoxValue(const QLineEdit* box, const AmountBoxShape& shape);

// Whether `typed` is `kept` with only characters inserted that can be no part of an amount
// (letters, symbols): such a change is a key to drop, not a text to refuse.
bool OnlyNonAmountKeysAdded(const QString& kept, const QString& typed);
