// KeyPadAllFrm "숫자 문자 입력" (lookup windows' keyboard button): touch keyboard with Hangul composition.
#include "ui/keypad_all_frm.h"

#include "core/amount_read.h"
#include "core/paths.h"
#include "core/sql_text.h"
#include "core/values.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/keys.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "ui/keypad_params.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Key tokens: one character types itself; the names stand for the other keys. Enter and Exit
// take two cells.
const char16_t* const kRows[8][16] = {
    {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L", u" ", u"{BS}", u"{ENTER}", nullptr},
    {u"M", u"N", u"O", u"P", u"Q", u"R", u"S", u"T", u"U", u"V", u"W", u"X", u"\\", u"{CLR}", u"{EXIT}", nullptr},
    {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l", u":", u";", u"_", u"|"},
    {u"m", u"n", u"o", u"p", u"q", u"r", u"s", u"t", u"u", u"v", u"w", u"x", u"(", u")", u"<", u">"},
    {u"Y", u"Z", u"y", u"z", u"`", u"~", u"!", u"@", u"#", u"$", u"^", u"&", u"7", u"8", u"9", u"+"},
    {u"ㅃ", u"ㅉ", u"ㄸ", u"ㄲ", u"ㅆ", u"ㅛ", u"ㅕ", u"ㅑ", u"ㅐ", u"ㅔ", u"ㅒ", u"ㅖ", u"4", u"5", u"6", u"-"},
    {u"ㅂ", u"ㅈ", u"ㄷ", u"ㄱ", u"ㅅ", u"ㅗ", u"ㅓ", u"ㅏ", u"ㅣ", u"ㅠ", u"ㅜ", u"ㅡ", u"1", u"2", u"3", u"*"},
    {u"ㅁ", u"ㄴ", u"ㅇ", u"ㄹ", u"ㅎ", u"ㅋ", u"ㅌ", u"ㅊ", u"ㅍ", u",", u".", u"?", u"0", u"%", u"=", u"/"},
};

// The jamo keys' index order.
const QString kJamoKeys = QStringLiteral("ㅃㅉㄸㄲㅆㅂㅈㄷㄱㅅㅁㄴㅇㄹㅎㅋㅌㅊㅍㅒㅖㅛㅕㅑㅐㅔㅗㅓㅏㅣㅠㅜㅡ");

// Ties a punctuation character to the object name its key gets, since such characters cannot be
// part of the name themselves.
struct Punct {
    char16_t c;
    const char* name;
};
const Punct kPunct[] = {
    {u' ', "KeySpcLbl"},   {u'!', "KeyExcLbl"},  {u'@', "KeyAndLbl"},   {u'#', "KeySharpLbl"}, {u'$', "KeyDolLbl"},
    {u'%', "KeyPerLbl"},   {u'^', "KeyCircumLbl"}, {u'&', "KeyAmpLbl"}, {u'*', "KeyAstLbl"},   {u'(', "KeyLpLbl"},
    {u')', "KeyRpLbl"},    {u'`', "KeyGraveLbl"}, {u'~', "KeyTildeLbl"}, {u'/', "KeySlashLbl"}, {u'-', "KeyMinusLbl"},
    {u'_', "KeyULLbl"},    {u'+', "KeyPlusLbl"}, {u'=', "KeyEqlLbl"},   {u'|', "KeyVirLbl"},   {u'\\', "KeyWonLbl"},
    {u':', "KeyColLbl"},   {u';', "KeyScolLbl"}, {u',', "KeyCommaLbl"}, {u'.', "KeyDotLbl"},   {u'<', "KeyLessLbl"},
    {u'>', "KeyGreatLbl"}, {u'?', "KeyQuestLbl"},
};

// Builds the object name by which key() finds a character's key. The h marks a capital: 'a' gives
// "KeyALbl", 'A' gives "KeyAhLbl" and '7' gives "Key7Lbl". A character in none of the groups gets
// an empty name, so a new punctuation key needs an entry in kPunct.
QString CharKeyName(QChar c)
{
    if (c.isDigit())
        return QStringLiteral("Key%1Lbl").arg(c);
    if (c >= u'a' && c <= u'z')
        return QStringLiteral("Key%1Lbl").arg(c.toUpper());
    if (c >= u'A' && c <= u'Z')
        return QStringLiteral("Key%1hLbl").arg(c);
    for (const Punct& p : kPunct)
        if (p.c == c.unicode())
            return QString::fromLatin1(p.name);
    return QString();
}

} // namespace

KeyPadKey::KeyPadKey(const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setMinimumSize(45, 43);
}

void KeyPadKey::mousePressEvent(QMouseEvent* e)
{
    QLabel::mousePressEvent(e);
}

void KeyPadKey::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // The release that ends a double tap is no tap of its own.
    if (afterDouble_) {
        afterDouble_ = false;
        return;
    }
    emit Click();
}

