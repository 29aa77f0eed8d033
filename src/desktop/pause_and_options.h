// The SDL 2 front-ends' pause overlay and options screen (the desktop program and the page):
// which picture is shown over the game's, the options screen's keys and pad buttons, and its
// choices applied to the picture, the input, the mixer and the settings file. None of it
// reaches the game: while the options screen is open the game is not run at all, and the
// overlays are drawn on a picture of their own.
#pragma once

#include <SDL.h>

#include <array>
#include <string>

#include "arcade/front_end_rules.h"
#include "arcade/options_menu.h"
#include "arcade/overlay_screens.h"
#include "arcade/session.h"
#include "arcade/settings.h"

namespace arcwing {

class DesktopInput;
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
ShownOver shownOver(const ArcadeSession& session);

class PauseAndOptions {
  public:
    // game: the game's picture, over which the overlays are drawn on one of the same size and
    // format; start: the settings the options screen begins from and saves into; media: the
    // mixer the volume is set on.
    PauseAndOptions(const SDL_Surface* game, const StartingSettings& start, const Media& media);
    ~PauseAndOptions();
    PauseAndOptions(const PauseAndOptions&) = delete;
    PauseAndOptions& operator=(const PauseAndOptions&) = delete;

    // The glyph pictures, from the asset folder. False with the file that failed. Sets the
    // mixer's master volume from the settings.
    bool load(std::string& problem);

    // The largest whole-number scale the display takes, the end of the options' scale row.
    void setLargestScale(int scale) { largestScale_ = scale; }
    // The options screen, when the session shows the bare title (false otherwise): every
    // button held is let go first.
    bool openOptions(ArcadeSession& session, DesktopInput& input);
    bool optionsOpen() const { return menu_.isOpen(); }
    const OptionsMenu& menu() const { return menu_; }
    const Settings& settings() const { return settings_; }

    // An event while the options screen is open: arrows, Return, Escape, Delete or the
    // pad's d-pad, stick, A, B, X and start move through it; while an action waits, the key
    // or pad button pressed is bound (Escape keeps it as it was). Each step is applied at
    // once: the session's picture, the input's bindings, the mixer, the settings file.
    OptionsOutcome handle(const SDL_Event& event, ArcadeSession& session, DesktopInput& input);

    // One shown frame: the session's game frame, or none while the options screen is open
    // (the events wait for the next); the picture with what shows over it.
    const SDL_Surface* frame(ArcadeSession& session);
    // A shown frame of the options screen, for a front-end that runs the session's frames
    // itself (the page).
    void optionsFrame() { menu_.frame(); }
    // The picture to show: `shown` as it is, or with the overlay over it.
    const SDL_Surface* picture(const SDL_Surface* shown, const ShownOver& over,
                               Presentation presentation);
    // The window's title for what is shown.
    const char* title(const ArcadeSession& session) const;
    // What is shown, for the status log: the session's screen, or the options screen.
    DesktopStatus shown(const ArcadeSession& session, Size window, bool watchedState) const;

  private:
    OptionsOutcome menuStep(const SDL_Event& event);
    void apply(const OptionsOutcome& outcome, ArcadeSession& session, DesktopInput& input);

    OptionsMenu menu_;
    OverlayScreens screens_;
    SDL_Surface* picture_ = nullptr;
    const SDL_Surface* under_ = nullptr;  // the picture last shown under the overlays
    std::string settingsPath_;
    Settings settings_;
    const Media& media_;
    int largestScale_ = 1;
    std::array<int, 2> stick_{};  // per axis of the left stick: -1, 0 or 1
};

// The mixer's master volume, over the game's own, for a percentage (where SDL_mixer has one:
// 2.6 and later).
void setMasterVolume(const Media& media, int percent);

}  // namespace arcwing
