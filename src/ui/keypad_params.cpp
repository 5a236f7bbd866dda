/*
 * Clears the shared answer, opens the keyboard by name, reports confirmation.
 */
#include "ui/keypad_params.h"

#include "screen/modal_windows.h"

KeyPadParamsRec KeyPadParams;

bool ShowKeyPad(QWidget* parent)
{
    KeyPadParams = {};
    ShowModalWindow(QStringLiteral("KeyPadAllFrm"), parent);
    return KeyPadParams.OK == 1;
}
