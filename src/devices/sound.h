#pragma once
// Playing a wave file, through a service so tests can record what would be played. The real one
// plays with the system's player and returns when it has finished; with no audio output (a
// machine without a sound device, CI) it returns at once.
#include <QString>
#include <QStringList>

namespace platform {

class SoundService {
public:
    virtual ~SoundService() = default;
    virtual void playWave(const QString& path) = 0;
    // The system's default sound.
    virtual void beep() = 0;
};

SoundService& sound();
// The real one beeps through desktopBeep (core/services.h).
void setSoundService(SoundService* s);   // nullptr restores the real one

class RecordedSound : public SoundService {
public:
    QStringList played;
    int beeps = 0;
    void playWave(const QString& path) override { played << path; }
    void beep() override { ++beeps; }
};

} // namespace platform
