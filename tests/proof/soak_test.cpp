// An hour at the cabinet: the autopilot plays game after game, paying for every continue, for
// 216,000 frames with the real pictures and sounds loaded. Every frame keeps the game's
// invariants, and the memory in use does not grow once both stages have been loaded.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "autopilot.h"
#include "game_invariants.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"

#if defined(__SANITIZE_ADDRESS__)
#define ARCWING_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARCWING_SOAK_ASAN 1
#endif
#endif
#ifdef ARCWING_SOAK_ASAN
// From the sanitizer's runtime (GCC does not ship its header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace arcwing {
namespace {

constexpr long kHour = 60L * 60 * 60;          // frames
constexpr long kSampleEvery = 60L * 60;        // a minute of game time
constexpr long kSettledAfter = 20L * 60 * 60;  // both stages loaded several times by then
constexpr long kLastStretch = 10L * 60 * 60;   // the stretch whose least heap is compared
constexpr long kHeapSlack = 64L * 1024;        // bytes

// Bytes handed out by the allocator and not yet given back. Under the address sanitizer the
// freed blocks waiting in its quarantine do not count.
long liveHeapBytes() {
#ifdef ARCWING_SOAK_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
#endif
}

// A line of /proc/self/status in kilobytes, e.g. "VmRSS".
long statusKilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return -1;
}

class Soak : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(getcwd(here_, sizeof here_), nullptr);
        ASSERT_EQ(chdir(ARCWING_ASSET_DIR), 0);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        game_ = std::make_unique<GameState>();
        StartupOptions options;
        options.presentFrames = false;
        ASSERT_EQ(startUp(*game_, options), 0);
    }
    void TearDown() override {
        if (game_ != nullptr)
            releaseMedia(game_->media);
        Mix_CloseAudio();
        SDL_Quit();
        EXPECT_EQ(chdir(here_), 0);
    }

    char here_[4096] = {};
    std::unique_ptr<GameState> game_;
};

TEST_F(Soak, AnHourOfAutopilotGamesKeepsItsInvariantsAndItsMemory) {
    GameState& game = *game_;
    auto autopilot = std::make_unique<Autopilot>();
    std::vector<AutopilotAction> actions;
    actions.reserve(kButtonCount);
    InvariantMemory memory;

    struct Sample {
        long frame;
        long heap;
        long rss;
    };
    std::vector<Sample> samples;
    samples.reserve(kHour / kSampleEvery + 1);
    int games = 0;
    int stageLoads = 0;
    for (long frame = 0; frame < kHour; ++frame) {
        // The autopilot stops on the title after its game: a fresh one puts in the next coin.
        if (autopilot->finished()) {
            autopilot = std::make_unique<Autopilot>();
        }
        actions.clear();
        autopilot->step(game, actions);
        for (const AutopilotAction& a : actions) {
            a.down ? buttonDown(game.input, a.button) : buttonUp(game.input, a.button);
        }
        const GameMode before = game.mode;
        runFrame(game);
        if (before == GameMode::StageLoad)
            ++stageLoads;
        if (before != GameMode::Title && game.mode == GameMode::Title)
            ++games;

        const std::string broken = brokenInvariant(game, memory);
        ASSERT_TRUE(broken.empty()) << "frame " << frame << ": " << broken;
        if (frame % kSampleEvery == kSampleEvery - 1) {
            samples.push_back({frame, liveHeapBytes(), statusKilobytes("VmRSS")});
        }
    }

    // Each stage loads its own pictures, so the heap differs a little between the stages, and
    // the audio thread may hold a buffer at the moment of a sample. Once both stages have been
    // played a few times the largest the heap gets is known; a leak would lift even the
    // smallest of the last ten minutes' samples above it.
    long settledPeak = 0;
    long lastFloor = -1;
    for (const Sample& s : samples) {
        if (s.frame < kSettledAfter) {
            settledPeak = std::max(settledPeak, s.heap);
        } else if (s.frame >= kHour - kLastStretch) {
            lastFloor = lastFloor < 0 ? s.heap : std::min(lastFloor, s.heap);
        }
    }
    std::printf(
        "soak: %d games, %d stage loads; live heap peak %ld bytes in the first %ld "
        "minutes, least %ld in the last %ld; VmRSS %ld kB at minute 20, %ld kB at the end, VmHWM "
        "%ld kB\n",
        games, stageLoads, settledPeak, kSettledAfter / kSampleEvery, lastFloor,
        kLastStretch / kSampleEvery, samples[kSettledAfter / kSampleEvery - 1].rss,
        samples.back().rss, statusKilobytes("VmHWM"));
    EXPECT_GE(games, 3) << "the autopilot should have played several whole games";
    EXPECT_GT(game.media.soundsStarted[static_cast<int>(Sound::Coin)], 0);
    EXPECT_LE(lastFloor, settledPeak + kHeapSlack);
    RecordProperty("games", games);
    RecordProperty("heapPeakSettled", static_cast<int>(settledPeak));
    RecordProperty("heapLeastAtTheEnd", static_cast<int>(lastFloor));
}

}  // namespace
}  // namespace arcwing
