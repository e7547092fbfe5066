// libvlc behind the MediaPlayer interface.
#include "common/MediaPlayer.h"
#include "common/VlcHandles.h"

#include <QGuiApplication>
#include <QWidget>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace vlc {

bool canBindXWindow()
{
    return QGuiApplication::platformName() == QLatin1String("xcb")
           && !qEnvironmentVariableIsEmpty("DISPLAY");
}

bool needsDummyOutput() { return !canBindXWindow(); }

QStringList instanceArguments(const QStringList &args)
{
    QStringList all = args;
    if (needsDummyOutput())
        all << QStringLiteral("--vout=dummy") << QStringLiteral("--aout=dummy");
    return all;
}

Instance makeInstance(const QStringList &args)
{
    const QStringList all = instanceArguments(args);
    std::vector<QByteArray> utf8;
    utf8.reserve(all.size());
    for (const QString &a : all)
        utf8.push_back(a.toUtf8());
    std::vector<const char *> argv;
    for (const QByteArray &a : utf8)
        argv.push_back(a.constData());
    return Instance(libvlc_new(int(argv.size()), argv.data()));
}

Media makeMedia(libvlc_instance_t *instance, const QString &text, bool isFile)
{
    if (!instance || text.isEmpty())
        return nullptr;
    const QByteArray utf8 = text.toUtf8();
    return Media(isFile ? libvlc_media_new_path(instance, utf8.constData())
                        : libvlc_media_new_location(instance, utf8.constData()));
}

} // namespace vlc

namespace {

class VlcPlayer final : public MediaPlayer
{
public:
    VlcPlayer(vlc::Instance instance, vlc::Player player)
        : m_instance(std::move(instance)), m_player(std::move(player))
    {
        m_events = libvlc_media_player_event_manager(m_player.get());
        if (m_events
            && libvlc_event_attach(m_events, libvlc_MediaPlayerEncounteredError, &VlcPlayer::onError,
                                   this) != 0)
            m_events = nullptr;
        // The library's error dialogs (each instance is this player's own)
        // say what it could not do with what arrived.
        static const libvlc_dialog_cbs dialogs{.pf_display_error = &VlcPlayer::onErrorDialog,
                                               .pf_display_login = nullptr,
                                               .pf_display_question = nullptr,
                                               .pf_display_progress = nullptr,
                                               .pf_cancel = nullptr,
                                               .pf_update_progress = nullptr};
        libvlc_dialog_set_callbacks(m_instance.get(), &dialogs, this);
    }

    ~VlcPlayer() override
    {
        if (m_events)
            libvlc_event_detach(m_events, libvlc_MediaPlayerEncounteredError, &VlcPlayer::onError,
                                this);
        m_player.reset(); // stop and release the player before its instance
        libvlc_dialog_set_callbacks(m_instance.get(), nullptr, nullptr);
        if (m_logging) // waits for a callback under way; none comes after
            libvlc_log_unset(m_instance.get());
        m_instance.reset();
    }

    void setErrorLog(QObject *context, std::function<void(const QString &)> sink) override
    {
        if (!context || !sink || m_logging)
            return;
        m_logContext = context;
        m_logSink = std::move(sink);
        m_logging = true;
        libvlc_log_set(m_instance.get(), &VlcPlayer::onLog, this);
    }

    void setInputToPanel() override
    {
        libvlc_video_set_mouse_input(m_player.get(), 0);
        libvlc_video_set_key_input(m_player.get(), 0);
    }

    void bindToWindow(QWidget *panel) override
    {
        // Only an X window can take libvlc's video; elsewhere the dummy output
        // chosen at creation draws nothing.
        if (!panel || !vlc::canBindXWindow())
            return;
        // The panel alone becomes native: without this Qt makes every sibling
        // of a native widget native too, and with them every frame of a list
        // (the application object sets it as well, before any window exists).
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        panel->setAttribute(Qt::WA_DontCreateNativeAncestors);
        panel->setAttribute(Qt::WA_NativeWindow);
        const WId id = panel->winId();
        if (id)
            libvlc_media_player_set_xwindow(m_player.get(), uint32_t(id));
    }

