/*
 * Keeps the stored driver name as item data behind a readable label, so ShowDriver and DriverOf
 * exchange the stored text while the user sees the engine's name. The password style is a thin
 * proxy that changes one hint.
 */
#include "settings/driver_box.h"

#include "db/conn_text.h"

#include <QComboBox>
#include <QProxyStyle>

QComboBox* MakeDriverBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItem(QStringLiteral("SQLite"), QString::fromUtf16(kDriverSQLite));
    box->addItem(QStringLiteral("PostgreSQL"), QString::fromUtf16(kDriverPostgreSQL));
    return box;
}

void ShowDriver(QComboBox* box, const QString& driver)
{
    QString d = driver.isEmpty() ? QString::fromUtf16(kDriverSQLite) : driver;
    // MatchFixedString ignores case, so a stored name that differs just in case selects the
    // offered item, and DriverOf then returns the offered spelling.
    int i = box->findData(d, Qt::UserRole, Qt::MatchFixedString);
    if (i < 0) {
        box->addItem(d, d);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

QString DriverOf(const QComboBox* box) { return box->currentData().toString(); }

namespace {

class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QStyle* MakeStarPasswordStyle(QObject* parent)
{
    auto* style = new StarPasswordStyle;
    style->setParent(parent);
    return style;
}
