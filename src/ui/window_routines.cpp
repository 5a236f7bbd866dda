#include "ui/window_routines.h"

#include "devices/sound.h"
#include "platform/colors.h"
#include "platform/desktop_windows.h"
#include "platform/grid.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

namespace {

QPointer<QWidget> mainForm;
QString closeTitle;

// A control of the window itself, not a part inside another control (the line box of a spin
// box or combo box, a grid's cell editor).
bool isOwnControl(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)
            || qobject_cast<const QAbstractItemView*>(p))
            return false;
    }
    return true;
}

bool isSwitchedKind(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QPushButton*>(w)
        || qobject_cast<const QRadioButton*>(w) || qobject_cast<const platform::SpreadGrid*>(w);
}

void setControls(QWidget* window, bool enabled)
{
    if (!window)
        return;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->property("Tag").toString() == u"1")
            continue;
        if (isSwitchedKind(w) && isOwnControl(w, window))
            w->setEnabled(enabled);
    }
}

} // namespace

void EnableControls(QWidget* window) { setControls(window, true); }
void DisableControls(QWidget* window) { setControls(window, false); }

void SetButtonColor(QWidget* control, int16_t state)
{
    const bool on = state == 1;
    platform::SetBackColor(control, on ? kButtonOnColor : kButtonOffColor);
    if (!qobject_cast<QPushButton*>(control))
        platform::SetForeColor(control, on ? platform::kWinWhite : platform::kWinBlack);
}

void SetMainForm(QWidget* frmMain) { mainForm = frmMain; }
QWidget* MainForm() { return mainForm; }

MainFormFit FitMainFormDecision(QSize px)
{
    MainFormFit f;
    if (px.width() > 1024 || px.height() > 768) {
        f.widthTwips = 15480;
        f.heightTwips = 11200;
    } else {
        f.maximised = true;
    }
    return f;
}

void FitMainForm(int16_t flag)
{
    if (flag != 0 || !mainForm)
        return;
    QScreen* screen = mainForm->screen() ? mainForm->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const MainFormFit f = FitMainFormDecision(screen->geometry().size());
    if (f.maximised) {
        mainForm->setWindowState(Qt::WindowMaximized);
        return;
    }
    mainForm->setWindowState(Qt::WindowNoState);
    const double twipsPerPixel = 1440.0 / std::max(1.0, screen->logicalDotsPerInch());
    mainForm->resize(int(f.widthTwips / twipsPerPixel), int(f.heightTwips / twipsPerPixel));
}

void FillScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->setWindowState(Qt::WindowNoState);
    // The frame the platform draws around the window (none without a window manager) stays on the
    // screen too; it is known once the window exists.
    window->winId();
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    window->setGeometry(screen->availableGeometry().marginsRemoved(frame));
    window->setWindowState(Qt::WindowMaximized);
}

int CloseWindowProc(QWidget* window, intptr_t)
{
    // An empty text would be contained in every title and close every window.
    if (window && !closeTitle.isEmpty() && window->windowTitle().contains(closeTitle, Qt::CaseSensitive))
        QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
    return 1;
}

void CloseWindowsByTitle(const QString& text)
{
    closeTitle = text;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isWindow() || !w->isVisible())
            continue;
        if (CloseWindowProc(w, 0) == 0)
            break;
    }
    // Other programs' windows (the remote-support tool's) are asked through the desktop session.
    platform::desktopWindows().closeByTitle(text);
}

void PlayWave(const QString& path)
{
    // A file that cannot be played gives the default sound instead.
    if (!QFileInfo::exists(path)) {
        platform::sound().beep();
        return;
    }
    platform::sound().playWave(path);
}

QPushButton* NewCommandButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}
