#include "sale/scanner_input.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/key_dispatch.h"
#include "sale/sale_grid.h"
#include "sale/work_date.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "ui/grid_routines.h"

#include <QDateTime>
#include <QDebug>
#include <QLabel>

namespace {

constexpr QChar kCR = u'\r';

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString Digits(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (IsDigit(c))
            out += c;
    return out;
}

// The first eight-character barcode that begins with the code; the code itself when none does.
// Runs per scan, so the statement stays prepared on the link.
QString EightDigitBarcode(const QString& code)
{
    try {
        Recordset rs = MainConn.queryKept(
            QStringLiteral("SELECT BarBarCode FROM BarCode WHERE BarBarCode LIKE ? AND length(trim(BarBarCode)) = 8 "
                           "ORDER BY BarBarCode LIMIT 1"),
            {code + u'%'});
        if (rs.recordCount() > 0)
            return rs.getText(0).trimmed();
    } catch (const PosError& e) {
        qWarning().noquote() << "scanner barcode lookup:" << e.description();
    }
    return code;
}

bool ScannerMayHandOver(frmMain& w)
{
    return w.vaSpread1->activeCol() == ColCode && w.GridHasFocus == 1;
}

// Runs the work-date guard when it is due; true when it asked (the line is then dropped).
bool GuardAsked(frmMain& w, const char16_t* prompt, const char16_t* resetText)
{
    if (!WorkDateGuardDue())
        return false;
    if (!WorkDateGuard(QString::fromUtf16(prompt), QString::fromUtf16(resetText)))
        w.ShowWorkDate(WorkDateValue());
    return true;
}

// With a customer on the sale the speech program's card prompt is withdrawn after each line. The
// polling path comes here at every idle tick, so an unchanged key is not written again.
void WithdrawCardPrompt()
{
    if (CurrentCstRec.CcdKey.isZero())
        return;
    try {
        const QString key = QStringLiteral("giSetWavCard");
        if (GetSetting(key) != u"0")
            SaveSetting(key, QStringLiteral("0"));
    } catch (const PosError&) {
        // The prompt stays asked for; the sale goes on.
    }
}

// A line with at least one digit is completed and handed over; any other line is dropped.
void HandOverLine(frmMain& w, const QString& line)
{
    if (Digits(line).isEmpty())
        return;
    HandOverScanCode(w, CompleteScanCode(line));
}

} // namespace

QString CompleteScanCode(const QString& line)
{
    QString code = Digits(line);
    if (code.size() == 14)
        ScannedReceiptNo = code;
    if (code.size() > 13)
        code.truncate(13);
    switch (code.size()) {
    case 6:
        if (code.front() != u'0')
            code.prepend(u'0');
        return EightDigitBarcode(code);
    case 7:
        if (code.front() == u'0')
            return EightDigitBarcode(code);
        return u'0' + code;
    case 11:
        return QStringLiteral("00") + code;
    case 12:
        return u'0' + code;
    default:
        return code;
    }
}

void HandOverScanCode(frmMain& w, const QString& code)
{
    platform::SpreadGrid& grid = *w.vaSpread1;
    w.FocusGrid();
    const int row = FirstFreeRow(grid);
    if (row == 0) {
        // Row 0 is the header: the code has no line to go to.
        platform::MsgBox(QString::fromUtf16(kGridFullNotice) + QStringLiteral("\r\n") + code, platform::vbInformation);
        return;
    }
    SetGridCell(grid, row, ColCode, platform::SpreadGrid::ActionActiveCell);
    GridSet(grid, row, ColCode, code);
    int keyCode = platform::vbKeyReturn;
    int shift = 0;
    SaleKeyDown(keyCode, shift);
}

void ScannerPollTick(frmMain& w)
{
    if (PosSettings.giSetHandScaner == 1)
        return;
    // Input that comes while the cursor is elsewhere waits in the port.
    if (w.vaSpread1->activeCol() != ColCode)
        return;
    w.ScanTimerOff();
    struct TimerBackOn {
        frmMain& w;
        ~TimerBackOn() { w.ScanTimerOn(); }
    } backOn{w};

    const QString chunk = QString::fromLatin1(w.ports.MSComm2.input());
    if (!chunk.isEmpty() && !chunk.endsWith(kCR)) {
        w.ScannerBuffer += chunk;
        return;
    }
    const QString line = w.ScannerBuffer + chunk;
    w.ScannerBuffer.clear();
    try {
        if (!GuardAsked(w, kGuardPromptPolled, kGuardResetPolled)) {
            // Several codes may have come in one read: each carriage return ends one.
            for (const QString& piece : line.split(kCR)) {
                if (ScannerMayHandOver(w))
                    HandOverLine(w, piece);
            }
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "scanner tick:" << e.what();
    }
    WithdrawCardPrompt();
}

void ScannerReceive(frmMain& w)
{
    if (w.ports.ScannerPortFailed == 1 || w.ports.ScannerMode != 1)
        return;
    if (w.ports.MSComm2.inBufferCount() == 0)
        return;
    // Only digits, points and the line ends enter the buffer.
    for (char c : w.ports.MSComm2.input())
        if ((c >= '0' && c <= '9') || c == '.' || c == '\r')
            w.ScannerBuffer += QLatin1Char(c);
    bool guardAsked = false;
    for (qsizetype end = w.ScannerBuffer.indexOf(kCR); end >= 0; end = w.ScannerBuffer.indexOf(kCR)) {
        const QString line = w.ScannerBuffer.left(end);
        w.ScannerBuffer.remove(0, end + 1);
        // Lines that came with the one the guard interrupted are dropped with it.
        if (guardAsked || !ScannerMayHandOver(w))
            continue;
        try {
            guardAsked = !ScannerLine(w, line);
        } catch (const std::exception& e) {
            ShowFailure(QStringLiteral("스캔한 상품을 처리하지 못했습니다. 다시 스캔하십시오."), QStringLiteral("ScannerLine ") + line, e,
                        QString(), platform::vbInformation);
        }
    }
}

bool ScannerLine(frmMain& w, const QString& line)
{
    const bool asked = GuardAsked(w, kGuardPrompt, kGuardReset);
    if (!asked)
        HandOverLine(w, line);
    WithdrawCardPrompt();
    return !asked;
}

void ShowClock(frmMain& w, const QDateTime& now)
{
    w.lblNow->setText(now.toString(QStringLiteral("yyyy-MM-dd")));
    w.lblTime->setText(now.toString(QStringLiteral("HH:mm:ss")));
}
