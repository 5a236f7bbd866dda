#pragma once
// A list whose columns, at their design widths, are wider than its window: rather than cut the
// last column at the window's edge, the columns shrink together to the view's width, each keeping
// its share of the design and never narrower than its header text (or, following the texts, the
// empty and the least needed columns narrow further before a needed one is cut).
#include <vector>

class QTableView;

namespace platform {

// What a list cannot do without when its columns do not fit (columns counted from 0): the columns
// that show whole while any other can give way (a name, the word searched for), and the columns
// that give way first once the empty ones have, least needed first. Without whole columns, the
// widest gives way after the empty ones.
struct ColumnNeeds {
    std::vector<int> whole;
    std::vector<int> leastNeeded;
};

// The first call takes the view's present column widths as the design; each call fits them to the
// view now, and so does every resize of the view (call it again after hiding or showing columns).
void KeepColumnsInView(QTableView* view);

// As KeepColumnsInView, and the widths follow what the list holds: a column whose codes, numbers
// or names would show cut grows to its widest text, and a column with nothing in it gives its room
// to the others down to its header text, whenever the cells change. Where even that does not fit,
// the empty columns narrow to a stub (their heading then shows as a tooltip), then the least
// needed ones, then the others, before a whole column is cut. An empty list keeps the design, and
// a column the cashier resized keeps that width, as do the columns named in `cashier` (widths the
// cashier stored, put on the view before the call). Called again (the widths set back to their
// design), the present widths are the design and only the columns named are the cashier's.
void FitColumnsToText(QTableView* view, const ColumnNeeds& needs = {}, const std::vector<int>& cashier = {});

// The columns whose present widths differ from `design` (pixels, counted from 0): the widths a
// stored row put on the view that its design does not have.
std::vector<int> ColumnsOffDesign(const QTableView* view, const std::vector<int>& design);

// The widths worth keeping for a list that follows its texts: the cashier's width for a column the
// cashier set, the design for the others, never the width fitted to one list's texts; empty for a
// view that does not follow its texts.
std::vector<int> KeptColumnWidths(QTableView* view);

// How much wider the list's view would have to be for every text and heading to show whole at
// the widths FitColumnsToText gives (0 when they do).
int ColumnsShortfall(QTableView* view);

// The width the list's window takes for its columns: its present width and the shortfall, as far
// as the screen it is on has room. A window that keeps its size calls it and resizes itself.
int WindowWidthForColumns(QTableView* view);

// Widens the list's window to WindowWidthForColumns and keeps it on its screen; true when it grew.
bool WidenWindowForColumns(QTableView* view);

// The widths for a view of `room` pixels: designs shrunk in proportion down to each minimum; the
// designs themselves when they fit; the minimums when even those do not.
std::vector<int> FittedWidths(const std::vector<int>& design, const std::vector<int>& minimum, int room);

// The widths for `room` pixels when the minimums do not all fit: each group in turn lets its
// columns go from their minimum down to their stub, just as far as the room asks, the earlier
// groups wholly first; what no group can give comes out of the widest column, down to `least`.
std::vector<int> GiveWayWidths(const std::vector<int>& design, const std::vector<int>& minimum, const std::vector<int>& stub,
                               const std::vector<std::vector<size_t>>& groups, int room, int least);

} // namespace platform
