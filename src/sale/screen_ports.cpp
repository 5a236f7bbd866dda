/*
 * Sets up the serial ports and the polling timer of the sales screen and switches them while it
 * runs. SetupScannerMode has to come before SetupScanner, because the port is configured from
 * ScannerMode. Failures during setup are caught here and shown, while ScannerPortOpen and
 * ScannerPortClose let theirs through. The switches do nothing when the scanner mode, the settings
 * or an earlier failed setup rule them out, so callers can wrap a step in them without checking
 * first.
 */
#include "sale/screen_ports.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "platform/services.h"
#include "sale/login_sequence.h"
#include "platform/grid.h"
#include "sale/screen_load.h"
#include "ui/frm_display.h"
#include "ui/monitors.h"

#include <QLabel>
#include <QPointer>

namespace {

// The load's report of a port failure: the invalid port by name, anything else as it came.
void ShowPortFailure(const PosError& e, int portNo, const QString& device)
{
    const QString title = QStringLiteral("포트열기실패");
    // Only the invalid port number gets the message that names the port; every other error goes
    // through ShowFailure with its details.
    if (e.number() == platform::kErrInvalidPortNumber)
        platform::MsgBox(InvalidPortMessage(portNo, device), platform::vbInformation | platform::vbOKOnly, title);
    else
        ShowFailure(device + QStringLiteral(" 포트를 열지 못했습니다. 장치의 연결과 포트 설정을 확인하십시오."),
                    QStringLiteral("port %1").arg(portNo), e, title, platform::vbInformation | platform::vbYesNo);
}

} // namespace

QString InvalidPortMessage(int portNo, const QString& device)
{
    return QStringLiteral("현재 포트:Com") + QString::number(portNo) + QStringLiteral("가 잘못되었습니다.\r\n")
           + device + QStringLiteral("가 제대로 작동될수 없습니다.");
}

ScreenPorts::ScreenPorts()
{
    MSComm1.setObjectName(QStringLiteral("MSComm1"));
    MSComm2.setObjectName(QStringLiteral("MSComm2"));
    MSComm3.setObjectName(QStringLiteral("MSComm3"));
    tmrScan.setObjectName(QStringLiteral("tmrScan"));
}

// Defined here because the unique_ptr members need the complete clsMonitors and frmDisplay, which
// the header only declares.
ScreenPorts::~ScreenPorts() = default;

void ScreenPorts::SetupScannerMode()
{
    tmrScan.setInterval(ScanIntervalFor(PosSettings.giSetInterVal));
    ScannerMode = ScannerModeFor(PosSettings.giSetHandScaner, PosSettings.giSetScanSets);
    tmrScan.setEnabled(ScannerMode == 2);
}

void ScreenPorts::SetupDisplay(platform::SpreadGrid* salesGrid, QLabel* now, QLabel* time)
{
    // The second-monitor display (model 5) has no port: a window on the second monitor in the
    // list's order, at that monitor's rectangle.
    if (PosSettings.giSetDisp == 5) {
        // A second call keeps the existing window instead of building another.
        if (Display)
            return;
        Monitors = std::make_unique<clsMonitors>();
        // Display stays null here, so a later call reads the monitor list afresh and can still
        // make the window.
        if (Monitors->Monitors.size() < 2)
            return;
        const clsMonitor& m = Monitors->Monitors[1];
        // The display asks for its source again later, when the grid or a label may already be
        // gone. QPointer turns null then, and the lambda passes a null grid or an empty text
        // instead of a dangling pointer.
        QPointer<platform::SpreadGrid> grid(salesGrid);
        QPointer<QLabel> nowLabel(now), timeLabel(time);
        Display = std::make_unique<frmDisplay>([grid, nowLabel, timeLabel] {
            return DisplaySource{grid.data(), nowLabel ? nowLabel->text() : QString(),
                                 timeLabel ? timeLabel->text() : QString()};
        });
        Display->Monitor_Handle = m.Handle;
        Display->Form_Load();
        Display->setGeometry(m.Left, m.Top, m.Width, m.Height);
        return;
    }
    if (DisplayPortSettings.isEmpty() || DisplayPortNo == 0)
        return;
    try {
        MSComm1.setPorts(PortMapFromSettings());
        MSComm1.setCommPort(DisplayPortNo);
        MSComm1.setSettings(DisplayPortSettings);
        MSComm1.setPortOpen(true);
    } catch (const PosError& e) {
        ShowPortFailure(e, DisplayPortNo, QStringLiteral("CDP"));
    }
}

