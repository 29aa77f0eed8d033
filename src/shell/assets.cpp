// Asset tables and loading.
#include "shell/assets.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace arcwing {

// Maps picture and sound slots to file paths, and fills, refills and empties the SDL surfaces and
// mixer chunks held in Media. The path tables are positional: an entry's place is its slot number.
// Start-up runs loadPlaceholderSlices and loadFixedMedia, each stage then runs loadStageMedia, and
// releaseMedia empties the slots. Pictures pass through loadPicture into replace, which frees what
// the slot held. loadFixedMedia stores whether pictures are converted, and later stage loads read
// that choice through screenFormat. findUnreadableAssets walks the same tables with the same
// picture reader but keeps nothing it loads.
const std::array<const char*, kImageCount> kImagePaths{
    "font/control.bmp",    "font/credits.bmp",    "font/numeral.bmp",  "font/large_numeral.bmp",
    "font/loading.bmp",    "sprite/ebullet.bmp",  "sprite/boom1.bmp",  "sprite/boom2.bmp",
    "sprite/pbullet.bmp",  "sprite/pmissile.bmp", "sprite/p1.bmp",     "sprite/shield.bmp",
    "sprite/spark.bmp",    "sprite/hitgauge.bmp", "font/hit.bmp",      "sprite/rest.bmp",
    "sprite/bombleft.bmp", "sprite/bosslife.bmp", "font/continue.bmp", "font/gameover.bmp",
    "sprite/rubble.bmp",   "sprite/blast.bmp",    "title.png",
};

// loadFixedMedia loads entry i into media.sounds[i], so the order here has to follow the Sound
// enum.
const std::array<const char*, kSoundCount> kSoundPaths{
    "sounds/coin-au.wav",   "sounds/countdown-au.wav", "sounds/blast-au.wav",
    "sounds/boom1-au.wav",  "sounds/boom2-au.wav",     "sounds/missile-au.wav",
    "sounds/spark1-au.wav", "sounds/spark2-au.wav",    "sounds/shot1-au.wav",
    "sounds/shot2-au.wav",
};

