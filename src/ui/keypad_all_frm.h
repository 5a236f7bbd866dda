#pragma once
// KeyPadAllFrm "숫자 문자 입력": the touch keyboard of the lookup windows. 126 keys in 8 rows
// (a data table), Hangul typed one jamo per key and composed from HanGeul.txt; Enter leaves the
// text in KeyPadParams, Exit and Esc leave it empty.
#include "core/hangul_compose.h"

#include <QDialog>
#include <QLabel>
#include <vector>

class QLineEdit;

// One key: a label that taps on Click and, for keys that take it, again on DblClick.
class KeyPadKey : public QLabel {
    Q_OBJECT
public:
    KeyPadKey(const QString& caption, QWidget* parent);

signals:
    void Click();
    void DblClick();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool afterDouble_ = false;
};

class KeyPadAllFrm : public QDialog {
    Q_OBJECT
public:
    explicit KeyPadAllFrm(QWidget* parent = nullptr);

    QLineEdit* KeyGumTxt = nullptr;
    // The key of a control name ("Key7Lbl", "KeyHanLbl3", "KeyEnterLbl", ...), or null.
    KeyPadKey* key(const QString& name) const;
    const QString& RawKeys() const { return rawKeys_; }
    const HangulTable& table() const { return table_; }

    void CharKey(QChar c);
    void JamoKey(QChar jamo);
    void BackSpace();
    void ClearKeys();
    void EnterKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Form_Load();
    void CaretToEnd();

    QString rawKeys_;
    HangulTable table_;
};

// Where the keyboard reads HanGeul.txt: the data folder's copy, else the one shipped beside the
// program.
QString HanGeulPath();
// Puts the keyboard in place of its placeholder.
void RegisterKeyPad();
