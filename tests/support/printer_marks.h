#pragma once
// Printer bytes written as text for golden tests: text lines with the printer commands as marks,
// {W} double width, {N} normal, {F} feed three lines, {C} cut. Encode turns such a text into the
// bytes the printer gets (code page 949); Readable turns bytes back into lines for a readable diff.
#include "core/cp949.h"
#include "devices/printer_port.h"

#include <QRegularExpression>
#include <string>
#include <utility>
#include <vector>

namespace printmarks {

inline const std::pair<QByteArray, QString> kMarks[] = {
    {ReceiptPrinterCommands::DoubleWidth, QStringLiteral("{W}")},
    {ReceiptPrinterCommands::Normal, QStringLiteral("{N}")},
    {ReceiptPrinterCommands::Feed3, QStringLiteral("{F}")},
    {ReceiptPrinterCommands::Cut, QStringLiteral("{C}")},
};

inline QByteArray Encode(const QString& marked)
{
    static const QRegularExpression mark(QStringLiteral("\\{[WNFC]\\}"));
    QByteArray out;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& m : mark.globalMatch(marked)) {
        out += PrinterBytes(marked.mid(at, m.capturedStart() - at));
        for (const auto& [bytes, name] : kMarks)
            if (name == m.captured())
                out += bytes;
        at = m.capturedEnd();
    }
    return out + PrinterBytes(marked.mid(at));
}

// The receipt's rule line, and the command that begins a printed barcode.
inline const QString D(40, u'-');
inline const QByteArray kBarcodeHead("\x1d\x68\x3c\x1d\x77\x02\x1d\x48\x00\x1d\x6b", 11);

// A text padded (P) or right-aligned (R) to n display columns.
inline QString P(const QString& t, int n) { return t + QString(n - Cp949Width(t), u' '); }
inline QString R(const QString& t, int n) { return QString(n - Cp949Width(t), u' ') + t; }
inline QString P(const char* t, int n) { return P(QString::fromUtf8(t), n); }
inline QString R(const char* t, int n) { return R(QString::fromUtf8(t), n); }

// Each line with its line end.
inline QString Text(const QStringList& lines)
{
    QString t;
    for (const QString& l : lines)
        t += l + QStringLiteral("\r\n");
    return t;
}

inline std::vector<std::string> Lines(const QString& marked)
{
    std::vector<std::string> out;
    for (const QString& l : marked.split(QStringLiteral("\r\n")))
        out.push_back(l.toStdString());
    return out;
}

inline std::vector<std::string> Readable(QByteArray bytes)
{
    for (const auto& [b, name] : kMarks)
        bytes.replace(b, name.toLatin1());
    return Lines(FromCp949(bytes));
}

} // namespace printmarks
