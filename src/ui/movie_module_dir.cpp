// unity: alone
// A file of its own: only its compiled form depends on where the build folder lies, so the rest
// of the library comes from the compiler cache in a fresh clone.
#include "ui/movie_module_dir.h"

QString MovieModuleBuildDir()
{
    return QStringLiteral(ZEVPOS_MOVIE_MODULE_DIR);
}