void ScreenPorts::configureScanner()
{
    MSComm2.setCommPort(ScanPortNo);
    MSComm2.setSettings(ScanPortSettings);
    // A threshold of 1 raises a receive event for each arriving character. With 0 there are no
    // events, which leaves reading in mode 2 to the timer.
    MSComm2.setRThreshold(ScannerMode == 1 ? 1 : 0);
    MSComm2.setInBufferSize(1024);
    MSComm2.setHandshaking(PosSettings.giSetScanXonOff == 1 ? platform::comRTSXOnXOff : platform::comNone);
}

void ScreenPorts::SetupScanner()
{
    // Cleared first, so that a new setup is not held back by the failure of an earlier one.
    ScannerPortFailed = 0;
    if (ScanPortSettings.isEmpty() || ScanPortNo == 0)
        return;
    try {
        MSComm2.setPorts(PortMapFromSettings());
        configureScanner();
        MSComm2.setPortOpen(true);
    } catch (const PosError& e) {
        ScannerPortFailed = 1;
        ShowPortFailure(e, ScanPortNo, QStringLiteral("스캐너"));
    }
}

void ScreenPorts::TestPrinterPort()
{
    const QString port = PosSettings.gsSetPrnPort;
    if (!port.startsWith(QStringLiteral("COM")))
        return;
    try {
        bool ok = false;
        // "COM3" leaves "3" and tests port 3. "COM" alone or "COM1:" does not convert, and the
        // test is skipped.
        const int n = port.mid(3).toInt(&ok);
        if (!ok)
            return;
        MSComm3.setPorts(PortMapFromSettings());
        MSComm3.setCommPort(n);
        MSComm3.setSettings(QStringLiteral("9600,N,8,1"));
        MSComm3.setPortOpen(true);
        MSComm3.setPortOpen(false);
    } catch (const PosError&) {
        // Only a test: the receipt printer reports its own failures when it prints.
    }
}

// Mode 0 is left out, so with a hand scanner the two port switches do not touch a port that
// SetupScanner opened.
bool ScreenPorts::scannerSwitchable() const
{
    return (ScannerMode == 1 || ScannerMode == 2) && ScannerPortFailed == 0 && !ScanPortSettings.isEmpty()
           && ScanPortNo != 0;
}

void ScreenPorts::ScannerPortOpen()
{
    if (!scannerSwitchable())
        return;
    // Checked before configureScanner, so the settings are written only while the port is closed.
    if (MSComm2.portOpen())
        return;
    configureScanner();
    // A failure here does not set ScannerPortFailed, so the next call tries again.
    MSComm2.setPortOpen(true);
}

void ScreenPorts::ScannerPortClose()
{
    if (!scannerSwitchable())
        return;
    if (MSComm2.portOpen())
        MSComm2.setPortOpen(false);
}

void ScreenPorts::ScanTimerOn()
{
    if (ScannerMode == 2)
        tmrScan.setEnabled(true);
}

void ScreenPorts::ScanTimerOff()
{
    if (ScannerMode == 2)
        tmrScan.setEnabled(false);
}

void ScreenPorts::CloseAll()
{
    for (platform::CommPort* p : {&MSComm1, &MSComm2, &MSComm3}) {
        // The try sits inside the loop so that one port failing to close does not keep the
        // following ones open.
        try {
            if (p->portOpen())
                p->setPortOpen(false);
        } catch (const PosError&) {
        }
    }
}
