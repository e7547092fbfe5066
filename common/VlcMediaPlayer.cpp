// libvlc behind the MediaPlayer interface.
#include "common/MediaPlayer.h"

namespace {
class VlcPlayerFactory final : public MediaPlayerFactory
{
public:
    std::unique_ptr<MediaPlayer> create(const QStringList &, const MediaSource &,
                                        const QStringList &) override
    {
        return nullptr; // the libvlc players come with the preview work
    }
};
} // namespace

std::unique_ptr<MediaPlayerFactory> makeVlcPlayerFactory()
{
    return std::make_unique<VlcPlayerFactory>();
}
