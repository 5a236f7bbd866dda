#pragma once
// The benchmark program started as one long wait's window on an X display (by the benchmark of
// waits, which watches it from the screen): true when the environment asks for it, with the
// process's exit code set.
bool RunWaitPaintChild(int& exitCode);
