#include "core/settings_store.h"

#include "core/paths.h"
#include "core/pos_error.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

QString SettingsFilePath(const QString& app)
{
    return QDir(ConfigDir()).filePath(app + QStringLiteral(".ini"));
}

SettingsStore::SettingsStore(const QString& app, const QString& section)
    : s_(std::make_unique<QSettings>(SettingsFilePath(app), QSettings::IniFormat)), section_(section)
{
}

SettingsStore::~SettingsStore()
{
    if (s_)
        sync();
}

QString SettingsStore::storedGroup() const
{
    const QStringList groups = s_->childGroups();
    for (const QString& g : groups)
        if (g.compare(section_, Qt::CaseInsensitive) == 0)
            return g;
    return section_;
}

QString SettingsStore::storedKey(const QString& key) const
{
    s_->beginGroup(storedGroup());
    const QStringList keys = s_->childKeys();
    s_->endGroup();
    // The exact spelling wins when a hand-edited file holds two spellings of one key.
    if (keys.contains(key))
        return key;
    for (const QString& k : keys)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return k;
    return key;
}

QString SettingsStore::value(const QString& key) const
{
    const QVariant v = s_->value(storedGroup() + u'/' + storedKey(key));
    // An unquoted value with commas ("9600,N,8,1" typed by hand) reads back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(u',');
    return v.toString();
}

bool SettingsStore::contains(const QString& key) const
{
    return s_->contains(storedGroup() + u'/' + storedKey(key));
}

void SettingsStore::setValue(const QString& key, const QString& text)
{
    s_->setValue(storedGroup() + u'/' + storedKey(key), text);
}

bool SettingsStore::sync()
{
    QDir().mkpath(QFileInfo(s_->fileName()).absolutePath());
    s_->sync();
    if (s_->status() == QSettings::AccessError) {
        error_ = QStringLiteral("설정 파일을 저장할 수 없습니다: ") + s_->fileName();
        return false;
    }
    error_.clear();
    return true;
}

QString GetSetting(const QString& key)
{
    SettingsStore store;
    return store.value(key);
}

void SaveSetting(const QString& key, const QString& text)
{
    SettingsStore store;
    store.setValue(key, text);
    if (!store.sync())
        throw PosError(75, store.errorText());
}
