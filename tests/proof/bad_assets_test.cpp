// Damaged installs: a picture, a scenery slice or a sound cut short, emptied or holding the
// wrong kind of data is named by the up-front check and by both programs before anything
// starts; pictures that load but are nothing like what the game expects (1 x 1 pixel) are
// drawn clipped, and the game plays on without a fault.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "png_writer.h"
#include "shell/assets.h"
#include "support/run_command.h"

namespace arcwing {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A copy of the generated asset folder in a fresh temporary folder, removed afterwards.
class AssetCopy {
  public:
    AssetCopy() {
        char pattern[] = "/tmp/arcwing-bad-assets-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            root_ = pattern;
            fs::copy(ARCWING_ASSET_DIR, root_, fs::copy_options::recursive);
        }
    }
    ~AssetCopy() {
        std::error_code ignored;
        if (!root_.empty())
            fs::remove_all(root_, ignored);
    }
    AssetCopy(const AssetCopy&) = delete;
    AssetCopy& operator=(const AssetCopy&) = delete;

    const fs::path& root() const { return root_; }
    fs::path operator/(const std::string& file) const { return root_ / file; }

    // The up-front check run inside the copy.
    std::vector<std::string> unreadable() const {
        const fs::path here = fs::current_path();
        fs::current_path(root_);
        std::vector<std::string> bad = findUnreadableAssets();
        fs::current_path(here);
        return bad;
    }

  private:
    fs::path root_;
};

enum class Damage { Truncated, Empty, WrongFormat };

// Named: the check, the game and the headless runner name the file and stop with status 1.
// Shortened: a sound cut short is still a sound; the game plays what is left of it.
enum class Expect { Named, Shortened };

struct BadAssetCase {
    const char* name;
    const char* file;
    Damage damage;
    const char* donor;  // WrongFormat: the file whose bytes replace it
    Expect expect = Expect::Named;
};

void PrintTo(const BadAssetCase& c, std::ostream* os) {
    *os << c.name;
}

// The length in bytes of a sound's samples as SDL reads them; -1 when it cannot.
long soundLength(const fs::path& path) {
    SDL_AudioSpec format;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    SDL_RWops* file = SDL_RWFromFile(path.string().c_str(), "rb");
    if (file == nullptr || SDL_LoadWAV_RW(file, 1, &format, &samples, &length) == nullptr)
        return -1;
    SDL_FreeWAV(samples);
    return static_cast<long>(length);
}

const BadAssetCase kBadAssetCases[] = {
    {"ShipPictureCutInHalf", "sprite/p1.bmp", Damage::Truncated, nullptr},
    {"ShipPictureEmpty", "sprite/p1.bmp", Damage::Empty, nullptr},
    {"ShipPictureHoldsASound", "sprite/p1.bmp", Damage::WrongFormat, "sounds/coin-au.wav"},
    {"BossPictureCutInHalf", "sprite/enemy/boss/b2.bmp", Damage::Truncated, nullptr},
    {"BossPictureHoldsAScenerySlice", "sprite/enemy/boss/b2.bmp", Damage::WrongFormat,
     "bg/s2/st_2_03.png"},
    {"SceneryCutInHalf", "bg/s1/st_1_03.png", Damage::Truncated, nullptr},
    {"SceneryEmpty", "bg/s1/st_1_03.png", Damage::Empty, nullptr},
    {"SceneryHoldsASound", "bg/s1/st_1_03.png", Damage::WrongFormat, "sounds/boom1-au.wav"},
    {"TitlePictureEmpty", "title.png", Damage::Empty, nullptr},
    {"SoundCutInHalf", "sounds/boom1-au.wav", Damage::Truncated, nullptr, Expect::Shortened},
    {"SoundEmpty", "sounds/boom1-au.wav", Damage::Empty, nullptr},
    {"SoundHoldsAPicture", "sounds/boom1-au.wav", Damage::WrongFormat, "sprite/p1.bmp"},
};

class BadAsset : public ::testing::TestWithParam<BadAssetCase> {};

