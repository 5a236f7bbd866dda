// frmDisplay "고객용 화면" (sales screen load (second monitor)): the customer display: lines, totals, change, movie.
#include "ui/frm_display.h"

#include "core/paths.h"
#include "db/db_settings.h"
#include "platform/fit_columns.h"
#include "platform/grid.h"
#include "ui/movie.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Values are right-aligned so that amounts line up by their last digit; least keeps a column from
// collapsing while its value is still empty.
QLabel* NewValue(QWidget* parent, const QString& name, int least = 0)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(least);
    return l;
}

// The movie's picture fills its box as the box grows and shrinks with the panels beside it: the
// player sizes its video once, to the box as it stands when the movie is loaded.
class FillWithChildren : public QObject {
public:
    using QObject::QObject;

protected:
    // Gives each direct child the full rectangle of the watched box. Deeper descendants are left
    // to their own parents.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A child is polished as it is first shown, after the player gave it its size.
        if (e->type() == QEvent::Resize || e->type() == QEvent::ChildPolished)
            if (auto* box = qobject_cast<QWidget*>(watched))
                for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    child->setGeometry(box->rect());
        // The event is only observed; returning true would keep it from the box itself.
        return false;
    }
};

// Captions and values of a panel, three pairs to a row: seven rows of one pair to a row left no
// room for the member beside them on a small monitor.
constexpr int kPairsPerRow = 3;

// Panels start hidden, and DisplayTick shows each one while its mark is set.
QGroupBox* NewPanel(QWidget* parent, const char* name, const QString& title)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    g->hide();
    return g;
}

// A panel of captions and values, the shown ones packed in rows of pairs; returns the rows used.
template <std::size_t N>
int FillPanel(QGroupBox* panel, std::array<QLabel*, N>& values, const QStringList& names, const QStringList& captions)
{
    // Creates one label for each of the N names and stores it at the same index, which the tick
    // later uses to write the values. names must hold at least N entries; captions may be shorter,
    // as value() gives an empty text past the end.
    auto* grid = new QGridLayout(panel);
    grid->setVerticalSpacing(2);
    int shown = 0;
    for (std::size_t i = 0; i < N; ++i) {
        values[i] = NewValue(panel, names[int(i)]);
        const QString caption = captions.value(int(i));
        // A value without a caption still gets its label, hidden and outside the layout, so the
        // indexes stay in step with the mirror records and the tick can write to all of them.
        if (caption.isEmpty()) {
            values[i]->hide();
            continue;
        }
        // Each pair takes two grid columns. With four pairs placed, the fifth goes to row 1,
        // column 2, and its value to column 3.
        const int row = shown / kPairsPerRow, col = shown % kPairsPerRow * 2;
        grid->addWidget(new QLabel(caption, panel), row, col);
        grid->addWidget(values[i], row, col + 1);
        ++shown;
    }
    // Rounds up to whole rows: the 11 shown card values give 13 / 3 = 4 rows, the 13 tender values
    // give 5.
    return (shown + kPairsPerRow - 1) / kPairsPerRow;
}

} // namespace

