// frmGdsSelect, frmKeylist "단축키 선택 작업 - ( Esc : 취소 )" (the goods lookups' chooser (WindowKeyChooser)): pack chooser (60 buttons) and the key list of one shortcut number.
#include "lookup/frm_gds_select.h"

#include "core/failure_note.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/keys.h"
#include "platform/services.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Lets the user pick one goods item, either from sixty buttons filled by the caller's statement or
// from a short list of items. The button window reads its statement while it is being constructed,
// so GdsSelectResult.SelectSql has to be set before that. Keys pass through one handler for group
// and Esc keys and then one for digits, whether a button or the window receives them. A press of a
// filled button stores the key in GdsSelectResult, and closing derives the dialog result from that
// stored key. The list window keeps its pick in a member instead, which the chooser reads after
// the modal run ends.
constexpr uint32_t kButtonBack = 0x00E0E0E0;
constexpr uint32_t kFocusBack = 0x00C0FFC0;

// The key names and number ranges shown here have to agree with the cases in Form_KeyDown and with
// ten buttons per group.
const char16_t* const kGroupCaptions[] = {
    u"그룹#1 ( F1, Ins ) 01~10",  u"그룹#2 ( F2, Del ) 11~20",  u"그룹#3 ( F3, Home ) 21~30",
    u"그룹#4 ( F4, End ) 31~40",  u"그룹#5 ( F5, PgUp ) 41~50", u"그룹#6 ( F6, PgDn ) 51~60",
};

// Button numbers start at 1, so one is taken off before dividing: 10 gives 9 / 10 + 1 = 1 and 11
// gives 10 / 10 + 1 = 2.
int GroupOf(int index)
{
    return (index - 1) / 10 + 1;
}

} // namespace

// The result is indexed directly by button number. The recordset is left open at its end, and
// closing it is the caller's task.
std::array<PackButtonFill, kPackButtons + 1> PackButtonsFromRows(Recordset& rs)
{
    std::array<PackButtonFill, kPackButtons + 1> out{};
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        int b = int(rs.getMoney(QStringLiteral("Key2Pack")).toInt64HalfEven());
        if (b == 0)
            b = 1;
        // This also drops negative numbers; the array access below does no range check of its own.
        if (b < 1 || b > kPackButtons)
            continue;
        const Currency key = rs.getMoney(QStringLiteral("GcdKey"));
        const QString name = StrNz(rs.value(QStringLiteral("GcdName")));
        const QString kyg = StrNz(rs.value(QStringLiteral("GcdKyg")));
        const Currency price = rs.getMoney(QStringLiteral("GcdMech"));
        const Currency price2 = rs.getMoney(QStringLiteral("GcdMech2"));
        // Only the name is trimmed, after its cut to 26, so that one blank separates it from the
        // size text. The price part reads [first], or [first/second] when there is a second price
        // above zero.
        QString caption = TrimBlanks(LeftAnsi(name, 26)) + u' ' + LeftAnsi(kyg, 10) + QStringLiteral(" [")
                          + price.toString();
        if (price2 > Currency())
            caption += u'/' + price2.toString();
        caption += u']';
        // The whole entry is replaced, so caption and key come from the same row. The key travels
        // as text and GdsNameCmd_Click turns it back into a number.
        out[std::size_t(b)] = {caption, key.toString(), true};
    }
    return out;
}

