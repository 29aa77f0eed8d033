// Checks the generated asset tree the way the game reads it: every file
// loads through the same SDL, SDL_image and SDL_mixer calls, every picture
// has the size and cell layout the game copies from, hit boxes and muzzles
// land on drawn pixels, the scenery joins up, and the sounds are clean.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "sound_plan.h"

namespace {

const std::string kDir = ARCWING_ASSET_DIR;

struct Rgb {
    int r, g, b;
    bool key() const { return r == 254 && g == 102 && b == 254; }
};

// Owns a loaded surface and reads its pixels whatever its depth.
class Picture {
  public:
    explicit Picture(const std::string& rel) {
        std::string path = kDir + "/" + rel;
        bool png = rel.size() > 4 && rel.substr(rel.size() - 4) == ".png";
        s_ = png ? IMG_Load(path.c_str()) : SDL_LoadBMP_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    }
    ~Picture() {
        if (s_)
            SDL_FreeSurface(s_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return s_ != nullptr; }
    int w() const { return s_->w; }
    int h() const { return s_->h; }
    Rgb at(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(s_->pixels) + y * s_->pitch;
        const int bpp = s_->format->BytesPerPixel;
        Uint32 v = 0;
        for (int i = 0; i < bpp; ++i) v |= static_cast<Uint32>(row[x * bpp + i]) << (8 * i);
        Uint8 r, g, b;
        SDL_GetRGB(v, s_->format, &r, &g, &b);
        return {r, g, b};
    }
    int keyCount(int x0, int y0, int cw, int ch) const {
        int n = 0;
        for (int y = y0; y < y0 + ch; ++y)
            for (int x = x0; x < x0 + cw; ++x) n += at(x, y).key() ? 1 : 0;
        return n;
    }
    double meanLuma(int x0, int y0, int cw, int ch) const {
        double sum = 0;
        for (int y = y0; y < y0 + ch; ++y)
            for (int x = x0; x < x0 + cw; ++x) {
                Rgb c = at(x, y);
                sum += 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            }
        return sum / (cw * ch);
    }

  private:
    SDL_Surface* s_ = nullptr;
};

class AssetEnv : public ::testing::Environment {
  public:
    void SetUp() override {
        // SDL's dummy drivers need no window and no sound device, so the mixer always opens
        // (ctest sets them too; this covers the test program started by hand).
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
        audio_ = Mix_OpenAudio(22050, AUDIO_S16LSB, 1, 128) == 0;
        if (!audio_) {
            audioError_ = Mix_GetError();
        }
    }
    void TearDown() override {
        if (audio_)
            Mix_CloseAudio();
        SDL_Quit();
    }
    static bool audio_;
    static std::string audioError_;
};
bool AssetEnv::audio_ = false;
std::string AssetEnv::audioError_;
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new AssetEnv);

// ---------------------------------------------------------------------------
// Sizes and cell layouts of every picture the game opens.

enum class Layout { Whole, Strip, Grid4 };

struct PictureCase {
    const char* path;
    int w, h;
    Layout layout;
    int cellW, cellH, cells;  // for strips and grids
    bool keyed;               // drawn with the transparent colour
};

const PictureCase kPictures[] = {
    {"font/control.bmp", 20, 143, Layout::Whole, 0, 0, 0, true},
    {"font/credits.bmp", 16, 86, Layout::Whole, 0, 0, 0, true},
    {"font/numeral.bmp", 10, 100, Layout::Strip, 10, 10, 10, true},
    {"font/large_numeral.bmp", 18, 130, Layout::Strip, 18, 13, 10, true},
    {"font/loading.bmp", 16, 86, Layout::Whole, 0, 0, 0, true},
    {"font/hit.bmp", 18, 36, Layout::Whole, 0, 0, 0, true},
    {"font/continue.bmp", 16, 140, Layout::Whole, 0, 0, 0, true},
    {"font/gameover.bmp", 18, 132, Layout::Whole, 0, 0, 0, true},
    {"sprite/dummy.bmp", 8, 8, Layout::Whole, 0, 0, 0, true},
    {"sprite/ebullet.bmp", 6, 48, Layout::Strip, 6, 6, 8, true},
    {"sprite/boom1.bmp", 128, 128, Layout::Grid4, 32, 32, 16, true},
    {"sprite/boom2.bmp", 256, 256, Layout::Grid4, 64, 64, 16, true},
    {"sprite/pbullet.bmp", 12, 16, Layout::Whole, 0, 0, 0, true},
    {"sprite/pmissile.bmp", 16, 30, Layout::Strip, 16, 10, 3, true},
    {"sprite/p1.bmp", 30, 180, Layout::Strip, 30, 30, 6, true},
    {"sprite/shield.bmp", 40, 240, Layout::Strip, 40, 40, 6, true},
    {"sprite/spark.bmp", 12, 84, Layout::Strip, 12, 12, 7, true},
    {"sprite/hitgauge.bmp", 48, 16, Layout::Whole, 0, 0, 0, true},
    {"sprite/rest.bmp", 12, 9, Layout::Whole, 0, 0, 0, true},
    {"sprite/bombleft.bmp", 10, 10, Layout::Whole, 0, 0, 0, true},
    {"sprite/bosslife.bmp", 16, 12, Layout::Whole, 0, 0, 0, true},
    {"sprite/rubble.bmp", 35, 152, Layout::Strip, 35, 38, 4, true},
    {"sprite/blast.bmp", 64, 256, Layout::Strip, 64, 64, 4, true},
    {"sprite/enemy/101.bmp", 30, 114, Layout::Strip, 30, 38, 3, true},
    {"sprite/enemy/102.bmp", 32, 108, Layout::Strip, 32, 36, 3, true},
    {"sprite/enemy/105.bmp", 48, 62, Layout::Strip, 48, 62, 1, true},
    {"sprite/enemy/106.bmp", 59, 126, Layout::Strip, 59, 42, 3, true},
    {"sprite/enemy/107.bmp", 60, 72, Layout::Strip, 60, 72, 1, true},
    {"sprite/enemy/201.bmp", 22, 24, Layout::Strip, 22, 24, 1, true},
    {"sprite/enemy/202.bmp", 30, 99, Layout::Strip, 30, 33, 3, true},
    {"sprite/enemy/205.bmp", 53, 80, Layout::Strip, 53, 80, 1, true},
    {"sprite/enemy/206.bmp", 28, 100, Layout::Strip, 28, 50, 2, true},
    {"sprite/enemy/207.bmp", 43, 34, Layout::Strip, 43, 34, 1, true},
    {"sprite/enemy/208.bmp", 26, 42, Layout::Strip, 26, 42, 1, true},
    {"sprite/enemy/209.bmp", 42, 54, Layout::Strip, 42, 54, 1, true},
    {"sprite/enemy/210.bmp", 32, 104, Layout::Strip, 32, 52, 2, true},
    {"sprite/enemy/211.bmp", 72, 72, Layout::Strip, 72, 72, 1, true},
    {"sprite/enemy/ep01.bmp", 24, 160, Layout::Strip, 24, 40, 4, true},
    {"sprite/enemy/ep02.bmp", 50, 248, Layout::Strip, 50, 62, 4, true},
    {"sprite/enemy/boss/b1.bmp", 110, 110, Layout::Whole, 0, 0, 0, true},
    {"sprite/enemy/boss/b2.bmp", 120, 128, Layout::Whole, 0, 0, 0, true},
    {"sprite/enemy/boss/bp101.bmp", 32, 136, Layout::Strip, 32, 34, 4, true},
    {"sprite/enemy/boss/bp102.bmp", 66, 288, Layout::Strip, 66, 72, 4, true},
    {"sprite/enemy/boss/bp201.bmp", 54, 35, Layout::Whole, 0, 0, 0, true},
    {"sprite/enemy/boss/bep201.bmp", 64, 212, Layout::Strip, 64, 53, 4, true},
    {"sprite/bg/s2_h1.bmp", 180, 144, Layout::Strip, 180, 144, 1, true},
    {"sprite/bg/s2_h2.bmp", 136, 98, Layout::Strip, 136, 98, 1, true},
    {"bg/dummy.png", 205, 240, Layout::Whole, 0, 0, 0, false},
    {"title.png", 320, 240, Layout::Whole, 0, 0, 0, false},
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.path;
}

std::string caseName(const std::string& path) {
    std::string n;
    for (char c : path) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
}

class AssetLayout : public ::testing::TestWithParam<PictureCase> {};

TEST_P(AssetLayout, LoadsWithTheGamesCallsAtItsSizeAndLayout) {
    const PictureCase& c = GetParam();
    Picture pic(c.path);
    ASSERT_TRUE(pic.ok()) << c.path << ": " << SDL_GetError();
    EXPECT_EQ(pic.w(), c.w) << c.path;
    EXPECT_EQ(pic.h(), c.h) << c.path;
    if (pic.w() != c.w || pic.h() != c.h)
        return;
    int keys = pic.keyCount(0, 0, c.w, c.h);
    if (c.keyed) {
        EXPECT_GT(keys, 0) << c.path << " has no transparent pixel";
    } else {
        EXPECT_EQ(keys, 0) << c.path << " is drawn opaque but holds the transparent colour";
    }
    if (c.layout == Layout::Strip) {
        EXPECT_EQ(c.h, c.cellH * c.cells) << c.path;
        for (int n = 0; n < c.cells; ++n)
            EXPECT_LT(pic.keyCount(0, n * c.cellH, c.cellW, c.cellH), c.cellW * c.cellH)
                << c.path << " cell " << n << " is empty";
    }
    if (c.layout == Layout::Grid4) {
        for (int n = 0; n < c.cells; ++n) {
            int x = (n / 4) * c.cellW, y = (n % 4) * c.cellH;
            EXPECT_LT(pic.keyCount(x, y, c.cellW, c.cellH), c.cellW * c.cellH)
                << c.path << " cell " << n << " is empty";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, AssetLayout, ::testing::ValuesIn(kPictures),
                         [](const auto& tp) { return caseName(tp.param.path); });

// The flash twin of a picture has its size and outline, and is lit up.
const char* const kFlashStems[] = {
    "sprite/enemy/101",        "sprite/enemy/102",        "sprite/enemy/105",
    "sprite/enemy/106",        "sprite/enemy/107",        "sprite/enemy/201",
    "sprite/enemy/202",        "sprite/enemy/205",        "sprite/enemy/206",
    "sprite/enemy/207",        "sprite/enemy/208",        "sprite/enemy/209",
    "sprite/enemy/210",        "sprite/enemy/211",        "sprite/enemy/boss/b1",
    "sprite/enemy/boss/b2",    "sprite/enemy/boss/bp101", "sprite/enemy/boss/bp102",
    "sprite/enemy/boss/bp201", "sprite/bg/s2_h1",         "sprite/bg/s2_h2",
};

class AssetFlash : public ::testing::TestWithParam<const char*> {};

TEST_P(AssetFlash, MatchesItsPictureAndIsBrighter) {
    std::string stem = GetParam();
    Picture normal(stem + ".bmp"), lit(stem + "-f.bmp");
    ASSERT_TRUE(normal.ok() && lit.ok()) << stem;
    ASSERT_EQ(normal.w(), lit.w()) << stem;
    ASSERT_EQ(normal.h(), lit.h()) << stem;
    double sumN = 0, sumL = 0;
    int drawn = 0;
    for (int y = 0; y < normal.h(); ++y)
        for (int x = 0; x < normal.w(); ++x) {
            Rgb a = normal.at(x, y), b = lit.at(x, y);
            ASSERT_EQ(a.key(), b.key()) << stem << " silhouette differs at " << x << "," << y;
            if (a.key())
                continue;
            sumN += a.r + a.g + a.b;
            sumL += b.r + b.g + b.b;
            ++drawn;
        }
    ASSERT_GT(drawn, 0);
    EXPECT_GT(sumL / drawn, sumN / drawn + 150) << stem << " flash is not lit up";
}

INSTANTIATE_TEST_SUITE_P(Pictures, AssetFlash, ::testing::ValuesIn(kFlashStems),
                         [](const auto& tp) { return caseName(tp.param); });

// ---------------------------------------------------------------------------
// Hit boxes, muzzles and attachment points sit on drawn pixels.

struct Point {
    const char* path;
    int x, y;   // inside a cell, pixels
    int cellH;  // cell height (0: whole picture)
    int cells;  // cells to check
    const char* what;
};

const Point kDrawnPoints[] = {
    // Ship: the vulnerable box (15..23, 11..19) and the nose where volleys leave.
    {"sprite/p1.bmp", 15, 11, 30, 6, "ship box top-left"},
    {"sprite/p1.bmp", 23, 19, 30, 6, "ship box bottom-right"},
    {"sprite/p1.bmp", 19, 15, 30, 6, "ship box centre"},
    {"sprite/p1.bmp", 27, 15, 30, 6, "ship nose"},
    // Enemy hit-box centres (hitOffset in pixels), in every cell.
    {"sprite/enemy/101.bmp", 15, 19, 38, 3, "hit centre"},
    {"sprite/enemy/102.bmp", 16, 18, 36, 3, "hit centre"},
    {"sprite/enemy/105.bmp", 24, 31, 62, 1, "hit centre"},
    {"sprite/enemy/106.bmp", 29, 21, 42, 3, "hit centre"},
    {"sprite/enemy/107.bmp", 29, 36, 72, 1, "hit centre"},
    {"sprite/enemy/201.bmp", 11, 12, 24, 1, "hit centre"},
    {"sprite/enemy/202.bmp", 15, 16, 33, 3, "hit centre"},
    {"sprite/enemy/205.bmp", 26, 40, 80, 1, "hit centre"},
    {"sprite/enemy/206.bmp", 14, 25, 50, 2, "hit centre"},
    {"sprite/enemy/207.bmp", 21, 17, 34, 1, "hit centre"},
    {"sprite/enemy/208.bmp", 13, 21, 42, 1, "hit centre"},
    {"sprite/enemy/209.bmp", 21, 27, 54, 1, "hit centre"},
    {"sprite/enemy/210.bmp", 16, 26, 52, 2, "hit centre"},
    {"sprite/enemy/211.bmp", 36, 36, 72, 1, "hit centre"},
    {"sprite/bg/s2_h1.bmp", 114, 47, 144, 1, "hit centre"},
    {"sprite/bg/s2_h2.bmp", 68, 52, 98, 1, "hit centre"},
    // Stage-1 boss: hit centre, gun ports, nose cluster.
    {"sprite/enemy/boss/b1.bmp", 55, 55, 0, 1, "hit centre"},
    {"sprite/enemy/boss/b1.bmp", 65, 35, 0, 1, "upper muzzle"},
    {"sprite/enemy/boss/b1.bmp", 65, 76, 0, 1, "lower muzzle"},
    {"sprite/enemy/boss/b1.bmp", 3, 52, 0, 1, "nose cluster"},
    // The gun mounts under the four guns.
    {"sprite/enemy/boss/b1.bmp", 35, 17, 0, 1, "upper front gun mount"},
    {"sprite/enemy/boss/b1.bmp", 88, 93, 0, 1, "lower rear gun mount"},
    // Stage-2 boss: hit centre and its six muzzles.
    {"sprite/enemy/boss/b2.bmp", 58, 64, 0, 1, "hit centre"},
    {"sprite/enemy/boss/b2.bmp", 12, 62, 0, 1, "front gun"},
    {"sprite/enemy/boss/b2.bmp", 107, 62, 0, 1, "core"},
    {"sprite/enemy/boss/b2.bmp", 44, 12, 0, 1, "upper pod"},
    {"sprite/enemy/boss/b2.bmp", 44, 113, 0, 1, "lower pod"},
    {"sprite/enemy/boss/b2.bmp", 65, 35, 0, 1, "upper cluster"},
    {"sprite/enemy/boss/b2.bmp", 65, 90, 0, 1, "lower cluster"},
    // Boss parts: hit centres and muzzles.
    {"sprite/enemy/boss/bp101.bmp", 16, 17, 34, 4, "gun hit centre"},
    {"sprite/enemy/boss/bp101.bmp", 8, 11, 34, 4, "gun upper barrel"},
    {"sprite/enemy/boss/bp101.bmp", 8, 17, 34, 4, "gun middle barrel"},
    {"sprite/enemy/boss/bp101.bmp", 8, 23, 34, 4, "gun lower barrel"},
    {"sprite/enemy/boss/bp102.bmp", 33, 36, 72, 4, "pod hit centre"},
    {"sprite/enemy/boss/bp102.bmp", 28, 60, 72, 4, "pod emitter (-50, +240)"},
    {"sprite/enemy/boss/bp102.bmp", 57, 31, 72, 4, "pod emitter (+240, -50)"},
    {"sprite/enemy/boss/bp102.bmp", 19, 15, 72, 4, "pod emitter (-140, -210)"},
    {"sprite/enemy/boss/bp201.bmp", 27, 17, 0, 1, "turret hit centre"},
    {"sprite/enemy/boss/bp201.bmp", 19, 16, 0, 1, "turret muzzle"},
    {"sprite/enemy/boss/bep201.bmp", 32, 26, 53, 4, "platform under the turret"},
    // Shot and missile boxes.
    {"sprite/pbullet.bmp", 6, 8, 0, 1, "shot centre"},
    {"sprite/pmissile.bmp", 8, 3, 10, 3, "missile body"},
    // Each enemy bullet is drawn where the ship's test looks: the cell centre.
    {"sprite/ebullet.bmp", 3, 3, 6, 8, "bullet centre"},
};

void PrintTo(const Point& p, std::ostream* os) {
    *os << p.path << " " << p.what;
}

class AssetGeometry : public ::testing::TestWithParam<Point> {};

TEST_P(AssetGeometry, PointIsDrawnInEveryCell) {
    const Point& p = GetParam();
    Picture pic(p.path);
    ASSERT_TRUE(pic.ok()) << p.path;
    for (int n = 0; n < p.cells; ++n) {
        int y = p.y + n * p.cellH;
        ASSERT_LT(y, pic.h()) << p.path;
        EXPECT_FALSE(pic.at(p.x, y).key())
            << p.path << " " << p.what << " is transparent in cell " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, AssetGeometry, ::testing::ValuesIn(kDrawnPoints),
                         [](const auto& tp) {
                             return caseName(std::string(tp.param.path) + "_" + tp.param.what);
                         });

// ---------------------------------------------------------------------------
// Screens and HUD pieces fit where the game draws them.

TEST(AssetScreens, CaptionsFitTheirPlacesOnScreen) {
    struct Place {
        const char* path;
        int x, y;
    };
    const Place places[] = {
        {"font/credits.bmp", 12, 65},     {"font/control.bmp", 300, 12},
        {"font/loading.bmp", 12, 130},    {"font/gameover.bmp", 151, 54},
        {"font/continue.bmp", 170, 50},   {"font/hit.bmp", 260, 83},
        {"sprite/hitgauge.bmp", 252, 12}, {"sprite/bosslife.bmp", 285, 33},
        {"sprite/rest.bmp", 304, 26},     {"sprite/bombleft.bmp", 7, 24},
    };
    for (const Place& pl : places) {
        Picture pic(pl.path);
        ASSERT_TRUE(pic.ok()) << pl.path;
        EXPECT_LE(pl.x + pic.w(), 320) << pl.path;
        EXPECT_LE(pl.y + pic.h(), 240) << pl.path;
    }
    // The credits caption ends before the credit digit at y 165.
    Picture credits("font/credits.bmp");
    EXPECT_LE(65 + credits.h(), 165);
    // The hit caption stays in the column of the large digits and clear of the score.
    Picture hit("font/hit.bmp");
    EXPECT_LE(260 + hit.w(), 305);
}

TEST(AssetScreens, ControlHelpHasTextInEachBand) {
    Picture help("font/control.bmp");
    ASSERT_TRUE(help.ok());
    const int bands[3][2] = {{0, 49}, {49, 46}, {95, 48}};
    for (const auto& b : bands)
        EXPECT_LT(help.keyCount(0, b[0], help.w(), b[1]), help.w() * b[1] * 9 / 10)
            << "band at row " << b[0] << " is nearly empty";
}

TEST(AssetScreens, GaugeFramesLeaveRoomForTheirBars) {
    // Hit gauge: the bar fills 40 x 7 pixels at (4, 6) inside the frame.
    Picture gauge("sprite/hitgauge.bmp");
    ASSERT_TRUE(gauge.ok());
    EXPECT_GE(gauge.w(), 44);
    EXPECT_GE(gauge.h(), 13);
    // Boss life: the bar fills columns 5..10; its top starts at row 2 of the top cap.
    // The body piece must be open there, or its first copy would hide the top cap.
    Picture life("sprite/bosslife.bmp");
    ASSERT_TRUE(life.ok());
    EXPECT_EQ(life.keyCount(5, 4, 6, 4), 24) << "body piece covers the bar's column";
    EXPECT_EQ(life.keyCount(5, 2, 6, 2), 12) << "top cap covers the bar's top";
    EXPECT_LT(life.keyCount(5, 0, 6, 2), 12) << "top cap has no top edge";
    EXPECT_LT(life.keyCount(5, 9, 6, 3), 18) << "bottom cap has no bottom edge";
}

TEST(AssetScreens, TitleKeepsCreditAndHelpAreasDark) {
    Picture title("title.png");
    ASSERT_TRUE(title.ok());
    EXPECT_LT(title.meanLuma(12, 65, 16, 110), 50.0) << "behind the credits";
    EXPECT_LT(title.meanLuma(300, 12, 20, 143), 50.0) << "behind the control help";
}

TEST(AssetScreens, EnemyBulletKindsDiffer) {
    Picture b("sprite/ebullet.bmp");
    ASSERT_TRUE(b.ok());
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j) {
            int diff = 0;
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x) {
                    Rgb p = b.at(x, i * 6 + y), q = b.at(x, j * 6 + y);
                    diff += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
                }
            EXPECT_GT(diff, 600) << "bullet kinds " << i << " and " << j << " look alike";
        }
}

// ---------------------------------------------------------------------------
// Scenery: every slice is 205 x 240 and opaque; the last slice of each stage
// joins itself with no more of a jump than between two neighbouring columns.

struct StageCase {
    int stage, slices;
};

void PrintTo(const StageCase& c, std::ostream* os) {
    *os << "stage " << c.stage;
}

class AssetScenery : public ::testing::TestWithParam<StageCase> {};

double columnDiff(const Picture& a, int ax, const Picture& b, int bx) {
    double sum = 0;
    for (int y = 0; y < 240; ++y) {
        Rgb p = a.at(ax, y), q = b.at(bx, y);
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
    return sum / 240;
}

TEST_P(AssetScenery, SlicesAreOpaqueAndJoin) {
    const StageCase& sc = GetParam();
    std::vector<std::unique_ptr<Picture>> slices;
    for (int i = 0; i < sc.slices; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "bg/s%d/st_%d_%02d.png", sc.stage, sc.stage, i);
        slices.push_back(std::make_unique<Picture>(name));
        ASSERT_TRUE(slices.back()->ok()) << name;
        EXPECT_EQ(slices.back()->w(), 205) << name;
        EXPECT_EQ(slices.back()->h(), 240) << name;
        EXPECT_EQ(slices.back()->keyCount(0, 0, 205, 240), 0) << name;
    }
    // Slices are cut from one panorama, so the join between the last two
    // slices is a true neighbour pair; the last slice followed by a copy of
    // itself must join no worse than that, and its right edge must match the
    // right edge before it (the scenery has settled into its repeat).
    const Picture& last = *slices.back();
    const Picture& before = *slices[slices.size() - 2];
    double realJoin = columnDiff(before, 204, last, 0);
    EXPECT_LE(columnDiff(last, 204, last, 0), realJoin * 1.5 + 12.0)
        << "last slice does not join itself";
    EXPECT_LE(columnDiff(before, 204, last, 204), 24.0)
        << "scenery has not settled into its repeat";
}

INSTANTIATE_TEST_SUITE_P(Stages, AssetScenery,
                         ::testing::Values(StageCase{1, 15}, StageCase{2, 17}),
                         [](const auto& tp) { return "Stage" + std::to_string(tp.param.stage); });

TEST(AssetScenery, StagesLookDifferent) {
    Picture a("bg/s1/st_1_07.png"), b("bg/s2/st_2_07.png");
    ASSERT_TRUE(a.ok() && b.ok());
    double diff = 0;
    for (int x = 0; x < 205; x += 5) diff += columnDiff(a, x, b, x);
    EXPECT_GT(diff / 41, 60.0);
}

// ---------------------------------------------------------------------------
// The scenery is the backdrop, not the action: enemy bullets must stand out on
// it. Measured against the bullet picture's own colours, so a change to the
// bullets is measured too.

// A scenery colour closer than this (straight-line RGB distance) to a bullet
// colour is hard to tell from the bullet at a glance; a few such pixels in a
// stage, here and there, do no harm.
constexpr double kNearBullet = 60;
constexpr double kMostNearBullet = 0.0005;

int luma(const Rgb& c) {
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

double distance(const Rgb& a, const Rgb& b) {
    return std::sqrt(static_cast<double>((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                                         (a.b - b.b) * (a.b - b.b)));
}

// Every colour a bullet is drawn in, apart from its near-black rim.
std::vector<Rgb> bulletColours() {
    Picture b("sprite/ebullet.bmp");
    std::vector<Rgb> out;
    if (!b.ok())
        return out;
    for (int y = 0; y < b.h(); ++y)
        for (int x = 0; x < b.w(); ++x) {
            Rgb c = b.at(x, y);
            if (c.key() || luma(c) < 40)
                continue;
            bool seen = std::any_of(out.begin(), out.end(),
                                    [&](const Rgb& o) { return distance(o, c) == 0; });
            if (!seen)
                out.push_back(c);
        }
    return out;
}

std::vector<std::unique_ptr<Picture>> stageSlices(int stage, int slices) {
    std::vector<std::unique_ptr<Picture>> out;
    for (int i = 0; i < slices; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "bg/s%d/st_%d_%02d.png", stage, stage, i);
        out.push_back(std::make_unique<Picture>(name));
    }
    return out;
}

// How far (straight-line RGB distance) each of a stage's scenery pixels lies
// from the nearest bullet colour.
std::vector<double> bulletDistances(int stage, int slices, const std::vector<Rgb>& bullets) {
    std::vector<double> out;
    for (const auto& s : stageSlices(stage, slices)) {
        if (!s->ok())
            return {};
        for (int y = 0; y < s->h(); ++y)
            for (int x = 0; x < s->w(); ++x) {
                Rgb c = s->at(x, y);
                double nearest = 1e9;
                for (const Rgb& b : bullets) nearest = std::min(nearest, distance(b, c));
                out.push_back(nearest);
            }
    }
    return out;
}

double shareWithin(const std::vector<double>& distances, double radius) {
    auto near = std::count_if(distances.begin(), distances.end(),
                              [radius](double d) { return d < radius; });
    return static_cast<double>(near) / static_cast<double>(distances.size());
}

TEST(AssetScenery, BulletColoursStandOutOnBothStages) {
    const std::vector<Rgb> bullets = bulletColours();
    ASSERT_GE(bullets.size(), 8u);
    const std::vector<double> stage1 = bulletDistances(1, 15, bullets);
    const std::vector<double> stage2 = bulletDistances(2, 17, bullets);
    ASSERT_FALSE(stage1.empty() || stage2.empty());
    for (double radius : {kNearBullet, 100.0})
        std::printf(
            "scenery pixels within %.0f of a bullet colour: stage 1 %.3f %%, stage 2 %.3f %%\n",
            radius, shareWithin(stage1, radius) * 100, shareWithin(stage2, radius) * 100);
    EXPECT_LE(shareWithin(stage1, kNearBullet), kMostNearBullet)
        << "stage 1's scenery borrows the bullets' colours";
    EXPECT_LE(shareWithin(stage2, kNearBullet), kMostNearBullet)
        << "stage 2's scenery borrows the bullets' colours";
    EXPECT_LE(shareWithin(stage2, kNearBullet), shareWithin(stage1, kNearBullet))
        << "bullets are harder to read on stage 2 than on stage 1";
}

// A bullet is a small hot blob in a dark rim; a speck of scenery no bigger
// than that (up to 4 x 4), brighter by 32 luma levels or more than everything
// around it, reads as one. Gives the top-left corners of such specks.
std::vector<std::pair<int, int>> bulletLikeSpecks(const Picture& p) {
    const int w = p.w(), h = p.h();
    std::vector<int> l(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) l[static_cast<std::size_t>(y * w + x)] = luma(p.at(x, y));
    auto at = [&](int x, int y) { return l[static_cast<std::size_t>(y * w + x)]; };
    std::vector<std::pair<int, int>> specks;
    for (int size = 1; size <= 4; ++size)
        for (int y = 1; y + size < h; ++y)
            for (int x = 1; x + size < w; ++x) {
                int inner = 255, outer = 0;
                for (int j = -1; j <= size; ++j)
                    for (int i = -1; i <= size; ++i) {
                        bool border = i < 0 || j < 0 || i == size || j == size;
                        if (border)
                            outer = std::max(outer, at(x + i, y + j));
                        else
                            inner = std::min(inner, at(x + i, y + j));
                    }
                if (inner - outer >= 32)
                    specks.emplace_back(x, y);
            }
    return specks;
}

TEST(AssetScenery, NoBulletSizedBrightSpecksOnStage2) {
    const auto slices = stageSlices(2, 17);
    for (std::size_t i = 0; i < slices.size(); ++i) {
        ASSERT_TRUE(slices[i]->ok());
        const auto specks = bulletLikeSpecks(*slices[i]);
        EXPECT_TRUE(specks.empty())
            << specks.size() << " specks on slice " << i << ", the first at ("
            << specks.front().first << ", " << specks.front().second << ")";
    }
}

// The ground structures and ground enemies of stage 2 stay readable on its
// deck: each body is on average at least 15 luma levels brighter than even
// the brightest stretch of scenery (most of the deck is far darker still).
struct GroundCase {
    const char* path;
};

void PrintTo(const GroundCase& c, std::ostream* os) {
    *os << c.path;
}

class AssetGroundContrast : public ::testing::TestWithParam<GroundCase> {};

const GroundCase kStage2Ground[] = {
    {"sprite/bg/s2_h1.bmp"},  {"sprite/bg/s2_h2.bmp"},  {"sprite/enemy/201.bmp"},
    {"sprite/enemy/202.bmp"}, {"sprite/enemy/206.bmp"}, {"sprite/enemy/208.bmp"},
    {"sprite/enemy/209.bmp"}, {"sprite/enemy/210.bmp"}, {"sprite/enemy/211.bmp"},
};

// The mean brightness of the brightest 41 x 40 patch of stage 2's scenery.
double brightestDeckPatch() {
    double best = 0;
    for (const auto& s : stageSlices(2, 17)) {
        if (!s->ok())
            return 255;
        for (int y = 0; y + 40 <= s->h(); y += 20)
            for (int x = 0; x + 41 <= s->w(); x += 41)
                best = std::max(best, s->meanLuma(x, y, 41, 40));
    }
    return best;
}

TEST_P(AssetGroundContrast, StandsOutOnTheDeck) {
    static const double deck = brightestDeckPatch();
    Picture p(GetParam().path);
    ASSERT_TRUE(p.ok());
    double sum = 0;
    int n = 0;
    for (int y = 0; y < p.h(); ++y)
        for (int x = 0; x < p.w(); ++x) {
            Rgb c = p.at(x, y);
            if (c.key() || luma(c) < 30)  // the outline is not the body
                continue;
            sum += luma(c);
            ++n;
        }
    ASSERT_GT(n, 0);
    std::printf("%s: body %.1f, brightest deck patch %.1f\n", GetParam().path, sum / n, deck);
    EXPECT_GE(sum / n - deck, 15.0);
}

INSTANTIATE_TEST_SUITE_P(Stage2, AssetGroundContrast, ::testing::ValuesIn(kStage2Ground),
                         [](const auto& tp) { return caseName(tp.param.path); });

// ---------------------------------------------------------------------------
// Sounds: loaded by the mixer as the game does; mono 22050 Hz 16-bit, short,
// at the peak and average level of the loudness plan, silent at both ends;
// and the plan's order holds between the sounds as generated.

struct SoundCase {
    const char* name;
    double maxSeconds;
};

const SoundCase kSounds[] = {
    {"coin", 0.6},    {"countdown", 0.4}, {"blast", 1.0},  {"boom1", 1.0},  {"boom2", 1.0},
    {"missile", 0.8}, {"spark1", 0.2},    {"spark2", 0.2}, {"shot1", 0.25}, {"shot2", 0.25},
};

void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name;
}

// A generated sound's samples; empty (with a failure) when the file is not
// RIFF PCM mono 22050 Hz 16-bit with a plain 44-byte header.
std::vector<int> readSound(const std::string& name) {
    const std::string path = kDir + "/sounds/" + name + "-au.wav";
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)),
                                 std::istreambuf_iterator<char>());
    std::vector<int> s;
    if (b.size() <= 44u) {
        ADD_FAILURE() << path << " is missing or empty";
        return s;
    }
    auto u16 = [&](std::size_t i) { return b[i] | (b[i + 1] << 8); };
    auto u32 = [&](std::size_t i) { return static_cast<unsigned>(u16(i) | (u16(i + 2) << 16)); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << path;
    EXPECT_EQ(u16(20), 1) << path << ": PCM";
    EXPECT_EQ(u16(22), 1) << path << ": mono";
    EXPECT_EQ(u32(24), 22050u) << path;
    EXPECT_EQ(u16(34), 16) << path;
    if (u32(40) != b.size() - 44) {
        ADD_FAILURE() << path << ": data size " << u32(40) << " for " << b.size() - 44 << " bytes";
        return s;
    }
    s.resize((b.size() - 44) / 2);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<short>(u16(44 + 2 * i));
    return s;
}

