#pragma once
// Splitting a text into pieces kept in two process-wide piece lists that the callers then read.
#include "core/pos_error.h"

#include <QList>
#include <QString>

// Pieces 1 to capacity (index 0 is never written) and a count. A split overwrites pieces 1 to its
// count; pieces above the count keep older texts and are not part of its result.
class SplitPieceList {
public:
    explicit SplitPieceList(int capacity) : capacity_(capacity) {}

    int capacity() const { return capacity_; }
    int count() const { return count_; }
    // Piece i (1-based); "" for a place never written or outside 1 to capacity.
    QString operator[](int i) const { return i > 0 && i < pieces_.size() ? pieces_[i] : QString(); }
    // Pieces 1 to count.
    QStringList pieces() const { return pieces_.mid(1, count_); }

    // Empties every place; tests reset the list with it.
    void clear() { pieces_.clear(); count_ = 0; }

    // Stores pieces as 1 to its size and the count; throws PosError(kErrSubscript) when they do
    // not fit, leaving the count at 0 and the places untouched.
    int store(const QStringList& pieces);
    void setCount(int count) { count_ = count; }

private:
    int capacity_;
    int count_ = 0;
    QStringList pieces_;
};

extern SplitPieceList SplitPieces;      // 10000 places: SplitText, SplitWords
extern SplitPieceList SplitPiecesSmall; // 1000 places: SplitTextSmall

// Delimiter types: 0 apostrophe, 1 comma, 2 tab, 3 blank, 4 line feed, 5 semicolon,
// 6 carriage return; any other value the apostrophe. keep 0 trims the text and every piece.
int SplitText(const QString& text, int delimiterType, int keep);
int SplitTextSmall(const QString& text, int delimiterType, int keep);
// Words separated by runs of blanks (tabs are not separators).
int SplitWords(const QString& text);

// Both lists emptied.
void ClearSplitPieces();
