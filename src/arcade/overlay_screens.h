// The front-end's own screens over the game: the pause overlay, the options screen and the
// title's line naming the options key. Each is drawn on a picture of its own, the game's
// picture dimmed beneath, so the game's picture (and with it every screen hash) is never
// touched. Their text is the arcade screens' font, laid out on a page that reads upright in
// the upright presentations and across the window in the wide one.
#pragma once

#include <SDL_surface.h>

#include <array>
#include <string>
#include <vector>

#include "arcade/bindings.h"
#include "arcade/options_menu.h"
#include "arcade/presentation.h"
#include "gfx/draw.h"

namespace arcwing {

// What the pause overlay says.
struct PauseView {
    std::vector<std::string> legend;  // how to resume, abandon, quit
    int volume = 0;                   // the game's own volume
    int maxVolume = 1;
};

// The pause legend for these bindings: playing, or watching a recording.
std::vector<std::string> pauseLegend(const Bindings& bindings, bool watching);
// The title's line naming how the options screen opens ("O OR RIGHT STICK: OPTIONS").
std::string optionsLegend(const Bindings& bindings);

// A page of text over a picture: (x, y) as the reader sees them, turned onto the picture's
// pixels for the presentation.
class OverlayPage {
  public:
    OverlayPage(SDL_Surface* picture, Presentation presentation);
    int width() const { return width_; }
    int height() const { return height_; }
    // A filled rectangle, in page coordinates.
    void fill(int x, int y, int w, int h, Rgb colour);
    void put(int x, int y, std::uint16_t pixel);
    std::uint16_t colour(Rgb c) const;

  private:
    SDL_Surface* picture_;
    bool turned_;
    int width_, height_;
};

class OverlayScreens {
  public:
    OverlayScreens() = default;
    ~OverlayScreens();
    OverlayScreens(const OverlayScreens&) = delete;
    OverlayScreens& operator=(const OverlayScreens&) = delete;

    // The arcade glyph pictures, from the asset folder (the working directory), in the
    // picture's format. False with the file that failed.
    bool load(SDL_PixelFormat* format, std::string& problem);

    // Each copies the game's picture into `picture` (same size and format) and draws on it.
    void drawPause(SDL_Surface* picture, const SDL_Surface* game, const PauseView& view,
                   Presentation presentation);
    void drawOptions(SDL_Surface* picture, const SDL_Surface* game, const OptionsMenu& menu,
                     Presentation presentation);
    void drawTitleLegend(SDL_Surface* picture, const SDL_Surface* game, const std::string& line,
                         Presentation presentation);

  private:
    enum Font { Small, Gold, Large, kFontCount };
    void text(OverlayPage& page, Font font, int x, int y, const std::string& line);
    void centred(OverlayPage& page, Font font, int y, const std::string& line);
    // Words wrapped to the page's width, centred; the y below the last line.
    int wrapped(OverlayPage& page, Font font, int y, const std::string& words);
    void bar(OverlayPage& page, int x, int y, int cells, int filled);
    void drawControls(OverlayPage& page, const OptionsMenu& menu, int top, int bottom);

    std::array<SDL_Surface*, kFontCount> glyphs_{};
};

}  // namespace arcwing
