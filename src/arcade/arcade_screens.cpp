// Drawing the table, the initials entry and "insert coin".
#include "arcade/arcade_screens.h"

#include <cstdio>
#include <cstring>

#include "arcade/initials_entry.h"
#include "arcade/score_table.h"
#include "shell/assets.h"

namespace arcwing {

// Indexed by ArcadePicture, so the order must follow that enumeration: two swapped paths would
// still load and then draw the wrong picture. A path left out would still compile and leave a null
// pointer at the end.
const std::array<const char*, kArcadePictureCount> kArcadePicturePaths{
    "arcade/glyphs.bmp",      "arcade/glyphs-gold.bmp",    "arcade/glyphs-large.bmp",
    "arcade/high-scores.bmp", "arcade/new-high-score.bmp", "arcade/insert-coin.bmp",
    "arcade/backdrop.png",
};

namespace {

// The upright page: 240 pixels across, 320 down. A point (x, y) of the page is the screen's
// pixel (319 - y, x): the reader's line runs down the screen, the page's top is at its right.
inline constexpr int kPageWidth = kScreenHeight;

struct GlyphCells {
    int across, along;  // screen pixels: across the line and along it
};
// Gold glyphs share the small cell, so the highlighted row of the table keeps its columns in line
// with the others.
constexpr GlyphCells cellsOf(ArcadePicture font) {
    return font == ArcadePicture::LargeGlyphs ? GlyphCells{18, 14} : GlyphCells{9, 7};
}

// Page rows (reader's y) of each screen's lines.
inline constexpr int kCaptionY = 22;
// Row p starts at 62 + 20p: place 9 covers 242 to 250, clear of the notice at 256. The notice ends
// at 264, clear of "insert coin" at 268, which can share the page with it.
inline constexpr int kTableFirstRowY = 62;
inline constexpr int kTableRowStep = 20;
inline constexpr int kTableNoticeY = 256;
inline constexpr int kInsertCoinY = 268;
inline constexpr int kEntryScoreY = 64;
inline constexpr int kEntryPlaceY = 80;
inline constexpr int kEntryLettersY = 120;
inline constexpr int kEntryLetterStep = 26;
inline constexpr int kEntryHelpY = 182;
inline constexpr int kEntryHelpStep = 14;
inline constexpr int kEntryTimeY = 250;

inline constexpr Rgb kCursorColour{255, 200, 60};

// The cell number is the character's position in kArcadeGlyphs: '0' is 1, 'A' is 11. A character
// without a cell, such as a lower-case letter, becomes the blank cell 0. '\0' is tested apart
// because strchr finds the terminator too, which would give a cell past the last one.
int glyphIndex(char c) {
    const char* at = std::strchr(kArcadeGlyphs, c);
    return c != '\0' && at != nullptr ? static_cast<int>(at - kArcadeGlyphs) : 0;
}

// Places count from 0, so 0 gives "1ST" and 9 gives "10TH"; a place outside that range gives an
// empty string.
const char* ordinal(int place) {
    static constexpr std::array<const char*, 10> kPlaces{"1ST", "2ND", "3RD", "4TH", "5TH",
                                                         "6TH", "7TH", "8TH", "9TH", "10TH"};
    return place >= 0 && place < 10 ? kPlaces[place] : "";
}

}  // namespace

std::vector<std::string> findUnreadableArcadeAssets() {
    std::vector<std::string> bad;
    for (const char* path : kArcadePicturePaths) {
        SDL_Surface* picture = loadPicture(path, false, nullptr);
        if (picture == nullptr) {
            bad.emplace_back(path);
        }
        // SDL_FreeSurface ignores null, so a failed load needs no branch of its own.
        SDL_FreeSurface(picture);
    }
    // Only opening is tried here; the script is parsed in Cabinet::open.
    if (FILE* file = std::fopen(kDemoScriptPath, "rb")) {
        std::fclose(file);
    } else {
        bad.emplace_back(kDemoScriptPath);
    }
    return bad;
}

// The surfaces belong to this object, and copying is deleted so that no two objects free the same
// ones. Slots never loaded are null, which SDL ignores.
ArcadeScreens::~ArcadeScreens() {
    for (SDL_Surface* picture : pictures_) SDL_FreeSurface(picture);
}

bool ArcadeScreens::load(SDL_PixelFormat* format, std::string& problem) {
    for (int i = 0; i < kArcadePictureCount; ++i) {
        const bool keyed = static_cast<ArcadePicture>(i) != ArcadePicture::Backdrop;
        // Freeing the old picture lets load run again without leaking. The slot is overwritten at
        // once, with null on failure, so the destructor never meets a freed pointer.
        SDL_FreeSurface(pictures_[i]);
        pictures_[i] = loadPicture(kArcadePicturePaths[i], keyed, format);
        if (pictures_[i] == nullptr) {
            problem = std::string("cannot read ") + kArcadePicturePaths[i];
            return false;
        }
    }
    return true;
}

void ArcadeScreens::text(Canvas& canvas, ArcadePicture font, int x, int y,
                         const std::string& line) {
    const GlyphCells cells = cellsOf(font);
    SDL_Surface* glyphs = picture(font);
    // The line's top on the page is its right edge on the screen, so the cell's left edge lies a
    // cell's width further left: a small line at y = 22 starts at 320 - 22 - 9 = 289 and covers
    // 289 to 297.
    const int screenX = kScreenWidth - y - cells.across;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A skipped space still takes its room, because each position is computed from i.
        if (line[i] == ' ') {
            continue;
        }
        // The cells are stacked down the glyph picture, so 'A' in a small font is read from row 11
        // * 7 = 77. The reader's x becomes the screen's y.
        drawImage(canvas, glyphs, 0, glyphIndex(line[i]) * cells.along, screenX,
                  x + static_cast<int>(i) * cells.along, cells.across, cells.along);
    }
}