// Qt sends press, release, double click, release for a double tap. The first release emits Click,
// this emits DblClick, and the flag silences the last release, so two quick taps give exactly two
// signals.
void KeyPadKey::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLabel::mouseDoubleClickEvent(e);
    afterDouble_ = true;
    emit DblClick();
}

// The data folder's copy wins when it exists. The fallback path is returned without a check, so
// the result may name a file that is not there.
QString HanGeulPath()
{
    const QString own = QDir(DataDir()).filePath(QStringLiteral("Data/HanGeul.txt"));
    if (QFile::exists(own))
        return own;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Data/HanGeul.txt"));
}

KeyPadAllFrm::KeyPadAllFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KeyPadAllFrm"));
    setWindowTitle(QStringLiteral("숫자 문자 입력"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    KeyGumTxt = new QLineEdit(this);
    KeyGumTxt->setObjectName(QStringLiteral("KeyGumTxt"));
    QFont boxFont = KeyGumTxt->font();
    boxFont.setPointSize(18);
    KeyGumTxt->setFont(boxFont);
    // Lets eventFilter see Enter, Down and Esc before the line edit does, and follow its focus
    // changes.
    KeyGumTxt->installEventFilter(this);
    grid->addWidget(KeyGumTxt, 0, 0, 1, 16);
    QFont keyFont = font();
    keyFont.setPointSizeF(24);
    // Keys go one grid row lower than in kRows, because row 0 holds the text box. A null ends a
    // row early: the first two rows stop after column 14, where the Enter and Exit keys span
    // columns 14 and 15.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16 && kRows[r][c]; ++c) {
            const QString token = QString::fromUtf16(kRows[r][c]);
            KeyPadKey* k = nullptr;
            int span = 1;
            if (token == u"{BS}") {
                k = new KeyPadKey(QStringLiteral("←"), this);
                k->setObjectName(QStringLiteral("KeyBsLbl"));
                connect(k, &KeyPadKey::Click, this, &KeyPadAllFrm::BackSpace);
                // The second tap of a quick pair arrives as DblClick, so it is connected too and
                // fast tapping deletes once per tap.
                connect(k, &KeyPadKey::DblClick, this, &KeyPadAllFrm::BackSpace);
            } else if (token == u"{CLR}") {
                k = new KeyPadKey(QStringLiteral("ⓒ"), this);
                k->setObjectName(QStringLiteral("KeyDelLbl"));
                connect(k, &KeyPadKey::Click, this, &KeyPadAllFrm::ClearKeys);
            } else if (token == u"{ENTER}") {
                k = new KeyPadKey(QStringLiteral("Enter"), this);
                k->setObjectName(QStringLiteral("KeyEnterLbl"));
                span = 2;
                connect(k, &KeyPadKey::Click, this, &KeyPadAllFrm::EnterKey);
            } else if (token == u"{EXIT}") {
                k = new KeyPadKey(QStringLiteral("Exit"), this);
                k->setObjectName(QStringLiteral("KeyExitLbl"));
                span = 2;
                connect(k, &KeyPadKey::Click, this, &QDialog::reject);
            } else if (const int j = int(kJamoKeys.indexOf(token)); j >= 0) {
                k = new KeyPadKey(token, this);
                // The number is the jamo's position in kJamoKeys, so ㅃ is KeyHanLbl0 and ㄱ is
                // KeyHanLbl8. Reordering that string renames the keys for whoever looks them up
                // with key().
                k->setObjectName(QStringLiteral("KeyHanLbl%1").arg(j));
                const QChar jamo = token.front();
                // Only Click is connected, so a double tap on a jamo types it once, unlike the
                // character keys below.
                connect(k, &KeyPadKey::Click, this, [this, jamo] { JamoKey(jamo); });
            } else {
                const QChar ch = token.front();
                // The space key has no caption; the won key types a backslash, which the
                // Korean code page shows as the won sign.
                k = new KeyPadKey(ch == u' ' ? QString() : ch == u'\\' ? QStringLiteral("₩") : token, this);
                // Keeps the label from examining captions such as "<" for markup.
                k->setTextFormat(Qt::PlainText);
                k->setObjectName(CharKeyName(ch));
                connect(k, &KeyPadKey::Click, this, [this, ch] { CharKey(ch); });
                connect(k, &KeyPadKey::DblClick, this, [this, ch] { CharKey(ch); });
            }
            k->setFont(keyFont);
            grid->addWidget(k, r + 1, c, 1, span);
        }
    Form_Load();
}

