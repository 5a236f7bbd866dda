#pragma once
// The terminal's per-user settings store: text values by application, section and key, kept in
// an INI file "<application>.ini" in ConfigDir() (one section per settings section). Keys and
// sections are matched without regard to letter case, as the terminal has always spelled the same
// key differently in different places ("giSetinterval" / "giSetInterVal"); a write to a key that
// is already stored keeps the stored spelling.
#include "core/port_map.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

inline constexpr auto kSettingsApp = u"ZevVelda";
inline constexpr auto kSettingsSection = u"ZevPosSet";

// Full path of the INI file that holds an application's settings.
QString SettingsFilePath(const QString& app = QString::fromUtf16(kSettingsApp));

// One open store. Reads see the file as it was when the store was opened plus this store's own
// writes; writes reach the file on sync() or when the store goes away. A file that is there but
// cannot be read (no access, re-saved as UTF-16, malformed) is never written: its values would be
// lost. Writes to it are refused and sync() fails with problem() as the error.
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
    QString problem() const { return problem_; }

private:
    QString storedGroup() const;
    QString storedKey(const QString& key) const;

    std::unique_ptr<QSettings> s_;
    QString section_;
    QString error_;
    QString problem_;
    bool refused_ = false;
    bool written_ = false;
};

// The message that reports a settings file that is there but cannot be read.
QString UnreadableSettingsMessage(const QString& path);

// One-key shorthands on the terminal's own section ("ZevVelda" / "ZevPosSet"). A failed write
// throws PosError. GetSetting keeps what it read until the file changes or a store of this
// process writes.
QString GetSetting(const QString& key);
void SaveSetting(const QString& key, const QString& text);

// The ports the terminal's settings name: "gsPortDevCOM<n>" and "gsPortDevLPT<n>" (any letter
// case) hold the device path of serial port n and printer port LPTn. Read once by whoever opens
// devices, and handed to them.
PortMap PortMapFromSettings();
