// frmGdsCode "상품가격정보" (sales screen command (command_codes.cpp)): price check of scanned or typed codes; nothing reaches the sale.
#include "lookup/frm_gds_code.h"

#include "core/pos_error.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "lookup/goods_windows.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"

#include <QDebug>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// Looks up scanned or typed codes and shows the goods' prices and event period. Both kinds of
// input meet in ScanBuffer: the scanner is read on each tmrScan tick, while Enter only places the
// typed text there for the next tick. That tick takes the entry, looks it up and, if goods are
// found, fills the boxes from the shared GdsCodeRec. Timer1 separately blinks the event mark. The
// constructor opens the port and starts the polling; the destructor stops both timers and closes
// the port.
constexpr int kScanTickMs = 400;
constexpr int kBlinkMs = 500;
// Background of the event mark while the event is in force; the next one is for any other time,
// including the opening of the window.
constexpr uint32_t kMarkInForce = 0x80C0FF;
constexpr uint32_t kMarkIdle = 0xC0FFFF;

// A zero price leaves its box empty, so goods without an event price do not show a 0 there.
QString PriceText(Currency value)
{
    return value.isZero() ? QString() : FmtMoney(value, 1);
}

} // namespace

std::optional<QString> TakeScanEntry(QString& buffer, const QString& chunk)
{
    // "8801" without a carriage return is kept; if "234\r" follows, the entry is "8801234\r". If
    // the next tick brings nothing, the kept "8801" is handed out as it is, so a part waits only
    // until the first quiet tick.
    if (!chunk.isEmpty() && !chunk.endsWith(u'\r')) {
        buffer += chunk;
        return std::nullopt;
    }
    const QString entry = buffer + chunk;
    buffer.clear();
    return entry;
}

