/*
 * Installs Qt's own Korean translation in the running application, and returns false if there is
 * no application object or the translation cannot be loaded or installed.
 */
#include "platform/qt_korean.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

bool LoadQtKoreanTexts()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The application owns the translator, because it must outlive this call to stay in use.
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Korean), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace platform
