/*
 * Translates between Qt's key values and Windows virtual key codes, in both directions, and packs
 * Qt's modifiers into the Windows shift mask. Runs of consecutive codes (digits, letters, function
 * keys) are converted by offset, the rest through switch tables. The two directions are not exact
 * inverses: several Qt keys share one Windows code, and the way back picks a single Qt key and
 * carries no keypad flag.
 */
#include "platform/keys.h"

#include <QKeyEvent>

namespace platform {

int WindowsKeyCode(int k, Qt::KeyboardModifiers modifiers)
{
    // Qt uses the same key value for a digit or operator on the main keyboard and on the numeric
    // pad; only this modifier tells them apart.
    const bool keypad = modifiers & Qt::KeypadModifier;
    // Key_5 gives 96 + 5 = 101 on the keypad and 48 + 5 = 53 on the main keyboard.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return keypad ? vbKeyNumpad0 + (k - Qt::Key_0) : vbKey0 + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return vbKeyA + (k - Qt::Key_A);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F16)
        return vbKeyF1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return vbKeyBack;
    // Qt reports Shift+Tab as Backtab; Windows has one Tab code, and the direction is left to the
    // shift state.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Clear: return vbKeyClear;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Pause: return vbKeyPause;
    case Qt::Key_CapsLock: return vbKeyCapital;
    case Qt::Key_Hangul: return vbKeyHangul;
    case Qt::Key_Hangul_Hanja: return vbKeyHanja;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Print: return vbKeySnapshot;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    case Qt::Key_NumLock: return vbKeyNumlock;
    case Qt::Key_ScrollLock: return vbKeyScrollLock;
    // Off the keypad an asterisk is Shift+8 on the US layout, so it reports the 8 key.
    case Qt::Key_Asterisk: return keypad ? vbKeyMultiply : vbKey8;
    // Off the keypad, plus shares its key with the equals sign, so both report vbKeyOemPlus.
    case Qt::Key_Plus: return keypad ? vbKeyAdd : vbKeyOemPlus;
    case Qt::Key_Minus: return keypad ? vbKeySubtract : vbKeyOemMinus;
    case Qt::Key_Period: return keypad ? vbKeyDecimal : vbKeyOemPeriod;
    case Qt::Key_Slash: return keypad ? vbKeyDivide : vbKeyOemSlash;
    case Qt::Key_Comma: return keypad ? vbKeySeparator : vbKeyOemComma;
    case Qt::Key_Equal: return vbKeyOemPlus;
    // From here on, the plain and shifted symbols of one US key lead to the same code, as Windows
    // codes name the key and not the character.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return vbKeyOemSemicolon;
    case Qt::Key_Less: return vbKeyOemComma;
    case Qt::Key_Greater: return vbKeyOemPeriod;
    case Qt::Key_Question: return vbKeyOemSlash;
    case Qt::Key_Underscore: return vbKeyOemMinus;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return vbKeyOemTilde;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return vbKeyOemOpenBracket;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return vbKeyOemBackslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return vbKeyOemCloseBracket;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return vbKeyOemQuote;
    // Shifted digits of the US layout report the symbol; Windows reports the digit key.
    case Qt::Key_Exclam: return vbKey1;
    case Qt::Key_At: return vbKey2;
    case Qt::Key_NumberSign: return vbKey3;
    case Qt::Key_Dollar: return vbKey4;
    case Qt::Key_Percent: return vbKey5;
    case Qt::Key_AsciiCircum: return vbKey6;
    case Qt::Key_Ampersand: return vbKey7;
    case Qt::Key_ParenLeft: return vbKey9;
    case Qt::Key_ParenRight: return vbKey0;
    default: return 0;
    }
}

int WindowsKeyCode(const QKeyEvent* e)
{
    return WindowsKeyCode(e->key(), e->modifiers());
}

// The masks are separate bits that add up: Shift with Ctrl is 1 | 2 = 3, and all three give 7.
// Other modifiers, the keypad flag among them, are ignored.
int WindowsShiftState(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= vbShiftMask;
    if (m & Qt::ControlModifier)
        s |= vbCtrlMask;
    if (m & Qt::AltModifier)
        s |= vbAltMask;
    return s;
}

Qt::Key QtKeyFor(int code)
{
    if (code >= vbKey0 && code <= vbKey9)
        return Qt::Key(Qt::Key_0 + (code - vbKey0));
    // Keypad digits come back as plain digits: 101 gives Key_5. A caller that needs 101 again from
    // WindowsKeyCode has to pass KeypadModifier itself.
    if (code >= vbKeyNumpad0 && code <= vbKeyNumpad9)
        return Qt::Key(Qt::Key_0 + (code - vbKeyNumpad0));
    if (code >= vbKeyA && code <= vbKeyZ)
        return Qt::Key(Qt::Key_A + (code - vbKeyA));
    if (code >= vbKeyF1 && code <= vbKeyF16)
        return Qt::Key(Qt::Key_F1 + (code - vbKeyF1));
    switch (code) {
    case vbKeyBack: return Qt::Key_Backspace;
    case vbKeyTab: return Qt::Key_Tab;
    case vbKeyReturn: return Qt::Key_Return;
    case vbKeyEscape: return Qt::Key_Escape;
    case vbKeySpace: return Qt::Key_Space;
    case vbKeyPageUp: return Qt::Key_PageUp;
    case vbKeyPageDown: return Qt::Key_PageDown;
    case vbKeyEnd: return Qt::Key_End;
    case vbKeyHome: return Qt::Key_Home;
    case vbKeyLeft: return Qt::Key_Left;
    case vbKeyUp: return Qt::Key_Up;
    case vbKeyRight: return Qt::Key_Right;
    case vbKeyDown: return Qt::Key_Down;
    case vbKeyInsert: return Qt::Key_Insert;
    case vbKeyDelete: return Qt::Key_Delete;
    // The unshifted symbol stands for the key, so 187 comes back as Key_Equal even where it was
    // made from Key_Plus.
    case vbKeyOemPlus: return Qt::Key_Equal;
    // Main keyboard and keypad codes merge here, since the Qt key value is the same for both.
    case vbKeyOemMinus:
    case vbKeySubtract: return Qt::Key_Minus;
    case vbKeyOemPeriod:
    case vbKeyDecimal: return Qt::Key_Period;
    case vbKeyMultiply: return Qt::Key_Asterisk;
    case vbKeyAdd: return Qt::Key_Plus;
    case vbKeyDivide:
    case vbKeyOemSlash: return Qt::Key_Slash;
    default: return Qt::Key_unknown;
    }
}

} // namespace platform
