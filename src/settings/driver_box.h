#pragma once
// The engine choice beside a frame of connection boxes (the driver part of a connection text), and
// the password box that shows "*" for each character.
#include <QString>

class QComboBox;
class QObject;
class QLineEdit;
class QStyle;
class QWidget;

QComboBox* MakeDriverBox(QWidget* parent);
// Shows a stored driver; one the box does not offer is kept as it stands so saving loses nothing.
// An empty driver shows the embedded default.
void ShowDriver(QComboBox* box, const QString& driver);
QString DriverOf(const QComboBox* box);

// A style that shows "*" for each character of a password box, whatever the platform style would
// use; owned by parent.
QStyle* MakeStarPasswordStyle(QObject* parent);
