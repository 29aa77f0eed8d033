// The mixer model: channels in frame time, the sound log's text form and the summed mix.
#include "mix_model.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell/assets.h"

namespace arcwing::mix {

// Places sound starts on a 22050 Hz output timeline, gives them channels, reads and writes them as
// log lines, and sums their samples to find the loudest moment. Every time calculation goes
// through this frame-to-sample conversion, so channel booking and mixing agree on where a sound
// begins. A frame is 367.5 samples long; multiplying before dividing keeps the half from being
// lost each frame, so frame 1 begins at 367 and frame 2 at 735. Log lines become SoundStart
// records, WAV files become sample vectors, and mixPeak joins the two by sound index.
std::int64_t frameSample(long frame) {
    return static_cast<std::int64_t>(frame) * kRate / kFramesPerSecond;
}

// Call with frames that do not go backwards, because each channel remembers just the end of its
// latest sound. With 1000 samples started on frame 0, the channel is still busy on frame 2 (sample
// 735) and free on frame 3 (sample 1102).
int Channels::start(long frame, std::int64_t lengthSamples) {
    const std::int64_t at = frameSample(frame);
    for (int c = 0; c < kChannels; ++c) {
        // The stored end is exclusive, so a sound ending at 735 frees its channel for a start at
        // exactly 735. Zeroed entries make all channels free at frame 0.
        if (busyUntil_[static_cast<std::size_t>(c)] <= at) {
            busyUntil_[static_cast<std::size_t>(c)] = at + lengthSamples;
            return c;
        }
    }
    return -1;
}

// The strict comparison is the exact opposite of the test in start, so a channel is either
// sounding or free for the same frame, not both.
int Channels::sounding(long frame) const {
    const std::int64_t at = frameSample(frame);
    return static_cast<int>(std::count_if(busyUntil_.begin(), busyUntil_.end(),
                                          [at](std::int64_t end) { return end > at; }));
}

std::string soundName(int sound) {
    if (sound < 0 || sound >= kSoundCount) {
        return "?";
    }
    // "sounds/shot1-au.wav" -> "shot1"
    std::string path = kSoundPaths[static_cast<std::size_t>(sound)];
    // Without a slash rfind gives npos, and adding one wraps it to 0, so the whole path is kept. A
    // name without a dash is likewise kept whole, extension included.
    const std::size_t slash = path.rfind('/');
    path = path.substr(slash + 1);
    return path.substr(0, path.find('-'));
}

std::string formatSoundStart(const SoundStart& start) {
    // The field order must match what parseSoundLog reads back.
    return std::to_string(start.frame) + " " + soundName(start.sound) + " " +
           std::to_string(start.channel) + " " + std::to_string(start.volume);
}

// Appends to starts without clearing it, so entries read before a bad line remain there after a
// failure. Skipped blank and comment lines still count towards the line number in the error.
bool parseSoundLog(std::istream& in, std::vector<SoundStart>& starts, std::string& error) {
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        SoundStart start;
        std::string name, extra;
        // The last extraction has to fail: if a fifth word can be read, the line is rejected.
        if (!(words >> start.frame >> name >> start.channel >> start.volume) || (words >> extra)) {
            error = "line " + std::to_string(lineNumber) + ": expected FRAME SOUND CHANNEL VOLUME";
            return false;
        }
        // The search has no early exit, so if two table entries shared a short name the higher
        // index would win. An unknown name leaves -1, which the next check refuses.
        start.sound = -1;
        for (int s = 0; s < kSoundCount; ++s) {
            if (soundName(s) == name) {
                start.sound = s;
            }
        }
        // Channel -1 is accepted, as it marks a dropped start; mixPeak and busiestSecond pass over
        // such entries.
        if (start.sound < 0 || start.channel < -1 || start.channel >= kChannels ||
            start.volume < 0 || start.volume > kMaxVolume || start.frame < 0) {
            error = "line " + std::to_string(lineNumber) + ": no such sound, channel or volume";
            return false;
        }
        starts.push_back(start);
    }
    return true;
}

// Walks the file chunk by chunk and skips the kinds it does not need. The format chunk must come
// before the data chunk, and samples is left untouched on failure.
bool readWavSamples(const std::string& path, std::vector<std::int16_t>& samples,
                    std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(file)),
                                 std::istreambuf_iterator<char>());
    // Both readers take little-endian values and do not check bounds, so the caller must first
    // make sure the bytes exist.
    auto u16 = [&](std::size_t i) { return static_cast<unsigned>(b[i] | (b[i + 1] << 8)); };
    auto u32 = [&](std::size_t i) { return u16(i) | (u16(i + 2) << 16); };
    // The size test comes first so that the two tags are not read past the end of a short file.
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        error = path + " is not a RIFF WAVE file";
        return false;
    }
    bool format = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<long>(at),
                             b.begin() + static_cast<long>(at) + 4);
        const std::size_t size = u32(at + 4);
        const std::size_t body = at + 8;
        // A chunk claiming more bytes than the file holds ends the walk, and the error after the
        // loop is reported.
        if (body + size > b.size()) {
            break;
        }
        // The last field read starts at offset 14 and takes two bytes, hence the minimum of 16.
        if (id == "fmt " && size >= 16) {
            format = u16(body) == 1 && u16(body + 2) == 1 && u32(body + 4) == kRate &&
                     u16(body + 14) == 16;
            if (!format) {
                error = path + " is not 16-bit mono PCM at 22050 Hz";
                return false;
            }
        } else if (id == "data" && format) {
            // An odd trailing byte is dropped: a size of 5 gives 2 samples.
            samples.resize(size / 2);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                samples[i] = static_cast<std::int16_t>(u16(body + 2 * i));
            }
            return true;
        }
        // RIFF pads odd-sized chunks to an even length. A chunk at 12 with size 5 has its body at
        // 20, and the next chunk starts at 26, not 25.
        at = body + size + (size & 1);
    }
    error = path + " has no readable format and data chunks";
    return false;
}

