#pragma once
// The input box of the desktop: a prompt, one line to type in, OK and Cancel. A prompt of many
// lines (a card company list) stands in a scrollable area, so the whole of it can be read
// however small the screen is.
#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace platform {

class InputBoxDialog : public QDialog {
    Q_OBJECT
public:
    InputBoxDialog(const QString& prompt, const QString& title, const QString& defaultText, bool password,
                   QWidget* parent = nullptr);
    QLabel* promptLabel() const { return prompt_; }
    QScrollArea* promptArea() const { return area_; }
    QLineEdit* answerBox() const { return answer_; }

private:
    QLabel* prompt_;
    QScrollArea* area_;
    QLineEdit* answer_;
};

// Shows the box modally; nullopt when cancelled.
std::optional<QString> ShowInputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    bool password);

} // namespace platform
