/*
 * Lays out a points slip as one block of printer bytes and sends it to the receipt printer.
 * PointsSlipBytes fills 40 columns from the customer record, the work date, the clock, the
 * settings and the logged-in user, and touches no port. PrintPointsSlip wraps that block in a
 * single job and shows a PosError instead of passing it on. The sink pointer is shared state that
 * redirects later jobs until it is changed.
 */
#include "points/points_slips.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/text_width.h"
#include "core/values.h"
#include "devices/printer_port.h"
#include "platform/services.h"

namespace {

PrinterSink* g_sink = nullptr;

QString RightIn27(Currency v)
{
    // Keeps the last 27 characters, so with a 13-column label the figure ends at column 40; a
    // longer text would lose its leading characters.
    return (QString(27, u' ') + FmtMoney(v, 0)).right(27);
}

QString Padded(int64_t v, int width)
{
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

} // namespace

QByteArray PointsSlipBytes(bool added, const QString& receiptText, const PointsCustomerRec& c)
{
    QByteArray out;
    const auto line = [&](const QString& t) {
        AppendPrinterBytes(out, t);
        out += kPrinterLineEnd;
    };
    const QString rule(40, u'-');
    out += ReceiptPrinterCommands::DoubleWidth;
    line(added ? QStringLiteral("점 수 추 가(영수증)") : QStringLiteral("고객 점수 확인"));
    out += ReceiptPrinterCommands::Normal;
    line(rule);
    const QString day = Padded(WorkDate.Year, 4) + QStringLiteral("년 ") + Padded(WorkDate.Month, 2) + QStringLiteral("월 ")
                        + Padded(WorkDate.Day, 2) + QStringLiteral("일");
    // Date and time take 20 columns each; the 16-column date is filled with blanks so the time
    // ends at the right edge.
    line(LeftByte(day + QString(20, u' '), 20)
         + (QString(20, u' ') + platform::Now().time().toString(QStringLiteral("HH:mm:ss"))).right(20));
    line(rule);
    if (added)
        line(QStringLiteral("전 표 번 호: ") + receiptText);
    line(QStringLiteral("고 객 번 호: ") + QString::number(c.number));
    line(QStringLiteral("바  코  드 : ") + c.barcode);
    line(QStringLiteral("성명 (상호): ") + c.name + QStringLiteral(" (") + c.company.trimmed() + u')');
    line(QStringLiteral("전 화 번 호: ") + c.tel);
    line(QStringLiteral("핸  드  폰 : ") + c.hp);
    if (added) {
        line(QStringLiteral("이 전 점 수: ") + RightIn27(c.prevPoints));
        line(QStringLiteral("추 가 점 수: ") + RightIn27(c.addPoints));
    }
    line(QStringLiteral("현 재 점 수: ") + RightIn27(c.newPoints));
    line(rule);
    // 18 and 22 bytes make up the 40 columns. The right part keeps its end, so a long cashier name
    // pushes out the label first.
    line(LeftByte(QStringLiteral("계산대:") + Padded(PosSettings.giSetPosNo, 4) + QString(20, u' '), 18)
         + RightByte(QString(22, u' ') + QStringLiteral("계산원:(") + Padded(LoginUser.PcdNo.toInt64HalfEven(), 4)
                         + u')' + LoginUser.PcdName,
                     22));
    for (int i = 0, n = PosSettings.giSetDisp == 5 ? 8 : 5; i < n; ++i)
        out += kPrinterLineEnd;
    out += ReceiptPrinterCommands::Cut;
    return out;
}

void PrintPointsSlip(bool added, const QString& receiptText, const PointsCustomerRec& c)
{
    if (PosSettings.giSetPrint == 0)
        return;
    try {
        PortPrinterSink port(PosSettings.gsSetPrnPort, PortMapFromSettings());
        // The port is declared before the job and so outlives it.
        PrinterJob job(g_sink ? *g_sink : static_cast<PrinterSink&>(port));
        job.command(PointsSlipBytes(added, receiptText, c));
        job.end();
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("점수 전표를 출력하지 못했습니다. 프린터의 전원과 용지를 확인하십시오."), QStringLiteral("PrintPointsSlip"),
                    e, QStringLiteral("출력오류"));
    }
}

void SetPointsSlipSink(PrinterSink* sink)
{
    // Only the pointer is kept, so the sink must stay alive until another one or nullptr is set.
    g_sink = sink;
}