MixPeak mixPeak(const std::vector<SoundStart>& starts,
                const std::vector<std::vector<std::int16_t>>& chunks, int volume, long firstFrame,
                long lastFrame) {
    MixPeak result;
    std::int64_t end = 0;
    for (const SoundStart& s : starts) {
        if (s.channel >= 0 && s.sound >= 0 && static_cast<std::size_t>(s.sound) < chunks.size()) {
            end = std::max(
                end, frameSample(s.frame) + static_cast<std::int64_t>(
                                                chunks[static_cast<std::size_t>(s.sound)].size()));
        }
    }
    const std::int64_t from = frameSample(firstFrame);
    // The end is exclusive, so the last frame's successor gives the bound: frame 0 alone covers
    // samples 0 to 366. A negative lastFrame means up to the end of the last heard sound.
    const std::int64_t to = lastFrame < 0 ? end : std::min(end, frameSample(lastFrame + 1));
    // An empty window returns the default result, and it also keeps a negative length out of the
    // vector sizes below.
    if (to <= from) {
        return result;
    }
    // The mixer adds the channels in their order, holding each running sum at full scale;
    // the plain sum beside it says how far past full scale a moment would go.
    std::vector<std::int32_t> held(static_cast<std::size_t>(to - from), 0);
    std::vector<std::int32_t> sum(held.size(), 0);
    // Channel order matters because clamping depends on it: 30000, 10000 and -10000 give 22767 in
    // that order, but 30000 if the negative sample comes second.
    for (int channel = 0; channel < kChannels; ++channel) {
        for (const SoundStart& s : starts) {
            if (s.channel != channel || s.sound < 0 ||
                static_cast<std::size_t>(s.sound) >= chunks.size()) {
                continue;
            }
            const std::vector<std::int16_t>& chunk = chunks[static_cast<std::size_t>(s.sound)];
            const int gain = volume < 0 ? s.volume : volume;
            const std::int64_t at = frameSample(s.frame);
            // Clips the sound to the window. A sound that began earlier enters partway through its
            // chunk, at index from - at.
            const std::int64_t a = std::max(at, from);
            const std::int64_t b = std::min(at + static_cast<std::int64_t>(chunk.size()), to);
            for (std::int64_t i = a; i < b; ++i) {
                // Integer division drops the fraction towards zero, so a sample of -3 at volume 64
                // becomes -1. This happens per sound, before adding.
                const std::int32_t x = chunk[static_cast<std::size_t>(i - at)] * gain / kMaxVolume;
                const std::size_t k = static_cast<std::size_t>(i - from);
                sum[k] += x;
                held[k] += x;
                // Touching the limit already counts as full scale, even when nothing is cut off.
                if (held[k] >= kFullScale || held[k] <= -kFullScale - 1) {
                    result.fullScale = true;
                    held[k] = std::clamp(held[k], -kFullScale - 1, kFullScale);
                }
            }
        }
    }
    for (std::size_t k = 0; k < sum.size(); ++k) {
        // The strict comparison keeps the earliest of equal peaks and leaves kNoSample when the
        // whole mix is silent.
        if (std::abs(sum[k]) > result.peak) {
            result.peak = std::abs(sum[k]);
            result.sample = from + static_cast<std::int64_t>(k);
        }
    }
    if (result.sample != kNoSample) {
        result.frame = static_cast<long>(result.sample * kFramesPerSecond / kRate);
        for (const SoundStart& s : starts) {
            if (s.channel < 0 || s.sound < 0 ||
                static_cast<std::size_t>(s.sound) >= chunks.size()) {
                continue;
            }
            const std::int64_t at = frameSample(s.frame);
            // A sound counts as a voice when its span covers the peak sample, even if its own
            // value there is zero.
            if (at <= result.sample &&
                result.sample < at + static_cast<std::int64_t>(
                                         chunks[static_cast<std::size_t>(s.sound)].size())) {
                ++result.voices;
            }
        }
    }
    return result;
}

// Sorts the heard starts and slides a window over them. For frames 0, 10, 59 and 60 the window
// ending at 59 holds three; at 60 the first start drops out, so the count stays three and the
// earlier window is kept.
BusySecond busiestSecond(const std::vector<SoundStart>& starts) {
    std::vector<long> frames;
    for (const SoundStart& s : starts) {
        if (s.channel >= 0) {
            frames.push_back(s.frame);
        }
    }
    std::sort(frames.begin(), frames.end());
    BusySecond best;
    std::size_t first = 0;
    for (std::size_t last = 0; last < frames.size(); ++last) {
        // A difference of 59 still fits within sixty frames, 60 does not. The loop stops at the
        // latest when first reaches last, where the difference is zero.
        while (frames[last] - frames[first] >= kFramesPerSecond) {
            ++first;
        }
        const int count = static_cast<int>(last - first + 1);
        if (count > best.starts) {
            best.starts = count;
            best.firstFrame = frames[first];
        }
    }
    return best;
}

}  // namespace arcwing::mix
