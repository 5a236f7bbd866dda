// The movie graph on Qt Multimedia, built as a module of its own (libzevpos_movie.so) that the
// program loads at its first movie: Qt Multimedia and its audio libraries then cost the start of
// the program nothing. Only this file sees their headers.
#include "ui/movie.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoWidget>

#include <cmath>

namespace {

// How long a file may take to open before it counts as unplayable.
constexpr int kOpenWaitMs = 3000;

class QtMovieGraph : public MovieGraph {
public:
    ~QtMovieGraph() override
    {
        if (video_)
            delete video_.data();
    }

    void RenderFile(const QString& path) override
    {
        // A missing file needs no player at all: nothing to wait for, nothing to show.
        if (!QFileInfo(path).isFile())
            return;
        player_ = std::make_unique<QMediaPlayer>();
        audio_ = std::make_unique<QAudioOutput>();
        player_->setAudioOutput(audio_.get());
        player_->setSource(QUrl::fromLocalFile(path));
        QEventLoop loop;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, &loop, [&loop](QMediaPlayer::MediaStatus s) {
            if (s != QMediaPlayer::LoadingMedia)
                loop.quit();
        });
        QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
        if (player_->mediaStatus() == QMediaPlayer::LoadingMedia) {
            bound.start(kOpenWaitMs);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (player_->error() != QMediaPlayer::NoError || player_->mediaStatus() == QMediaPlayer::InvalidMedia
            || player_->mediaStatus() == QMediaPlayer::LoadingMedia) {
            player_.reset();
            audio_.reset();
        }
    }

    bool HasAudio() const override { return player_ && player_->hasAudio(); }
    bool HasVideo() const override { return player_ && player_->hasVideo(); }

    QSize SourceSize() const override
    {
        if (!player_)
            return {};
        return player_->metaData().value(QMediaMetaData::Resolution).toSize();
    }

    void SetVideoOwner(QWidget* owner, const QRect& area) override
    {
        if (!player_ || !owner)
            return;
        video_ = new QVideoWidget(owner);
        video_->setGeometry(area);
        video_->show();
        player_->setVideoOutput(video_.data());
    }

    void Run() override
    {
        still_ = false;
        if (player_)
            player_->play();
    }
    void Pause() override
    {
        still_ = false;
        if (player_)
            player_->pause();
    }
    void Stop() override
    {
        still_ = false;
        if (player_)
            player_->stop();
    }

    int16_t State() const override
    {
        if (!player_ || still_)
            return 0;
        switch (player_->playbackState()) {
        case QMediaPlayer::StoppedState: return 0;
        case QMediaPlayer::PausedState: return 2;
        default: return 1;
        }
    }

    double Duration() const override { return player_ ? double(player_->duration()) / 1000.0 : 0.0; }

    double CurrentPosition() const override
    {
        if (!player_)
            return 0.0;
        // Played to its end the player may rewind on its own: the end is where it stands.
        if (player_->mediaStatus() == QMediaPlayer::EndOfMedia)
            return Duration();
        return double(player_->position()) / 1000.0;
    }

    void SetCurrentPosition(double seconds) override
    {
        if (player_)
            player_->setPosition(qint64(std::llround(seconds * 1000.0)));
    }

    void ShowStill() override
    {
        if (!player_ || player_->playbackState() != QMediaPlayer::StoppedState)
            return;
        const qint64 at = player_->position();
        player_->pause();
        player_->setPosition(at);
        still_ = true;
    }

    double Rate() const override { return player_ ? player_->playbackRate() : 0.0; }
    void SetRate(double rate) override
    {
        if (player_)
            player_->setPlaybackRate(rate);
    }

    int32_t Volume() const override { return HasAudio() ? volume_ : 0; }
    void SetVolume(int32_t volume) override
    {
        if (!HasAudio())
            return;
        volume_ = volume;
        // Hundredths of a decibel to Qt's linear scale; -10000 is silence.
        audio_->setVolume(volume <= -10000 ? 0.0f : float(std::pow(10.0, volume / 2000.0)));
    }

    // Qt's audio output has no balance: it is kept, not applied.
    int32_t Balance() const override { return HasAudio() ? balance_ : 0; }
    void SetBalance(int32_t balance) override
    {
        if (HasAudio())
            balance_ = balance;
    }

private:
    std::unique_ptr<QAudioOutput> audio_;
    std::unique_ptr<QMediaPlayer> player_;
    QPointer<QVideoWidget> video_;
    bool still_ = false;
    int32_t volume_ = 0;
    int32_t balance_ = 0;
};

} // namespace

extern "C" __attribute__((visibility("default"))) MovieGraph* ZevposNewMovieGraph()
{
    // Qt's GStreamer backend crashes while it builds a player when GStreamer's base plugins are
    // missing; its FFmpeg backend needs only the libraries it is linked with. Chosen before the
    // first player, unless the environment names a backend.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    return new QtMovieGraph;
}
