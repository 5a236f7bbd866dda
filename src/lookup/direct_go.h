#pragma once
// DirectGoFrm "바로가기": the small box a lookup window opens over itself for a start position or
// a search text, and what it leaves behind in DirectGoResult.
#include "core/currency.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class QLineEdit;
class QPushButton;
namespace platform {
class SpreadGrid;
}

struct DirectGoResultRec {
    int16_t Ok = 0;   // 1 when the box closed with OK
    QString Text;     // the typed text trimmed, quotes as backticks
    Currency Value;   // leading number of the first 10 characters of Text
    Currency Number;  // the first 10 characters read as a 3-3-4 code number
};
extern DirectGoResultRec DirectGoResult;

// Text, Value and Number from the box's text, as every close writes them.
void SetDirectGoText(const QString& typed);

class DirectGoFrm : public QDialog {
    Q_OBJECT
public:
    explicit DirectGoFrm(QWidget* parent = nullptr);

    QLineEdit* InputTxt = nullptr;
    QPushButton* Command1 = nullptr;   // "확인"
    QPushButton* Command2 = nullptr;   // "취소"

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Ok();
    void Cancel();
    int16_t closingWithOk_ = 0;
};

// The lookups' opening of the box, under the guard: false when the guard was up and nothing was
// shown. HelpParams.Result is 1 afterwards when a text was confirmed.
bool OpenDirectGo(QWidget* parent);

// Go-directly positioning: the first row from 1 whose column holds a number not below value
// (byNumber; a trailing "~" does not count), or whose trimmed text, cut to as many display columns
// as text has bytes, does not sort before text. 0 when no row does.
int DirectGoRow(platform::SpreadGrid& grid, int col, bool byNumber, Currency value, const QString& text);

// Registers the box with the modal window registry.
void RegisterDirectGo();
