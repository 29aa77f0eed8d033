// The options screen's keys and pad buttons, the overlays' picture and the choices applied.
#include "desktop/pause_and_options.h"

#include <SDL_mixer.h>

#include <cstdio>

#include "desktop/desktop_input.h"
#include "shell/media.h"

namespace arcwing {
namespace {

// Several keys may share a step, as Return, keypad Enter and Space all confirm. The lookup stops
// at the first row with the key, so a second row for the same key would have no effect.
struct MenuKeyRow {
    SDL_Keycode key;
    MenuKey menu;
};
// clang-format off
inline constexpr MenuKeyRow kMenuKeys[] = {
    {SDLK_UP, MenuKey::Up},         {SDLK_DOWN, MenuKey::Down},
    {SDLK_LEFT, MenuKey::Left},     {SDLK_RIGHT, MenuKey::Right},
    {SDLK_KP_8, MenuKey::Up},       {SDLK_KP_2, MenuKey::Down},
    {SDLK_KP_4, MenuKey::Left},     {SDLK_KP_6, MenuKey::Right},
    {SDLK_RETURN, MenuKey::Confirm}, {SDLK_KP_ENTER, MenuKey::Confirm},
    {SDLK_SPACE, MenuKey::Confirm}, {SDLK_ESCAPE, MenuKey::Back},
    {SDLK_DELETE, MenuKey::Clear},  {SDLK_BACKSPACE, MenuKey::Clear},
};

// The same for the pad, kept apart from the keys because SDL numbers buttons and key codes
// separately.
struct MenuPadRow {
    int button;
    MenuKey menu;
};
inline constexpr MenuPadRow kMenuPad[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, MenuKey::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, MenuKey::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, MenuKey::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, MenuKey::Right},
    {SDL_CONTROLLER_BUTTON_A, MenuKey::Confirm},
    {SDL_CONTROLLER_BUTTON_START, MenuKey::Confirm},
    {SDL_CONTROLLER_BUTTON_B, MenuKey::Back},
    {SDL_CONTROLLER_BUTTON_X, MenuKey::Clear},
};
// clang-format on

// The left stick as the d-pad: past the dead zone, one step each time it leaves the middle.
inline constexpr int kStickDeadZone = 16000;  // of 32767
// Indexed by axis, then by side: 0 for negative, 1 for positive. The rows rely on SDL numbering
// the left stick's X axis 0 and Y axis 1, and on Y growing downward, so a positive Y is Down.
inline constexpr std::array<std::array<MenuKey, 2>, 2> kStickKeys{{
    {MenuKey::Left, MenuKey::Right},
    {MenuKey::Up, MenuKey::Down},
}};

}  // namespace

// At most one of the three flags is set: a watcher rules out playPaused and title, and those two
// need different game modes. The volume is filled in whatever is shown.
ShownOver shownOver(const ArcadeSession& session) {
    const GameView view = session.view();
    ShownOver over;
    over.playPaused = !session.watcher() && view.mode == GameMode::Play && view.paused;
    over.watchingPaused = session.watcher() != nullptr && session.watcher()->paused();
    over.title = !session.watcher() && optionsMayOpen(view);
    over.volume = session.game().volume;
    return over;
}

// The settings are copied, so later choices do not reach `start`; media is kept by reference and
// must outlive this object. Without a game picture, or when SDL cannot create the surface,
// picture_ stays null and load() reports it.
PauseAndOptions::PauseAndOptions(const SDL_Surface* game, const StartingSettings& start,
                                 const Media& media)
    : settingsPath_(start.path), settings_(start.settings), media_(media) {
    if (game != nullptr) {
        picture_ = SDL_CreateRGBSurface(SDL_SWSURFACE, game->w, game->h, 16, game->format->Rmask,
                                        game->format->Gmask, game->format->Bmask, 0);
    }
}

PauseAndOptions::~PauseAndOptions() {
    SDL_FreeSurface(picture_);
}

