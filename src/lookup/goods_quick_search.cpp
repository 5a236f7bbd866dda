// frmGdsHelp "상품찾기!!" (sales grid F1): quick goods search; hands other texts on to the goods, partner or customer lookup.
#include "lookup/goods_quick_search.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "lookup/help_queries.h"
#include "lookup/quick_search.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "screen/sale_window_results.h"
#include "ui/grid_routines.h"
#include "ui/keypad_params.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The setting name under which each user's check box state is kept; the constructor reads it and
// ChtTgdsChk_Click writes it, so both must go on using the same key.
const QString kTgdsKey = QStringLiteral("MchChitTgsHelp");
// Label text only: the constructor joins it into lblSelect. The typed number goes to
// GoodsQuickQuery, so changing a line or the order here does not change what a number finds.
const char16_t* const kRangeLabels[] = {u"  1 : ㄱ", u"  2 : ㄴ", u"  3 : ㄷ",  u"  4 : ㄹ",  u"  5 : ㅁ",  u"  6 : ㅂ",
                                        u"  7 : ㅅ", u"  8 : ㅇ", u"  9 : ㅈ",  u" 10 : ㅊ", u" 11 : ㅋ", u" 12 : ㅌ",
                                        u" 13 : ㅍ", u" 14 : ㅎ", u" 15 : 영문", u" 16 : 기타"};

} // namespace

