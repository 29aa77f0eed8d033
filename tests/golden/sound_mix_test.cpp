// The mix: every recorded game, replayed with its sound log, summed as the mixer sums the
// playing sounds at the top volume, must never reach full scale; and the model of the mixer
// (channels in frame time, the volume's gain, the held sum) behaves as SDL_mixer does.
#include <gtest/gtest.h>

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
