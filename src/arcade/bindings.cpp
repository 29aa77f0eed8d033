// Action names, key and pad button names, and the default bindings.
#include "arcade/bindings.h"

#include <SDL_keyboard.h>
#include <strings.h>

#include <string>

namespace arcwing {
namespace {

struct KeyDefault {
    SDL_Keycode key;
    Action action;
};

// Arrows give the four directions (two together make a diagonal), the keypad corners the
// diagonals themselves.
// clang-format off
inline constexpr KeyDefault kDefaultKeys[] = {
    {SDLK_UP, Action::Up},            {SDLK_DOWN, Action::Down},
    {SDLK_LEFT, Action::Left},        {SDLK_RIGHT, Action::Right},
    {SDLK_KP_7, Action::UpLeft},       {SDLK_KP_9, Action::UpRight},
    {SDLK_KP_1, Action::DownLeft},     {SDLK_KP_3, Action::DownRight},
    {SDLK_z, Action::Fire},           {SDLK_SPACE, Action::Fire},
    {SDLK_a, Action::Fire2},
    {SDLK_x, Action::Bomb},           {SDLK_s, Action::Bomb2},
    {SDLK_RETURN, Action::Start},     {SDLK_KP_ENTER, Action::Start},
    {SDLK_1, Action::Start},          {SDLK_p, Action::Start},
    {SDLK_5, Action::Coin},           {SDLK_c, Action::Coin},
    {SDLK_TAB, Action::Turn},
    {SDLK_PLUS, Action::VolumeUp},    {SDLK_EQUALS, Action::VolumeUp},
    {SDLK_KP_PLUS, Action::VolumeUp},
    {SDLK_MINUS, Action::VolumeDown}, {SDLK_KP_MINUS, Action::VolumeDown},
    {SDLK_BACKSPACE, Action::Abandon},
    {SDLK_ESCAPE, Action::Pause},
    {SDLK_F11, Action::Fullscreen},
    {SDLK_F10, Action::Presentation},
    {SDLK_o, Action::Options},
};

inline constexpr std::array<Action, kPadButtonCount> kDefaultPad{
    Action::Fire,         // a
    Action::Bomb,         // b
    Action::Fire2,        // x
    Action::Bomb2,        // y
    Action::Coin,         // back
    Action::None,         // guide
    Action::Start,        // start
    Action::None,         // left stick press
    Action::Options,      // right stick press
    Action::VolumeDown,   // left shoulder
    Action::VolumeUp,     // right shoulder
    Action::Up,           // d-pad up
    Action::Down,         // d-pad down
    Action::Left,         // d-pad left
    Action::Right,        // d-pad right
    Action::None,         // misc1 (share, capture, microphone)
    Action::None,         // paddle1
    Action::None,         // paddle2
    Action::None,         // paddle3
    Action::None,         // paddle4
    Action::None,         // touchpad press
};
// clang-format on

struct KeyAlias {
    SDL_Keycode key;
    const char* name;
};
inline constexpr KeyAlias kKeyAliases[] = {
    {SDLK_COMMA, "comma"},   {SDLK_SEMICOLON, "semicolon"},
    {SDLK_HASH, "hash"},     {SDLK_LEFTBRACKET, "left bracket"},
    {SDLK_EQUALS, "equals"},
};

bool sameIgnoringCase(std::string_view a, const char* b) {
    return a.size() == std::char_traits<char>::length(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

}  // namespace

bool actionFromName(std::string_view name, Action& out) {
    for (const ActionInfo& info : kActions) {
        if (sameIgnoringCase(name, info.name)) {
            out = info.action;
            return true;
        }
    }
    return false;
}

bool keyFromName(std::string_view name, SDL_Keycode& out) {
    if (name.empty()) {
        return false;
    }
    for (const KeyAlias& alias : kKeyAliases) {
        if (sameIgnoringCase(name, alias.name)) {
            out = alias.key;
            return true;
        }
    }
    for (const OldKeyName& renamed : kOldKeyNames) {
        if (sameIgnoringCase(name, renamed.old)) {
            name = renamed.current;
            break;
        }
    }
    // Every slot's name, as SDL gives it without a keyboard layout: the keys that type a
    // character come first, so "Return" is the key SDL reports, not its scancode's twin.
    for (int slot = 1; slot < kKeySlots; ++slot) {
        const SDL_Keycode key = keyOfSlot(slot);
        if (key >= 'A' && key <= 'Z') {
            continue;  // letter keys are reported by their lower case
        }
        const char* keyName = SDL_GetKeyName(key);
        if (keyName != nullptr && *keyName != '\0' && sameIgnoringCase(name, keyName)) {
            out = key;
            return true;
        }
    }
    return false;
}

std::string keyName(SDL_Keycode key) {
    for (const KeyAlias& alias : kKeyAliases) {
        if (alias.key == key) {
            return alias.name;
        }
    }
    const char* name = SDL_GetKeyName(key);
    return name != nullptr ? name : "";
}

bool padButtonFromName(std::string_view name, int& out) {
    for (int i = 0; i < kPadButtonCount; ++i) {
        if (sameIgnoringCase(name, kPadButtonNames[i])) {
            out = i;
            return true;
        }
    }
    return false;
}

std::string boundNames(const Bindings& bindings, Action action, bool pad) {
    std::string names;
    const int count = pad ? kPadButtonCount : kKeySlots;
    for (int code = 0; code < count; ++code) {
        if ((pad ? bindings.pad[code] : bindings.keys[code]) == action) {
            names += (names.empty() ? "" : ", ") +
                     (pad ? std::string(kPadButtonNames[code]) : keyName(keyOfSlot(code)));
        }
    }
    return names;
}

Bindings defaultBindings() {
    Bindings b;
    for (const KeyDefault& d : kDefaultKeys) b.keys[keySlot(d.key)] = d.action;
    b.pad = kDefaultPad;
    return b;
}

}  // namespace arcwing
