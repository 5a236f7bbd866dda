/*
 * Splits a text into one of two shared lists and returns the number of pieces. Each split sets the
 * list's count to 0 first, and store() sets the new count last, so an empty text or a throw leaves
 * no pieces counted. Callers must read the pieces before the next split into the same list.
 */
#include "core/text_split.h"

#include "core/pos_error.h"
#include "core/text_width.h"

SplitPieceList SplitPieces(10000);
SplitPieceList SplitPiecesSmall(1000);

int SplitPieceList::store(const QStringList& pieces)
{
    count_ = 0;
    if (pieces.size() > capacity_)
        throw PosError(kErrSubscript,
                       QStringLiteral("Subscript out of range: %1 pieces, room for %2").arg(pieces.size()).arg(capacity_));
    // One place more than the pieces, since index 0 stays unused; the list is never shrunk here.
    if (pieces_.size() < pieces.size() + 1)
        pieces_.resize(pieces.size() + 1);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        pieces_[i + 1] = pieces[i];
    count_ = int(pieces.size());
    return count_;
}

void ClearSplitPieces()
{
    SplitPieces.clear();
    SplitPiecesSmall.clear();
}

namespace {

QChar Delimiter(int type)
{
    switch (type) {
    case 1: return u',';
    case 2: return u'\t';
    case 3: return u' ';
    case 4: return u'\n';
    case 5: return u';';
    case 6: return u'\r';
    default: return u'\'';
    }
}

int Split(SplitPieceList& list, QString text, int delimiterType, int keep)
{
    list.setCount(0);
    if (keep == 0)
        text = TrimBlanks(text);
    if (text.isEmpty())
        return 0;
    // Empty parts are kept so that fields hold their positions: "a,,b" gives three pieces.
    QStringList pieces = text.split(Delimiter(delimiterType), Qt::KeepEmptyParts);
    if (keep == 0)
        for (QString& p : pieces)
            p = TrimBlanks(p);
    return list.store(pieces);
}

} // namespace

int SplitText(const QString& text, int delimiterType, int keep)
{
    return Split(SplitPieces, text, delimiterType, keep);
}

int SplitTextSmall(const QString& text, int delimiterType, int keep)
{
    return Split(SplitPiecesSmall, text, delimiterType, keep);
}

int SplitWords(const QString& text)
{
    SplitPieces.setCount(0);
    return SplitPieces.store(text.split(QChar(u' '), Qt::SkipEmptyParts));
}