// Builds every widget and sets the timer's interval, but shows nothing and starts nothing;
// Form_Load does that. The source function is kept and called at each tick, and may be empty.
frmDisplay::frmDisplay(std::function<DisplaySource()> source, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), source_(std::move(source))
{
    // It takes no input: showing it must not take the keyboard from the sales screen.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("frmDisplay"));
    setWindowTitle(QStringLiteral("고객용 화면"));
    QFont big = font();
    big.setPointSize(18);
    big.setBold(true);

    auto* outer = new QVBoxLayout(this);
    // The window takes its monitor's size whatever its contents ask for.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    auto* top = new QHBoxLayout;
    lblBanner = NewLabel(this, "lblBanner", QStringLiteral("저희 매장을 찾아주셔서 감사합니다"));
    lblBanner->setFont(big);
    lblNow2 = NewLabel(this, "lblNow2");
    lblTime2 = NewLabel(this, "lblTime2");
    top->addWidget(lblBanner, 1);
    top->addWidget(lblNow2);
    top->addWidget(lblTime2);
    outer->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    vaSpread1 = new platform::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setFocusPolicy(Qt::NoFocus);
    vaSpread1->setMaxCols(4);
    // Starts without rows; CopyLines sets the count from the sales grid at each tick.
    vaSpread1->setMaxRows(0);
    const QStringList heads{QStringLiteral("상품명 & 규격"), QStringLiteral("수량"), QStringLiteral("단가"),
                            QStringLiteral("합계")};
    for (int c = 1; c <= 4; ++c)
        vaSpread1->setColHeader(c, heads[c - 1]);
    // The numbers whole and the names in the rest of the width.
    for (int c = 2; c <= 4; ++c)
        vaSpread1->setColWidthUnits(c, 7);
    platform::FitColumnsToText(vaSpread1);
    // The header counts from 0 while the grid counts from 1, so section 0 is the name column.
    vaSpread1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    left->addWidget(vaSpread1, 1);

    auto* totals = new QGridLayout;
    lblHabGum = NewValue(this, QStringLiteral("lblHabGum"), 120);
    lblRGum = NewValue(this, QStringLiteral("lblRGum"), 120);
    lblCGum = NewValue(this, QStringLiteral("lblCGum"), 120);
    const QStringList totalCaptions{QStringLiteral("합계금액 : "), QStringLiteral("받은금액 : "), QStringLiteral("거스름돈 :")};
    int row = 0;
    // The row number also picks the caption, so this list and totalCaptions must keep the same
    // order.
    for (QLabel* l : {lblHabGum, lblRGum, lblCGum}) {
        auto* caption = new QLabel(totalCaptions[row], this);
        caption->setFont(big);
        l->setFont(big);
        totals->addWidget(caption, row, 0);
        totals->addWidget(l, row, 1);
        ++row;
    }
    // The goods and the open payment window on the left; the movie, the member and the totals on
    // the right. The movie takes what height the others leave and lies over none of them.
    auto* right = new QVBoxLayout;
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setMinimumSize(0, 0);
    // With an ignored size policy the picture's own size hint does not count in the layout.
    // Together with the stretch of 1 below it gets just the height the other widgets leave.
    Picture1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Picture1->setAutoFillBackground(true);
    Picture1->setStyleSheet(QStringLiteral("background: black"));
    // The filter is a child of Picture1 and is deleted with it.
    Picture1->installEventFilter(new FillWithChildren(Picture1));
    right->addWidget(Picture1, 1);

    auto* customer = new QGroupBox(this);
    auto* cg = new QGridLayout(customer);
    cg->setVerticalSpacing(2);
    lblCcdNo = NewLabel(customer, "lblCcdNo");
    lblCcdName = NewLabel(customer, "lblCcdName");
    lblCcdDegree = NewLabel(customer, "lblCcdDegree");
    lblCcdBarcode = NewLabel(customer, "lblCcdBarcode");
    lblCcdTele = NewLabel(customer, "lblCcdTele");
    lblCcdHp = NewLabel(customer, "lblCcdHp");
    lblCcdJuso = NewLabel(customer, "lblCcdJuso");
    lblCcdVeldaTit = NewLabel(customer, "lblCcdVeldaTit", QStringLiteral("현재금액:"));
    lblCcdVelda = NewLabel(customer, "lblCcdVelda");
    lblCcdJumsuTit = NewLabel(customer, "lblCcdJumsuTit", QStringLiteral("현재점수:"));
    lblCcdJumsu = NewLabel(customer, "lblCcdJumsu");
    lblCcdLpDate = NewLabel(customer, "lblCcdLpDate");
    row = 0;
    // Adds a caption and its value, then moves row on for the next caller. row is captured by
    // reference, so the lines written out by hand between the calls must advance it too.
    auto pair = [&](const QString& caption, QLabel* value) {
        cg->addWidget(new QLabel(caption, customer), row, 0);
        cg->addWidget(value, row++, 1);
    };
    pair(QStringLiteral("고객번호:"), lblCcdNo);
    // Written out because name and degree share a row; only the last of the three calls advances
    // it.
    cg->addWidget(new QLabel(QStringLiteral("고 객 명 :"), customer), row, 0);
    cg->addWidget(lblCcdName, row, 1);
    cg->addWidget(lblCcdDegree, row++, 2);
    pair(QStringLiteral("바 코 드 :"), lblCcdBarcode);
    pair(QStringLiteral("전화번호:"), lblCcdTele);
    pair(QStringLiteral("핸 드 폰 :"), lblCcdHp);
    pair(QStringLiteral("주     소 :"), lblCcdJuso);
    // These two captions are members, unlike the others, because Form_Load shows either the money
    // pair or the points pair and must hide the caption with its value.
    cg->addWidget(lblCcdVeldaTit, row, 0);
    cg->addWidget(lblCcdVelda, row++, 1);
    cg->addWidget(lblCcdJumsuTit, row, 0);
    cg->addWidget(lblCcdJumsu, row++, 1);
    pair(QStringLiteral("최종판매:"), lblCcdLpDate);
    right->addWidget(customer);
    right->addLayout(totals);

    fraCash = NewPanel(this, "fraCash", QStringLiteral("현금판매"));
    // The order is that of TenderMirror, which ShowTender copies by index. Moving a name here
    // without its caption and its place in the mirror would put an amount under the wrong caption.
    FillPanel(fraCash, cashValues,
              {QStringLiteral("lblHabGum2"), QStringLiteral("lblRGum2"), QStringLiteral("txtPayGum"),
               QStringLiteral("txtCard"), QStringLiteral("txtCSobi"), QStringLiteral("txtOisang"),
               QStringLiteral("txtJaSangPum"), QStringLiteral("txtTaSangPum"), QStringLiteral("txtCustJum"),
               QStringLiteral("lblUseCustGum"), QStringLiteral("lblUseCustJum"), QStringLiteral("lblDcGum"),
               QStringLiteral("lblReGum")},
              {QStringLiteral("합계금액"), QStringLiteral("받은금액"), QStringLiteral("현금판매"),
               QStringLiteral("신용판매"), QStringLiteral("사내소비"), QStringLiteral("외상판매"),
               QStringLiteral("자상품권"), QStringLiteral("타상품권"), QStringLiteral("고객점수"),
               QStringLiteral("사용금액"), QStringLiteral("사용점수"), QStringLiteral("할인금액"),
               QStringLiteral("거스름돈")});
    // ShowCard writes its texts to these labels by index, so the order here, in cardCaptions and
    // in ShowCard must stay the same. Both card panels use the list.
    const QStringList cardNames{QStringLiteral("txtiCard"), QStringLiteral("txtiHalbu"), QStringLiteral("txtiGum"),
                                QStringLiteral("txtiNo"), QStringLiteral("lblCardName"), QStringLiteral("txtiDate"),
                                QStringLiteral("lblGabu"), QStringLiteral("lblMsg22"), QStringLiteral("lblBalCode"),
                                QStringLiteral("lblBalName"), QStringLiteral("lblMeipCode"),
                                QStringLiteral("lblMeipName"), QStringLiteral("lblGaM"), QStringLiteral("lblResult")};
    // The codes and the spare message are kept, not shown: the customer reads the names.
    const QStringList cardCaptions{QStringLiteral("카드번호"), QStringLiteral("할부개월"), QStringLiteral("승인금액"),
                                   QStringLiteral("승인번호"), QStringLiteral("카 드 명"), QStringLiteral("승인일자"),
                                   QStringLiteral("승인여부"), QString(), QString(), QStringLiteral("발 급 사"),
                                   QString(), QStringLiteral("매 입 사"), QStringLiteral("가 맹 점"),
                                   QStringLiteral("결    과")};
    fraCard = NewPanel(this, "fraCard", QStringLiteral("신용카드 승인"));
    FillPanel(fraCard, cardValues, cardNames, cardCaptions);
    QStringList cancelNames;
    // The cancellation panel's labels get the suffix 2, as txtiCard2 for txtiCard, so object names
    // stay distinct within the window.
    for (const QString& n : cardNames)
        cancelNames << n + u'2';
    fraCard2 = NewPanel(this, "fraCard2", QStringLiteral("신용카드 승인취소"));
    FillPanel(fraCard2, card2Values, cancelNames, cardCaptions);
    fraMoney = NewPanel(this, "fraMoney", QStringLiteral("현금영수증"));
    // The fifth caption is a blank, not an empty text, so its label is shown and counted. Five
    // pairs fill rows 0 and 1, and the 2 returned is the first free row.
    const int moneyRows = FillPanel(fraMoney, moneyValues,
              {QStringLiteral("txti_Card"), QStringLiteral("txti_Gum"), QStringLiteral("txti_No"),
               QStringLiteral("txti_Date"), QStringLiteral("Lab_Msg")},
              {QStringLiteral("입력번호:"), QStringLiteral("승인금액:"), QStringLiteral("승인번호:"),
               QStringLiteral("승인일자:"), QStringLiteral(" ")});
    chkSaup = new QCheckBox(QStringLiteral("사업자시 체크(F2)"), fraMoney);
    chkSaup->setObjectName(QStringLiteral("chkSaup"));
    // Only mirrors the dialog's choice; the tick sets it.
    chkSaup->setEnabled(false);
    // Spans all six grid columns, three pairs of two. The cast holds because FillPanel gave this
    // panel a QGridLayout.
    static_cast<QGridLayout*>(fraMoney->layout())->addWidget(chkSaup, moneyRows, 0, 1, 2 * kPairsPerRow);
    // All four panels share the place under the goods. A hidden widget takes no room in a Qt
    // layout, so the grid gets the height back when a panel closes.
    for (QGroupBox* g : {fraCash, fraCard, fraCard2, fraMoney})
        left->addWidget(g);

    SignPleaseFme = NewPanel(this, "SignPleaseFme", QString());
    auto* sign = new QVBoxLayout(SignPleaseFme);
    auto* signText = new QLabel(QStringLiteral("서명 부탁드려요 ^^*"), SignPleaseFme);
    signText->setFont(big);
    sign->addWidget(signText);
    right->addWidget(SignPleaseFme);
    // The goods side gets two thirds of the spare width, the movie side one third.
    middle->addLayout(left, 2);
    middle->addLayout(right, 1);
    outer->addLayout(middle, 1);

    for (int i = 0; i < 5; ++i) {
        lblMsg[std::size_t(i)] = NewLabel(this, "");
        // The names count from 1, lblMsg1 to lblMsg5, while the array counts from 0.
        lblMsg[std::size_t(i)]->setObjectName(QStringLiteral("lblMsg%1").arg(i + 1));
        outer->addWidget(lblMsg[std::size_t(i)]);
    }
    lblOneMoa = NewLabel(this, "lblOneMoa", QStringLiteral(" "));
    outer->addWidget(lblOneMoa);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, &frmDisplay::Timer1_Timer);
}