double dbfs(double level) {
    return 20.0 * std::log10(std::max(level, 1e-9) / 32768.0);
}

// The RMS level over the whole sound, as `sox -n stats` reports it.
double averageDb(const std::vector<int>& s) {
    double sum = 0;
    for (int x : s) sum += static_cast<double>(x) * x;
    return dbfs(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(s.size(), 1))));
}

const soundplan::Level* planned(const std::string& name) {
    for (const soundplan::Level& level : soundplan::kLevels) {
        if (name == level.name)
            return &level;
    }
    return nullptr;
}

class AssetSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(AssetSound, LoadsAndIsClean) {
    const SoundCase& c = GetParam();
    std::string path = kDir + "/sounds/" + c.name + "-au.wav";
    // The game loads its sounds through the mixer, so the mixer must load each one.
    ASSERT_TRUE(AssetEnv::audio_) << "the mixer did not open: " << AssetEnv::audioError_;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    ASSERT_NE(chunk, nullptr) << path << ": " << Mix_GetError();
    EXPECT_GT(chunk->alen, 0u);
    Mix_FreeChunk(chunk);
    const std::vector<int> s = readSound(c.name);
    ASSERT_FALSE(s.empty());
    const std::size_t n = s.size();
    int peak = 0;
    for (int x : s) peak = std::max(peak, std::abs(x));
    EXPECT_LE(static_cast<double>(n) / 22050.0, c.maxSeconds) << c.name << " is too long";
    EXPECT_GE(static_cast<double>(n) / 22050.0, 0.03) << c.name << " is too short to hear";

