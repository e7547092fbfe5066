#pragma once
#include "common/MediaPlayer.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

// A player that plays nothing and records what it was asked. Tests set
// `playing`, `lengthMs` and `timeMs` to stand for the library's answers.
struct FakePlayerState
{
    QStringList instanceArgs;
    MediaSource source;
    QStringList options;
    QPointer<QWidget> panel;
    int playing = 0;
    qint64 lengthMs = 0;
    qint64 timeMs = 0;
    int volume = -1;
    QList<qint64> seeks;
    QStringList calls; // "play", "pause", "stop", "seek", "volume", "snapshot", "released"
    bool released = false;
    bool playOnPlay = true; // play() sets playing = 1
    bool active = true;     // false: stopped or at its end (play() makes it active again)
    bool failed = false;    // the library could not open the media
    bool videoOutput = true; // a video output shows the media's picture
    qint64 inputBytes = 0;   // what the library counted at the media's input
    bool inputRejected = false; // the library gave up on what arrived
    // What setErrorLog() was given: a test calls it as the library would.
    std::function<void(const QString &)> errorLog;
    // snapshot(): each call is recorded; `snapshotHook` (when set) gives its
    // result and may write the picture, else the call returns 0.
    struct SnapshotCall
    {
        unsigned output;
        QString path;
        unsigned width, height;
    };
    QList<SnapshotCall> snapshots;
    std::function<int(const SnapshotCall &)> snapshotHook;
};

class FakeMediaPlayer : public MediaPlayer
{
public:
    explicit FakeMediaPlayer(std::shared_ptr<FakePlayerState> s) : st(std::move(s)) {}
    ~FakeMediaPlayer() override { st->released = true; st->playing = 0; st->calls << "released"; }
    void bindToWindow(QWidget *panel) override { st->panel = panel; }
    void play() override
    {
        st->calls << "play";
        st->active = true;
        if (st->playOnPlay)
            st->playing = 1;
    }
    void togglePause() override { st->calls << "pause"; st->playing = st->playing ? 0 : 1; }
    void stop() override { st->calls << "stop"; st->playing = 0; st->active = false; }
    int isPlaying() const override { return st->playing; }
    qint64 length() const override { return st->lengthMs; }
    qint64 time() const override { return st->timeMs; }
    void seek(qint64 ms) override { st->calls << "seek"; st->seeks << ms; st->timeMs = ms; }
    void setVolume(int v) override { st->calls << "volume"; st->volume = v; }
    int snapshot(const QString &path, unsigned width, unsigned height, unsigned output) override
    {
        st->calls << "snapshot";
        st->snapshots << FakePlayerState::SnapshotCall{output, path, width, height};
        return st->snapshotHook ? st->snapshotHook(st->snapshots.last()) : 0;
    }
    bool failed() const override { return st->failed; }
    bool isActive() const override { return st->active; }
    bool hasVideoOutput() const override { return st->videoOutput; }
    qint64 inputBytesRead() const override { return st->inputBytes; }
    bool inputRejected() const override { return st->inputRejected; }
    void setErrorLog(QObject *, std::function<void(const QString &)> sink) override { st->errorLog = std::move(sink); }
    std::shared_ptr<FakePlayerState> st;
};

// Installs itself for its lifetime; every player it makes is kept in
// `players` (newest last), with defaults taken from `defaults`.
class FakePlayerFactory : public MediaPlayerFactory
{
public:
    FakePlayerFactory() { MediaPlayerFactory::install(this); }
    ~FakePlayerFactory() override { MediaPlayerFactory::install(nullptr); }
    std::unique_ptr<MediaPlayer> create(const QStringList &args, const MediaSource &source,
                                        const QStringList &options) override
    {
        auto s = std::make_shared<FakePlayerState>(defaults);
        s->instanceArgs = args;
        s->source = source;
        s->options = options;
        players << s;
        return std::make_unique<FakeMediaPlayer>(s);
    }
    FakePlayerState defaults;
    QList<std::shared_ptr<FakePlayerState>> players;
};
