#pragma once
// Bench seam: sees each read (query, queryEach, queryKept) about to be sent, with its values, so
// that a benchmark can run the very reads a window makes on the engine's own client library.
// Empty to remove.
#include "db/connection.h"

#include <functional>

using ReadHook = std::function<void(const QString& sql, const SqlArgs& args)>;
void SetReadHook(ReadHook hook);
