#pragma once
// Closes the modal window of the given class as soon as it shows, and records that it did and
// its title.
#include <QApplication>
#include <QDialog>
#include <QTimer>

class ModalCloser {
public:
    explicit ModalCloser(const char* className)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, className] {
            QWidget* w = QApplication::activeModalWidget();
            if (w && w->inherits(className)) {
                title = w->windowTitle();
                seen = true;
                timer_.stop();
                static_cast<QDialog*>(w)->reject();
            }
        });
        timer_.start(5);
    }
    bool seen = false;
    QString title;

private:
    QTimer timer_;
};
