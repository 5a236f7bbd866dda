#pragma once
#include <QString>

// The build folder, where the tests' programs (which live elsewhere) find the movie module.
QString MovieModuleBuildDir();
