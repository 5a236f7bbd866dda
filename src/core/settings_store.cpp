#include "core/settings_store.h"

#include "core/paths.h"
#include "core/pos_error.h"
#include "core/settings_lines.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <sys/inotify.h>
#include <unistd.h>

QString SettingsFilePath(const QString& app)
{
    return QDir(ConfigDir()).filePath(app + QStringLiteral(".ini"));
}

namespace {

// A settings file is UTF-8 text; one an editor re-saved as UTF-16 (or anything else with NUL
// bytes) reads as no keys at all. The bytes read come back in *bytes.
QString FileProblem(const QString& path, QByteArray* bytes)
{
    if (!QFileInfo::exists(path))
        return QString();
    QFile f(path);
    bool ok = f.open(QIODevice::ReadOnly);
    if (ok) {
        *bytes = f.readAll();
        ok = f.error() == QFileDevice::NoError && !bytes->contains('\0') && !bytes->startsWith("\xff\xfe")
             && !bytes->startsWith("\xfe\xff");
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
    ~FolderWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // False on the first look at a folder, after a change, and whenever the folder cannot be
    // watched (it may not exist yet).
    bool unchanged(const QString& dir)
    {
        // One notice queue for the process: closing one waits for the kernel to retire its
        // watches, milliseconds that would fall on the cashier after every change of the file.
        if (fd_ < 0 && (fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) < 0)
            return false;
        if (dir != dir_ || wd_ < 0) {
            if (wd_ >= 0)
                inotify_rm_watch(fd_, wd_);
            readNotices();
            dir_ = dir;
            wd_ = inotify_add_watch(fd_, QFile::encodeName(dir_).constData(),
                                    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM
                                        | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
            return false;
        }
        return !readNotices();
    }

private:
    // Reads every waiting notice; true when there was any. A folder that went or moved, or a
    // queue that overflowed, is watched afresh at the next look.
    bool readNotices()
    {
        bool any = false;
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n < 0 && errno != EAGAIN) {
                    any = true;
                    dropWatch();
                }
                return any;
            }
            any = true;
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
                if ((ev->mask & IN_Q_OVERFLOW)
                    || (ev->wd == wd_ && (ev->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))))
                    dropWatch();
                at += ssize_t(sizeof(inotify_event)) + ssize_t(ev->len);
            }
        }
    }
    void dropWatch()
    {
        if (wd_ >= 0)
            inotify_rm_watch(fd_, wd_);
        wd_ = -1;
    }

public:
    // Closes the notice queue; the next look starts afresh.
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = wd_ = -1;
        dir_.clear();
    }

private:
    QString dir_;
    int fd_ = -1;
    int wd_ = -1;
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

QString UnreadableSettingsMessage(const QString& path, int line, const QString& why)
{
    return UnreadableSettingsMessage(path) + QStringLiteral("\r\n%1번째 줄: %2").arg(line).arg(why);
}

// ---- The settings writer ----

class SettingsWriter {
public:
    // The writer once something was handed to it; nullptr before (a read then asks nothing).
    static SettingsWriter* existing() { return instance_.load(std::memory_order_acquire); }
    static SettingsWriter& get();

    void hand(const QString& path, const QString& section, const SettingsValues& values,
              std::function<void(const QString&)> onFailure);
    void wait();
    std::optional<QString> pending(const QString& path, const QString& section, const QString& key);
    void stop();

private:
    struct Batch {
        QString path;
        QString section;
        SettingsValues values;
        std::function<void(const QString&)> onFailure;
        quint64 seq = 0;
    };

    static QString pendingKey(const QString& path, const QString& section, const QString& key)
    {
        return path + u'\x1f' + section.toCaseFolded() + u'\x1f' + key.toCaseFolded();
    }
    void run();
    void write(const Batch& b);

    static std::atomic<SettingsWriter*> instance_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Batch> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    quint64 seq_ = 0;
    QHash<QString, std::pair<QString, quint64>> pending_;   // text and batch of each key not on file yet
    std::thread thread_;
};

std::atomic<SettingsWriter*> SettingsWriter::instance_{nullptr};