TEST_P(BadAsset, IsNamedUpFrontOrPlayedSafely) {
    const BadAssetCase& c = GetParam();
    AssetCopy assets;
    ASSERT_FALSE(assets.root().empty());
    const long originalSoundLength = soundLength(assets / c.file);
    const std::string original = readBytes(assets / c.file);
    ASSERT_GT(original.size(), 64u) << c.file;
    switch (c.damage) {
        case Damage::Truncated:
            writeBytes(assets / c.file, original.substr(0, original.size() / 2));
            break;
        case Damage::Empty:
            writeBytes(assets / c.file, "");
            break;
        case Damage::WrongFormat:
            writeBytes(assets / c.file, readBytes(assets / c.donor));
            break;
    }

    if (c.expect == Expect::Shortened) {
        EXPECT_TRUE(assets.unreadable().empty());
        const long length = soundLength(assets / c.file);
        EXPECT_GT(length, 0);
        EXPECT_LT(length, originalSoundLength);
        // Played through the first boss of stage 1, with the sound in use.
        const CommandOutcome replay = runCommand(
            ARCWING_REPLAY " --autopilot --frames 2500 --assets '" + assets.root().string() + "'");
        EXPECT_EQ(replay.status, 0) << replay.output;
        return;
    }

    EXPECT_EQ(assets.unreadable(), std::vector<std::string>{c.file});

    const CommandOutcome desktop = runCommand(
        "cd '" + assets.root().string() +
        "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 " ARCWING_DESKTOP_BIN
        " --data .");
    EXPECT_EQ(desktop.status, 1) << desktop.output;
    EXPECT_NE(desktop.output.find(std::string("  ") + c.file + "\n"), std::string::npos)
        << desktop.output;

    const CommandOutcome replay =
        runCommand(ARCWING_REPLAY " --frames 10 --assets '" + assets.root().string() + "'");
    EXPECT_EQ(replay.status, 1) << replay.output;
    EXPECT_NE(replay.output.find(std::string("  ") + c.file + "\n"), std::string::npos)
        << replay.output;
}

INSTANTIATE_TEST_SUITE_P(Damaged, BadAsset, ::testing::ValuesIn(kBadAssetCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Writes a 1 x 1 picture in the format the path's extension names.
bool writeTinyPicture(const fs::path& path) {
    SDL_Surface* pixel =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    if (pixel == nullptr)
        return false;
    SDL_FillRect(pixel, nullptr, SDL_MapRGB(pixel->format, 40, 200, 90));
    bool written = false;
    if (path.extension() == ".png") {
        written = savePng(pixel, path.string()).empty();
    } else {
        written = SDL_SaveBMP(pixel, path.string().c_str()) == 0;
    }
    SDL_FreeSurface(pixel);
    return written;
}

// Every picture of the game, fixed, stage and scenery, replaced by a single pixel: the check
// lets them through (they are pictures), and a whole autopilot game start with the boss of
// stage 1 is drawn from them without a fault.
TEST(MalformedPictures, OnePixelPicturesEverywhereArePlayedThrough) {
    AssetCopy assets;
    ASSERT_FALSE(assets.root().empty());
    int replaced = 0;
    for (const std::string& file : allAssetPaths()) {
        const fs::path path = assets / file;
        if (path.extension() == ".bmp" || path.extension() == ".png") {
            ASSERT_TRUE(writeTinyPicture(path)) << file;
            ++replaced;
        }
    }
    ASSERT_GT(replaced, 100);
    EXPECT_TRUE(assets.unreadable().empty());

    const CommandOutcome replay =
        runCommand(ARCWING_REPLAY " --autopilot --frames 3000 --dump 2999 --assets '" +
                   assets.root().string() + "'");
    EXPECT_EQ(replay.status, 0) << replay.output;
    EXPECT_NE(replay.output.find("\"frame\":2999,\"mode\":\"Play\""), std::string::npos)
        << replay.output.substr(0, 400);
}

}  // namespace
}  // namespace arcwing
