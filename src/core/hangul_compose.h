#pragma once
// The on-screen keyboard's Hangul composer: runs of key jamo typed one at a time become the
// syllables a table lists ("HanGeul.txt": code page 949, one syllable and its key jamo a line).
// Knows no Hangul rules beyond consonant and vowel; what composes is the table's.
#include <QString>
#include <QStringList>
#include <vector>

struct HanEntry {
    QString Syllable;
    QString JamoSeq;
};

class HangulTable {
public:
    static constexpr int kMaxEntries = 5000;

    // Empties the table and fills it from the file; a missing, unreadable or empty file leaves
    // it empty, without a message.
    void LoadHangulTable(const QString& path);
    // The same from the lines of a file's text.
    void loadLines(const QStringList& lines);
    int HanTableCount() const { return int(entries_.size()); }
    const std::vector<HanEntry>& entries() const { return entries_; }

    // The syllable of the first entry with exactly this sequence, or "".
    QString LookupSyllable(const QString& seq) const;
    // Characters start..end (1-based, inclusive) of rawKeys composed: the longest prefix of 5 down
    // to 2 characters the table lists, then the rest unchanged.
    QString ComposeSyllable(const QString& rawKeys, int start, int end) const;
    // The whole of rawKeys composed: a consonant followed by a vowel starts a new syllable. With an
    // empty table the keys come back uncomposed, so what was typed stays in the box.
    QString ComposeHangulText(const QString& rawKeys) const;

private:
    std::vector<HanEntry> entries_;
};

// "0" for the 19 key consonants, "1" for the 14 key vowels, " " for anything else.
QChar JamoClass(QChar c);

// The 2,350 syllables of KS X 1001, each with its key jamo (compound vowels and final clusters
// split into the two keys that type them), as the lines of HanGeul.txt.
QStringList HanGeulLines();
// Writes HanGeul.txt whole (code page 949, CR LF); returns the error text, empty on success.
QString WriteHanGeulFile(const QString& path);
