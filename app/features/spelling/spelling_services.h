#pragma once

#include "app/core/screen_keys.h"
#include "app/features/spelling/state/spelling_session.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace tessaly::shared {
class VideoAssetControllerFactory;
}

namespace tessaly::spelling {

// What the spelling test screen uses: the session's services and the result videos.
struct SpellingServices {
    SpellingSessionServices session;
    // The players of the packaged result videos; none shows the results without a video.
    std::shared_ptr<shared::VideoAssetControllerFactory> videos;

    void check() const {
        if (!session.results || !session.loadWords || !session.answerCue || !session.timers)
            throw std::invalid_argument("the spelling screen needs all its services");
    }
};
inline constexpr ui::ScreenServiceKey<SpellingServices> kSpellingServices{"spelling"};

} // namespace tessaly::spelling