frmGdsCode::frmGdsCode(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGdsCode"));
    setWindowTitle(QStringLiteral("상품가격정보"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    // Boxes that only display are read-only and refuse focus, which keeps the keyboard in the
    // barcode box.
    const auto box = [this](const char* name, bool typing) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setReadOnly(!typing);
        b->setFocusPolicy(typing ? Qt::StrongFocus : Qt::NoFocus);
        return b;
    };
    GdsBarcdTxt = box("GdsBarcdTxt", true);
    // Lets the window see Enter and Esc before the line edit handles them.
    GdsBarcdTxt->installEventFilter(this);
    GdsNameTxt = box("GdsNameTxt", false);
    GdsKygTxt = box("GdsKygTxt", false);
    GdsMechTxt = box("GdsMechTxt", false);
    GdsMech2Txt = box("GdsMech2Txt", false);
    txtSalega = box("txtSalega", false);
    for (QLineEdit* b : {GdsMechTxt, GdsMech2Txt, txtSalega})
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const auto label = [this](const char16_t* text) { return new QLabel(QString::fromUtf16(text), this); };
    grid->addWidget(label(u"바코드 :"), 0, 0);
    grid->addWidget(GdsBarcdTxt, 0, 1, 1, 2);
    grid->addWidget(label(u"상품명 :"), 1, 0);
    grid->addWidget(GdsNameTxt, 1, 1);
    grid->addWidget(GdsKygTxt, 1, 2);
    grid->addWidget(label(u"판매가 :"), 2, 0);
    grid->addWidget(GdsMechTxt, 2, 1);
    grid->addWidget(label(u"판매가2:"), 3, 0);
    grid->addWidget(GdsMech2Txt, 3, 1);
    grid->addWidget(label(u"행사가 :"), 4, 0);
    grid->addWidget(txtSalega, 4, 1);
    lblHalIN = label(u"행사기간설정");
    lblHalIN->setObjectName(QStringLiteral("lblHalIN"));
    // A QLabel does not paint its palette background unless this is set.
    lblHalIN->setAutoFillBackground(true);
    platform::SetBackColor(lblHalIN, kMarkIdle);
    grid->addWidget(lblHalIN, 5, 0);
    txtSaleDate = new QLabel(this);
    txtSaleDate->setObjectName(QStringLiteral("txtSaleDate"));
    grid->addWidget(txtSaleDate, 5, 1, 1, 2);
    resize(560, 260);

    tmrScan.setInterval(kScanTickMs);
    connect(&tmrScan, &QTimer::timeout, this, [this] { tmrScan_Timer(); });
    // The mark blinks while the event is in force.
    Timer1.setInterval(kBlinkMs);
    connect(&Timer1, &QTimer::timeout, this, [this] { lblHalIN->setVisible(!lblHalIN->isVisible()); });
    // Last, because it starts the ticks whose handler uses the boxes made above.
    Form_Load();
}

frmGdsCode::~frmGdsCode()
{
    Form_Unload();
}

void frmGdsCode::Form_Load()
{
    // Without port settings or a port number no scanner is opened, and the window works with typed
    // codes alone.
    if (!ScanPortSettings.isEmpty() && ScanPortNo != 0) {
        try {
            MSComm1.setPorts(PortMapFromSettings());
            MSComm1.setCommPort(ScanPortNo);
            MSComm1.setSettings(ScanPortSettings);
            MSComm1.setInBufferSize(1024);
            MSComm1.setPortOpen(true);
        } catch (const PosError& e) {
            // Typed codes still work.
            ShowGoodsError(e, QStringLiteral("스캐너 포트를 열지 못했습니다. 코드는 직접 입력할 수 있습니다."), QStringLiteral("frmGdsCode scanner"),
                           QStringLiteral("스캐너"));
        }
    }
    // Runs even without an open port, since typed codes are also taken up by the tick.
    tmrScan.start();
}

void frmGdsCode::Form_Unload()
{
    tmrScan.stop();
    Timer1.stop();
    // Called from the destructor: an exception leaving it would end the program, so a failed close
    // is only logged.
    try {
        if (MSComm1.portOpen())
            MSComm1.setPortOpen(false);
    } catch (const PosError& e) {
        qWarning().noquote() << "price check: the scanner port did not close:" << e.description();
    }
}

void frmGdsCode::tmrScan_Timer()
{
    // Stopped for the length of the tick, so a slow lookup cannot be overlapped by another one.
    // The pause is counted from the end of this tick, and every path must reach the restart below.
    tmrScan.stop();
    QString chunk;
    try {
        if (MSComm1.portOpen())
            chunk = QString::fromLatin1(MSComm1.input());
    } catch (const PosError& e) {
        qWarning().noquote() << "price check: scanner read failed:" << e.description();
    }
    // With a closed port or a failed read the chunk is empty, which is what releases a typed code
    // from ScanBuffer.
    const std::optional<QString> entry = TakeScanEntry(ScanBuffer, chunk);
    if (entry && !entry->isEmpty()) {
        try {
            // When nothing is found, the goods shown before stay on the screen.
            if (LookupPriceCheck(PriceCheckDigits(*entry)))
                ShowFoundGoods();
        } catch (const PosError& e) {
            // A failed lookup shows nothing new; the window goes on polling.
            qWarning().noquote() << "price check: lookup failed:" << e.description();
        }
    }
    tmrScan.start();
}

// Reads the shared GdsCodeRec, so it may run only right after a lookup that returned true.
void frmGdsCode::ShowFoundGoods()
{
    const GdsCodeRow& g = GdsCodeRec;
    GdsBarcdTxt->setText(g.GcdBarcode);
    GdsNameTxt->setText(g.GcdName);
    GdsKygTxt->setText(g.GcdKyg);
    GdsMechTxt->setText(PriceText(g.GcdMech));
    GdsMech2Txt->setText(PriceText(g.GcdMech2));
    txtSalega->setText(PriceText(g.GcdSalega));
    const GoodsEvent event = GoodsEvent::of(g);
    txtSaleDate->setText(EventPeriodText(event));
    // Judged once, when the goods are shown; the mark does not change by itself if the event
    // starts or ends later.
    const bool inForce = EventInForceNow(event);
    platform::SetForeColor(txtSaleDate, inForce ? 255 : platform::kWinBlack);
    platform::SetBackColor(lblHalIN, inForce ? kMarkInForce : kMarkIdle);
    if (inForce) {
        Timer1.start();
    } else {
        Timer1.stop();
        // The blinking may have stopped in its hidden half, so the mark is shown again.
        lblHalIN->setVisible(true);
    }
}

bool frmGdsCode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GdsBarcdTxt && event->type() == QEvent::KeyPress) {
        const int code = platform::WindowsKeyCode(static_cast<QKeyEvent*>(event));
        if (code == platform::vbKeyEscape) {
            reject();
            return true;
        }
        if (code == platform::vbKeyReturn) {
            // Replaces the buffer, so a half-received scan is dropped in favour of the typed code.
            // "8801" becomes "8801\r" and is looked up at the next tick.
            ScanBuffer = GdsBarcdTxt->text().trimmed() + u'\r';
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Covers Esc when the key did not go through the barcode box's filter.
void frmGdsCode::keyPressEvent(QKeyEvent* e)
{
    if (platform::WindowsKeyCode(e) == platform::vbKeyEscape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmGdsCode::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activateWindow();
    GdsBarcdTxt->setFocus(Qt::OtherFocusReason);
}

void ShowGdsCode(QWidget* parent)
{
    // The window is local, so its destructor has closed the scanner port by the time this function
    // returns.
    frmGdsCode w(parent);
    platform::ShowModal(w);
}