// Builds the widgets, then loads the stored option. The signals are connected before the load part
// runs, so loading_ stays 1 until the end to keep the handlers it triggers from moving the focus.
frmGdsHelp::frmGdsHelp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGdsHelp"));
    setWindowTitle(QStringLiteral("상품찾기!!"));
    setModal(true);
    auto* layout = new QHBoxLayout(this);
    lblSelect = new QLabel(this);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    lblSelect->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(lblSelect);
    auto* right = new QVBoxLayout;
    auto* entry = new QHBoxLayout;
    auto* label1 = new QLabel(QStringLiteral("입력번호"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    gdsTxt = new QLineEdit(this);
    gdsTxt->setObjectName(QStringLiteral("gdsTxt"));
    ChtTgdsChk = new QCheckBox(QStringLiteral("지정가상품조회 (F8)"), this);
    ChtTgdsChk->setObjectName(QStringLiteral("ChtTgdsChk"));
    KeyBoarCmd = new QPushButton(QStringLiteral("KBD"), this);
    KeyBoarCmd->setObjectName(QStringLiteral("KeyBoarCmd"));
    // Push buttons in a QDialog are auto-default, so without this a Return that reaches the dialog
    // could press KBD.
    KeyBoarCmd->setAutoDefault(false);
    for (QWidget* w : std::initializer_list<QWidget*>{label1, gdsTxt, ChtTgdsChk, KeyBoarCmd})
        entry->addWidget(w);
    right->addLayout(entry);
    auto* label2 = new QLabel(QStringLiteral("상품:문자열, 거래:[+], 고객:[-]"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    right->addWidget(label2);
    vaSpread1 = new platform::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setMaxCols(7);
    const char16_t* headers[] = {u"바코드", u"상품명", u"규격", u"정상판매가", u"할인판매가", u"매입처", u"비고"};
    const double widths[] = {14, 24, 8, 9, 9, 12, 6};
    for (int c = 1; c <= 7; ++c) {
        vaSpread1->setColHeader(c, QString::fromUtf16(headers[c - 1]));
        vaSpread1->setColWidthUnits(c, widths[c - 1]);
    }
    vaSpread1->setMaxRows(0);
    right->addWidget(vaSpread1, 1);
    layout->addLayout(right, 1);
    resize(900, 480);

    connect(ChtTgdsChk, &QCheckBox::toggled, this, &frmGdsHelp::ChtTgdsChk_Click);
    connect(KeyBoarCmd, &QPushButton::clicked, this, &frmGdsHelp::KeyBoarCmd_Click);
    gdsTxt->installEventFilter(this);
    vaSpread1->installEventFilter(this);

    // Load.
    loading_ = 1;
    PickedPriceLevel = 0;
    // The result is shared with the caller and outlives the window; clearing it here keeps the
    // last search's code or text from being read as this one's.
    GdsQuickResult = {};
    vaSpread1->setRowHeightUnits(-1, 13);
    LockGrid(*vaSpread1);
    QStringList lines{QStringLiteral("F1:선택창")};
    for (const char16_t* l : kRangeLabels)
        lines << QString::fromUtf16(l);
    lines << QString() << QStringLiteral("*.번호를 입력하세요.(바코드조회는 3자리 이상임)");
    lblSelect->setText(lines.join(QStringLiteral("\r\n")));
    // Only a stored 1 ticks the box; other values count as 0. Ticking it fires toggled, so
    // ChtTgdsChk_Click runs here too and writes the same 1 back.
    const int stored = GetEnvInt(LoginUser.LogID, kTgdsKey);
    if (stored == 1)
        ChtTgdsChk->setChecked(true);
    TgdsOption = int16_t(stored == 1 ? 1 : 0);
    Form_KeyDown(platform::vbKeyF1);
    loading_ = 0;
}

void frmGdsHelp::ChtTgdsChk_Click()
{
    TgdsOption = ChtTgdsChk->isChecked() ? 1 : 0;
    PutEnvironment(LoginUser.LogID, kTgdsKey, TgdsOption);
    if (loading_ == 0)
        gdsTxt->setFocus(Qt::OtherFocusReason);
}

// Takes the typed text one of two ways. A kind of 1 or more closes the window, leaving the kind
// and text in GdsQuickResult for the follow-up lookup; otherwise the text is read as a number and
// listed in the grid. Return, F3 and the keypad all come through here.
void frmGdsHelp::gdsTxt_Enter()
{
    const QString t = gdsTxt->text().trimmed();
    if (!t.isEmpty()) {
        const QuickSearchClass c = ClassifyGdsSerchText(t);
        GdsQuickResult.QuickKind = c.kind;
        GdsQuickResult.QuickText = c.text;
        if (c.kind >= 1) {
            // The lookup opens once this window is gone.
            gdsTxt->clear();
            // Set before accept() so that handOffKind() already answers when the modal call
            // returns.
            handOff_ = c.kind;
            accept();
            return;
        }
    }
    Currency n;
    try {
        n = CurNz(gdsTxt->text());
    } catch (const PosError&) {
        return;   // a number beyond money: nothing to list
    }
    // Zero is no search: the rows already listed stay.
    if (n.isZero())
        return;
    fcGdsSerch(n.toString());
}

// Runs the query first and touches the grid only once it has succeeded, which is what lets a
// failure leave the old list in place. The wait cursor lives inside the try block, so it is gone
// before the message box appears.
void frmGdsHelp::fcGdsSerch(const QString& numberText)
{
    const PartnerStatement st = GoodsQuickQuery(numberText);
    Recordset rs;
    int count = 0;
    try {
        platform::WaitCursor wait;
        count = RsOpen(MainConn, rs, st.Sql, st.Args);
    } catch (const PosError& e) {
        // The list stays as it was.
        ShowFailure(QStringLiteral("상품을 찾지 못했습니다. 다시 찾으십시오."), QStringLiteral("fcGdsSerch"), e, windowTitle(),
                    platform::vbCritical);
        return;
    }
    platform::SpreadGrid& g = *vaSpread1;
    {
        platform::GridBatch batch(g);
        // Going through zero rows drops the old cells, so nothing of the last list shows through;
        // the new size is the count RsOpen returned, and the loop fills rows 1 to count.
        g.setMaxRows(0);
        g.setMaxRows(count);
        g.setRowHeightUnits(-1, 13);
        int row = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            ++row;
            const QString barcode = StrNz(rs.value(2)).trimmed();
            // Column 1 is what Return in the grid hands back as QuickCode, so a goods without a
            // barcode shows field 1 instead. A barcode of blanks trims to empty and counts as
            // none.
            GridSet(g, row, 1, barcode.isEmpty() ? StrNz(rs.value(1)).trimmed() : barcode);
            GridSet(g, row, 2, StrNz(rs.value(3)).trimmed());
            GridSet(g, row, 3, StrNz(rs.value(4)).trimmed());
            GridSet(g, row, 4, rs.getMoney(5).toString());
            GridSet(g, row, 5, rs.getMoney(6).toString());
            GridSet(g, row, 6, StrNz(rs.value(7)).trimmed());
        }
        // Row 1 exists only when something was found; the active cell is set there so that Return
        // can pick the first goods without moving down.
        if (count > 0) {
            g.setRow(1);
            g.setCol(1);
            g.setAction(platform::SpreadGrid::ActionActiveCell);
        }
    }
    RsClose(rs);
}

// A confirmed keypad entry is treated as if typed and entered, so it may close the window at once.
// A cancelled one empties the field and returns to it.
void frmGdsHelp::KeyBoarCmd_Click()
{
    if (ShowKeyPad(this)) {
        gdsTxt->setText(KeyPadParams.Text);
        gdsTxt_Enter();
    } else {
        gdsTxt->clear();
        gdsTxt->setFocus(Qt::OtherFocusReason);
    }
}

void frmGdsHelp::HeaderBold(bool bold)
{
    QFont f = vaSpread1->horizontalHeader()->font();
    f.setBold(bold);
    vaSpread1->horizontalHeader()->setFont(f);
}

// The keys that work wherever the focus is. Returns true when the key was used, and the callers
// then pass it no further. The constructor also calls it with F1 to start with an empty field.
bool frmGdsHelp::Form_KeyDown(int code)
{
    using namespace platform;
    switch (code) {
    case vbKeyF1:
        gdsTxt->clear();
        if (loading_ == 0)
            gdsTxt->setFocus(Qt::OtherFocusReason);
        return true;
    case vbKeyF2:
        if (loading_ == 0)
            vaSpread1->setFocus(Qt::OtherFocusReason);
        return true;
    case vbKeyF3:
        gdsTxt_Enter();
        return true;
    case vbKeyEscape:
        reject();
        return true;
    default:
        return false;
    }
}

// Sees the keys of gdsTxt and vaSpread1 before they do. The window-wide keys are tried first, then
// those of the watched widget; returning true keeps a handled key from the widget itself.
bool frmGdsHelp::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        const int code = platform::WindowsKeyCode(k);
        if (Form_KeyDown(code))
            return true;
        if (watched == gdsTxt && code == platform::vbKeyReturn) {
            gdsTxt_Enter();
            return true;
        }
        if (watched == gdsTxt && code == platform::vbKeyF8) {
            // Changing the box fires toggled, and ChtTgdsChk_Click then stores the option and puts
            // the focus back in the field, so nothing more is needed here.
            ChtTgdsChk->setChecked(!ChtTgdsChk->isChecked());
            return true;
        }
        if (watched == vaSpread1 && code == platform::vbKeyReturn &&
            !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            const int row = vaSpread1->activeRow();
            // The active row is checked against the list because the list may be empty: with
            // maxRows 0 no row passes, and the window closes with an empty QuickCode.
            GdsQuickResult.QuickCode = row >= 1 && row <= vaSpread1->maxRows() ? GridGet(*vaSpread1, row, 1) : QString();
            accept();
            return true;
        }
        break;
    }
    // The field shows the focus by its back colour, the grid by a bold header. Focus events are
    // not consumed; they go on to the base class below.
    case QEvent::FocusIn:
        if (watched == gdsTxt)
            platform::SetBackColor(gdsTxt, 0x0080FFFF);
        else if (watched == vaSpread1)
            HeaderBold(true);
        break;
    case QEvent::FocusOut:
        if (watched == gdsTxt)
            platform::SetBackColor(gdsTxt, 0x00FFFFFF);
        else if (watched == vaSpread1)
            HeaderBold(false);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Catches keys that reach the dialog itself, such as those the check box or the KBD button leaves
// unhandled, so F1 to F3 and Escape work from there too.
void frmGdsHelp::keyPressEvent(QKeyEvent* e)
{
    if (Form_KeyDown(platform::WindowsKeyCode(e)))
        return;
    QDialog::keyPressEvent(e);
}
