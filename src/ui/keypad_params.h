#pragma once
// The on-screen keyboard's answer (KeyPadAllFrm): read by its openers after it closed.
#include "core/currency.h"

#include <QString>
#include <cstdint>

class QWidget;

struct KeyPadParamsRec {
    int16_t OK = 0;     // 1 confirmed with Enter
    Currency Amount;    // the text read as an amount
    QString Text;       // the confirmed text, cleaned of quotes
};
extern KeyPadParamsRec KeyPadParams;

// Resets the answer, shows the keyboard modally and returns true when it was confirmed.
bool ShowKeyPad(QWidget* parent);
