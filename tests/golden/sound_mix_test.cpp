// The mix: every recorded game, replayed with its sound log, summed as the mixer sums the
// playing sounds at the top volume, must never reach full scale; and the model of the mixer
// (channels in frame time, the volume's gain, the held sum) behaves as SDL_mixer does.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden/replay_files.h"
#include "mix_model.h"
#include "shell/assets.h"

namespace arcwing::golden {
namespace {

constexpr int kTopVolume = 110;
// The model places each sound at its frame's exact sample; the real mixer starts it at the
// next 128-sample buffer, so sounds from different frames meet a little differently (moving
// every frame's starts to a random buffer boundary raised these games' worst peaks by up to
// 1 dB). The mix keeps 2 dB in hand for that.
constexpr int kHeadroomPeak = 26028;  // -2 dBFS

double dbfs(int peak) {
    return 20.0 * std::log10(std::max(peak, 1) / static_cast<double>(mix::kFullScale));
}

std::vector<std::vector<std::int16_t>> loadChunks() {
    std::vector<std::vector<std::int16_t>> chunks(kSoundCount);
    for (int s = 0; s < kSoundCount; ++s) {
        std::string error;
        EXPECT_TRUE(mix::readWavSamples(
            std::string(ARCWING_ASSET_DIR) + "/" + kSoundPaths[static_cast<std::size_t>(s)],
            chunks[static_cast<std::size_t>(s)], error))
            << error;
    }
    return chunks;
}

std::vector<mix::SoundStart> soundLogOf(const std::string& name, long frames) {
    const std::string logPath = ::testing::TempDir() + "arcwing-sounds-" + name + ".log";
    int status = 0;
    const std::string output =
        runReplayInProcess({"--input", inputPath(name), "--frames", std::to_string(frames),
                            "--logic-only", "--sound-log", logPath},
                           &status);
    EXPECT_EQ(status, 0) << output;
    std::vector<mix::SoundStart> starts;
    std::ifstream log(logPath);
    std::string error;
    EXPECT_TRUE(mix::parseSoundLog(log, starts, error)) << logPath << ": " << error;
    std::remove(logPath.c_str());
    return starts;
}

// Every recorded game in the replay folder: NAME.input with NAME.checkpoints beside it.
std::vector<std::string> recordedGames() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(replayDirectory().c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string file = entry->d_name;
            const std::string suffix = ".checkpoints";
            if (file.size() > suffix.size() &&
                file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0) {
                names.push_back(file.substr(0, file.size() - suffix.size()));
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SoundMix, NoRecordedGameReachesFullScaleAtTheTopVolume) {
    const auto chunks = loadChunks();
    const std::vector<std::string> games = recordedGames();
    ASSERT_FALSE(games.empty()) << "no recorded games in " << replayDirectory();
    for (const std::string& name : games) {
        SCOPED_TRACE(name);
        const ReplayFile replay = loadReplay(name);
        ASSERT_TRUE(replay.error.empty()) << replay.error;
        const std::vector<mix::SoundStart> starts = soundLogOf(name, replay.frames);
        ASSERT_FALSE(starts.empty()) << "the game made no sound";

        const mix::MixPeak whole = mix::mixPeak(starts, chunks, kTopVolume);
        const mix::BusySecond busy = mix::busiestSecond(starts);
        const mix::MixPeak busiest = mix::mixPeak(starts, chunks, kTopVolume, busy.firstFrame,
                                                  busy.firstFrame + mix::kFramesPerSecond - 1);
        std::ostringstream figures;
        figures.precision(1);
        figures << std::fixed << name << ": worst peak " << whole.peak << " (" << dbfs(whole.peak)
                << " dBFS) at frame " << whole.frame << " with " << whole.voices
                << " sounds; busiest second from frame " << busy.firstFrame << " with "
                << busy.starts << " sounds heard, peak " << busiest.peak << " ("
                << dbfs(busiest.peak) << " dBFS)";
        RecordProperty(name, figures.str());
        std::printf("%s\n", figures.str().c_str());

        EXPECT_FALSE(whole.fullScale) << figures.str();
        EXPECT_LE(whole.peak, kHeadroomPeak) << figures.str();
    }
}

// Starts as the game makes them: frame, sound, with the channel the model gives.
struct ChannelCase {
    const char* name;
    std::vector<std::pair<long, std::int64_t>> starts;  // frame, length in samples
    std::vector<int> channels;                          // expected, -1 not heard
};

const ChannelCase kChannelCases[] = {
    {"NinthAtOnceIsDropped",
     std::vector<std::pair<long, std::int64_t>>(9, {0, 1000}),
     {0, 1, 2, 3, 4, 5, 6, 7, -1}},
    // 367.5 samples a frame: a 735-sample sound started on frame 0 is done by frame 2.
    {"ChannelFreesWhenItsSoundEnds", {{0, 735}, {1, 100}, {2, 100}}, {0, 1, 0}},
    {"LowestFreeChannelFirst", {{0, 2000}, {0, 300}, {0, 2000}, {1, 50}}, {0, 1, 2, 1}},
    {"SameFrameSoundsNeverShareAChannel", {{5, 1}, {5, 1}}, {0, 1}},
};

void PrintTo(const ChannelCase& c, std::ostream* os) {
    *os << c.name;
}

class MixChannels : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(MixChannels, AssignsAsTheMixerDoes) {
    mix::Channels channels;
    std::vector<int> got;
    for (const auto& [frame, length] : GetParam().starts) {
        got.push_back(channels.start(frame, length));
    }
    EXPECT_EQ(got, GetParam().channels);
}

INSTANTIATE_TEST_SUITE_P(Cases, MixChannels, ::testing::ValuesIn(kChannelCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(MixSum, ScalesAddsAndHoldsAsTheMixerDoes) {
    // Sound 0 is a single loud sample, sound 1 a quiet ramp.
    const std::vector<std::vector<std::int16_t>> chunks{{20000, 20000, -3}, {1, 2, 3}};
    // Two copies on one frame add exactly: 2 x 20000 x 110/128 = 34374, past full scale.
    std::vector<mix::SoundStart> twice{{0, 0, 0, 128}, {0, 0, 1, 128}};
    mix::MixPeak peak = mix::mixPeak(twice, chunks, 110);
    EXPECT_EQ(peak.peak, 2 * (20000 * 110 / 128));
    EXPECT_TRUE(peak.fullScale);
    EXPECT_EQ(peak.voices, 2);
    // The gain truncates toward zero, as the mixer's integer scaling does: -3 x 60/128 -> -1.
    EXPECT_EQ(mix::mixPeak({{0, 0, 0, 128}}, chunks, 60).peak, 20000 * 60 / 128);
    // At each start's own volume, a dropped start is silent, and a later frame starts later.
    std::vector<mix::SoundStart> logged{{0, 0, 0, 60}, {0, 0, -1, 128}, {1, 1, 1, 128}};
    peak = mix::mixPeak(logged, chunks, -1);
    EXPECT_EQ(peak.peak, 20000 * 60 / 128);
    EXPECT_FALSE(peak.fullScale);
    EXPECT_EQ(peak.frame, 0);
    // Only the frames asked for are examined.
    EXPECT_EQ(mix::mixPeak(logged, chunks, -1, 1, 1).peak, 3);
}

TEST(SoundLog, FollowsTheGamesVolumeAndSounds) {
    // The session inserts two coins on the title (the mixer's own volume), then plays at the
    // game's start volume, then turns it down and up again while paused, to end lower.
    const std::vector<mix::SoundStart> starts = soundLogOf("session", 1001);
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(mix::soundName(starts[0].sound), "coin");
    EXPECT_EQ(starts[0].volume, mix::kMaxVolume);
    EXPECT_EQ(starts[0].channel, 0);
    bool startVolume = false, turnedDown = false;
    for (const mix::SoundStart& s : starts) {
        startVolume = startVolume || s.volume == 60;
        turnedDown = turnedDown || (startVolume && s.volume < 60);
    }
    EXPECT_TRUE(startVolume);
    EXPECT_TRUE(turnedDown);

    // The log reads back as written, and a malformed line is named.
    std::stringstream text;
    for (const mix::SoundStart& s : starts) text << mix::formatSoundStart(s) << "\n";
    std::vector<mix::SoundStart> again;
    std::string error;
    ASSERT_TRUE(mix::parseSoundLog(text, again, error)) << error;
    ASSERT_EQ(again.size(), starts.size());
    EXPECT_EQ(again.back().frame, starts.back().frame);
    EXPECT_EQ(again.back().sound, starts.back().sound);
    std::istringstream bad("# header\n12 shot1 0 60\n13 laser 0 60\n");
    again.clear();
    EXPECT_FALSE(mix::parseSoundLog(bad, again, error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

}  // namespace
}  // namespace arcwing::golden
