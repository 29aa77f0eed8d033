// The options screen's keys and pad buttons, the overlays' picture and the choices applied.
#include "desktop/pause_and_options.h"

#include <SDL_mixer.h>

#include <cstdio>

#include "desktop/desktop_input.h"
#include "desktop/desktop_screen.h"
#include "shell/media.h"

namespace arcwing {
namespace {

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
inline constexpr std::array<std::array<MenuKey, 2>, 2> kStickKeys{{
    {MenuKey::Left, MenuKey::Right},
    {MenuKey::Up, MenuKey::Down},
}};

}  // namespace

PauseAndOptions::PauseAndOptions(const SDL_Surface* game) {
    if (game != nullptr) {
        picture_ = SDL_CreateRGBSurface(SDL_SWSURFACE, game->w, game->h, 16, game->format->Rmask,
                                        game->format->Gmask, game->format->Bmask, 0);
    }
}

PauseAndOptions::~PauseAndOptions() {
    SDL_FreeSurface(picture_);
}

bool PauseAndOptions::load(std::string& problem) {
    if (picture_ == nullptr) {
        problem = "no picture for the pause and options screens";
        return false;
    }
    return screens_.load(picture_->format, problem);
}

OptionsOutcome PauseAndOptions::handle(const SDL_Event& event) {
    const bool binding = menu_.page() == OptionsPage::Binding;
    switch (event.type) {
        case SDL_KEYDOWN:
            if (event.key.repeat != 0) {
                return {};
            }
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
            if (binding ||
                (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY)) {
                return {};
            }
            const int value = event.caxis.value;
            const int direction = value < -kStickDeadZone ? -1 : value > kStickDeadZone ? 1 : 0;
            const int was = stick_[axis];
            stick_[axis] = direction;
            if (direction == 0 || direction == was) {
                return {};
            }
            return menu_.key(kStickKeys[axis][direction > 0 ? 1 : 0]);
        }
        default:
            return {};
    }
}

const SDL_Surface* PauseAndOptions::picture(const SDL_Surface* shown, const ShownOver& over,
                                            const Bindings& bindings, Presentation presentation) {
    if (picture_ == nullptr || shown == nullptr) {
        return shown;
    }
    if (menu_.isOpen()) {
        screens_.drawOptions(picture_, shown, menu_, presentation);
    } else if (over.playPaused || over.watchingPaused) {
        PauseView view;
        view.legend = pauseLegend(bindings, over.watchingPaused);
        view.volume = over.volume;
        view.maxVolume = kMaxVolume;
        screens_.drawPause(picture_, shown, view, presentation);
    } else if (over.title && !optionsLegend(bindings).empty()) {
        screens_.drawTitleLegend(picture_, shown, optionsLegend(bindings), presentation);
    } else {
        return shown;
    }
    return picture_;
}

const char* PauseAndOptions::title(const ShownOver& over) const {
    if (menu_.isOpen()) {
        return "Arcwing - options";
    }
    return over.playPaused || over.watchingPaused ? "Arcwing - paused" : "Arcwing";
}

void setMasterVolume(const Media& media, int percent) {
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
    if (media.audioOpen) {
        Mix_MasterVolume(mixerVolume(percent));
    }
#else
    static_cast<void>(media);
    static_cast<void>(percent);
#endif
}

bool applyOptions(const OptionsOutcome& outcome, const Settings& chosen, Settings& settings,
                  ScreenChoice& choice, DesktopScreen& screen, DesktopInput& input,
                  ButtonEvents& events, const std::string& settingsPath, const Media& media) {
    bool open = true;
    if (outcome.screenChanged) {
        const bool turned = chosen.screen.presentation != choice.presentation;
        choice = chosen.screen;
        settings.screen = chosen.screen;
        if (turned) {
            input.setPresentation(choice.presentation, events);
        }
        open = screen.open(choice);
    }
    if (outcome.bindingsChanged) {
        settings.bindings = chosen.bindings;
        input.setBindings(settings.bindings, events);
    }
    if (outcome.volumeChanged) {
        settings.volume = chosen.volume;
    }
    if (outcome.volumeChanged) {
        setMasterVolume(media, settings.volume);
    }
    if (outcome.testSound && media.audioOpen) {
        if (Mix_Chunk* sound = media.sounds[static_cast<int>(Sound::Coin)]) {
            Mix_PlayChannel(-1, sound, 0);
        }
    }
    std::string error;
    if (!outcome.save.empty() && !settingsPath.empty() &&
        !saveSettingLines(settingsPath, outcome.save, error)) {
        std::fprintf(stderr, "arcwing: warning: the choice is not remembered: %s\n", error.c_str());
    }
    return open;
}

}  // namespace arcwing
