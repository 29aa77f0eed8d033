// The desktop's pause overlay and options screen: which picture the window shows over the
// game's, the options screen's keys and pad buttons, and its choices applied to the window,
// the input, the mixer and the settings file. None of it reaches the game: while the options
// screen is open the game is not run at all, and the overlays are drawn on a picture of
// their own.
#pragma once

#include <SDL.h>

#include <array>
#include <string>

#include "arcade/front_end_rules.h"
#include "arcade/options_menu.h"
#include "arcade/overlay_screens.h"
#include "arcade/settings.h"

namespace arcwing {

class DesktopInput;
class DesktopScreen;
class ButtonEvents;
struct Media;

// The options screen opens from the title, with nothing of the arcade's over it.
inline bool optionsMayOpen(const GameView& view) {
    return view.mode == GameMode::Title && view.overlay == ArcadeOverlay::None;
}

// What the window shows besides the game's picture.
struct ShownOver {
    bool playPaused = false;      // play paused: the pause overlay
    bool watchingPaused = false;  // a recording being watched, paused: the same with its keys
    bool title = false;           // the bare title: the options key's line
    int volume = 0;               // the game's own volume
};

class PauseAndOptions {
  public:
    // game: the game's picture; the overlays are drawn on one of the same size and format.
    explicit PauseAndOptions(const SDL_Surface* game);
    ~PauseAndOptions();
    PauseAndOptions(const PauseAndOptions&) = delete;
    PauseAndOptions& operator=(const PauseAndOptions&) = delete;

    // The glyph pictures, from the asset folder. False with the file that failed.
    bool load(std::string& problem);

    void openOptions(const Settings& settings, int maxScale) { menu_.open(settings, maxScale); }
    bool optionsOpen() const { return menu_.isOpen(); }
    const OptionsMenu& menu() const { return menu_; }

    // An event while the options screen is open: arrows, Return, Escape, Delete or the
    // pad's d-pad, stick, A, B, X and start move through it; while an action waits, the key
    // or pad button pressed is bound (Escape keeps it as it was).
    OptionsOutcome handle(const SDL_Event& event);
    // Once per shown frame of the options screen.
    void frame() { menu_.frame(); }

    // The picture to show: `shown` as it is, or with the overlay over it.
    const SDL_Surface* picture(const SDL_Surface* shown, const ShownOver& over,
                               const Bindings& bindings, Presentation presentation);
    // The window's title for what is shown.
    const char* title(const ShownOver& over) const;

  private:
    OptionsMenu menu_;
    OverlayScreens screens_;
    SDL_Surface* picture_ = nullptr;
    std::array<int, 2> stick_{};  // per axis of the left stick: -1, 0 or 1
};

// The mixer's master volume, over the game's own, for a percentage (where SDL_mixer has one:
// 2.6 and later).
void setMasterVolume(const Media& media, int percent);

// Applies one step of the options screen: the window, the input's bindings, the mixer's
// volume, the test sound, and the settings file's lines. False when the window could not be
// opened again (the reason is on standard error).
bool applyOptions(const OptionsOutcome& outcome, const Settings& chosen, Settings& settings,
                  ScreenChoice& choice, DesktopScreen& screen, DesktopInput& input,
                  ButtonEvents& events, const std::string& settingsPath, const Media& media);

}  // namespace arcwing