frmGdsSelect::frmGdsSelect(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("단축키 선택 작업 - ( Esc : 취소 )"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    for (int g = 1; g <= 6; ++g) {
        auto* box = new QGroupBox(QString::fromUtf16(kGroupCaptions[g - 1]), this);
        auto* grid = new QGridLayout(box);
        for (int k = 1; k <= 10; ++k) {
            // Group 3, position 4 gives 2 * 10 + 4 = 24, the same numbering that GroupOf reverses.
            const int index = (g - 1) * 10 + k;
            auto* b = new QPushButton(box);
            b->setObjectName(QStringLiteral("GdsNameCmd%1").arg(index));
            b->setAutoDefault(true);
            b->setMinimumSize(150, 44);
            // The focused button gets key presses before the window does, so the filter is what
            // lets digits and group keys work while a button has the focus.
            b->installEventFilter(this);
            platform::SetBackColor(b, kButtonBack);
            // The index is captured by value because each button needs its own number after the
            // loop has moved on.
            connect(b, &QPushButton::clicked, this, [this, index] { GdsNameCmd_Click(index); });
            // Ten buttons lie in two rows of five: position 6 goes to row 1, column 0.
            grid->addWidget(b, (k - 1) / 5, (k - 1) % 5);
            buttons_[std::size_t(index)] = b;
        }
        layout->addWidget(box);
    }
    // Loading comes last because it writes captions and tags into the buttons created above.
    Form_Load();
}

void frmGdsSelect::Form_Load()
{
    // A key left from an earlier pick would make CloseGdsSelect report Accepted after Esc.
    GdsSelectResult.SelectKey = Currency();
    selectGroup_ = 1;
    FillPackButtons();
}

void frmGdsSelect::FillPackButtons()
{
    Recordset rs;
    try {
        RsOpen(MainConn, rs, GdsSelectResult.SelectSql);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("상품 목록을 읽지 못했습니다. 다시 여십시오."), QStringLiteral("frmGdsSelect"), e, QString(),
                    platform::vbCritical);
        // Leaving here keeps loaded_ false, and WindowKeyChooser then does not show the window.
        return;
    }
    const auto fills = PackButtonsFromRows(rs);
    RsClose(rs);
    for (int i = 1; i <= kPackButtons; ++i) {
        // A button without a row gets neither caption nor tag; it can still take the focus, but
        // pressing it picks nothing.
        if (!fills[std::size_t(i)].filled)
            continue;
        buttons_[std::size_t(i)]->setText(fills[std::size_t(i)].caption);
        buttons_[std::size_t(i)]->setProperty("Tag", fills[std::size_t(i)].tag);
    }
    // Set for an empty result too: a statement that succeeds without rows still opens the window,
    // with blank buttons.
    loaded_ = true;
}

void frmGdsSelect::focusButton(int index)
{
    // When this raises a FocusIn event, the event filter calls GdsNameCmd_GotFocus as well; the
    // second call sets the same group and colours again, so the repetition changes nothing.
    buttons_[std::size_t(index)]->setFocus(Qt::OtherFocusReason);
    // The focus colours follow at once, also while the window is not the active one.
    GdsNameCmd_GotFocus(index);
}

// Returns true when the key was used, and callers then pass it no further. Each group key goes to
// the first button of its group, so F3 or Home focuses 21.
bool frmGdsSelect::Form_KeyDown(int keyCode)
{
    using namespace platform;
    switch (keyCode) {
    case vbKeyEscape:
        CloseGdsSelect();
        return true;
    case vbKeyF1: case vbKeyInsert: focusButton(1); return true;
    case vbKeyF2: case vbKeyDelete: focusButton(11); return true;
    case vbKeyF3: case vbKeyHome: focusButton(21); return true;
    case vbKeyF4: case vbKeyEnd: focusButton(31); return true;
    case vbKeyF5: case vbKeyPageUp: focusButton(41); return true;
    case vbKeyF6: case vbKeyPageDown: focusButton(51); return true;
    default:
        return false;
    }
}

bool frmGdsSelect::Form_KeyPress(QChar c)
{
    if (c < u'0' || c > u'9')
        return false;
    const int digit = c.unicode() - u'0';
    // The digit counts within the current group and 0 stands for its tenth button: in group 3, 4
    // gives 10 * 2 + 4 = 24 and 0 gives 30. This only moves the focus; the pick still needs a
    // press of the button.
    focusButton(digit == 0 ? 10 * selectGroup_ : 10 * (selectGroup_ - 1) + digit);
    return true;
}

void frmGdsSelect::GdsNameCmd_GotFocus(int index)
{
    // The group follows the focus however it moved, so a digit typed after tabbing or clicking
    // into another group counts from there.
    selectGroup_ = int16_t(GroupOf(index));
    // The previously focused button is not remembered, so all are reset before the one is
    // coloured.
    for (int i = 1; i <= kPackButtons; ++i)
        platform::SetBackColor(buttons_[std::size_t(i)], kButtonBack);
    platform::SetBackColor(buttons_[std::size_t(index)], kFocusBack);
}

