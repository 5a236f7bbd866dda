// PrintTerminate, PrintTerminateSum, PrintTemTerminate, PrintTemTerminateSum (closing F7 after the options): the closing window's report printers, registered as windows; they print, show nothing.
#include "closing/amount_box.h"
#include "closing/frm_sel_print.h"
#include "closing/frm_terminate.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "devices/printer_port.h"
#include "platform/desktop.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "screen/modal_windows.h"

// Copies the closing window's current state into a report input and prints it on the receipt
// printer in one of four kinds. RegisterClosingReportWindows ties each kind to a registry name;
// opening that name calls the matching method on the parent window, which runs printReport and,
// through it, reportInput. Nothing is recalculated here, so the boxes must already hold the
// closing to be printed.
ClosingReportInput frmTerminate::reportInput() const
{
    ClosingReportInput in;
    // Boxes are keyed by object name and keep their displayed text, so each one needs its own
    // name.
    for (const AmountBox* box : findChildren<AmountBox*>())
        in.boxes.insert(box->objectName(), box->text());
    in.WorkDateText = WorkDateText;
    in.InitGumDate = FloatDate;
    in.InitGumTime = FloatTime;
    in.drops = MidGumList;
    in.sql = {ClosingMonths, LoginUser.LogPsnKey};
    in.posNo = PosSettings.giSetPosNo;
    in.cashierNo = LoginUser.PcdNo.toString();
    in.cashierName = LoginUser.PcdName;
    in.van = PosSettings.giSetVan;
    in.now = platform::Now();
    return in;
}

void frmTerminate::printReport(ClosingReportKind kind)
{
    try {
        // The wait cursor and the port sink live inside the try block, so both are destroyed
        // before the handler shows its message.
        platform::WaitCursor wait;
        PortPrinterSink sink(PosSettings.gsSetPrnPort, PortMapFromSettings());
        PrintClosingReport(sink, reportInput(), kind);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("마감 내역을 출력하지 못했습니다.\r\n프린터의 전원과 용지를 확인한 뒤 다시 출력하십시오."),
                    QStringLiteral("closing report printer"), e, QStringLiteral("마감출력"));
    }
}

void frmTerminate::PrintTerminate() { printReport(ClosingReportKind::PrintTerminate); }
void frmTerminate::PrintTerminateSum() { printReport(ClosingReportKind::PrintTerminateSum); }
void frmTerminate::PrintTemTerminate() { printReport(ClosingReportKind::PrintTemTerminate); }
void frmTerminate::PrintTemTerminateSum() { printReport(ClosingReportKind::PrintTemTerminateSum); }

void RegisterClosingReportWindows()
{
    RegisterModalWindow(QString::fromUtf16(kSelPrintWindow), [](QWidget* parent) {
        frmSelPrint options(parent);
        options.Form_Load();
        platform::ShowModal(options);
    });
    const std::pair<ClosingReportKind, void (frmTerminate::*)()> printers[] = {
        {ClosingReportKind::PrintTerminate, &frmTerminate::PrintTerminate},
        {ClosingReportKind::PrintTerminateSum, &frmTerminate::PrintTerminateSum},
        {ClosingReportKind::PrintTemTerminate, &frmTerminate::PrintTemTerminate},
        {ClosingReportKind::PrintTemTerminateSum, &frmTerminate::PrintTemTerminateSum},
    };
    for (const auto& [kind, print] : printers) {
        // The two flags pick the name: PrintTemTerminateSum sets both, PrintTerminate neither, so
        // the four kinds ask for four different combinations.
        const bool recalled = kind == ClosingReportKind::PrintTemTerminate || kind == ClosingReportKind::PrintTemTerminateSum;
        const bool summary = kind == ClosingReportKind::PrintTerminateSum || kind == ClosingReportKind::PrintTemTerminateSum;
        // The method pointer is copied into the lambda because the local table is gone when the
        // window is opened. A null parent or one of another class fails the cast, and nothing
        // prints.
        RegisterModalWindow(ClosingReportPrinter(recalled, summary), [print = print](QWidget* parent) {
            // The printers are the closing window's own: they read it as it stands.
            if (auto* closing = qobject_cast<frmTerminate*>(parent))
                (closing->*print)();
        });
    }
}
