#pragma once
// The customer display on a second monitor: the sale's lines, total, amount received and change,
// the customer, the open payment window's values, the signature notice, five message lines, the
// membership line, the clock and a looping movie. It takes no input: a 500 ms timer copies the
// sales screen and the process-wide records kept for it (DisplayTick).
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class clsMovie;

namespace platform { class SpreadGrid; }

// What the display copies from the sales screen at each tick.
struct DisplaySource {
    platform::SpreadGrid* grid = nullptr;   // the sales grid (name 2, quantity 3, price 4, amount 5)
    QString now;                            // its date caption
    QString time;                           // its time caption
};

class frmDisplay : public QWidget {
    Q_OBJECT
public:
    explicit frmDisplay(std::function<DisplaySource()> source, QWidget* parent = nullptr);
    ~frmDisplay() override;

    int32_t Monitor_Handle = 0;

    QLabel* lblNow2;
    QLabel* lblTime2;
    QLabel* lblBanner;
    platform::SpreadGrid* vaSpread1;
    QLabel* lblHabGum;
    QLabel* lblRGum;
    QLabel* lblCGum;
    QLabel* lblCcdNo;
    QLabel* lblCcdName;
    QLabel* lblCcdDegree;
    QLabel* lblCcdBarcode;
    QLabel* lblCcdTele;
    QLabel* lblCcdHp;
    QLabel* lblCcdJuso;
    QLabel* lblCcdVeldaTit;
    QLabel* lblCcdVelda;
    QLabel* lblCcdJumsuTit;
    QLabel* lblCcdJumsu;
    QLabel* lblCcdLpDate;
    std::array<QLabel*, 5> lblMsg{};
    QLabel* lblOneMoa;
    QGroupBox* SignPleaseFme;
    QWidget* Picture1;

    // Tender panel: lblHabGum2, lblRGum2, txtPayGum ... lblReGum, in the tender window's order.
    QGroupBox* fraCash;
    std::array<QLabel*, 13> cashValues{};
    // Card approval (fraCard: txtiCard ... lblResult) and cancellation (fraCard2: the same names
    // with the suffix 2), in the dialogs' order.
    QGroupBox* fraCard;
    std::array<QLabel*, 14> cardValues{};
    QGroupBox* fraCard2;
    std::array<QLabel*, 14> card2Values{};
    // Cash receipt: txti_Card, txti_Gum, txti_No, txti_Date, Lab_Msg and the check box.
    QGroupBox* fraMoney;
    std::array<QLabel*, 5> moneyValues{};
    QCheckBox* chkSaup;

    // A plain timer: the display must go on while the tender window and the card dialogs, all
    // modal, are open (the screen's own timers hold their ticks then).
    QTimer Timer1;
    std::unique_ptr<clsMovie> Movie;

    // The five message rows are read at the first tick and then once a minute.
    int MessageTicks = 0;

    // Shows itself, starts the movie from the data folder and chooses money or points.
    void Form_Load();
    void Timer1_Timer();
    // The first row 1..150 whose name cell is empty; 0 when all hold text.
    int FirstEmptyDispRow();

private:
    std::function<DisplaySource()> source_;
};

// One tick of the display over the sales screen's grid and captions.
void DisplayTick(frmDisplay& d, const DisplaySource& src);

// The customer's barcode in groups of 3, 4, 5 and 1 ("@@@ @@@@ @@@@@ @").
QString DisplayBarcode(const QString& code);
// A phone number or address as the masked display shows it: its first five characters and
// " ********** "; empty stays empty.
QString MaskedCustomerText(const QString& text);
