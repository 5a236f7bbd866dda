#include "core/settings_store.h"

#include "core/paths.h"
#include "core/pos_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

QString SettingsFilePath(const QString& app)
{
    return QDir(ConfigDir()).filePath(app + QStringLiteral(".ini"));
}

namespace {

// A settings file is UTF-8 text; one an editor re-saved as UTF-16 (or anything else with NUL
// bytes) reads as no keys at all.
QString FileProblem(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QString();
    QFile f(path);
    bool ok = f.open(QIODevice::ReadOnly);
    if (ok) {
        const QByteArray bytes = f.readAll();
        ok = f.error() == QFileDevice::NoError && !bytes.contains('\0') && !bytes.startsWith("\xff\xfe")
             && !bytes.startsWith("\xfe\xff");
    }
    return ok ? QString() : UnreadableSettingsMessage(path);
}

} // namespace

QString UnreadableSettingsMessage(const QString& path)
{
    return QStringLiteral("설정 파일을 읽을 수 없어 저장된 설정을 불러오지 못했습니다.\r\n"
                          "설정 파일은 바꾸지 않았습니다. 파일을 확인하세요: %1")
        .arg(QDir::toNativeSeparators(path));
}

SettingsStore::SettingsStore(const QString& app, const QString& section)
    : s_(std::make_unique<QSettings>(SettingsFilePath(app), QSettings::IniFormat)), section_(section),
      problem_(FileProblem(SettingsFilePath(app)))
{
    if (problem_.isEmpty() && s_->status() != QSettings::NoError && QFileInfo::exists(s_->fileName()))
        problem_ = UnreadableSettingsMessage(s_->fileName());
}

SettingsStore::~SettingsStore()
{
    if (s_)
        sync();
}

const SettingsStore::KeyIndex& SettingsStore::index() const
{
    if (index_)
        return *index_;
    KeyIndex ix;
    ix.group = section_;
    for (const QString& g : s_->childGroups())
        if (g.compare(section_, Qt::CaseInsensitive) == 0) {
            ix.group = g;
            break;
        }
    s_->beginGroup(ix.group);
    const QStringList keys = s_->childKeys();
    s_->endGroup();
    for (const QString& k : keys) {
        ix.exact.insert(k);
        const QString folded = k.toCaseFolded();
        if (!ix.folded.contains(folded))
            ix.folded.insert(folded, k);
    }
    index_ = std::move(ix);
    return *index_;
}

QString SettingsStore::storedGroup() const
{
    return index().group;
}

QString SettingsStore::storedKey(const QString& key) const
{
    const KeyIndex& ix = index();
    // The exact spelling wins when a hand-edited file holds two spellings of one key.
    if (ix.exact.contains(key))
        return key;
    return ix.folded.value(key.toCaseFolded(), key);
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

QStringList SettingsStore::keys() const
{
    s_->beginGroup(storedGroup());
    const QStringList keys = s_->childKeys();
    s_->endGroup();
    return keys;
}

void SettingsStore::setValue(const QString& key, const QString& text)
{
    if (!problem_.isEmpty()) {
        refused_ = true;
        return;
    }
    const QString stored = storedKey(key);
    s_->setValue(storedGroup() + u'/' + stored, text);
    KeyIndex& ix = *index_;
    if (!ix.exact.contains(stored)) {
        ix.exact.insert(stored);
        ix.folded.insert(stored.toCaseFolded(), stored);
    }
}

bool SettingsStore::sync()
{
    if (refused_) {
        error_ = problem_;
        return false;
    }
    QDir().mkpath(QFileInfo(s_->fileName()).absolutePath());
    s_->sync();
    index_.reset();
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

PortMap PortMapFromSettings()
{
    static const QRegularExpression re(QStringLiteral("^gsPortDev(COM|LPT)([0-9]+)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    PortMap ports;
    const SettingsStore store;
    for (const QString& key : store.keys()) {
        const auto m = re.match(key);
        if (!m.hasMatch())
            continue;
        const int n = m.captured(2).toInt();
        if (m.captured(1).compare(u"COM", Qt::CaseInsensitive) == 0)
            ports.setSerial(n, store.value(key));
        else
            ports.setPrinter(n, store.value(key));
    }
    return ports;
}