namespace {

// What each stage puts into the stage picture slots. Slots 0-13 enemies, 14-16 attachments,
// 17-30 the flash pictures of slots 0-13, 31-33 the boss and its parts, 34-35 the stage-2
// ground structures, 36-40 the flash pictures of slots 31-35. An empty entry keeps whatever
// the slot held before.
struct StageImageRow {
    const char* stage1;
    const char* stage2;
};
// Rows are found by position alone, so a row added or dropped in the middle shifts those after it.
// A flash picture sits 17 slots after its enemy (201.bmp in slot 5, 201-f.bmp in slot 22) and 5
// slots after its boss part or ground structure (b1.bmp in 31, b1-f.bmp in 36).
inline constexpr std::array<StageImageRow, kStageImageSlots> kStageImages{{
    {"sprite/enemy/101.bmp", nullptr},                                   // 0
    {nullptr, "sprite/enemy/102.bmp"},                                   // 1
    {"sprite/enemy/105.bmp", nullptr},                                   // 2
    {nullptr, "sprite/enemy/106.bmp"},                                   // 3
    {nullptr, "sprite/enemy/107.bmp"},                                   // 4
    {"sprite/enemy/201.bmp", "sprite/enemy/201.bmp"},                    // 5
    {"sprite/enemy/202.bmp", "sprite/enemy/202.bmp"},                    // 6
    {"sprite/enemy/205.bmp", nullptr},                                   // 7
    {"sprite/enemy/206.bmp", nullptr},                                   // 8
    {"sprite/enemy/207.bmp", "sprite/enemy/207.bmp"},                    // 9
    {nullptr, "sprite/enemy/208.bmp"},                                   // 10
    {nullptr, "sprite/enemy/209.bmp"},                                   // 11
    {nullptr, "sprite/enemy/210.bmp"},                                   // 12
    {nullptr, "sprite/enemy/211.bmp"},                                   // 13
    {nullptr, "sprite/enemy/ep01.bmp"},                                  // 14
    {nullptr, "sprite/enemy/ep02.bmp"},                                  // 15
    {nullptr, "sprite/enemy/boss/bep201.bmp"},                           // 16
    {"sprite/enemy/101-f.bmp", nullptr},                                 // 17
    {nullptr, "sprite/enemy/102-f.bmp"},                                 // 18
    {"sprite/enemy/105-f.bmp", nullptr},                                 // 19
    {nullptr, "sprite/enemy/106-f.bmp"},                                 // 20
    {nullptr, "sprite/enemy/107-f.bmp"},                                 // 21
    {"sprite/enemy/201-f.bmp", "sprite/enemy/201-f.bmp"},                // 22
    {"sprite/enemy/202-f.bmp", "sprite/enemy/202-f.bmp"},                // 23
    {"sprite/enemy/205-f.bmp", nullptr},                                 // 24
    {"sprite/enemy/206-f.bmp", nullptr},                                 // 25
    {"sprite/enemy/207-f.bmp", "sprite/enemy/207-f.bmp"},                // 26
    {nullptr, "sprite/enemy/208-f.bmp"},                                 // 27
    {nullptr, "sprite/enemy/209-f.bmp"},                                 // 28
    {nullptr, "sprite/enemy/210-f.bmp"},                                 // 29
    {nullptr, "sprite/enemy/211-f.bmp"},                                 // 30
    {"sprite/enemy/boss/b1.bmp", "sprite/enemy/boss/b2.bmp"},            // 31
    {"sprite/enemy/boss/bp101.bmp", "sprite/enemy/boss/bp201.bmp"},      // 32
    {"sprite/enemy/boss/bp102.bmp", nullptr},                            // 33
    {nullptr, "sprite/bg/s2_h1.bmp"},                                    // 34
    {nullptr, "sprite/bg/s2_h2.bmp"},                                    // 35
    {"sprite/enemy/boss/b1-f.bmp", "sprite/enemy/boss/b2-f.bmp"},        // 36
    {"sprite/enemy/boss/bp101-f.bmp", "sprite/enemy/boss/bp201-f.bmp"},  // 37
    {"sprite/enemy/boss/bp102-f.bmp", nullptr},                          // 38
    {nullptr, "sprite/bg/s2_h1-f.bmp"},                                  // 39
    {nullptr, "sprite/bg/s2_h2-f.bmp"},                                  // 40
}};

// Scenery slots: slices 0..14 (stage 1) or 0..16 (stage 2); the last slice repeats in the
// following slots so the view can keep scrolling over it, and the rest hold the placeholder.
struct SliceRow {
    const char* stage1;
    const char* stage2;
};
// In stage 1 the last slice, 14, fills slots 14 to 16 and the placeholder slots 17 to 19. In stage
// 2 slice 16 fills slots 16 to 18 and the placeholder slot 19. Unlike kStageImages, no entry here
// may be null, because allAssetPaths builds a string from each without a check.
inline constexpr std::array<SliceRow, kBackgroundSlots> kSlices{{
    {"bg/s1/st_1_00.png", "bg/s2/st_2_00.png"}, {"bg/s1/st_1_01.png", "bg/s2/st_2_01.png"},
    {"bg/s1/st_1_02.png", "bg/s2/st_2_02.png"}, {"bg/s1/st_1_03.png", "bg/s2/st_2_03.png"},
    {"bg/s1/st_1_04.png", "bg/s2/st_2_04.png"}, {"bg/s1/st_1_05.png", "bg/s2/st_2_05.png"},
    {"bg/s1/st_1_06.png", "bg/s2/st_2_06.png"}, {"bg/s1/st_1_07.png", "bg/s2/st_2_07.png"},
    {"bg/s1/st_1_08.png", "bg/s2/st_2_08.png"}, {"bg/s1/st_1_09.png", "bg/s2/st_2_09.png"},
    {"bg/s1/st_1_10.png", "bg/s2/st_2_10.png"}, {"bg/s1/st_1_11.png", "bg/s2/st_2_11.png"},
    {"bg/s1/st_1_12.png", "bg/s2/st_2_12.png"}, {"bg/s1/st_1_13.png", "bg/s2/st_2_13.png"},
    {"bg/s1/st_1_14.png", "bg/s2/st_2_14.png"}, {"bg/s1/st_1_14.png", "bg/s2/st_2_15.png"},
    {"bg/s1/st_1_14.png", "bg/s2/st_2_16.png"}, {kPlaceholderSlice, "bg/s2/st_2_16.png"},
    {kPlaceholderSlice, "bg/s2/st_2_16.png"},   {kPlaceholderSlice, kPlaceholderSlice},
}};

// The length test comes first so that the pointer to the last four characters cannot fall before
// the start of the string. The match is case-sensitive.
bool isPng(const char* path) {
    const std::size_t length = std::strlen(path);
    return length >= 4 && std::strcmp(path + length - 4, ".png") == 0;
}

// Returns a new surface that the caller must free, or null when the file cannot be opened or
// decoded.
SDL_Surface* readPicture(const char* path) {
    if (isPng(path)) {
        return IMG_Load(path);
    }
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    // The 1 makes SDL close the file itself, whether or not the bitmap loads, so there is nothing
    // to close here.
    return file ? SDL_LoadBMP_RW(file, 1) : nullptr;
}

// The slot takes ownership of the new picture. A null picture empties the slot, which is how
// releaseMedia uses it. The new picture must not be the surface already in the slot, since that
// one is freed first.
void replace(SDL_Surface*& slot, SDL_Surface* picture) {
    if (slot != nullptr) {
        SDL_FreeSurface(slot);
    }
    slot = picture;
}

}  // namespace