KeyPadKey* KeyPadAllFrm::key(const QString& name) const
{
    return findChild<KeyPadKey*>(name);
}

// Runs at the end of the constructor, so each new window starts without raw keys, with the table
// read afresh and with an empty answer. Leaving by Exit or Esc writes nothing, and OK therefore
// stays 0.
void KeyPadAllFrm::Form_Load()
{
    HelpParams.Guard = 0;
    QApplication::restoreOverrideCursor();
    rawKeys_.clear();
    table_.LoadHangulTable(HanGeulPath());
    KeyPadParams = {};
}

// The keys are labels, so typing goes on in the box; giving it the focus back also keeps a
// hardware Enter or Esc going through eventFilter.
void KeyPadAllFrm::CaretToEnd()
{
    KeyGumTxt->setCursorPosition(int(KeyGumTxt->text().size()));
    KeyGumTxt->setFocus(Qt::OtherFocusReason);
}

// The character is added to rawKeys_ as well as to the box, because the next jamo or backspace
// rebuilds the box from rawKeys_.
void KeyPadAllFrm::CharKey(QChar c)
{
    rawKeys_ += c;
    KeyGumTxt->setText(KeyGumTxt->text() + c);
    CaretToEnd();
}

// Recomposes the whole sequence instead of appending, since a new jamo can change the syllable
// already shown before it.
void KeyPadAllFrm::JamoKey(QChar jamo)
{
    rawKeys_ += jamo;
    KeyGumTxt->setText(table_.ComposeHangulText(rawKeys_));
    CaretToEnd();
}

// Takes back one key, not one syllable: a syllable typed with three jamo loses its last jamo first
// and is composed again from the other two.
void KeyPadAllFrm::BackSpace()
{
    if (!rawKeys_.isEmpty())
        rawKeys_.chop(1);
    KeyGumTxt->setText(table_.ComposeHangulText(rawKeys_));
    CaretToEnd();
}

// Both are emptied together; with rawKeys_ left filled, the next jamo would bring the old text
// back.
void KeyPadAllFrm::ClearKeys()
{
    rawKeys_.clear();
    KeyGumTxt->clear();
    CaretToEnd();
}

// Takes what the box shows, not rawKeys_, so text typed on a hardware keyboard counts too. The
// answer is complete before accept() lets the opener continue.
void KeyPadAllFrm::EnterKey()
{
    KeyGumTxt->setCursorPosition(int(KeyGumTxt->text().size()));
    const QString text = KeyGumTxt->text();
    KeyPadParams.OK = 1;
    // An amount's whole part, a word beside it dropped ("12원"); digits of another notation
    // ("1e3") read 0, never as the digits they happen to hold.
    AmountBoxRange range = MoneyBoxRange(true);
    range.cutDecimals = range.dropStray = true;
    // Text that yields no amount gives a zero Amount and is still confirmed; the opener picks
    // Amount or Text according to what it asked for.
    KeyPadParams.Amount = ReadAmountBox(text, range).value_or(Currency());
    KeyPadParams.Text = SqlText(text);
    accept();
}

// Enter and Down both confirm. Handled keys return true, so neither the line edit nor the dialog
// acts on them again; focus events only change the colour and the cursor and then go on to the
// box.
bool KeyPadAllFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == KeyGumTxt) {
        if (event->type() == QEvent::KeyPress) {
            const int code = platform::WindowsKeyCode(static_cast<QKeyEvent*>(event));
            if (code == platform::vbKeyEscape) {
                reject();
                return true;
            }
            if (code == platform::vbKeyReturn || code == platform::vbKeyDown) {
                EnterKey();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            platform::SetBackColor(KeyGumTxt, 0x0080FFFF);
            KeyGumTxt->setCursorPosition(int(KeyGumTxt->text().size()));
        } else if (event->type() == QEvent::FocusOut) {
            KeyGumTxt->setCursorPosition(int(KeyGumTxt->text().size()));
            platform::SetBackColor(KeyGumTxt, 0x00FFFFFF);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Esc while something other than the text box has the focus; in the box, eventFilter has already
// dealt with it.
void KeyPadAllFrm::keyPressEvent(QKeyEvent* e)
{
    if (platform::WindowsKeyCode(e) == platform::vbKeyEscape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The name must match the one ShowKeyPad asks for. A new window is built for each showing, so
// nothing typed carries over to the next.
void RegisterKeyPad()
{
    RegisterModalWindow(QStringLiteral("KeyPadAllFrm"), [](QWidget*) {
        // Shown without an owner.
        KeyPadAllFrm w;
        platform::ShowModal(w);
    });
}
