/*
 * Finds controls of the sales screen by object name and makes the ones still missing. The lookups
 * throw instead of returning null, so EnsureScreenLabels has to run before a lookup of a control
 * that no other part has built.
 */
#include "sale/screen_labels.h"

#include "core/pos_error.h"
#include "sale/frm_main.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// A control the screen does not hold ("object required").
constexpr long kErrNoControl = 424;

// Type and name must both match: a control of another class under the same name counts as missing
// too.
template <class W>
W* Find(frmMain& w, const char16_t* name)
{
    W* found = w.findChild<W*>(QString::fromUtf16(name));
    if (!found)
        throw PosError(kErrNoControl, QStringLiteral("화면에 ") + QString::fromUtf16(name) + QStringLiteral("이(가) 없습니다."));
    return found;
}

} // namespace

QLabel* ScreenLabel(frmMain& w, const char16_t* name)
{
    return Find<QLabel>(w, name);
}

QWidget* ScreenFrame(frmMain& w, const char16_t* name)
{
    return Find<QWidget>(w, name);
}

// Safe to call again, since a name already present is skipped.
void EnsureScreenLabels(frmMain& w)
{
    for (const char16_t* name : {kLblSuSum, kLblDCSum, kLblKongSum, kLblNtxSum, kLblBugaSum}) {
        if (w.findChild<QLabel*>(QString::fromUtf16(name)))
            continue;
        auto* l = new QLabel(QStringLiteral("0"), &w);
        l->setObjectName(QString::fromUtf16(name));
        l->hide();
    }
    if (!w.findChild<QWidget*>(QString::fromUtf16(kFrmTrsMast))) {
        auto* frame = new QGroupBox(&w);
        frame->setObjectName(QString::fromUtf16(kFrmTrsMast));
        auto* row = new QHBoxLayout(frame);
        row->addWidget(new QLabel(QStringLiteral("현재미수:"), frame));
        frame->hide();
        // If the balance label already exists elsewhere, the new frame gets only its caption, so
        // the name stays unique.
        if (!w.findChild<QLabel*>(QString::fromUtf16(kLblTrsMisu))) {
            auto* l = new QLabel(QStringLiteral("0"), frame);
            l->setObjectName(QString::fromUtf16(kLblTrsMisu));
            row->addWidget(l);
        }
    }
}
