// The screens around the game, drawn on a 320 x 240 picture like the game's own: the
// high-score table, the initials entry and the attract mode's "insert coin". Their text is
// turned a quarter turn clockwise as all of the game's text is, so it reads upright in the
// upright presentations and turns with the rest in the wide one.
#pragma once

#include <SDL_surface.h>

#include <array>
#include <string>
#include <vector>

#include "gfx/draw.h"

namespace arcwing {

class InitialsEntry;
class ScoreTable;

// The characters of the glyph pictures, in cell order (the generator draws them so).
inline constexpr char kArcadeGlyphs[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.-:!";

enum class ArcadePicture : int {
    Glyphs,        // small glyphs, cells 9 across x 7 along
    GoldGlyphs,    // the same in gold, for the newest entry
    LargeGlyphs,   // cells 18 across x 14 along, for the initials being chosen
    HighScores,    // "HIGH SCORES"
    NewHighScore,  // "NEW HIGH SCORE!"
    InsertCoin,    // "INSERT COIN"
    Backdrop,      // opaque 320 x 240
    Count
};
inline constexpr int kArcadePictureCount = static_cast<int>(ArcadePicture::Count);
extern const std::array<const char*, kArcadePictureCount> kArcadePicturePaths;
// The shipped demonstration game played by the attract mode.
inline constexpr const char* kDemoScriptPath = "arcade/demo.input";

// The arcade files among those the game reads that are missing or unreadable.
std::vector<std::string> findUnreadableArcadeAssets();

class ArcadeScreens {
  public:
    ArcadeScreens() = default;
    ~ArcadeScreens();
    ArcadeScreens(const ArcadeScreens&) = delete;
    ArcadeScreens& operator=(const ArcadeScreens&) = delete;

    // Loads the pictures from the asset folder (the working directory), converted to the
    // format (none: as they are). False with the first file that failed.
    bool load(SDL_PixelFormat* format, std::string& problem);

    // The table, best first; `highlight` is the place shown in gold (-1: none). With
    // `unsaved`, a line under it says that scores of this session are not on the disk yet.
    void drawTable(Canvas& canvas, const ScoreTable& table, int highlight, bool unsaved = false);
    // The initials entry for a score that takes `place`; `frame` makes the cursor blink.
    void drawEntry(Canvas& canvas, const InitialsEntry& entry, long score, int place, long frame);
    // "INSERT COIN" over whatever is on the picture.
    void drawInsertCoin(Canvas& canvas);

  private:
    SDL_Surface* picture(ArcadePicture which) const { return pictures_[static_cast<int>(which)]; }
    // A line of text at reader position (x, y) of the upright 240 x 320 page.
    void text(Canvas& canvas, ArcadePicture font, int x, int y, const std::string& line);
    void centredText(Canvas& canvas, ArcadePicture font, int y, const std::string& line);
    void centredCaption(Canvas& canvas, ArcadePicture caption, int y);

    std::array<SDL_Surface*, kArcadePictureCount> pictures_{};
};

}  // namespace arcwing