// The slot is not range-checked and must be below kStageImageSlots. A stage other than 1 or 2
// gives nullptr, the same answer as a slot the stage leaves alone.
const char* stageImagePath(int stage, int slot) {
    const StageImageRow& row = kStageImages[slot];
    return stage == 1 ? row.stage1 : stage == 2 ? row.stage2 : nullptr;
}

// A stage other than 2 gets the stage 1 scenery, so a valid slot yields a path for whatever stage
// is passed.
const char* backgroundSlicePath(int stage, int slot) {
    const SliceRow& row = kSlices[slot];
    return stage == 2 ? row.stage2 : row.stage1;
}

// Gathers the fixed pictures, the placeholders, each stage's pictures and slices, and the sounds
// last, then drops repeats. Files are named more than once in the tables: st_1_14.png fills three
// slots and enemy/201.bmp serves both stages.
std::vector<std::string> allAssetPaths() {
    std::vector<std::string> paths(kImagePaths.begin(), kImagePaths.end());
    paths.emplace_back(kPlaceholderImage);
    paths.emplace_back(kPlaceholderSlice);
    for (int stage = 1; stage <= 2; ++stage) {
        for (int slot = 0; slot < kStageImageSlots; ++slot) {
            if (const char* path = stageImagePath(stage, slot))
                paths.emplace_back(path);
        }
        for (int slot = 0; slot < kBackgroundSlots; ++slot) {
            paths.emplace_back(backgroundSlicePath(stage, slot));
        }
    }
    paths.insert(paths.end(), kSoundPaths.begin(), kSoundPaths.end());
    std::vector<std::string> unique;
    for (const std::string& path : paths) {
        // Keeps the first occurrence of a path, so the order of gathering survives, which sorting
        // would lose. The search is linear for each path, which suits a list of this size.
        if (std::find(unique.begin(), unique.end(), path) == unique.end()) {
            unique.push_back(path);
        }
    }
    return unique;
}

// Loads each file completely and frees it again, so a file that exists but cannot be decoded is
// reported too. Sounds go through SDL's own WAV reader rather than SDL_mixer, whose loader needs
// an open audio device.
std::vector<std::string> findUnreadableAssets() {
    std::vector<std::string> bad;
    for (const std::string& path : allAssetPaths()) {
        const bool sound = path.size() > 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
        bool readable = false;
        if (sound) {
            SDL_AudioSpec format;
            Uint8* samples = nullptr;
            Uint32 length = 0;
            SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
            if (file != nullptr && SDL_LoadWAV_RW(file, 1, &format, &samples, &length) != nullptr) {
                // A WAV that decodes to no samples counts as unreadable, and so does a picture
                // with no width or height below.
                readable = length > 0;
                SDL_FreeWAV(samples);
            }
        } else if (SDL_Surface* picture = readPicture(path.c_str())) {
            readable = picture->w > 0 && picture->h > 0;
            SDL_FreeSurface(picture);
        }
        if (!readable) {
            bad.push_back(path);
        }
    }
    return bad;
}

// The format pictures are converted to at load: the screen the game draws on, if asked.
SDL_PixelFormat* screenFormat(const Media& media) {
    return media.convertToDisplay && media.canvas.screen != nullptr ? media.canvas.screen->format
                                                                    : nullptr;
}

SDL_Surface* loadPicture(const char* path, bool keyed, SDL_PixelFormat* convertTo) {
    SDL_Surface* picture = readPicture(path);
    if (picture == nullptr) {
        return nullptr;
    }
    if (convertTo != nullptr) {
        // If the conversion fails, the picture is kept in its own format instead of being lost. On
        // success the original is freed, since the converted surface is a separate copy.
        if (SDL_Surface* converted = SDL_ConvertSurface(picture, convertTo, SDL_SWSURFACE)) {
            SDL_FreeSurface(picture);
            picture = converted;
        }
    }
    // Set after the conversion, so that setColourKey works on the surface that is returned.
    if (keyed) {
        setColourKey(picture);
    }
    return picture;
}

