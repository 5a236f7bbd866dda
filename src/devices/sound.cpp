#include "devices/sound.h"

#include "core/services.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

class RealSound : public SoundService {
public:
    void playWave(const QString& path) override
    {
        if (!QFileInfo::exists(path))
            return;
        const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
        const bool hasOutput = !QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcm*")}).isEmpty();
        if (player.isEmpty() || !hasOutput)
            return;
        QProcess p;
        p.start(player, {QStringLiteral("-q"), path});
        // A wave file of the program is a short prompt; a player that hangs does not hold the
        // screen for more than a minute.
        p.waitForFinished(60000);
    }
    void beep() override
    {
        if (desktopBeep)
            desktopBeep();
    }
};

RealSound realSound;
SoundService* currentSound = &realSound;

} // namespace

SoundService& sound() { return *currentSound; }
void setSoundService(SoundService* s) { currentSound = s ? s : &realSound; }

} // namespace platform
