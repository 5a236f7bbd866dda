#include "core/paths.h"
#include "core/pos_error.h"
#include "core/program_start.h"
#include "exchange/web_pages.h"
#include "platform/desktop.h"
#include "platform/qt_korean.h"
#include "platform/services.h"
#include "platform/start_warm_up.h"
#include "sale/frm_log.h"
#include "onemoa_sim.h"
#include "start/all_windows.h"
#include "van_sim.h"

#include <QApplication>
#include <thread>

int main(int argc, char** argv)
{
    platform::RefuseBusLauncher();
    std::jthread fonts(&platform::LoadFontConfiguration);
    QApplication app(argc, argv);
    std::jthread bus(&platform::ConnectSessionBus);
    std::jthread fallbacks([&fonts] {
        // After the font configuration: fontconfig would otherwise read it twice at once.
        fonts.join();
        platform::LoadKoreanFallbacks();
    });
    QApplication::setApplicationName(QStringLiteral("ZevPOS"));
    platform::InstallDesktop();
    platform::LoadQtKoreanTexts();
    ApplyPathOptions(QApplication::arguments());
    // Eight-digit server codes in connection settings are asked of the support page.
    UseWebServerCodes();
    // Available to the card dialogs only while the setting giSetVanSim chooses them.
    van::sim::RegisterSimulators();
    van::sim::StartOneMoaSimIfChosen();
    RegisterAllWindows();
    try {
        Main(&frmLog::ShowLogin);
    } catch (const PosError& e) {
        platform::MsgBox(e.description(), platform::vbCritical, QStringLiteral("확인요망!!"));
        return 1;
    }
    // The program lives on while a window the login opened (the sales screen) stays open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return app.exec();
    return 0;
}
