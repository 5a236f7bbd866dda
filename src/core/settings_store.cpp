#include "core/settings_store.h"

#include "core/paths.h"
#include "core/pos_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <sys/inotify.h>
#include <unistd.h>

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

// Writes made through any store of this process (QSettings shares unsynced changes between the
// objects of one file, so a write counts from setValue on).
std::atomic<quint64> gStoreWrites{0};

// Whether anything in a folder changed since the last look, from the kernel's notices of the
// folder: a write, rename, removal or attribute change of a file in it is noticed before the call
// that made it returns, so nothing can slip between two looks.
class FolderWatch {
public:
    ~FolderWatch() { stop(); }
    // False on the first look at a folder, after a change, and whenever the folder cannot be
    // watched (it may not exist yet).
    bool unchanged(const QString& dir)
    {
        if (dir != dir_) {
            stop();
            dir_ = dir;
        }
        if (fd_ < 0)
            return start();
        bool changed = false;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                changed = true;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                changed = true;
            break;
        }
        if (changed)
            stop();   // watched afresh at the next look: the folder itself may have gone
        return !changed;
    }

private:
    bool start()
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0
            && inotify_add_watch(fd_, QFile::encodeName(dir_).constData(),
                                 IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM
                                     | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF)
                < 0)
            stop();
        return false;
    }
    void stop()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    QString dir_;
    int fd_ = -1;
};

// The values GetSetting read from one version of the settings file. Opening the store reads and
// parses the whole file, and some values are read on every key of a sale (the audit rows').
struct SettingsReadCache {
    std::mutex m;
    FolderWatch watch;
    bool valid = false;
    QString dir;
    QString path;
    quint64 writes = 0;
    QHash<QString, QString> values;
};

SettingsReadCache& ReadCache()
{
    static SettingsReadCache c;
    return c;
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
    s_->setValue(storedGroup() + u'/' + storedKey(key), text);
    written_ = true;
    ++gStoreWrites;
}

bool SettingsStore::sync()
{
    if (refused_) {
        error_ = problem_;
        return false;
    }
    QDir().mkpath(QFileInfo(s_->fileName()).absolutePath());
    s_->sync();
    if (written_)
        ++gStoreWrites;
    if (s_->status() == QSettings::AccessError) {
        error_ = QStringLiteral("설정 파일을 저장할 수 없습니다: ") + s_->fileName();
        return false;
    }
    error_.clear();
    return true;
}

QString GetSetting(const QString& key)
{
    const QString dir = ConfigDir();
    SettingsReadCache& c = ReadCache();
    std::lock_guard lock(c.m);
    const quint64 writes = gStoreWrites;
    const bool unchanged = c.watch.unchanged(dir);
    if (!c.valid || !unchanged || c.dir != dir || c.writes != writes) {
        c.valid = true;
        c.dir = dir;
        c.path = SettingsFilePath();
        c.writes = writes;
        c.values.clear();
    }
    const auto it = c.values.constFind(key);
    if (it != c.values.constEnd())
        return *it;
    SettingsStore store;
    const QString v = store.value(key);
    // Kept only while the folder is watched: otherwise every read opens the store.
    if (unchanged || c.watch.unchanged(dir))
        c.values.insert(key, v);
    return v;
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
