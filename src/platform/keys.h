#pragma once
// Windows virtual key codes and shift states, as the windows' key handlers receive them.
// Qt reports keys its own way; WindowsKeyCode maps a Qt key event onto these numbers.
#include <Qt>

class QKeyEvent;

namespace platform {

enum KeyCode : int {
    vbKeyBack = 8, vbKeyTab = 9, vbKeyClear = 12, vbKeyReturn = 13, vbKeyShift = 16, vbKeyControl = 17,
    vbKeyMenu = 18, vbKeyPause = 19, vbKeyCapital = 20, vbKeyHangul = 21, vbKeyHanja = 25, vbKeyEscape = 27,
    vbKeySpace = 32, vbKeyPageUp = 33, vbKeyPageDown = 34, vbKeyEnd = 35, vbKeyHome = 36, vbKeyLeft = 37,
    vbKeyUp = 38, vbKeyRight = 39, vbKeyDown = 40, vbKeyPrint = 42, vbKeySnapshot = 44, vbKeyInsert = 45,
    vbKeyDelete = 46,
    vbKey0 = 48, vbKey1, vbKey2, vbKey3, vbKey4, vbKey5, vbKey6, vbKey7, vbKey8, vbKey9,
    vbKeyA = 65, vbKeyB, vbKeyC, vbKeyD, vbKeyE, vbKeyF, vbKeyG, vbKeyH, vbKeyI, vbKeyJ, vbKeyK, vbKeyL,
    vbKeyM, vbKeyN, vbKeyO, vbKeyP, vbKeyQ, vbKeyR, vbKeyS, vbKeyT, vbKeyU, vbKeyV, vbKeyW, vbKeyX, vbKeyY,
    vbKeyZ,
    vbKeyNumpad0 = 96, vbKeyNumpad1, vbKeyNumpad2, vbKeyNumpad3, vbKeyNumpad4, vbKeyNumpad5, vbKeyNumpad6,
    vbKeyNumpad7, vbKeyNumpad8, vbKeyNumpad9,
    vbKeyMultiply = 106, vbKeyAdd = 107, vbKeySeparator = 108, vbKeySubtract = 109, vbKeyDecimal = 110,
    vbKeyDivide = 111,
    vbKeyF1 = 112, vbKeyF2, vbKeyF3, vbKeyF4, vbKeyF5, vbKeyF6, vbKeyF7, vbKeyF8, vbKeyF9, vbKeyF10, vbKeyF11,
    vbKeyF12, vbKeyF13, vbKeyF14, vbKeyF15, vbKeyF16,
    vbKeyNumlock = 144, vbKeyScrollLock = 145,
    // Punctuation keys of the main keyboard (US layout).
    vbKeyOemSemicolon = 186, vbKeyOemPlus = 187, vbKeyOemComma = 188, vbKeyOemMinus = 189,
    vbKeyOemPeriod = 190, vbKeyOemSlash = 191, vbKeyOemTilde = 192, vbKeyOemOpenBracket = 219,
    vbKeyOemBackslash = 220, vbKeyOemCloseBracket = 221, vbKeyOemQuote = 222,
};

// Shift state mask of a key-down event.
enum ShiftMask : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// Windows key code of a Qt key (keypad flag for the numeric pad); 0 when it has none.
int WindowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
int WindowsKeyCode(const QKeyEvent* e);
int WindowsShiftState(Qt::KeyboardModifiers modifiers);
// The Qt key for a Windows key code (tests and programmatic key sends); Qt::Key_unknown if none.
Qt::Key QtKeyFor(int windowsKeyCode);

} // namespace platform
