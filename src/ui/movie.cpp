/*
 * Plays one file at a time through a MovieGraph that is replaced with each new file. The owner
 * window has to be set before the file name, because only loading a file hands it to the graph.
 * Loading also records which streams exist, and later size reads and seeks rely on that record.
 * Until a file is set, setters do nothing and reads give 0.
 */
#include "ui/movie.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

MovieGraphMaker& Maker()
{
    // Built on first use, so a maker can be set even during static initialisation. While it is
    // empty, setFileName falls back to NewQtMovieGraph.
    static MovieGraphMaker maker;
    return maker;
}

} // namespace

void SetMovieGraphMaker(MovieGraphMaker maker) { Maker() = std::move(maker); }

clsMovie::clsMovie() = default;
clsMovie::~clsMovie() = default;

int32_t clsMovie::Width() const { return hasVideo_ && graph_ ? graph_->SourceSize().width() : 0; }
int32_t clsMovie::Height() const { return hasVideo_ && graph_ ? graph_->SourceSize().height() : 0; }
void clsMovie::setWindow(QWidget* owner) { window_ = owner; }
QWidget* clsMovie::Window() const { return window_; }
QString clsMovie::FileName() const { return fileName_; }

void clsMovie::setFileName(const QString& path)
{
    fileName_ = path;
    if (graph_) {
        // The old graph is stopped and destroyed before the next is made, so two files never play
        // together.
        graph_->Stop();
        graph_.reset();
    }
    graph_ = Maker() ? Maker()() : NewQtMovieGraph();
    graph_->RenderFile(fileName_);
    hasAudio_ = graph_->HasAudio();
    hasVideo_ = graph_->HasVideo();
    if (!hasVideo_)
        return;
    // The owner's outer size now: the video is not resized later.
    const QSize size = window_ ? window_->frameGeometry().size() : QSize();
    graph_->SetVideoOwner(window_, QRect(QPoint(0, 0), size));
    // Goes through setPosition for its ShowStill call, which puts the first frame on screen.
    setPosition(0);
}

void clsMovie::Play()
{
    if (fileName_.isEmpty() || !graph_)
        return;
    // Exact equality works because the Qt graph returns Duration() itself at the end of the media.
    if (Position() == Duration())
        setPosition(0);
    graph_->Run();
}

void clsMovie::Pause()
{
    if (graph_)
        graph_->Pause();
}

void clsMovie::StopPlaying()
{
    if (graph_)
        graph_->Stop();
}

void clsMovie::setPosition(double seconds)
{
    if (!graph_)
        return;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With a 12.5 s file, 20 becomes 12.5 and -3 becomes 0.
    const double p = std::clamp(seconds, 0.0, std::max(0.0, Duration()));
    graph_->SetCurrentPosition(p);
    // The frame at p is shown by a seek while paused: running until the position passes p could
    // wait forever at the end of a file or on a graph that does not run.
    if (hasVideo_)
        graph_->ShowStill();
}

double clsMovie::Position() const { return graph_ ? graph_->CurrentPosition() : 0.0; }
int16_t clsMovie::State() const { return graph_ ? graph_->State() : 0; }
double clsMovie::Speed() const { return graph_ ? graph_->Rate() : 0.0; }

void clsMovie::setSpeed(double rate)
{
    if (!graph_)
        return;
    // NaN fails every comparison, so it is tested by name; 0.05 becomes 0.1, and there is no upper
    // limit.
    graph_->SetRate(std::isnan(rate) || rate < 0.1 ? 0.1 : rate);
}

double clsMovie::Duration() const { return graph_ ? graph_->Duration() : 0.0; }
int32_t clsMovie::Volume() const { return graph_ ? graph_->Volume() : 0; }

void clsMovie::setVolume(int32_t volume)
{
    if (graph_)
        graph_->SetVolume(std::clamp(volume, -10000, 0));
}

int32_t clsMovie::Balance() const { return graph_ ? graph_->Balance() : 0; }

void clsMovie::setBalance(int32_t balance)
{
    if (graph_)
        graph_->SetBalance(std::clamp(balance, -10000, 10000));
}