void ArcadeScreens::centredText(Canvas& canvas, ArcadePicture font, int y,
                                const std::string& line) {
    // "SCORE 100" is 9 * 7 = 63 pixels long and starts at (240 - 63) / 2 = 88. More than 34 small
    // characters would start off the page.
    const int width = static_cast<int>(line.size()) * cellsOf(font).along;
    text(canvas, font, (kPageWidth - width) / 2, y, line);
}

void ArcadeScreens::centredCaption(Canvas& canvas, ArcadePicture caption, int y) {
    SDL_Surface* image = picture(caption);
    // Captions are stored already turned: the image's width is its height on the page, and its
    // height is its length along the line.
    drawWhole(canvas, image, kScreenWidth - y - imageWidth(image),
              (kPageWidth - imageHeight(image)) / 2);
}

void ArcadeScreens::drawInsertCoin(Canvas& canvas) {
    centredCaption(canvas, ArcadePicture::InsertCoin, kInsertCoinY);
}

void ArcadeScreens::drawTable(Canvas& canvas, const ScoreTable& table, int highlight,
                              bool unsaved) {
    drawWhole(canvas, picture(ArcadePicture::Backdrop), 0, 0);
    centredCaption(canvas, ArcadePicture::HighScores, kCaptionY);
    const std::vector<ScoreEntry>& entries = table.entries();
    // The loop runs over all places, not over the entries, so a short table is filled up with
    // placeholder rows.
    for (int place = 0; place < ScoreTable::kEntries; ++place) {
        char line[64];
        if (place < static_cast<int>(entries.size())) {
            const ScoreEntry& e = entries[place];
            std::snprintf(line, sizeof line, "%-4s %s %8ld %s", ordinal(place), e.initials.c_str(),
                          e.score, e.date.c_str());
        } else {
            // The padding makes this row 28 characters, as long as one with three initials, a
            // score of up to eight digits and a ten-character date. Each line is centred by its
            // own length, so a shorter row would shift its columns.
            std::snprintf(line, sizeof line, "%-4s ... %8s %10s", ordinal(place), "-", "");
        }
        centredText(canvas, place == highlight ? ArcadePicture::GoldGlyphs : ArcadePicture::Glyphs,
                    kTableFirstRowY + place * kTableRowStep, line);
    }
    if (unsaved) {
        centredText(canvas, ArcadePicture::GoldGlyphs, kTableNoticeY, "NOT SAVED - WILL RETRY");
    }
}

void ArcadeScreens::drawEntry(Canvas& canvas, const InitialsEntry& entry, long score, int place,
                              long frame) {
    drawWhole(canvas, picture(ArcadePicture::Backdrop), 0, 0);
    centredCaption(canvas, ArcadePicture::NewHighScore, kCaptionY);
    char line[64];
    std::snprintf(line, sizeof line, "SCORE %ld", score);
    centredText(canvas, ArcadePicture::GoldGlyphs, kEntryScoreY, line);
    std::snprintf(line, sizeof line, "%s PLACE", ordinal(place));
    centredText(canvas, ArcadePicture::Glyphs, kEntryPlaceY, line);

    const GlyphCells large = cellsOf(ArcadePicture::LargeGlyphs);
    // The last letter needs only its own width, not a full step. With three slots, for example,
    // the first would start at (240 - 2 * 26 - 14) / 2 = 87 and the last would end 87 pixels from
    // the other edge.
    const int firstX =
        (kPageWidth - (InitialsEntry::kSlots - 1) * kEntryLetterStep - large.along) / 2;
    // Shown for 22 frames and hidden for 10, over and over.
    const bool blinkOn = frame % 32 < 22;  // the letter being chosen blinks
    for (int slot = 0; slot < InitialsEntry::kSlots; ++slot) {
        const int x = firstX + slot * kEntryLetterStep;
        const bool current = slot == entry.slot();
        if (!current || blinkOn) {
            text(canvas, ArcadePicture::LargeGlyphs, x, kEntryLettersY,
                 std::string(1, entry.letter(slot)));
        }
        // The bar stays while the letter blinks, so the chosen slot can be told at any moment. It
        // covers screen columns 178 and 179, two pixels clear of the letter at 182.
        if (current) {
            // A bar under the letter being chosen (below on the page: to the screen's left).
            fillRect(canvas, kScreenWidth - kEntryLettersY - large.across - 4, x + 1, 2,
                     large.along - 2, kCursorColour);
        }
    }
    const char* help[] = {"UP DOWN: LETTER", "FIRE: NEXT  BOMB: BACK", "START: DONE"};
    for (int i = 0; i < 3; ++i) {
        centredText(canvas, ArcadePicture::Glyphs, kEntryHelpY + i * kEntryHelpStep, help[i]);
    }
    // Rounded up at 60 frames a second: 61 frames left show 2, 60 show 1, and 0 appears only when
    // no frame is left.
    std::snprintf(line, sizeof line, "TIME %d", (entry.framesLeft() + 59) / 60);
    centredText(canvas, ArcadePicture::Glyphs, kEntryTimeY, line);
}

}  // namespace arcwing