    const soundplan::Level* plan = planned(c.name);
    ASSERT_NE(plan, nullptr) << c.name << " has no row in the loudness plan";
    EXPECT_NEAR(dbfs(peak), plan->peakDb, 0.1) << c.name << "'s peak is off the plan";
    EXPECT_NEAR(averageDb(s), plan->averageDb, soundplan::kAverageToleranceDb)
        << c.name << "'s average level is off the plan";

    // No click: the sound rises from silence and falls back to it. Its first and
    // last millisecond stay well under its peak, and the very ends are silent.
    const std::size_t ms = 22;
    int startLevel = 0, endLevel = 0;
    for (std::size_t i = 0; i < ms; ++i) {
        startLevel = std::max(startLevel, std::abs(s[i]));
        endLevel = std::max(endLevel, std::abs(s[n - 1 - i]));
    }
    EXPECT_LT(startLevel, peak / 3) << c.name << " clicks at the start";
    EXPECT_LT(endLevel, peak / 3) << c.name << " clicks at the end";
    EXPECT_LT(std::abs(s.front()), 100) << c.name << " clicks at the start";
    EXPECT_LT(std::abs(s.back()), 100) << c.name << " clicks at the end";
}

// The loudness order as generated: every event above the volley, every
// explosion at least 9 dB above it on average, the hit sparks under it.
TEST(AssetSoundPlan, EventsOnTopVolleyUnderExplosionsSparksUnderVolley) {
    using soundplan::Role;
    const double volley = averageDb(readSound("shot1"));
    for (const soundplan::Level& level : soundplan::kLevels) {
        const double average = averageDb(readSound(level.name));
        switch (level.role) {
            case Role::Explosion:
                EXPECT_GE(average - volley, soundplan::kVolleyUnderExplosionsDb)
                    << level.name << " is not far enough above the volley";
                break;
            case Role::Event:
                EXPECT_GT(average, volley + 6.0)
                    << level.name << " does not stand above the volley";
                break;
            case Role::Spark:
                EXPECT_LT(average, volley) << level.name << " is not under the volley";
                break;
            case Role::Volley:
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, AssetSound, ::testing::ValuesIn(kSounds),
                         [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
