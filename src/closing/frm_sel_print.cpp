// frmSelPrint "출력조건 선택" (closing F7): the closing report's nine print options.
#include "closing/frm_sel_print.h"

#include "core/daily_log.h"
#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "platform/key_preview.h"
#include "platform/keys.h"
#include "platform/services.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// Twips to pixels at the terminal's 96 dots per inch.
int Px(int twips)
{
    // Multiplied first, since 96 / 1440 alone is 0 in integers. 15 twips make one pixel: 4200
    // gives 280 and 405 gives 27.
    return twips * 96 / 1440;
}

// n counts from 1, as in the captions' order. The closing window reads "PosSalePrn8" by its full
// name to choose the summary report, so the numbering cannot shift.
QString OptionKey(int n)
{
    return QStringLiteral("PosSalePrn%1").arg(n);
}

} // namespace

frmSelPrint::frmSelPrint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelPrint"));
    setWindowTitle(QStringLiteral("출력조건 선택"));
    // The size is fixed because every control is placed by hand and no layout would follow a
    // resize.
    setFixedSize(Px(4200), Px(3630));
    auto place = [](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(Px(left), Px(top), Px(width), Px(height));
    };
    Label1 = new QLabel(QStringLiteral("* 출력옵션을 선택하세요 *"), this);
    place(Label1, 60, 60, 4065, 405);
    Frame1 = new QGroupBox(QStringLiteral("판매내역"), this);
    place(Frame1, 60, 540, 2115, 1905);
    Frame2 = new QGroupBox(QStringLiteral("카드내역"), this);
    place(Frame2, 2220, 540, 1905, 1905);
    static const char16_t* const captions[kOptions] = {
        u"매입처 매출", u"부문1  매출", u"부문2  매출", u"부문3  매출", u"반 품 내 역",
        u"간단",        u"상세",        u"합계 요약 출력", u"현금계산(잔돈계산연동) 출력"};
    // One box a row, each row the height of a box: taller boxes lay each over the next.
    static const int tops1[] = {300, 600, 900, 1200, 1500};
    for (int i = 0; i < kOptions; ++i) {
        // Options 1 to 5 belong to the first frame, 6 and 7 to the second, 8 and 9 to the window
        // itself. The positions below count from the corner of that owner.
        QWidget* owner = i < 5 ? static_cast<QWidget*>(Frame1) : i < 7 ? static_cast<QWidget*>(Frame2) : this;
        auto* box = new QCheckBox(QString::fromUtf16(captions[i]), owner);
        box->setObjectName(QStringLiteral("prt%1Chk").arg(i + 1));
        if (i < 5)
            place(box, 180, tops1[i], 1815, 300);
        else if (i < 7)
            place(box, 150, i == 5 ? 360 : 690, 975, 315);
        else
            place(box, 90, i == 7 ? 2520 : 2820, 4035, 255);
        prtChk[size_t(i)] = box;
        // toggled also fires when code changes a tick, which is why Form_Load raises loading_
        // around its setChecked calls.
        connect(box, &QCheckBox::toggled, this, [this, i] { prtChk_Click(i + 1); });
    }
    Label2 = new QLabel(QStringLiteral("CC실행후 출력하세요. "), this);
    cmdPrint = new QPushButton(QStringLiteral("출력"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    place(cmdPrint, 3060, 3150, 1065, 405);
    // The button as wide as the style draws its caption, kept at the right edge; the note gives
    // it the room.
    const int wide = std::max(cmdPrint->width(), cmdPrint->minimumSizeHint().width());
    // right() is the last pixel inside the button, hence the + 1. At x 204 and 71 wide it ends at
    // 274; grown to 80 it starts at 195 and still ends at 274.
    cmdPrint->setGeometry(cmdPrint->geometry().right() + 1 - wide, cmdPrint->y(), wide, cmdPrint->height());
    place(Label2, 60, 3180, 2925, 345);
    // The note gives way to the wider button with a gap of 4 pixels: with the button at 195 it
    // shrinks from 195 to 187.
    Label2->resize(std::min(Label2->width(), cmdPrint->x() - Label2->x() - Px(60)), Label2->height());
    // Enter on a check box must not confirm the print.
    cmdPrint->setAutoDefault(false);
    connect(cmdPrint, &QPushButton::clicked, this, &frmSelPrint::cmdPrint_Click);
    preview_ = new platform::KeyPreview(this);
    connect(preview_, &platform::KeyPreview::KeyDown, this, [this](int& k, int& s) { Form_KeyDown(k, s); });
}

// Reads the nine ticks while loading_ keeps prtChk_Click from writing each one straight back.
void frmSelPrint::Form_Load()
{
    loading_ = true;
    for (int i = 0; i < kOptions; ++i) {
        bool ticked = false;
        // Caught per option: a setting that cannot be read leaves its box unticked and the others
        // are still loaded.
        try {
            ticked = CurNz(GetSetting(OptionKey(i + 1))) == Currency::fromInt(1);
        } catch (const PosError& e) {
            ShowFailure(QStringLiteral("출력 선택을 읽지 못했습니다."), OptionKey(i + 1), e, windowTitle());
        }
        prtChk[size_t(i)]->setChecked(ticked);
    }
    loading_ = false;
}

void frmSelPrint::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activateWindow();
    prtChk[0]->setFocus(Qt::OtherFocusReason);
}

void frmSelPrint::store(const QString& key, const QString& value)
{
    try {
        SaveSetting(key, value);
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("출력 선택을 저장하지 못했습니다. 다시 고르십시오."), key, e, windowTitle());
    }
}

// n counts from 1 and the array from 0. The new state is already in the box when this runs, so it
// is stored as it stands.
void frmSelPrint::prtChk_Click(int n)
{
    if (loading_)
        return;
    store(OptionKey(n), prtChk[size_t(n - 1)]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// The closing window learns of the confirmation from "PosSalePrnOK", which it reads once this
// dialog is gone, so the flag has to be stored before accept.
void frmSelPrint::cmdPrint_Click()
{
    store(QStringLiteral("PosSalePrnOK"), QStringLiteral("1"));
    WriteLog(13, QString());
    accept();
}

// Esc leaves "PosSalePrnOK" as it was; the closing window has set it to 0, so nothing is printed.
void frmSelPrint::Form_KeyDown(int& keyCode, int& shift)
{
    if (keyCode != platform::vbKeyEscape)
        return;
    keyCode = 0;
    shift = 0;
    reject();
}
