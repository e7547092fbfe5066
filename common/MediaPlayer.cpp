/*
 * Gives out the factory that makes players: the one passed to install() while it is set, else a
 * libvlc factory.
 */
#include "common/MediaPlayer.h"

std::unique_ptr<MediaPlayerFactory> makeVlcPlayerFactory(); // VlcMediaPlayer.cpp

namespace {
MediaPlayerFactory *g_installed = nullptr;
}

MediaPlayerFactory &MediaPlayerFactory::instance()
{
    // Made on the first call and kept for the program's life, even while a fake is installed.
    static std::unique_ptr<MediaPlayerFactory> vlc = makeVlcPlayerFactory();
    return g_installed ? *g_installed : *vlc;
}

void MediaPlayerFactory::install(MediaPlayerFactory *factory) { g_installed = factory; }