// The volume is set before the picture is checked, so the player's choice holds even when this
// returns false.
bool PauseAndOptions::load(std::string& problem) {
    setMasterVolume(media_, settings_.volume);
    if (picture_ == nullptr) {
        problem = "no picture for the pause and options screens";
        return false;
    }
    return screens_.load(picture_->format, problem);
}

// Refused while a recording is watched, off the bare title, or when the menu is open already, so
// an open menu never loses its place by being opened again.
bool PauseAndOptions::openOptions(ArcadeSession& session, DesktopInput& input) {
    if (session.watcher() != nullptr || !optionsMayOpen(session.view()) || menu_.isOpen()) {
        return false;
    }
    input.releaseAll(session.events());
    Settings shown = settings_;
    // The screen choice comes from the session, which holds the one in force; settings_.screen
    // changes only when a choice made in the menu is applied.
    shown.screen = session.choice();
    menu_.open(shown, largestScale_);
    return true;
}

OptionsOutcome PauseAndOptions::handle(const SDL_Event& event, ArcadeSession& session,
                                       DesktopInput& input) {
    // Closing the window is dealt with before the menu, which has no step for it and would drop
    // the event.
    if (event.type == SDL_QUIT) {
        session.request(DesktopRequest::CloseWindow);
        return {};
    }
    const OptionsOutcome outcome = menuStep(event);
    apply(outcome, session, input);
    return outcome;
}

// Turns one event into at most one menu step. On the Binding page presses are taken as the new
// binding instead of being looked up in the tables; an event with no meaning here gives an empty
// outcome.
OptionsOutcome PauseAndOptions::menuStep(const SDL_Event& event) {
    const bool binding = menu_.page() == OptionsPage::Binding;
    switch (event.type) {
        case SDL_KEYDOWN:
            // Key repeats are dropped, so a held key moves one row only, and the Return that
            // opened the Binding page is not bound by being held.
            if (event.key.repeat != 0) {
                return {};
            }
            // Escape alone goes on to the table while binding, where it means Back; the arrows and
            // Return are bound like other keys.
            if (binding && event.key.keysym.sym != SDLK_ESCAPE) {
                return menu_.bindKey(event.key.keysym.sym);
            }
            for (const MenuKeyRow& row : kMenuKeys) {
                if (row.key == event.key.keysym.sym) {
                    return menu_.key(row.menu);
                }
            }
            return {};
        case SDL_CONTROLLERBUTTONDOWN:
            // B is bound too, so on this page it does not mean Back.
            if (binding) {
                return menu_.bindPad(event.cbutton.button);
            }
            for (const MenuPadRow& row : kMenuPad) {
                if (row.button == event.cbutton.button) {
                    return menu_.key(row.menu);
                }
            }
            return {};
        case SDL_CONTROLLERAXISMOTION: {
            const int axis = event.caxis.axis;
            // Letting only the two left stick axes through also keeps the index within stick_ and
            // kStickKeys, which have two entries each.
            if (binding ||
                (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY)) {
                return {};
            }
            const int value = event.caxis.value;
            // Both comparisons are strict: 16000 still counts as the middle, 16001 as pushed.
            const int direction = value < -kStickDeadZone ? -1 : value > kStickDeadZone ? 1 : 0;
            const int was = stick_[axis];
            stick_[axis] = direction;
            // The new direction is stored before this return, so coming back to the middle readies
            // the next step. Y values of 20000, 25000, 3000 and 18000 give Down, nothing, nothing,
            // Down. A jump straight from one side to the other also counts as a step.
            if (direction == 0 || direction == was) {
                return {};
            }
            return menu_.key(kStickKeys[axis][direction > 0 ? 1 : 0]);
        }
        default:
            return {};
    }
}

