#pragma once
// A disk that takes no more bytes, and a folder the terminal may not write, made for real.
//
// As root (the CI) each is a small tmpfs mounted on a fresh folder: the full one filled to its last
// block (a write fails with ENOSPC), the read-only one remounted read-only once its files are in
// place (EROFS). Without root: the full disk is the file size limit (RLIMIT_FSIZE, EFBIG) set only
// while a FullDisk::Scope lives, and the read-only folder has its write right taken away (EACCES).
// error() says which the test met; causeWords() the words the cashier's message must hold for it.
#include <QString>

#include <sys/resource.h>

class FullDisk {
public:
    // filled false: the disk keeps its room until fill() (files opened first, as a terminal's
    // database is before its disk fills up).
    explicit FullDisk(bool filled = true);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // A folder on the full disk (made empty; its files are written while a Scope lives).
    QString path() const { return path_; }
    int error() const { return error_; }
    QString causeWords() const;
    // Writes a file on the disk as it was before it filled up (a good copy that must stay).
    void put(const QString& name, const QByteArray& bytes);
    void fill();
    // A disk that is full for real (mounted), not the file size limit.
    bool real() const { return mounted_; }

    // While it lives, writes to path() fail (the mounted disk is full all the time; the limit is
    // set only here).
    class Scope {
    public:
        explicit Scope(const FullDisk& disk);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool limited_ = false;
        rlimit old_{};
        void (*oldSignal_)(int) = nullptr;
    };

private:
    QString base_;
    QString path_;
    bool mounted_ = false;
    bool filled_ = false;
    int error_ = 0;
};

class ReadOnlyFolder {
public:
    // The folder at path, made and filled by fill() first, then made read-only.
    explicit ReadOnlyFolder(const QString& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Copies a file into the folder before it is locked.
    void put(const QString& from, const QString& name);
    // Makes the folder read-only; false (with why()) when it could not be.
    bool lock();
    QString why() const { return why_; }
    int error() const { return error_; }
    QString causeWords() const;

private:
    QString path_;
    bool mounted_ = false;
    bool locked_ = false;
    int error_ = 0;
    QString why_;
};
