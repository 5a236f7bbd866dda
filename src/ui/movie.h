#pragma once
// The customer display's movie player: one file shown inside an owner window, with play, pause,
// stop, position, speed, volume and balance. clsMovie keeps the limits and the order of the steps;
// a MovieGraph does the playing (Qt Multimedia in the program, a stand-in in tests). No operation
// reports a failure: what the graph cannot answer reads 0, false or stopped.
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// One loaded file. RenderFile is called once, before anything else; a file that is missing or
// cannot be played leaves a graph without streams whose reads give their defaults.
class MovieGraph {
public:
    virtual ~MovieGraph() = default;
    virtual void RenderFile(const QString& path) = 0;
    virtual bool HasAudio() const = 0;
    virtual bool HasVideo() const = 0;
    virtual QSize SourceSize() const = 0;
    // The video covers `area` of the owner, at that size.
    virtual void SetVideoOwner(QWidget* owner, const QRect& area) = 0;
    virtual void Run() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual int16_t State() const = 0;   // 0 stopped, 1 playing, 2 paused
    virtual double Duration() const = 0;
    virtual double CurrentPosition() const = 0;
    virtual void SetCurrentPosition(double seconds) = 0;
    // Shows the frame at the current position without running on.
    virtual void ShowStill() = 0;
    virtual double Rate() const = 0;
    virtual void SetRate(double rate) = 0;
    virtual int32_t Volume() const = 0;   // hundredths of a decibel, -10000 to 0
    virtual void SetVolume(int32_t volume) = 0;
    virtual int32_t Balance() const = 0;  // -10000 left only to 10000 right only
    virtual void SetBalance(int32_t balance) = 0;
};

// Makes the graph of each new file; empty: Qt Multimedia's. Tests put a stand-in.
using MovieGraphMaker = std::function<std::unique_ptr<MovieGraph>()>;
void SetMovieGraphMaker(MovieGraphMaker maker);
std::unique_ptr<MovieGraph> NewQtMovieGraph();

class clsMovie {
public:
    clsMovie();
    ~clsMovie();
    clsMovie(const clsMovie&) = delete;
    clsMovie& operator=(const clsMovie&) = delete;

    int32_t Width() const;
    int32_t Height() const;
    void setWindow(QWidget* owner);
    QWidget* Window() const;
    QString FileName() const;
    // Replaces the graph with one of the file; with video, sizes it to the owner window and shows
    // the first frame.
    void setFileName(const QString& path);
    void Play();
    void Pause();
    void StopPlaying();
    void setPosition(double seconds);
    double Position() const;
    int16_t State() const;
    double Speed() const;
    void setSpeed(double rate);
    double Duration() const;
    int32_t Volume() const;
    void setVolume(int32_t volume);
    int32_t Balance() const;
    void setBalance(int32_t balance);
    bool HasAudio() const { return hasAudio_; }
    bool HasVideo() const { return hasVideo_; }

private:
    std::unique_ptr<MovieGraph> graph_;
    QPointer<QWidget> window_;
    QString fileName_;
    bool hasAudio_ = false;
    bool hasVideo_ = false;
};
