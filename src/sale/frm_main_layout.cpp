// The sales screen's controls: names, captions, colours and places.
#include "platform/colors.h"
#include "platform/fit_columns.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/grid_events.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Returns the same pointer in its own class, so a control can be created, named and stored in a
// typed field in one expression. Object names are what findChild and style sheets go by;
// fromLatin1 is enough because the names here are plain ASCII.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The parent given here owns the label, so nothing in this file deletes one.
QLabel* label(QWidget* parent, const char* name, const QString& caption = {})
{
    return named(new QLabel(caption, parent), name);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setFocusPolicy(Qt::StrongFocus);
    // In a dialog, an auto-default button can answer an Enter pressed in another control. With
    // this off, Enter in an entry box stays with that box's own handling.
    b->setAutoDefault(false);
    return b;
}

QGroupBox* panel(QWidget* parent, const char* name, const QString& caption = {})
{
    auto* f = named(new QGroupBox(caption, parent), name);
    // A panel lies over other controls: it paints its whole place.
    f->setAutoFillBackground(true);
    // An explicit hide outlasts the showing of the parent: without it the panel would appear
    // together with the window. It stays hidden until something shows it by name.
    f->hide();
    return f;
}

// A slip-kind mark: a small boxed label, white while idle.
QLabel* mark(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = label(parent, name, caption);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    // Two-character captions give narrow labels; the minimum makes short marks line up as boxes of
    // at least 44 pixels.
    l->setMinimumWidth(44);
    platform::SetBackColor(l, platform::kWinWhite);
    return l;
}

// A hint that wraps anywhere: the search hint has runs of Hangul and signs without a blank that
// are wider than the side of the screen, and a label wrapping at blanks only cuts them.
class WrappedHint : public QLabel {
public:
    using QLabel::QLabel;
    // Layouts ask for a height by width only where this is true. The label's size policy is
    // replaced later in buildControls by one without the height-for-width flag, so the answer has
    // to come from here.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Measures the text in a room of the given width and a height of 1 << 20 (1048576) pixels,
        // so height is no limit. The width left after both margins is kept at 1 or more: a width
        // of 0 measures in a room 1 pixel wide, not in a negative one.
        const QRect room(0, 0, std::max(1, width - 2 * margin()), 1 << 20);
        return fontMetrics().boundingRect(room, kFlags, text()).height() + 2 * margin();
    }
    QSize sizeHint() const override
    {
        // Asks for the text on one line up to 240 pixels, plus both margins. A text 100 pixels
        // wide gets 100, one 500 pixels wide gets 240 and the height its wrapped lines need at
        // that width.
        const int width = std::min(fontMetrics().horizontalAdvance(text()), 240) + 2 * margin();
        return {width, heightForWidth(width)};
    }
    // Four wide letters by one line of text: a small floor, so the layout may squeeze the hint far
    // below the length of its text.
    QSize minimumSizeHint() const override { return {fontMetrics().horizontalAdvance(u'W') * 4, fontMetrics().height()}; }

protected:
    // Draws the text without QLabel's own painting, so a frame, pixmap, rich text or setAlignment
    // on this label has no effect. The margin and flags must match those in heightForWidth, or the
    // painted lines would not fit the height the layout reserved.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Taking the pen from the palette's foreground role keeps a text colour set on the label
        // working.
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin())), kFlags, text());
    }

private:
    // Shared by measuring and painting; a change here reaches both, which keeps them in step.
    static constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;
};

} // namespace