// Defaulted here and not in the header, because unique_ptr needs the complete clsMovie to delete
// it and the header only declares the class.
frmDisplay::~frmDisplay() = default;

// Call it once after construction. The window is shown first so that Picture1 has its laid-out
// size when the movie is loaded, and the timer starts last, when the movie and the choice of
// labels are ready for the first tick.
void frmDisplay::Form_Load()
{
    show();
    Movie = std::make_unique<clsMovie>();
    Movie->setWindow(Picture1);
    // A missing or unplayable movie leaves the picture empty; the rest works.
    Movie->setFileName(QDir(DataDir()).filePath(QStringLiteral("ZEV.avi")));
    Movie->Play();
    // A nonzero setting shows the customer's points, zero the money amount. It is read only here,
    // so a change takes effect at the next Form_Load. The tick fills both values regardless.
    const bool inPoints = GetRegInt(QStringLiteral("PosCstPanPrt")) != 0;
    lblCcdVeldaTit->setVisible(!inPoints);
    lblCcdVelda->setVisible(!inPoints);
    lblCcdJumsuTit->setVisible(inPoints);
    lblCcdJumsu->setVisible(inPoints);
    Timer1.start();
}

void frmDisplay::Timer1_Timer()
{
    // Without a source function the tick gets a null grid and empty captions: the lines stay and
    // the clock is blank, while the shared records are still shown.
    DisplayTick(*this, source_ ? source_() : DisplaySource{});
}

// Looks at no more than 150 rows. A row past the grid's end counts as empty, so three full rows of
// three give 4 and a grid without rows gives 1; callers must check the result against maxRows.
// Only 150 or more rows with the first 150 filled give 0.
int frmDisplay::FirstEmptyDispRow()
{
    const int rows = std::min(150, vaSpread1->maxRows());
    for (int r = 1; r <= 150; ++r) {
        if (r > rows)
            return r;
        // item() counts from 0, so row r, column 1 is (r - 1, 0). A cell never written may have no
        // item, which counts as empty.
        const QTableWidgetItem* item = vaSpread1->item(r - 1, 0);
        if (!item || item->text().trimmed().isEmpty())
            return r;
    }
    return 0;
}
