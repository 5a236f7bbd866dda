#pragma once
// A list whose columns, at their design widths, are wider than its window: rather than cut the
// last column at the window's edge, the columns shrink together to the view's width, each keeping
// its share of the design and never narrower than its header text.
#include <vector>

class QTableView;

namespace platform {

// The first call takes the view's present column widths as the design; each call fits them to the
// view now, and so does every resize of the view (call it again after hiding or showing columns).
void KeepColumnsInView(QTableView* view);

// As KeepColumnsInView, and the widths follow what the list holds: a column whose codes, numbers
// or names would show cut grows to its widest text, and a column with nothing in it gives its room
// to the others down to its header text, whenever the cells change. An empty list keeps the
// design, and a column the cashier resized keeps that width. A list given stored widths calls
// KeepColumnsInView alone: those widths are the cashier's. Called again (the widths set back to
// their design), the present widths are the design and no column is the cashier's any more.
void FitColumnsToText(QTableView* view);

// The widths for a view of `room` pixels: designs shrunk in proportion down to each minimum; the
// designs themselves when they fit; the minimums when even those do not.
std::vector<int> FittedWidths(const std::vector<int>& design, const std::vector<int>& minimum, int room);

} // namespace platform