// Each slot gets its own copy of the placeholder, because replace frees slots one by one and a
// shared surface would be freed several times. The null format leaves the copies unconverted.
void loadPlaceholderSlices(Media& media) {
    for (SDL_Surface*& slot : media.backgroundSlots) {
        replace(slot, loadPicture(kPlaceholderSlice, false, nullptr));
    }
}

void loadFixedMedia(Media& media, bool toDisplay) {
    // Must be stored before the next line, because screenFormat reads it to decide whether there
    // is a format to convert to.
    media.convertToDisplay = toDisplay;
    SDL_PixelFormat* format = screenFormat(media);
    for (int i = 0; i < kImageCount; ++i) {
        // The title picture is the one fixed picture loaded without a colour key.
        const bool keyed = static_cast<Image>(i) != Image::Title;
        replace(media.images[i], loadPicture(kImagePaths[i], keyed, format));
    }
    for (SDL_Surface*& slot : media.stageImages) {
        replace(slot, loadPicture(kPlaceholderImage, true, format));
    }
    for (int i = 0; i < kSoundCount; ++i) {
        // The old chunk is freed and the slot cleared before audioOpen is looked at, so with audio
        // closed, or a file that does not open, the slot ends up null rather than pointing at
        // freed memory.
        if (media.sounds[i] != nullptr) {
            Mix_FreeChunk(media.sounds[i]);
            media.sounds[i] = nullptr;
        }
        if (media.audioOpen) {
            if (SDL_RWops* file = SDL_RWFromFile(kSoundPaths[i], "rb")) {
                media.sounds[i] = Mix_LoadWAV_RW(file, 1);
            }
        }
    }
}

namespace {

// SDL sets up (and allocates) the copy from a picture onto the screen the first time that
// picture is drawn. Doing it for every picture while the stage loads keeps play itself free
// of allocations. One pixel of each is copied to the corner, which is then put back.
void prepareCopiesToScreen(Media& media) {
    SDL_Surface* screen = media.canvas.screen;
    // The corner is saved and restored as one 16-bit value, so a screen of another pixel size is
    // left alone.
    if (screen == nullptr || !media.canvas.copyPixels || screen->format->BytesPerPixel != 2) {
        return;
    }
    const Uint16 corner = *static_cast<const Uint16*>(screen->pixels);
    // The rectangles are made afresh for each picture because SDL_BlitSurface writes the clipped
    // result back into the target. Empty slots are skipped.
    const auto prepare = [screen](SDL_Surface* picture) {
        if (picture != nullptr) {
            SDL_Rect source{0, 0, 1, 1};
            SDL_Rect target{0, 0, 1, 1};
            SDL_BlitSurface(picture, &source, screen, &target);
        }
    };
    for (SDL_Surface* picture : media.images) prepare(picture);
    for (SDL_Surface* picture : media.stageImages) prepare(picture);
    for (SDL_Surface* picture : media.backgroundSlots) prepare(picture);
    SDL_Rect cornerPixel{0, 0, 1, 1};
    // SDL_FillRect takes a raw pixel value in the screen's format, so the saved corner goes back
    // unchanged without any colour mapping.
    SDL_FillRect(screen, &cornerPixel, corner);
}

}  // namespace

void loadStageMedia(Media& media, int stage) {
    SDL_PixelFormat* format = screenFormat(media);
    for (int slot = 0; slot < kBackgroundSlots; ++slot) {
        // A slice that fails to load leaves its slot null, because the old slice is freed either
        // way.
        replace(media.backgroundSlots[slot],
                loadPicture(backgroundSlicePath(stage, slot), false, format));
    }
    for (int slot = 0; slot < kStageImageSlots; ++slot) {
        if (const char* path = stageImagePath(stage, slot)) {
            // Here a failed load keeps the old picture, unlike the scenery above. Slots without a
            // path are also untouched: after stage 1, stage 2 still has 101.bmp in slot 0.
            if (SDL_Surface* picture = loadPicture(path, true, format)) {
                replace(media.stageImages[slot], picture);
            }
        }
    }
    // Has to come last, since the surfaces loaded above are new and have not yet been copied to
    // the screen.
    prepareCopiesToScreen(media);
}

// Slots are set to null as they are freed, so a second call finds nothing left to free.
void releaseMedia(Media& media) {
    for (SDL_Surface*& slot : media.backgroundSlots) replace(slot, nullptr);
    for (SDL_Surface*& slot : media.images) replace(slot, nullptr);
    for (SDL_Surface*& slot : media.stageImages) replace(slot, nullptr);
    for (Mix_Chunk*& chunk : media.sounds) {
        if (chunk != nullptr)
            Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
}

}  // namespace arcwing
