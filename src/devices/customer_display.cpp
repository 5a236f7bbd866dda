/*
 * Turns sale amounts into the byte strings a customer display takes and writes them to its port.
 * Each builder picks a layout by model number and returns a clear command followed by padded text,
 * or an empty list for a model it has no case for. DisplayTotal and DisplayChange walk such a list
 * in order, so the old text is cleared before the new arrives. The builders touch no port, and no
 * state is kept between calls.
 */
#include "devices/customer_display.h"

#include "core/cp949.h"
#include "core/values.h"
#include "devices/comm_port.h"

namespace {

const QByteArray kFormFeed("\x0c");
const QByteArray kClear31("\x1f");
const QByteArray kClear3("\x1b{2J");
const QByteArray kRow1("\x1b{1;1H");
const QByteArray kRow2("\x1b{2;1H");

// x right-aligned in w characters: w blanks then x, cut to its last w characters.
QString R(int w, const QString& x)
{
    // R(3, "12") gives " 12", while R(3, "1234") gives "234": an overlong value loses its leading
    // characters, so the columns after it stay in place.
    return (QString(w, u' ') + x).right(w);
}

QString blanks(int n) { return QString(n, u' '); }

QByteArray bytes(const QString& s) { return ToCp949(s); }

} // namespace

bool DisplayShowsLines(int model)
{
    // These are the models DisplayLinesSends has a case for; change both together.
    return model == 1 || model == 2 || model == 3 || model == 6 || model == 7;
}

std::vector<QByteArray> DisplayLinesSends(int model, const QString& name, const QString& q, const QString& p,
                                          const QString& a)
{
    const QString name15 = name.left(15);
    switch (model) {
    case 1:
        // One send fills 40 characters without a cursor command: 3 + 2 + 15 = 20, then 5 + 15 =
        // 20.
        return {kFormFeed, bytes(R(3, q) + QStringLiteral("EA") + R(15, p) + QStringLiteral("T O T") + R(15, a))};
    case 2:
        return {kFormFeed, bytes(R(3, q) + QStringLiteral("개") + R(11, p) + QStringLiteral("합  계") + R(11, a) + name15)};
    case 3:
        return {kClear3, kRow1, bytes(R(3, q) + QStringLiteral("개") + R(27, p)), kRow2,
                bytes(QStringLiteral("합  계") + R(11, a) + QStringLiteral("  ") + name)};
    case 6:
        return {kClear31, bytes(R(3, q) + QStringLiteral("개") + R(12, a))};
    case 7:
        return {kFormFeed, bytes(R(3, q) + QStringLiteral("개") + R(10, p) + QStringLiteral("합  계") + R(11, a) + name15)};
    default:
        return {};
    }
}

std::vector<QByteArray> DisplayTotalSends(int model, const QString& t)
{
    switch (model) {
    // 3 + 17 + 20 blanks makes the same 40 characters as this model's sale line.
    case 1: return {kFormFeed, bytes(QStringLiteral("TOT") + R(17, t) + blanks(20))};
    case 2:
    case 7: return {kFormFeed, bytes(blanks(15) + QStringLiteral("합 계") + R(12, t) + blanks(15))};
    case 3: return {kClear3, kRow1, bytes(blanks(9) + QStringLiteral("합 계") + R(15, t))};
    case 6: return {kClear31, bytes(QStringLiteral("합계 ") + R(13, t))};
    default: return {};
    }
}

std::vector<QByteArray> DisplayChangeSends(int model, const QString& m, const QString& c, const QString& t)
{
    // Models 3 and 6 show "0" for an empty change; the other layouts use c itself and show blanks
    // there.
    const QString c0 = c.isEmpty() ? QStringLiteral("0") : c;
    switch (model) {
    case 1: return {kFormFeed, bytes(QStringLiteral("TOT") + R(17, t) + QStringLiteral("-C-") + R(17, c))};
    case 2: return {kFormFeed, bytes(QStringLiteral("합 계") + R(12, t) + QStringLiteral("받은돈") + R(12, m) + QStringLiteral("거스름") + R(12, c))};
    case 3: return {kClear3, kRow1, bytes(QStringLiteral("받은돈") + R(13, m)), kRow2, bytes(QStringLiteral("거스름") + R(13, c0))};
    case 6: return {kClear31, bytes(QStringLiteral("거스름") + R(13, c0))};
    case 7: return {kFormFeed, bytes(QStringLiteral("합 계") + R(11, t) + blanks(16) + QStringLiteral("받은돈") + R(10, m) + QStringLiteral("거스름") + R(10, c))};
    default: return {};
    }
}

void DisplayTotal(platform::CommPort* port, int model, const QString& total)
{
    // Building the text is inside the try too. A failure part way ends the loop, so sends already
    // made stand and the rest are dropped.
    try {
        for (const QByteArray& s : DisplayTotalSends(model, total)) {
            if (!port)
                return;
            port->output(s);
        }
    } catch (const std::exception&) {
        // The sale goes on without the display.
    }
}

void DisplayChange(platform::CommPort* port, int model, const QString& received, const QString& change,
                   const QString& total)
{
    try {
        for (const QByteArray& s : DisplayChangeSends(model, received, change, total)) {
            // Tested before the first output, so a null port sends nothing at all.
            if (!port)
                return;
            port->output(s);
        }
    } catch (const std::exception&) {
        // The sale goes on without the display.
    }
}
