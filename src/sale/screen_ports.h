#pragma once
// The sales screen's serial ports: the customer pole display, the barcode scanner and the test of
// a receipt printer on a COM port, set up at load with their messages, and the four switches that
// every modal window and long step of the screen is wrapped in.
#include "devices/comm_port.h"
#include "platform/event_gate.h"

#include <cstdint>
#include <memory>

class QLabel;
class clsMonitors;
class frmDisplay;
namespace platform { class SpreadGrid; }

class ScreenPorts {
public:
    ScreenPorts();
    ~ScreenPorts();

    platform::CommPort MSComm1;   // "CDP": customer pole display
    platform::CommPort MSComm2;   // "SCAN": barcode scanner
    platform::CommPort MSComm3;   // "PRT": receipt printer on a serial port (test only)
    platform::PosTimer tmrScan;   // scanner polling

    int16_t ScannerMode = 0;        // 0 hand scanner, 1 receive events, 2 polled
    int16_t ScannerPortFailed = 0;  // 1: the port switches do nothing for the rest of the run

    // The polling interval and the scanner mode from the settings; the timer runs in mode 2.
    void SetupScannerMode();
    // Opens the display port when one is prepared; an invalid port gives its message once. With
    // the second-monitor display (model 5) shows frmDisplay on the second monitor, fed from the
    // sales grid and the clock captions; with one monitor there is no display window.
    void SetupDisplay(platform::SpreadGrid* salesGrid = nullptr, QLabel* now = nullptr, QLabel* time = nullptr);

    // Model 5 only: the monitor list of the screen's life and the display on its second monitor.
    std::unique_ptr<clsMonitors> Monitors;
    std::unique_ptr<frmDisplay> Display;
    // Opens the scanner port when one is prepared (in every mode); a failure gives its message
    // once and sets ScannerPortFailed.
    void SetupScanner();
    // With "gsSetPrnPort" starting "COM": opens and closes that port; failures are ignored.
    void TestPrinterPort();

    void ScannerPortOpen();    // a failure reaches the caller
    void ScannerPortClose();
    void ScanTimerOn();
    void ScanTimerOff();

    // Closes every open port; failures are ignored.
    void CloseAll();

private:
    bool scannerSwitchable() const;
    void configureScanner();
};

// The message text of a port that could not be opened at load ("CDP" or "스캐너").
QString InvalidPortMessage(int portNo, const QString& device);