// Copies just the changed groups from the menu into settings_, then passes each on to the part
// that uses it, so settings_ stays in line with what is in force.
void PauseAndOptions::apply(const OptionsOutcome& outcome, ArcadeSession& session,
                            DesktopInput& input) {
    const Settings& chosen = menu_.settings();
    if (outcome.screenChanged) {
        settings_.screen = chosen.screen;
        session.choose(chosen.screen);
    }
    if (outcome.bindingsChanged) {
        settings_.bindings = chosen.bindings;
        input.setBindings(settings_.bindings, session.events());
    }
    if (outcome.volumeChanged) {
        settings_.volume = chosen.volume;
        setMasterVolume(media_, settings_.volume);
    }
    // A sound's slot may be null even with audio open, hence the second test. Channel -1 takes the
    // first free one, and 0 loops plays the sound once.
    if (outcome.testSound && media_.audioOpen) {
        if (Mix_Chunk* sound = media_.sounds[static_cast<int>(Sound::Coin)]) {
            Mix_PlayChannel(-1, sound, 0);
        }
    }
    std::string error;
    // Without a settings path the choice lasts for this run only. A failed write is just a
    // warning, since the choice has been applied by then.
    if (!outcome.save.empty() && !settingsPath_.empty() &&
        !saveSettingLines(settingsPath_, outcome.save, error)) {
        std::fprintf(stderr, "arcwing: warning: the choice is not remembered: %s\n", error.c_str());
    }
}

// under_ is a pointer, not a copy: while the menu is open the last game picture is drawn under it
// again, so that surface must stay valid between calls.
const SDL_Surface* PauseAndOptions::frame(ArcadeSession& session) {
    if (menu_.isOpen()) {
        menu_.frame();
    } else {
        under_ = session.frame();
    }
    return picture(under_, shownOver(session), session.choice().presentation);
}

// The order of the tests is the priority: menu, pause, title line. The result is either `shown`
// itself or picture_, which the next overlay draws over, so the caller must neither free it nor
// keep it as a snapshot.
const SDL_Surface* PauseAndOptions::picture(const SDL_Surface* shown, const ShownOver& over,
                                            Presentation presentation) {
    if (picture_ == nullptr || shown == nullptr) {
        return shown;
    }
    if (menu_.isOpen()) {
        screens_.drawOptions(picture_, shown, menu_, presentation);
    } else if (over.playPaused || over.watchingPaused) {
        PauseView view;
        view.legend = pauseLegend(settings_.bindings, over.watchingPaused);
        // The game's own volume, not the master volume held in settings_.
        view.volume = over.volume;
        view.maxVolume = kMaxVolume;
        screens_.drawPause(picture_, shown, view, presentation);
    } else if (over.title && !optionsLegend(settings_.bindings).empty()) {
        // With an empty legend the title falls through to the plain game picture.
        screens_.drawTitleLegend(picture_, shown, optionsLegend(settings_.bindings), presentation);
    } else {
        return shown;
    }
    return picture_;
}

// The menu is tested first because the session still reports its title screen beneath it. The
// strings are literals, so the caller has nothing to free.
const char* PauseAndOptions::title(const ArcadeSession& session) const {
    if (menu_.isOpen()) {
        return "Arcwing - options";
    }
    const ShownOver over = shownOver(session);
    return over.playPaused || over.watchingPaused ? "Arcwing - paused" : "Arcwing";
}

// Only the screen is replaced while the menu is open; the other fields stay as the session reports
// them.
DesktopStatus PauseAndOptions::shown(const ArcadeSession& session, Size window,
                                     bool watchedState) const {
    DesktopStatus status = session.shown(window, watchedState);
    if (menu_.isOpen()) {
        status.screen = ShownScreen::Options;
    }
    return status;
}

// Does nothing while audio is closed, or when built against an SDL_mixer older than 2.6, which
// lacks Mix_MasterVolume.
void setMasterVolume(const Media& media, int percent) {
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
    if (media.audioOpen) {
        Mix_MasterVolume(mixerVolume(percent));
    }
#else
    // Keeps the compiler from warning of unused parameters in this branch.
    static_cast<void>(media);
    static_cast<void>(percent);
#endif
}

}  // namespace arcwing
