#pragma once
// Colours as the windows give them: Windows colour numbers 0x00BBGGRR, written "&H00BBGGRR" in
// texts, or system colours 0x800000nn. Every conversion between them and Qt colours is here.
#include <QColor>
#include <QString>
#include <cstdint>

class QWidget;

namespace platform {

constexpr uint32_t kWinWhite = 16777215;   // &H00FFFFFF
constexpr uint32_t kWinBlack = 0;

QColor WinColor(uint32_t winColor);                 // system colours go through the palette
uint32_t ToWinColor(const QColor& c);
// "&H0080FFFF", "&H80FFFF&", "0x00C0FFFF" or a decimal number; nullopt-like: -1 when unreadable.
int64_t ParseWinColor(const QString& text);
QString WinColorText(uint32_t winColor);          // "&H00BBGGRR"

// Back and fore colour of a control. The number set is kept on the widget ("BackColor",
// "ForeColor" properties) so that it reads back exactly.
void SetBackColor(QWidget* w, uint32_t winColor);
void SetForeColor(QWidget* w, uint32_t winColor);
uint32_t BackColor(const QWidget* w);
uint32_t ForeColor(const QWidget* w);

} // namespace platform
