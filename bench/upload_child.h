#pragma once
// The benchmark program started as one terminal's upload (by the eight-terminal benchmark): true
// when the environment asks for it, with the process's exit code set.
bool RunUploadTerminalChild(int& exitCode);
