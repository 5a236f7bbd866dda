/*
 * Converts between Windows colour numbers, their text form and Qt colours, and paints widgets with
 * them. The setters store the number as a widget property and put the converted colour into the
 * palette; the getters prefer the property and fall back to the palette. A system colour is
 * resolved when it is set, so a later change of the application palette does not reach that
 * widget.
 */
#include "platform/colors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace platform {
namespace {

// The system colour indexes the windows use, mapped onto palette roles.
QColor systemColor(uint32_t index)
{
    const QPalette p = QApplication::palette();
    switch (index) {
    case 1: return p.color(QPalette::Highlight);       // active caption
    case 5: return p.color(QPalette::Base);            // window background
    case 8: return p.color(QPalette::Text);            // window text
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Button);         // button face
    case 17: return p.color(QPalette::Disabled, QPalette::Text);
    case 18: return p.color(QPalette::ButtonText);
    default: return p.color(QPalette::Window);
    }
}

} // namespace

QColor WinColor(uint32_t c)
{
    // The top bit marks a system colour and the low byte is its index: 0x8000000F looks up 15, the
    // button face.
    if (c & 0x80000000u)
        return systemColor(c & 0xFFu);
    // Red is the lowest byte: 0x0080FFFF gives red 255, green 255 and blue 128.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

uint32_t ToWinColor(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

int64_t ParseWinColor(const QString& text)
{
    QString t = text.trimmed();
    bool ok = false;
    uint64_t v = 0;
    if (t.startsWith(u"&H", Qt::CaseInsensitive)) {
        t = t.mid(2);
        if (t.endsWith(u'&'))
            t.chop(1);
        // Read into 64 bits, so a number of nine hex digits is still parsed and then refused by
        // the range test.
        v = t.toULongLong(&ok, 16);
    } else if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        v = t.mid(2).toULongLong(&ok, 16);
    } else {
        v = t.toULongLong(&ok, 10);
    }
    // The signed 64-bit result keeps -1 apart from 0xFFFFFFFF, which is a valid value here.
    if (!ok || t.isEmpty() || v > 0xFFFFFFFFull)
        return -1;
    return int64_t(v);
}

QString WinColorText(uint32_t c)
{
    // Padded to eight digits: 255 becomes &H000000FF.
    return QStringLiteral("&H") + QString::number(c, 16).rightJustified(8, u'0').toUpper();
}

void SetBackColor(QWidget* w, uint32_t c)
{
    // Without the property a system colour would read back as the plain colour it was resolved to.
    w->setProperty("BackColor", QVariant::fromValue<uint>(c));
    QPalette p = w->palette();
    const QColor q = WinColor(c);
    if (qobject_cast<QAbstractButton*>(w)) {
        p.setColor(QPalette::Button, q);
    } else {
        p.setColor(QPalette::Window, q);
        p.setColor(QPalette::Base, q);
        // A plain child widget does not paint its Window colour unless auto-fill is on.
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

void SetForeColor(QWidget* w, uint32_t c)
{
    w->setProperty("ForeColor", QVariant::fromValue<uint>(c));
    QPalette p = w->palette();
    const QColor q = WinColor(c);
    // Labels, buttons and text fields draw their text with different palette roles, so all three
    // are set.
    p.setColor(QPalette::WindowText, q);
    p.setColor(QPalette::ButtonText, q);
    p.setColor(QPalette::Text, q);
    w->setPalette(p);
}

uint32_t BackColor(const QWidget* w)
{
    const QVariant v = w->property("BackColor");
    if (v.isValid())
        return v.toUInt();
    // Reads the same role that SetBackColor writes for this kind of widget.
    const QColor c = w->palette().color(qobject_cast<const QAbstractButton*>(w) ? QPalette::Button : QPalette::Window);
    return ToWinColor(c);
}

uint32_t ForeColor(const QWidget* w)
{
    const QVariant v = w->property("ForeColor");
    if (v.isValid())
        return v.toUInt();
    return ToWinColor(w->palette().color(QPalette::WindowText));
}

} // namespace platform