// Fills the control pointers that the form's other methods use without testing them, so it must
// run once before connectPanels and before any event handler. The root grid has three rows: the
// header, then the sales grid beside the side column, then the command row. Later steps lean on
// earlier ones: vaSpread2 copies from vaSpread1, and buildRecallPanels fills frames made here.
void frmMain::buildControls()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromUtf16(kMainCaption));
    auto* root = new QGridLayout(this);

    // Header: date stamp, cashier, terminal, line state, card network, clock.
    auto* head = new QHBoxLayout;
    lblDate = label(this, "lblDate", QStringLiteral("Ver 0000.00.00"));
    lblSaName = label(this, "lblSaName");
    txtPosNo = named(new QLineEdit(this), "txtPosNo");
    txtPosNo->setReadOnly(true);
    txtPosNo->setMaximumWidth(40);
    lblLine = label(this, "lblLine", QStringLiteral("온 라 인"));
    lblVan = label(this, "lblVan", QStringLiteral("?"));
    lblPosSpeedWait = label(this, "lblPosSpeedWait", QStringLiteral("빠른대기"));
    // A hidden widget in a layout takes no room, so the header closes up around it until it is
    // shown.
    lblPosSpeedWait->hide();
    CwtStatLbl = label(this, "CwtStatLbl");
    lblNow = label(this, "lblNow", QStringLiteral("0000-00-00"));
    lblTime = label(this, "lblTime", QStringLiteral("00:00:00"));
    // The element type is spelled out because the list mixes QLabel and QLineEdit pointers, from
    // which a plain braced list could not deduce one type.
    for (QWidget* w : std::initializer_list<QWidget*>{lblDate, lblSaName, txtPosNo, lblLine, lblVan, lblPosSpeedWait,
                                                      CwtStatLbl})
        head->addWidget(w);
    // The stretch takes the spare width and so pushes the date and clock to the right edge.
    head->addStretch();
    head->addWidget(lblNow);
    head->addWidget(lblTime);
    root->addLayout(head, 0, 0, 1, 2);

    // The sales grid: 22 columns, 150 rows.
    vaSpread1 = named(new platform::SpreadGrid(this), "vaSpread1");
    // Must come before vaSpread2 is set up below, which reads the headings and column widths of
    // this grid.
    LayOutSaleGrid(*vaSpread1);
    root->addWidget(vaSpread1, 1, 0);
    // Only column 0 and row 1 have a stretch, so extra window space goes to the sales grid while
    // the side column, header and command row stay near their preferred sizes.
    root->setColumnStretch(0, 1);
    root->setRowStretch(1, 1);

    // The right-hand side: total, marks, account, customer, links, work date, options, panels.
    auto* side = new QVBoxLayout;
    auto* total = new QHBoxLayout;
    Image1 = label(this, "Image1");
    Label7 = label(this, "Label7", QStringLiteral("합계"));
    lblHabGum = label(this, "lblHabGum", QStringLiteral("0"));
    lblHabGum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Works on a copy of the label's font, which takes effect only through setFont: 9 points
    // become 18, in bold. The caption gets the same font so that the two match.
    QFont big = lblHabGum->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblHabGum->setFont(big);
    Label7->setFont(big);
    total->addWidget(Image1);
    total->addWidget(Label7);
    total->addWidget(lblHabGum, 1);
    side->addLayout(total);

    auto* sums = new QGridLayout;
    // Each entry pairs an object name with the address of the field, so the loop can create the
    // label and store it in the form. sumCaptions is matched by position: an entry added or moved
    // here needs the same change there.
    const std::pair<const char*, QLabel**> sum[] = {
        {"lblSuSum", &lblSuSum},     {"lblDCSum", &lblDCSum},   {"lblKongSum", &lblKongSum},
        {"lblNtxSum", &lblNtxSum},   {"lblBugaSum", &lblBugaSum}, {"lblSuHab", &lblSuHab},
    };
    const char16_t* sumCaptions[] = {u"수량", u"할인", u"공급가", u"면세", u"부가세", u"합계수량"};
    int s = 0;
    for (const auto& [name, field] : sum) {
        *field = label(this, name);
        (*field)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Three sums to a row, each taking a caption column and a value column. For s = 4 that is
        // row 1, caption in column 2, value in column 3.
        sums->addWidget(new QLabel(QString::fromUtf16(sumCaptions[s]), this), s / 3, (s % 3) * 2);
        sums->addWidget(*field, s / 3, (s % 3) * 2 + 1);
        ++s;
    }
    side->addLayout(sums);

    auto* marks = new QHBoxLayout;
    lblWait = mark(this, "lblWait", QStringLiteral("대기"));
    lblCard = mark(this, "lblCard", QStringLiteral("카드"));
    lblOiip = mark(this, "lblOiip", QStringLiteral("외입"));
    lblBdl = mark(this, "lblBdl", QStringLiteral("배달"));
    lblBanKey = mark(this, "lblBanKey", QStringLiteral("반품"));
    for (QLabel* l : {lblWait, lblCard, lblOiip, lblBdl, lblBanKey})
        marks->addWidget(l);
    side->addLayout(marks);

    auto* account = new QGridLayout;
    txtTrsNo = named(new QLineEdit(this), "txtTrsNo");
    TrsHelpCmd = button(this, "TrsHelpCmd", QStringLiteral("?"));
    lblTrsName = label(this, "lblTrsName");
    lblTrsPsn = label(this, "lblTrsPsn");
    account->addWidget(new QLabel(QStringLiteral("거래처"), this), 0, 0);
    account->addWidget(txtTrsNo, 0, 1);
    account->addWidget(TrsHelpCmd, 0, 2);
    account->addWidget(lblTrsName, 1, 0, 1, 2);
    account->addWidget(lblTrsPsn, 1, 2);
    side->addLayout(account);
    // Sits directly in the side column and does not keep its room while hidden, unlike the entry
    // panels further down: showing it moves the controls below it.
    frmTrsMast = panel(this, "frmTrsMast");
    auto* balance = new QHBoxLayout(frmTrsMast);
    lblTrsMisu = label(frmTrsMast, "lblTrsMisu", QStringLiteral("0"));
    lblTrsMisu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    balance->addWidget(new QLabel(QStringLiteral("현재미수:"), frmTrsMast));
    balance->addWidget(lblTrsMisu, 1);
    cmdTrsMast = button(frmTrsMast, "cmdTrsMast", QStringLiteral("원장보기"));
    balance->addWidget(cmdTrsMast);
    side->addWidget(frmTrsMast);

    auto* customer = new QGridLayout;
    const std::pair<const char*, QLabel**> cst[] = {
        {"lblCcdNo", &lblCcdNo},       {"lblCcdName", &lblCcdName},   {"lblCcdComp", &lblCcdComp},
        {"lblCcdStat", &lblCcdStat},   {"lblCcdDegree", &lblCcdDegree}, {"lblCcdBarcode", &lblCcdBarcode},
        {"lblCcdTele", &lblCcdTele},   {"lblCcdHp", &lblCcdHp},       {"lblCcdBank", &lblCcdBank},
        {"lblCcdJuso", &lblCcdJuso},   {"lblCcdVelda", &lblCcdVelda}, {"lblCcdJumsu", &lblCcdJumsu},
        {"lblCcdLpDate", &lblCcdLpDate},
    };
    int i = 0;
    for (const auto& [name, field] : cst) {
        *field = label(this, name);
        // Two labels to a row, without captions. The thirteenth, at i = 12, stands alone in row 6,
        // column 0.
        customer->addWidget(*field, i / 2, i % 2);
        ++i;
    }
    side->addLayout(customer);

    auto* onemoa = new QHBoxLayout;
    OneMoaCmd = button(this, "OneMoaCmd", QStringLiteral("OneMoa"));
    OneMoaNoLbl = label(this, "OneMoaNoLbl");
    OneMoaNameLbl = label(this, "OneMoaNameLbl");
    OneMoaPointLbl = label(this, "OneMoaPointLbl");
    for (QWidget* w : std::initializer_list<QWidget*>{OneMoaCmd, OneMoaNoLbl, OneMoaNameLbl, OneMoaPointLbl}) {
        onemoa->addWidget(w);
        // Leaves OneMoaNameLbl visible and hides the other three, so the row starts out with the
        // name label alone.
        w->setVisible(w == OneMoaNameLbl);
    }
    side->addLayout(onemoa);

    auto* link = new QHBoxLayout;
    TotPointLbl = label(this, "TotPointLbl", QStringLiteral("통합포인트오프라인"));
    CstCcCmd = button(this, "CstCcCmd", QStringLiteral("통합고객(00)"));
    CstCcLbl = label(this, "CstCcLbl", QStringLiteral("0000.00.00"));
    chkCstAll = named(new QCheckBox(QStringLiteral("전체"), this), "chkCstAll");
    for (QWidget* w : std::initializer_list<QWidget*>{TotPointLbl, CstCcCmd, CstCcLbl, chkCstAll}) {
        link->addWidget(w);
        // The whole row starts hidden; each control has to be shown by itself, since the row is a
        // layout and not a widget that could be shown as one.
        w->hide();
    }
    side->addLayout(link);

    auto* date = new QHBoxLayout;
    dtpWrkDate = named(new QDateEdit(this), "dtpWrkDate");
    dtpWrkDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpWrkDate->setCalendarPopup(true);
    // While the box is disabled neither typing nor the calendar popup can change the date; it must
    // be enabled first.
    dtpWrkDate->setEnabled(false);
    cmdDateSet = button(this, "cmdDateSet", QStringLiteral("변경"));
    date->addWidget(new QLabel(QStringLiteral("영업일자"), this));
    date->addWidget(dtpWrkDate, 1);
    date->addWidget(cmdDateSet);
    side->addLayout(date);

    Combo1 = named(new QComboBox(this), "Combo1");
    side->addWidget(Combo1);
    // The store's sale period, written by the pricing routines.
    lblSaleDate = label(this, "lblSaleDate");
    side->addWidget(lblSaleDate);

    auto* checks = new QHBoxLayout;
    chkDanga = named(new QCheckBox(QStringLiteral("단가고정"), this), "chkDanga");
    chkMisuNotPrn = named(new QCheckBox(QStringLiteral("미수 미출력"), this), "chkMisuNotPrn");
    chkPrintBar = named(new QCheckBox(QStringLiteral("영수증 바코드"), this), "chkPrintBar");
    for (QCheckBox* c : {chkDanga, chkMisuNotPrn, chkPrintBar})
        checks->addWidget(c);
    side->addLayout(checks);

    // The entry panels share one place, each as large as the place. Hidden ones keep their room,
    // so showing one never grows the window.
    auto* holder = named(new QWidget(this), "panelHolder");
    auto* place = new QGridLayout(holder);
    // Without this the layout's default margins would leave a border around the panels, and they
    // would not fill the place.
    place->setContentsMargins(0, 0, 0, 0);
    fraCard = panel(holder, "fraCard");
    fraChtNo = panel(holder, "fraChtNo");
    fraCST = panel(holder, "fraCST");
    fraTrs = panel(holder, "fraTrs");
    fraNumber = panel(holder, "fraNumber");
    fraOneMoa = panel(holder, "fraOneMoa");
    auto* number = new QHBoxLayout(fraNumber);
    lblNumber = label(fraNumber, "lblNumber", QStringLiteral("인증번호"));
    txtNumber = named(new QLineEdit(fraNumber), "txtNumber");
    txtNumber->setMaxLength(10);
    // Masks the display only; text() still returns what was typed.
    txtNumber->setEchoMode(QLineEdit::Password);
    number->addWidget(lblNumber);
    number->addWidget(txtNumber);
    auto* oneMoaBox = new QHBoxLayout(fraOneMoa);
    oneMoaBox->addWidget(label(fraOneMoa, "lblOneMoa", QStringLiteral("원모아")));
    txtOneMoa = named(new QLineEdit(fraOneMoa), "txtOneMoa");
    oneMoaBox->addWidget(txtOneMoa);
    BarScanFme = panel(holder, "BarScanFme");
    auto* scan = new QHBoxLayout(BarScanFme);
    BarScanTxt = named(new QLineEdit(BarScanFme), "BarScanTxt");
    scan->addWidget(BarScanTxt);
    // The panels go into the same grid cell, which is then sized for the largest of them. If two
    // are shown at once, the one created later lies on top, BarScanFme above the rest. A new entry
    // panel belongs in this list, or it will not share the place.
    for (QGroupBox* f : {fraCard, fraChtNo, fraCST, fraTrs, fraNumber, fraOneMoa, BarScanFme}) {
        // sizePolicy() returns a copy, so the changed policy has to be set back on the panel.
        QSizePolicy keep = f->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        f->setSizePolicy(keep);
        place->addWidget(f, 0, 0);
    }
    side->addWidget(holder);

    // The customer search panel: the box, its label, the five kinds and the hint.
    auto* search = new QGridLayout(fraCST);
    CstSeltLbl = label(fraCST, "CstSeltLbl", QStringLiteral("고객번호"));
    txtCstNo = named(new QLineEdit(fraCST), "txtCstNo");
    txtCstNo->setMaxLength(20);
    search->addWidget(CstSeltLbl, 0, 0);
    search->addWidget(txtCstNo, 0, 1, 1, 2);
    const char16_t* kinds[] = {u"바코드F1", u"고객명F2", u"전화번호F3", u"핸드폰F4", u"고객번호F5"};
    // CstSeltOpt is used from 1 to 5, the numbers CstSeltOpt_Click receives, while kinds counts
    // from 0. The buttons share the parent fraCST, so Qt lets one be on at a time. With three to a
    // row, k = 4 lands in row 2, column 0, which leaves row 3 for the hint.
    for (int k = 1; k <= 5; ++k) {
        CstSeltOpt[k] = named(new QRadioButton(QString::fromUtf16(kinds[k - 1]), fraCST), "CstSeltOpt");
        // The five buttons carry the same object name; this property is what tells them apart.
        CstSeltOpt[k]->setProperty("Index", k);
        // Clicking a kind leaves the keyboard in txtCstNo, whose key handling in panelEvent takes
        // F1 to F5, Enter and Escape.
        CstSeltOpt[k]->setFocusPolicy(Qt::NoFocus);
        // Three to a row: five in one row are wider than the side of the screen.
        search->addWidget(CstSeltOpt[k], 1 + (k - 1) / 3, (k - 1) % 3);
    }
    CstSeekLbl = named(new WrappedHint(fraCST), "CstSeekLbl");
    // The long hint wraps at the panel's width instead of widening the side of the screen.
    CstSeekLbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    search->addWidget(CstSeekLbl, 3, 0, 1, 3);

    // A child of the form and not of the holder, because its place is over the sales grid.
    fraChtNoX = panel(this, "fraChtNoX");
    // The recalled slip's box and labels on top (added by the recall panels), the options, then
    // its lines under the sales grid's first six headings.
    auto* modify = new QVBoxLayout(fraChtNoX);
    ChtWrite0Opt = named(new QRadioButton(QStringLiteral("수정기록(F1)"), fraChtNoX), "ChtWrite0Opt");
    ChtWrite1Opt = named(new QRadioButton(QStringLiteral("거래취소(F2)"), fraChtNoX), "ChtWrite1Opt");
    vaSpread2 = named(new platform::SpreadGrid(fraChtNoX), "vaSpread2");
    vaSpread2->setMaxCols(6);
    vaSpread2->setMaxRows(150);
    // setColHeader counts columns from 1, the item and width calls from 0, so c = 1 reads and
    // sizes column 0. The heading's text is read without a null test: the sales grid must already
    // have headings on its first six columns.
    for (int c = 1; c <= 6; ++c) {
        vaSpread2->setColHeader(c, vaSpread1->horizontalHeaderItem(c - 1)->text());
        vaSpread2->setColumnWidth(c - 1, vaSpread1->columnWidth(c - 1));
    }
    auto* options = new QHBoxLayout;
    options->addWidget(ChtWrite0Opt);
    options->addWidget(ChtWrite1Opt);
    options->addStretch();
    modify->addLayout(options);
    modify->addWidget(vaSpread2, 1);
    // Comes after the copying above, so vaSpread2 starts from the widths that LayOutSaleGrid left.
    platform::KeepColumnsInView(vaSpread1);
    platform::KeepColumnsInView(vaSpread2);
    // Takes the spare height at the bottom, which keeps the side controls together at the top.
    side->addStretch();
    root->addLayout(side, 1, 1);
    // The modify panel lies over the sales grid (disabled while it is shown), in the grid's place:
    // beside it the panel and its slip grid would widen and lengthen the window.
    root->addWidget(fraChtNoX, 1, 0);

    // The command row.
    auto* commands = new QHBoxLayout;
    cmdHalin = button(this, "cmdHalin", QStringLiteral("할 인"));
    cmdCoin = button(this, "cmdCoin", QStringLiteral("동 전"));
    cmdPrint = button(this, "cmdPrint", QStringLiteral("영수증"));
    cmdOIPrnSu = button(this, "cmdOIPrnSu", QStringLiteral("외상영수증"));
    lblOIPrnSu = label(this, "lblOIPrnSu", QStringLiteral("0"));
    CmdCC = button(this, "CmdCC", QStringLiteral("CC"));
    cmdTerMinate = button(this, "cmdTerMinate", QStringLiteral("영업마감"));
    cmdRebuild = button(this, "cmdRebuild", QStringLiteral("데이타재전송"));
    cmdHelp = button(this, "cmdHelp", QStringLiteral("?"));
    Command4 = button(this, "Command4", QStringLiteral("합계금액"));
    Command1 = button(this, "Command1", QStringLiteral("판매보기"));
    cmdExit = button(this, "cmdExit", QStringLiteral("종 료"));
    for (QWidget* w : std::initializer_list<QWidget*>{cmdHalin, cmdCoin, cmdPrint, cmdOIPrnSu, lblOIPrnSu, CmdCC,
                                                      cmdTerMinate, cmdRebuild, cmdHelp, Command4, Command1,
                                                      cmdExit})
        commands->addWidget(w);
    root->addLayout(commands, 2, 0, 1, 2);

    // Floating frames: the help over the grid, the wait panel in the middle.
    fraHelp = panel(this, "fraHelp");
    auto* help = new QGridLayout(fraHelp);
    txtHelp = named(new QPlainTextEdit(fraHelp), "txtHelp");
    txtHelp->setReadOnly(true);
    fraExitCmd = button(fraHelp, "fraExitCmd", QStringLiteral("X"));
    PanDcTxt = named(new QLineEdit(fraHelp), "PanDcTxt");
    help->addWidget(fraExitCmd, 0, 2);
    help->addWidget(txtHelp, 1, 0, 1, 3);
    help->addWidget(new QLabel(QStringLiteral("전체할인율 %"), fraHelp), 2, 0);
    help->addWidget(PanDcTxt, 2, 1);

    PanDeltFme = panel(this, "PanDeltFme", QStringLiteral("과거판매삭제"));
    auto* wait = new QVBoxLayout(PanDeltFme);
    PosWaitMsgLbl = label(PanDeltFme, "PosWaitMsgLbl");
    wait->addWidget(PosWaitMsgLbl);
    PanDeltPrg = named(new QProgressBar(PanDeltFme), "PanDeltPrg");
    // A percentage can be passed to setValue as it is.
    PanDeltPrg->setRange(0, 100);
    wait->addWidget(PanDeltPrg);
    // Fixed at 320 by 100 pixels, 300 from the form's left and top edges; it does not follow when
    // the window is resized.
    PanDeltFme->setGeometry(300, 300, 320, 100);

    // Has to stay last: it puts layouts into fraChtNo and fraCard, inserts a widget at the top of
    // the box layout already set on fraChtNoX, and then connects the recall controls.
    buildRecallPanels();
}
