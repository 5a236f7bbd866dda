#pragma once
// A window that sees key presses before its controls: KeyDown with the Windows key code and
// shift state by reference, then KeyPress with the character by reference, both raised before
// the focused control gets the key. Zeroing both key code and shift keeps a key without a
// character from the control; a character key still reaches KeyPress. KeyPress 0 swallows the
// character, a changed character is what the control receives.
#include <QObject>
#include <QPointer>

class QWidget;

namespace platform {

class KeyPreview : public QObject {
    Q_OBJECT
public:
    explicit KeyPreview(QWidget* window);
    ~KeyPreview() override;

signals:
    void KeyDown(int& keyCode, int& shift);
    void KeyPress(int& keyAscii);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    bool resending_ = false;
};

} // namespace platform
