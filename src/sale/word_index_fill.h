#pragma once
// The goods word index's fill, left by a table check (or a download that could not fill it), run
// from the sales screen's event loop a short step at a time while the screen is not busy.
#include <functional>

class Connection;

// Starts the steps on conn where this process left or met a fill mark, once per link; busy says
// when a step must wait (the screen's own transaction open). A step that fails a few times in a
// row leaves the rest to the next login's check.
void StartGoodsWordIndexFill(Connection& conn, std::function<bool()> busy);
// True while steps run on conn.
bool GoodsWordIndexFillRunning(const Connection& conn);