    void play() override
    {
        if (libvlc_media_player_play(m_player.get()) != 0)
            m_failed = true;
    }
    void togglePause() override { libvlc_media_player_pause(m_player.get()); }
    void stop() override { libvlc_media_player_stop(m_player.get()); }
    int isPlaying() const override { return libvlc_media_player_is_playing(m_player.get()) ? 1 : 0; }
    qint64 length() const override { return qMax<qint64>(0, libvlc_media_player_get_length(m_player.get())); }
    qint64 time() const override { return qMax<qint64>(0, libvlc_media_player_get_time(m_player.get())); }
    void seek(qint64 ms) override { libvlc_media_player_set_time(m_player.get(), qMax<qint64>(0, ms)); }

    void setVolume(int percent) override
    {
        // Refused (-1) only when the player has no audio output; nothing to set then.
        libvlc_audio_set_volume(m_player.get(), qMax(0, percent));
    }

    int snapshot(const QString &pngPath, unsigned width, unsigned height, unsigned output) override
    {
        return libvlc_video_take_snapshot(m_player.get(), output, pngPath.toUtf8().constData(),
                                          width, height);
    }

    bool failed() const override { return m_failed; }
    bool isActive() const override { return libvlc_media_player_will_play(m_player.get()) != 0; }
    bool hasVideoOutput() const override { return libvlc_media_player_has_vout(m_player.get()) > 0; }
    bool hasVideoTrack() const override { return libvlc_video_get_track_count(m_player.get()) > 0; }

    qint64 inputBytesRead() const override
    {
        // The player hands out its media with a reference of the caller's.
        const vlc::Media media(libvlc_media_player_get_media(m_player.get()));
        libvlc_media_stats_t stats{};
        if (!media || !libvlc_media_get_stats(media.get(), &stats))
            return 0;
        return qMax<qint64>(0, qMax(stats.i_read_bytes, stats.i_demux_read_bytes));
    }

    // A media that could not be opened at all fails instead.
    bool inputRejected() const override { return m_rejected && !m_failed; }

private:
    static void onError(const libvlc_event_t *, void *self)
    {
        static_cast<VlcPlayer *>(self)->m_failed = true; // called on a libvlc thread
    }

    // Called on a libvlc thread. Apart from a media that cannot be opened
    // (which fails), the library gives up only on something that arrived:
    // an RTP payload type that needs a session description, a codec it
    // cannot decode.
    static void onErrorDialog(void *self, const char *, const char *)
    {
        static_cast<VlcPlayer *>(self)->m_rejected = true;
    }

    // Called on libvlc's threads: the line goes to the GUI thread by a queued call.
    static void onLog(void *self, int level, const libvlc_log_t *, const char *fmt, va_list args)
    {
        if (level < LIBVLC_ERROR) // the error console shows errors, as "--verbose=0" asks
            return;
        char buffer[1024];
        std::vsnprintf(buffer, sizeof buffer, fmt, args);
        auto *player = static_cast<VlcPlayer *>(self);
        const QString line = QString::fromUtf8(buffer);
        QMetaObject::invokeMethod(player->m_logContext,
                                  [sink = player->m_logSink, line] { sink(line); },
                                  Qt::QueuedConnection);
    }

    vlc::Instance m_instance;
    vlc::Player m_player;
    libvlc_event_manager_t *m_events = nullptr;
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_rejected{false};
    bool m_logging = false;
    QObject *m_logContext = nullptr; // outlives the player (its owner releases it first)
    std::function<void(const QString &)> m_logSink;
};

class VlcPlayerFactory final : public MediaPlayerFactory
{
public:
    std::unique_ptr<MediaPlayer> create(const QStringList &instanceArgs, const MediaSource &source,
                                        const QStringList &options) override
    {
        vlc::Instance instance = vlc::makeInstance(instanceArgs);
        if (!instance)
            return nullptr;
        vlc::Media media = vlc::makeMedia(instance.get(), source.text, source.isFile);
        if (!media)
            return nullptr;
        for (const QString &option : options)
            libvlc_media_add_option(media.get(), option.toUtf8().constData());
        vlc::Player player(libvlc_media_player_new_from_media(media.get()));
        // The player holds its own reference; ours goes now (`media` ends here).
        if (!player)
            return nullptr;
        return std::make_unique<VlcPlayer>(std::move(instance), std::move(player));
    }
};

} // namespace

std::unique_ptr<MediaPlayerFactory> makeVlcPlayerFactory()
{
    return std::make_unique<VlcPlayerFactory>();
}
