#include "platform/key_preview.h"
#include "platform/keys.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace platform;

// The login window's keys: F1 to F4 and Esc act while the focus is in a text box.
TEST(KeyPreview, TheWindowSeesKeysBeforeItsControls)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* box = new QLineEdit(&form);
    layout->addWidget(box);
    KeyPreview preview(&form);
    QStringList seen;
    QObject::connect(&preview, &KeyPreview::KeyDown, &form, [&](int& k, int& s) {
        seen << QStringLiteral("down %1/%2 box=%3").arg(k).arg(s).arg(box->text());
        if (k == vbKeyF1) {
            box->setText(QStringLiteral("F1"));
            k = 0;
            s = 0;
        }
    });
    QObject::connect(&preview, &KeyPreview::KeyPress, &form, [&](int& a) {
        seen << QStringLiteral("press %1").arg(a);
        if (a == '\'')
            a = 0;           // a quote never reaches the box
        else if (a == 'x')
            a = 'Y';
    });
    form.show();
    QApplication::setActiveWindow(&form);
    box->setFocus();
    ASSERT_TRUE(WaitFor([&] { return box->hasFocus(); }));

    QTest::keyClick(box, 'a');
    QTest::keyClick(box, '\'');
    QTest::keyClick(box, 'x');
    EXPECT_EQ(box->text(), u"aY");
    EXPECT_EQ(seen.mid(0, 2), (QStringList{QStringLiteral("down 65/0 box="), QStringLiteral("press 97")}));

    seen.clear();
    QTest::keyClick(box, Qt::Key_F1);
    EXPECT_EQ(box->text(), u"F1");
    EXPECT_EQ(seen, QStringList{QStringLiteral("down 112/0 box=aY")});

    // A key the handler leaves alone reaches the box: Backspace deletes.
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), u"F");
}
