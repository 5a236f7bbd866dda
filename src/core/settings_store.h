#pragma once
// The terminal's per-user settings store: text values by application, section and key, kept in
// an INI file "<application>.ini" in ConfigDir() (one section per settings section). Keys and
// sections are matched without regard to letter case, as the terminal has always spelled the same
// key differently in different places ("giSetinterval" / "giSetInterVal"); a write to a key that
// is already stored keeps the stored spelling.
#include "core/port_map.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSettings;

inline constexpr auto kSettingsApp = u"ZevVelda";
inline constexpr auto kSettingsSection = u"ZevPosSet";

// Full path of the INI file that holds an application's settings.
QString SettingsFilePath(const QString& app = QString::fromUtf16(kSettingsApp));

// One open store. Reads see the file as it was when the store first needed it plus this store's
// own writes, and the values handed to the settings writer (below) that are not on file yet;
// writes reach the file on sync() or when the store goes away. A write of the text a key already
// holds changes nothing and leaves the file alone. A file that is there but cannot be read back
// exactly (no access, re-saved as UTF-16, a line without "=", a comment, bytes that are not UTF-8,
// a value cut at an unquoted ";", a key given twice) is never written: what it holds would be lost
// or changed. Writes to it are refused and sync() fails with problem() as the error, which names
// the file and the line. A value the file cannot hold (a lone surrogate) is refused the same way;
// every other value reads back as it was written.
class SettingsStore {
public:
    explicit SettingsStore(const QString& app = QString::fromUtf16(kSettingsApp),
                           const QString& section = QString::fromUtf16(kSettingsSection));
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The stored text, or the empty text when the key is absent.
    QString value(const QString& key) const;
    bool contains(const QString& key) const;
    // Every key of the section, as stored.
    QStringList keys() const;
    void setValue(const QString& key, const QString& text);
    // Writes pending changes; false with errorText() set when the file cannot be written.
    bool sync();
    QString errorText() const { return error_; }
    // Why the file that is there cannot be read; empty when it can, or when there is none yet.
    QString problem() const;

private:
    friend class SettingsWriter;
    struct OnWriter {};
    SettingsStore(const QString& path, const QString& section, OnWriter);

    // The section's stored spelling and its keys, found once per store (every value would
    // otherwise list the whole file again) and kept up to date by setValue; a sync that writes
    // may read other programs' changes, so it starts the index afresh.
    struct KeyIndex {
        QString group;
        QSet<QString> exact;
        QHash<QString, QString> folded;   // case-folded key -> the first stored spelling
    };
    const KeyIndex& index() const;

    // The file, opened on first use once the writer has written what it was handed.
    QSettings& file() const;
    QString fileValue(const QString& key) const;
    QString storedGroup() const;
    QString storedKey(const QString& key) const;

    QString path_;
    QString section_;
    bool onWriter_ = false;
    mutable std::unique_ptr<QSettings> s_;
    mutable std::optional<KeyIndex> index_;
    mutable QString problem_;
    QString error_;
    QString refusedValue_;
    bool changed_ = false;
    bool refused_ = false;
};

// The settings writer: values for the terminal's own section written to the file on a thread of
// their own, off the caller's path (a write of the file waits for two syncs to disk). Until they
// are on file every SettingsStore of the process reads them as handed over; anything else that
// needs the file (a key not handed over, a write, the key list) waits for the writer first, so
// nothing is read or written past them. A failed write is not tried again: onFailure gets its
// error text on the thread of the application's event loop (without an application, it is
// logged). The writer's work is finished when the application object goes, and at
// WaitForSettingsWrites.
using SettingsValues = std::vector<std::pair<QString, QString>>;
void SaveSettingsBeside(const SettingsValues& values, std::function<void(const QString& error)> onFailure = {});
// Returns once every value handed to the writer is on file or its write has failed.
void WaitForSettingsWrites();
// Before a process forks copies of itself (the tests' kill runs): the writer's work is finished
// and its thread ends (the next value handed over starts it again), and the values kept by
// GetSetting are dropped with the folder watch that keeps them valid, whose notices the copies
// would share.
void PrepareSettingsForFork();

// The message that reports a settings file that is there but cannot be read; with the line that
// cannot be read back exactly and why.
QString UnreadableSettingsMessage(const QString& path);
QString UnreadableSettingsMessage(const QString& path, int line, const QString& why);

// One-key shorthands on the terminal's own section ("ZevVelda" / "ZevPosSet"). A failed write
// throws PosError. GetSetting keeps what it read until the file changes or a store of this
// process writes (or hands values to the writer).
QString GetSetting(const QString& key);
void SaveSetting(const QString& key, const QString& text);

// The ports the terminal's settings name: "gsPortDevCOM<n>" and "gsPortDevLPT<n>" (any letter
// case) hold the device path of serial port n and printer port LPTn. Read once by whoever opens
// devices, and handed to them.
PortMap PortMapFromSettings();