SettingsWriter& SettingsWriter::get()
{
    // Made at the first hand-over, after the settings file was first read: it goes before Qt's
    // own settings cache at the end.
    static SettingsWriter writer;
    static const bool once = [] {
        instance_.store(&writer, std::memory_order_release);
        // The writer's thread ends with the application object, while Qt is whole.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { SettingsWriter::get().stop(); });
        struct AtEnd {
            ~AtEnd() { SettingsWriter::get().stop(); }
        };
        static AtEnd atEnd;
        return true;
    }();
    (void)once;
    return writer;
}

void SettingsWriter::hand(const QString& path, const QString& section, const SettingsValues& values,
                          std::function<void(const QString&)> onFailure)
{
    std::lock_guard lock(m_);
    // Reads kept by GetSetting may be older than what is handed over.
    ++gStoreWrites;
    Batch b{path, section, values, std::move(onFailure), ++seq_};
    for (const auto& [key, text] : values)
        pending_.insert(pendingKey(path, section, key), {text, b.seq});
    queue_.push_back(std::move(b));
    if (!thread_.joinable()) {
        stopping_ = false;
        thread_ = std::thread([this] { run(); });
    }
    cv_.notify_all();
}

void SettingsWriter::wait()
{
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::optional<QString> SettingsWriter::pending(const QString& path, const QString& section, const QString& key)
{
    std::lock_guard lock(m_);
    if (pending_.isEmpty())
        return std::nullopt;
    const auto it = pending_.constFind(pendingKey(path, section, key));
    if (it == pending_.cend())
        return std::nullopt;
    return it->first;
}

void SettingsWriter::stop()
{
    {
        std::lock_guard lock(m_);
        stopping_ = true;
        cv_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
}

void SettingsWriter::run()
{
    for (;;) {
        Batch b;
        {
            std::unique_lock lock(m_);
            cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            b = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        try {
            write(b);
        } catch (const std::exception& e) {
            // Nothing may end the writer with work still counted as under way.
            qWarning() << "settings writer:" << e.what();
        }
        {
            std::lock_guard lock(m_);
            for (const auto& [key, text] : b.values) {
                const auto it = pending_.constFind(pendingKey(b.path, b.section, key));
                if (it != pending_.cend() && it->second == b.seq)
                    pending_.erase(it);
            }
            busy_ = false;
        }
        cv_.notify_all();
    }
}

void SettingsWriter::write(const Batch& b)
{
    QString error;
    {
        SettingsStore store(b.path, b.section, SettingsStore::OnWriter{});
        for (const auto& [key, text] : b.values)
            store.setValue(key, text);
        if (!store.sync())
            error = store.errorText();
    }
    if (error.isEmpty())
        return;
    if (QCoreApplication* app = QCoreApplication::instance(); app && b.onFailure) {
        QMetaObject::invokeMethod(app, [report = b.onFailure, error] { report(error); }, Qt::QueuedConnection);
        return;
    }
    qWarning().noquote() << error;
}

void SaveSettingsBeside(const SettingsValues& values, std::function<void(const QString&)> onFailure)
{
    if (values.empty())
        return;
    SettingsWriter::get().hand(SettingsFilePath(), QString::fromUtf16(kSettingsSection), values, std::move(onFailure));
}

void WaitForSettingsWrites()
{
    if (SettingsWriter* w = SettingsWriter::existing())
        w->wait();
}

void PrepareSettingsForFork()
{
    if (SettingsWriter* w = SettingsWriter::existing())
        w->stop();
    SettingsReadCache& c = ReadCache();
    std::lock_guard lock(c.m);
    c.valid = false;
    c.values.clear();
    c.watch.close();
}

// ---- The store ----

SettingsStore::SettingsStore(const QString& app, const QString& section)
    : path_(SettingsFilePath(app)), section_(section)
{
}

SettingsStore::SettingsStore(const QString& path, const QString& section, OnWriter)
    : path_(path), section_(section), onWriter_(true)
{
}

SettingsStore::~SettingsStore()
{
    if (s_)
        sync();
}

namespace {

void KeepListsAsText(QSettings& s)
{
    // A write rewrites the whole file, and a value typed by hand with commas, read as a list,
    // would go back as "9600, N, 8, 1": it goes back as the one text it is read as.
    for (const QString& key : s.allKeys()) {
        const QVariant v = s.value(key);
        if (v.typeId() == QMetaType::QStringList)
            s.setValue(key, v.toStringList().join(u','));
    }
}

} // namespace

QSettings& SettingsStore::file() const
{
    if (!s_) {
        // The writer is the one that does not wait for itself.
        if (!onWriter_)
            WaitForSettingsWrites();
        s_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
        QByteArray bytes;
        problem_ = FileProblem(path_, &bytes);
        // A line the store would not write back as it is meant: the file is never written.
        if (problem_.isEmpty())
            if (const SettingsLineProblem p = FindSettingsLineProblem(bytes, *s_); p.line > 0)
                problem_ = UnreadableSettingsMessage(s_->fileName(), p.line, p.why);
        if (problem_.isEmpty() && s_->status() != QSettings::NoError && QFileInfo::exists(s_->fileName()))
            problem_ = UnreadableSettingsMessage(s_->fileName());
    }
    return *s_;
}

QString SettingsStore::problem() const
{
    file();
    return problem_;
}

const SettingsStore::KeyIndex& SettingsStore::index() const
{
    if (index_)
        return *index_;
    QSettings& s = file();
    KeyIndex ix;
    ix.group = section_;
    for (const QString& g : s.childGroups())
        if (g.compare(section_, Qt::CaseInsensitive) == 0) {
            ix.group = g;
            break;
        }
    s.beginGroup(ix.group);
    const QStringList keys = s.childKeys();
    s.endGroup();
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

QString SettingsStore::fileValue(const QString& key) const
{
    const QVariant v = file().value(storedGroup() + u'/' + storedKey(key));
    // An unquoted value with commas ("9600,N,8,1" typed by hand) reads back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(u',');
    return v.toString();
}

QString SettingsStore::value(const QString& key) const
{
    if (SettingsWriter* w = SettingsWriter::existing(); w && !onWriter_) {
        if (std::optional<QString> handed = w->pending(path_, section_, key))
            return *handed;
    }
    return fileValue(key);
}

bool SettingsStore::contains(const QString& key) const
{
    if (SettingsWriter* w = SettingsWriter::existing(); w && !onWriter_) {
        if (w->pending(path_, section_, key))
            return true;
    }
    return file().contains(storedGroup() + u'/' + storedKey(key));
}

QStringList SettingsStore::keys() const
{
    QSettings& s = file();
    s.beginGroup(storedGroup());
    const QStringList keys = s.childKeys();
    s.endGroup();
    return keys;
}

void SettingsStore::setValue(const QString& key, const QString& text)
{
    QSettings& s = file();
    if (!problem_.isEmpty()) {
        refused_ = true;
        return;
    }
    // A lone half of a surrogate pair has no UTF-8 form: it would be written as nothing.
    if (!QStringView(text).isValidUtf16()) {
        refused_ = true;
        refusedValue_ = QStringLiteral("설정 값에 파일에 쓸 수 없는 문자(짝이 없는 대리 코드)가 있어 저장하지 않았습니다: ") + key;
        return;
    }
    const QString storedName = storedKey(key);
    const QString stored = storedGroup() + u'/' + storedName;
    // The same text again is no change: the file is not written for it.
    if (s.contains(stored) && fileValue(key) == text)
        return;
    if (!changed_)
        KeepListsAsText(s);
    s.setValue(stored, text);
    changed_ = true;
    ++gStoreWrites;
    KeyIndex& ix = *index_;
    if (!ix.exact.contains(storedName)) {
        ix.exact.insert(storedName);
        ix.folded.insert(storedName.toCaseFolded(), storedName);
    }
}

bool SettingsStore::sync()
{
    if (refused_) {
        error_ = problem_.isEmpty() ? refusedValue_ : problem_;
        return false;
    }
    error_.clear();
    if (!changed_)
        return true;
    QDir().mkpath(QFileInfo(s_->fileName()).absolutePath());
    s_->sync();
    index_.reset();
    ++gStoreWrites;
    if (s_->status() == QSettings::AccessError) {
        error_ = QStringLiteral("설정 파일을 저장할 수 없습니다: ") + s_->fileName();
        return false;
    }
    changed_ = false;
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