void frmGdsSelect::GdsNameCmd_Click(int index)
{
    const Currency key = CurNz(buttons_[std::size_t(index)]->property("Tag"));
    if (key.isZero())
        return;
    // Stored before closing, since CloseGdsSelect reads it to choose between Accepted and
    // Rejected.
    GdsSelectResult.SelectKey = key;
    CloseGdsSelect();
}

void frmGdsSelect::CloseGdsSelect()
{
    done(GdsSelectResult.SelectKey.isZero() ? QDialog::Rejected : QDialog::Accepted);
}

bool frmGdsSelect::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees the keys before its buttons.
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (Form_KeyDown(platform::WindowsKeyCode(e)))
            return true;
        // Keys such as the function keys may carry no text, and front() needs at least one
        // character.
        if (!e->text().isEmpty() && Form_KeyPress(e->text().front()))
            return true;
    } else if (event->type() == QEvent::FocusIn) {
        // The focus event is only observed here; it goes on to the base class, so the button still
        // handles it.
        for (int i = 1; i <= kPackButtons; ++i)
            if (buttons_[std::size_t(i)] == watched)
                GdsNameCmd_GotFocus(i);
    }
    return QDialog::eventFilter(watched, event);
}

// Takes the keys that reach the window itself, with the same order of handlers as the event
// filter.
void frmGdsSelect::keyPressEvent(QKeyEvent* e)
{
    if (Form_KeyDown(platform::WindowsKeyCode(e)) || (!e->text().isEmpty() && Form_KeyPress(e->text().front())))
        return;
    QDialog::keyPressEvent(e);
}

frmKeylist::frmKeylist(const std::vector<KeyListItem>& items, QWidget* parent) : QDialog(parent), items_(items)
{
    setWindowTitle(QStringLiteral("단축키 상품 선택 - ( Enter : 선택, Esc : 취소 )"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(int(items_.size()), 4, this);
    grid_->setObjectName(QStringLiteral("vaSpread1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("상품코드"), QStringLiteral("상품명"), QStringLiteral("규격"),
                                      QStringLiteral("판매가")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // Grid row r shows items_[r], and pickCurrent relies on that match; sorting the grid alone
    // would make it return another item's key.
    for (int r = 0; r < int(items_.size()); ++r) {
        const KeyListItem& it = items_[std::size_t(r)];
        grid_->setItem(r, 0, new QTableWidgetItem(it.GcdNo.toString()));
        grid_->setItem(r, 1, new QTableWidgetItem(it.GcdName));
        grid_->setItem(r, 2, new QTableWidgetItem(it.GcdKyg));
        auto* price = new QTableWidgetItem(FmtMoney(it.GcdMech, 0));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(r, 3, price);
    }
    grid_->resizeColumnsToContents();
    if (!items_.empty())
        grid_->setCurrentCell(0, 0);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { pickCurrent(); });
    layout->addWidget(grid_);
    resize(560, 320);
}

void frmKeylist::pickCurrent()
{
    const int row = grid_->currentRow();
    // With an empty list there is no current row (-1), so Enter leaves the window open and nothing
    // is picked.
    if (row < 0 || row >= int(items_.size()))
        return;
    picked_ = items_[std::size_t(row)].GcdKey;
    accept();
}

void frmKeylist::keyPressEvent(QKeyEvent* e)
{
    switch (platform::WindowsKeyCode(e)) {
    case platform::vbKeyEscape:
        picked_ = Currency();
        reject();
        return;
    case platform::vbKeyReturn:
        pickCurrent();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void WindowKeyChooser::showGdsSelect()
{
    frmGdsSelect w;
    if (w.loaded())
        platform::ShowModal(w);
}

Currency WindowKeyChooser::showKeylist(const std::vector<KeyListItem>& items)
{
    frmKeylist w(items);
    platform::ShowModal(w);
    // Read while the window object still exists. It is zero unless pickCurrent ran, so closing
    // from the title bar also gives 0.
    return w.picked();
}
