#pragma once
// What the settings windows' tests share: this test's database as the terminal's main database.
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/schema.h"
#include "support/db_fixture.h"

#include <initializer_list>

class SettingsWindowTest : public DbTest {
protected:
    // Settings cleared, the tables made, and the main text that opens this test's database. The
    // windows open a server database only when a password is given; trust login ignores it.
    void prepare(std::initializer_list<const char*> tables)
    {
        ClearPosSettings();
        for (const char* t : tables)
            CreateCatalogueTable(conn(), QString::fromLatin1(t), QString::fromLatin1(t));
        ConnParts p = ParseConnText(connText());
        if (isPostgres())
            p.pwd = QStringLiteral("x");
        mainText = MakeConnText(p);
    }
    QString mainText;
};
