#pragma once
// The closing windows' value boxes: a money box shows its value with thousands separators and
// re-formats itself whenever its text changes (an empty text stays empty); a display-only box
// takes no typing, pasting or deleting. Read a money box back with ParseAmountDec, never a plain
// number reader that stops at ",".
#include <QLineEdit>

class AmountBox : public QLineEdit {
    Q_OBJECT
public:
    enum Format { Money, Plain };
    AmountBox(QWidget* parent, const char* name, Format format, bool displayOnly);

private:
    void reformat(const QString& text);
    Format format_;
};
