#pragma once
// The customer pole display: the current sale line, the sale total, and the end of a sale, in the
// byte layout of the display model chosen by "giSetDisp" (1 CD-7220, 2 CD-8240, 3 CD-2532,
// 6 삼보, 7 SD2000; any other model gets nothing). Widths count characters; the display receives
// code page 949 bytes, so a Korean character takes two bytes of its line.
#include <QByteArray>
#include <QString>
#include <vector>

namespace platform { class CommPort; }

// True for the models that show sale lines (those whose line sends are not empty).
bool DisplayShowsLines(int model);
// The sends of each routine for a model, in order (one QByteArray per send).
std::vector<QByteArray> DisplayLinesSends(int model, const QString& name, const QString& quantity,
                                          const QString& price, const QString& amount);
std::vector<QByteArray> DisplayTotalSends(int model, const QString& total);
std::vector<QByteArray> DisplayChangeSends(int model, const QString& received, const QString& change,
                                           const QString& total);

// These two send to a display of `model` and ignore every error: a closed or missing port leaves
// the display as it was. The sales screen calls them through ui/device_routines.h, which takes the
// model from the settings.
void DisplayTotal(platform::CommPort* port, int model, const QString& total);
void DisplayChange(platform::CommPort* port, int model, const QString& received, const QString& change,
                   const QString& total);
