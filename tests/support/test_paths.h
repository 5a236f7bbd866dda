#pragma once
// Where the tests find the files beside them: the source tree (golden files, scripts) and the
// build tree (files the build writes). Both come from one small generated file of the test
// support library, so that no other file's compiled form depends on where the tree lies and a
// fresh clone takes the rest from the compiler cache.
#include <QString>

QString TestSourceDir();
QString TestBuildDir();
