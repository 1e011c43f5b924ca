/*
 * Rebuilds the picture and music that reading from dialog 0 would have left, then starts at the
 * given dialog. The chain is presented by a second Presenter that shares the real Game but draws
 * on a silent screen, music device and launcher. So only game.lastImage, game.lastMusic and the
 * device's playing flag carry over.
 */
#include "presentation/start_dialog.h"

#include <string>

#include "presentation/launcher.h"
#include "presentation/media_names.h"
#include "presentation/music_device.h"
#include "presentation/video_player.h"
#include "story/answers.h"

namespace {

// The chain is presented on these: nothing shows, nothing sounds, and only
// whether music would still be playing at its end is kept.
class UnseenScreen : public Screen {
  public:
    void ClearText() override {}
    void AppendEntry(std::string_view) override {}
    void LoadPicture(const std::string&) override {}
};

class UnheardMusic : public MusicDevice {
  public:
    bool Open(const std::string&) override { return true; }
    void Play() override { playing = true; }
    void Pause() override {}
    void Resume() override {}
    void Stop() override { playing = false; }
    void Close() override { playing = false; }

    bool playing = false;
};

class SkippedVideos : public Launcher {
  public:
    // Every file counts as a video, so PlayVideo never raises during the chain, and nothing is
    // opened.
    bool IsVideo(const std::string&) override { return true; }
    void OpenAndWait(const std::string&) override {}
};

}  // namespace

std::vector<std::int32_t> ShortestChainTo(const DialogTable& dialogs, std::int32_t index) {
    constexpr std::int32_t kUnseen = -1;
    std::vector<std::int32_t> cameFrom(dialogs.size(), kUnseen);
    std::vector<std::int32_t> pending = {0};
    cameFrom[0] = 0;
    // The search stops once index has an origin. Targets are queued in answer order, so the first
    // shortest chain found takes earlier answers first.
    for (std::size_t next = 0; next < pending.size() && cameFrom[index] == kUnseen; ++next) {
        const std::int32_t at = pending[next];
        for (const std::int32_t to : AnswerTargets(dialogs[at], dialogs.size())) {
            if (to >= 0 && cameFrom[to] == kUnseen) {
                cameFrom[to] = at;
                pending.push_back(to);
            }
        }
    }
    std::vector<std::int32_t> chain;
    if (index == 0 || cameFrom[index] == kUnseen) {
        return chain;
    }
    // cameFrom[0] is 0, so the walk back stops there: for 0→3→5 and index 5 it collects [3], adds
    // 0, and returns [0, 3] reversed.
    for (std::int32_t at = cameFrom[index]; at != 0; at = cameFrom[at]) {
        chain.push_back(at);
    }
    chain.push_back(0);
    return {chain.rbegin(), chain.rend()};
}

void StartAtDialog(Game& game, Screen& screen, MusicChannel& music, Presenter& presenter,
                   std::int32_t index) {
    UnseenScreen unseen;
    UnheardMusic unheard;
    SkippedVideos skipped;
    MusicChannel chainMusic(unheard);
    VideoPlayer chainVideo(chainMusic, skipped);
    Presenter chain(game, unseen, chainMusic, chainVideo);
    for (const std::int32_t at : ShortestChainTo(game.dialogs, index)) {
        chain.ShowDialog(at);
    }
    if (!game.lastImage.empty()) {
        screen.LoadPicture(MediaPath("pictures", game.lastImage));
    }
    // Music plays at the chain's end only as the last music it started.
    if (unheard.playing) {
        music.PlayMusic(game.lastMusic);
    }
    presenter.ShowDialog(index);
}
