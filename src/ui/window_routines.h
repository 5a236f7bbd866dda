#pragma once
// Small routines the windows share: switching a window's input controls on or off together, the
// two-state look of a toggle button, sizing the sales screen to the monitor, closing windows by
// title and playing a sound file.
#include "platform/wait_cursor.h"

#include <QSize>
#include <QString>
#include <cstdint>

class QWidget;

// Text boxes, command buttons, option buttons and grids of the window, except those whose
// "Tag" property is "1". Labels, frames, check boxes and other kinds are not touched.
void EnableControls(QWidget* window);
void DisableControls(QWidget* window);

// State 1: the on look; any other state: the off look. A push button gets the back colour only,
// any other control (a label used as a button) back and fore colour.
constexpr uint32_t kButtonOnColor = 14535134;
constexpr uint32_t kButtonOffColor = 14016463;
void SetButtonColor(QWidget* control, int16_t state);

// The sales screen registers itself so FitMainForm can size it.
void SetMainForm(QWidget* frmMain);
QWidget* MainForm();

struct MainFormFit {
    bool maximised = false;
    int widthTwips = 0;     // for a normal window
    int heightTwips = 0;
};
// What FitMainForm does on a screen of this size in pixels.
MainFormFit FitMainFormDecision(QSize screenPixels);
// Does nothing unless the flag is 0.
void FitMainForm(int16_t flag);
// Makes the window fill the free area of the screen it is on (also with no window manager, which
// would otherwise leave a maximised window at its own size).
void FillScreen(QWidget* window);

// Asks every top-level window whose title contains the text (case-sensitive) to close: the
// program's own, and other programs' on the desktop session; does not wait and does not tell
// whether any matched.
void CloseWindowsByTitle(const QString& text);
// The per-window step of CloseWindowsByTitle; always 1 so that every window is visited.
int CloseWindowProc(QWidget* window, intptr_t param);

// Plays a wave file and returns when it has finished; a missing file beeps instead.
void PlayWave(const QString& path);

// The busy mouse pointer for the life of the object.
using BusyPointer = platform::WaitCursor;

// A command button of a window whose Enter and Esc belong to the window's own keys: never a
// default button.
class QPushButton;
QPushButton* NewCommandButton(QWidget* parent, const char* name, const QString& text);
