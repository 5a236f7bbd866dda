/*
 * Builds and runs a modal dialog that asks for one line of text. The constructor puts the prompt
 * in a scroll area sized to the screen, with the answer line and buttons below it; ShowInputBox
 * runs the dialog and turns its result into an optional string.
 */
#include "platform/input_box.h"

#include "platform/desktop.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

InputBoxDialog::InputBoxDialog(const QString& prompt, const QString& title, const QString& defaultText,
                               bool password, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    prompt_ = new QLabel(prompt);
    // Plain text keeps markup characters such as < in a prompt visible as typed.
    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    area_ = new QScrollArea(this);
    area_->setWidget(prompt_);
    area_->setWidgetResizable(true);
    area_->setFrameShape(QFrame::NoFrame);
    // Tall enough for a short prompt to need no scrolling; a long list scrolls within the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With 900 pixels available the cap is 600; 480 stands in when there is no screen.
    const int most = screen ? screen->availableGeometry().height() * 2 / 3 : 480;
    const QSize want = prompt_->sizeHint();
    // Under a cap of 600, a prompt 100 high gets 104, while one 2000 high gets 600 and scrolls.
    area_->setMinimumHeight(std::min(want.height() + 4, most));
    area_->setMinimumWidth(want.width() + 24);

    answer_ = new QLineEdit(defaultText, this);
    if (password)
        answer_->setEchoMode(QLineEdit::Password);
    answer_->selectAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(area_, 1);
    layout->addWidget(answer_);
    layout->addWidget(buttons);
    answer_->setFocus(Qt::OtherFocusReason);
}

std::optional<QString> ShowInputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    bool password)
{
    InputBoxDialog box(prompt, title, defaultText, password);
    if (ShowModal(box) != QDialog::Accepted)
        return std::nullopt;
    // OK on an empty line gives an empty string, which callers can tell apart from the nullopt of
    // a cancel.
    return box.answerBox()->text();
}

} // namespace platform
