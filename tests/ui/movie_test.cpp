// The movie player over a stand-in graph: the limits of every setting, play at the start, middle
// and end, a file with sound only, a missing file, a new file replacing the graph; and the Qt
// player with a missing file and with a file that is no movie, from its module loaded at the first
// movie.
#include "fake_movie.h"
#include "support/isolated_dirs.h"
#include "ui/movie.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

#include <limits>

namespace {

bool MovieModuleMapped(const QString& library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromLatin1(maps.readAll()).contains(u'/' + library);
}

class MovieTest : public ::testing::Test {
protected:
    MovieTest()
    {
        movies.files.insert(QStringLiteral("/m/ad.avi"), {30, true, true, QSize(640, 360)});
        movies.files.insert(QStringLiteral("/m/jingle.wav"), {12, true, false, QSize()});
        owner.resize(400, 300);
        movie.setWindow(&owner);
    }
    FakeMovies movies;
    QWidget owner;
    clsMovie movie;
};

TEST_F(MovieTest, SettingsAreLimited)
{
    movie.setFileName(QStringLiteral("/m/ad.avi"));
    struct Case {
        double position, wantPosition;
    };
    for (const Case& c : {Case{-5, 0}, Case{12.5, 12.5}, Case{31, 30}, Case{30, 30}}) {
        movie.setPosition(c.position);
        EXPECT_EQ(movie.Position(), c.wantPosition) << c.position;
    }
    for (const auto& [in, want] : {std::pair{0.05, 0.1}, {-1.0, 0.1}, {std::numeric_limits<double>::quiet_NaN(), 0.1},
                                  {0.1, 0.1}, {2.0, 2.0}}) {
        movie.setSpeed(in);
        EXPECT_EQ(movie.Speed(), want) << in;
    }
    for (const auto& [in, want] : {std::pair{500, 0}, {-20000, -10000}, {-2500, -2500}}) {
        movie.setVolume(in);
        EXPECT_EQ(movie.Volume(), want) << in;
    }
    for (const auto& [in, want] : {std::pair{20000, 10000}, {-20000, -10000}, {300, 300}}) {
        movie.setBalance(in);
        EXPECT_EQ(movie.Balance(), want) << in;
    }
}

TEST_F(MovieTest, LoadShowsTheFirstFrameInTheOwner)
{
    movie.setFileName(QStringLiteral("/m/ad.avi"));
    EXPECT_EQ(movies.calls, QStringList({QStringLiteral("render /m/ad.avi"), QStringLiteral("owner 400x300"),
                                         QStringLiteral("still")}));
    EXPECT_EQ(movies.owner, &owner);
    EXPECT_TRUE(movie.HasVideo());
    EXPECT_TRUE(movie.HasAudio());
    EXPECT_EQ(movie.Width(), 640);
    EXPECT_EQ(movie.Height(), 360);
    EXPECT_EQ(movie.State(), 0);
    EXPECT_EQ(movie.Duration(), 30);

    movie.Play();
    EXPECT_EQ(movie.State(), 1);
    movie.Pause();
    EXPECT_EQ(movie.State(), 2);
    movie.StopPlaying();
    EXPECT_EQ(movie.State(), 0);
}

TEST_F(MovieTest, PlayAtTheStartTheMiddleAndTheEnd)
{
    clsMovie none;
    none.Play();   // no file: nothing at all
    EXPECT_TRUE(movies.calls.isEmpty());

    movie.setFileName(QStringLiteral("/m/ad.avi"));
    movies.position = 12;
    movie.Play();
    EXPECT_EQ(movie.Position(), 12);   // continues from the middle
    movies.position = 30;
    movie.Play();
    EXPECT_EQ(movie.Position(), 0);    // played to its end: starts again
    EXPECT_EQ(movies.calls.back(), QStringLiteral("run"));
}

TEST_F(MovieTest, SoundOnlyAndMissingFiles)
{
    movie.setFileName(QStringLiteral("/m/jingle.wav"));
    EXPECT_TRUE(movie.HasAudio());
    EXPECT_FALSE(movie.HasVideo());
    EXPECT_EQ(movie.Width(), 0);
    EXPECT_EQ(movie.Height(), 0);
    // No video window and no first-frame seek.
    EXPECT_EQ(movies.calls, QStringList({QStringLiteral("render /m/jingle.wav")}));

    // A new file stops and drops the old graph first.
    movies.calls.clear();
    movie.setFileName(QStringLiteral("/m/missing.avi"));
    EXPECT_EQ(movies.calls, QStringList({QStringLiteral("stop"), QStringLiteral("gone"),
                                         QStringLiteral("render /m/missing.avi")}));
    EXPECT_FALSE(movie.HasAudio());
    EXPECT_FALSE(movie.HasVideo());
    EXPECT_EQ(movie.Duration(), 0);
    EXPECT_EQ(movie.Position(), 0);
    EXPECT_EQ(movie.FileName(), QStringLiteral("/m/missing.avi"));
    movie.Play();   // an empty graph runs
    EXPECT_EQ(movies.calls.back(), QStringLiteral("run"));
}

TEST(MovieQt, MissingOrUnplayableFileLeavesAnEmptyPlayer)
{
    // No file (no player is made at all), and a file that is no movie (the player gives up within
    // its bound): nothing shown, every read at its default, nothing waits.
    IsolatedDirs movieDirs;
    const QString junk = movieDirs.filePath(QStringLiteral("ZEV.avi"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a movie\n");
    f.close();
    for (const QString& path : {movieDirs.filePath(QStringLiteral("none/ZEV.avi")), junk}) {
        QWidget owner;
        owner.resize(320, 240);
        clsMovie movie;
        movie.setWindow(&owner);
        movie.setFileName(path);
        EXPECT_FALSE(movie.HasAudio()) << path.toStdString();
        EXPECT_FALSE(movie.HasVideo());
        EXPECT_EQ(movie.Duration(), 0);
        movie.setVolume(-100);
        EXPECT_EQ(movie.Volume(), 0);
        movie.Play();
        EXPECT_EQ(movie.State(), 0);
        movie.setPosition(5);
        EXPECT_EQ(movie.Position(), 0);
        EXPECT_TRUE(owner.findChildren<QWidget*>().isEmpty());
    }
}

TEST(MovieQt, PlayerIsLoadedFromItsModule)
{
    // Qt Multimedia comes with the module, not with the program: a module that is not found would
    // leave every movie blank without a word to the cashier.
    qunsetenv("QT_MEDIA_BACKEND");
    const std::unique_ptr<MovieGraph> graph = NewQtMovieGraph();
    ASSERT_TRUE(graph);
    EXPECT_TRUE(MovieModuleMapped(QStringLiteral("libzevpos_movie.so")));
    EXPECT_TRUE(MovieModuleMapped(QStringLiteral("libQt6Multimedia.so")));
    // The module's player chose its backend: the graph is the real one, not the blank stand-in.
    EXPECT_EQ(qEnvironmentVariable("QT_MEDIA_BACKEND"), QStringLiteral("ffmpeg"));
}

} // namespace
