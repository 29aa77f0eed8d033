// A model of what the game's mixer plays, frame by frame: which channel each sound start takes,
// and the sum the mixer writes when those sounds overlap. The headless runner has no speaker
// and no real-time audio thread, so it keeps these books itself in frame time; tests and the
// sound log read them to find out whether a busy moment would reach full scale.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace arcwing::mix {

inline constexpr int kRate = 22050;          // samples a second, mono
inline constexpr int kFramesPerSecond = 60;  // the game's frame rate
inline constexpr int kChannels = 8;          // the mixer's default number of channels
inline constexpr int kMaxVolume = 128;       // a channel's volume before the game sets one
inline constexpr int kFullScale = 32767;     // the largest 16-bit sample
inline constexpr std::int64_t kNoSample = -1;

// The output sample at which a sound started on this frame begins.
std::int64_t frameSample(long frame);

// The mixer's channels in frame time: a sound takes the lowest-numbered channel that has
// finished its last sound, and is not heard when all eight are busy.
class Channels {
  public:
    // The channel the sound plays on, or -1 when every channel is busy.
    int start(long frame, std::int64_t lengthSamples);
    // Channels still sounding at this frame.
    int sounding(long frame) const;

  private:
    std::array<std::int64_t, kChannels> busyUntil_{};  // first sample after the channel's sound
};

// One sound start as the sound log records it.
struct SoundStart {
    long frame = 0;
    int sound = 0;    // index into the game's sound table
    int channel = 0;  // -1: dropped, no channel free
    int volume = 0;   // the mixer's channel volume when it started, 0-128
};

// The log's text form: a comment header, then "FRAME SOUND CHANNEL VOLUME" per start, with
// SOUND the file's short name ("shot1").
std::string soundName(int sound);
std::string formatSoundStart(const SoundStart& start);
// Reads a whole log. On a malformed line returns false with the line named in error.
bool parseSoundLog(std::istream& in, std::vector<SoundStart>& starts, std::string& error);

// A 16-bit mono WAV file's samples (RIFF PCM). On failure returns false with a reason.
bool readWavSamples(const std::string& path, std::vector<std::int16_t>& samples,
                    std::string& error);

// The loudest moment of a mix.
struct MixPeak {
    int peak = 0;                     // largest magnitude of the sum, were nothing held back
    std::int64_t sample = kNoSample;  // where
    long frame = -1;                  // the frame that sample belongs to
    int voices = 0;                   // sounds summed at that sample
    bool fullScale = false;           // the mixer's running sum reached full scale somewhere
};

// Sums every start that got a channel at its frame's place in the output, as the mixer does:
// each sample scaled by volume/128 (truncated), added channel by channel and held at full
// scale. volume 0-128 applies one master volume to every start; -1 uses each start's logged
// volume. Only samples from firstFrame to lastFrame (inclusive) are examined.
MixPeak mixPeak(const std::vector<SoundStart>& starts,
                const std::vector<std::vector<std::int16_t>>& chunks, int volume,
                long firstFrame = 0, long lastFrame = -1);

// The sixty-frame stretch with the most sound starts (heard ones), and how many.
struct BusySecond {
    long firstFrame = 0;
    int starts = 0;
};
BusySecond busiestSecond(const std::vector<SoundStart>& starts);

}  // namespace arcwing::mix
