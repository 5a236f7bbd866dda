#include "settings/driver_box.h"

#include "db/conn_text.h"

#include <QComboBox>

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
    int i = box->findData(d, Qt::UserRole, Qt::MatchFixedString);
    if (i < 0) {
        box->addItem(d, d);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

QString DriverOf(const QComboBox* box) { return box->currentData().toString(); }
