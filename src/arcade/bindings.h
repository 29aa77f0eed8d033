// What the player can do from the keyboard and gamepad, and which keys and pad buttons do it.
// Most actions are console buttons; a few are the front-end's own (fullscreen, presentation,
// and Escape, whose meaning depends on the screen).
#pragma once

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/input.h"

namespace arcwing {

enum class Action : std::int8_t {
    None = -1,
    Up,
    UpLeft,
    Left,
    DownLeft,
    Down,
    DownRight,
    Right,
    UpRight,
    Fire,
    Fire2,
    Bomb,
    Bomb2,
    Coin,
    Start,
    Turn,
    VolumeUp,
    VolumeDown,
    Abandon,
    Pause,  // play: pause and resume; title: quit
    Fullscreen,
    Presentation,  // the next presentation
    Options,       // title: the options screen
    Count
};
inline constexpr int kActionCount = static_cast<int>(Action::Count);

struct ActionInfo {
    Action action;
    const char* name;         // in the settings file
    int first, second;        // console buttons it holds down, -1 for none
    const char* description;  // in the settings file's comments
};

// clang-format off
inline constexpr std::array<ActionInfo, kActionCount> kActions{{
    // action               name             buttons held                        description
    {Action::Up,            "up",            ButtonUp,        -1,                "move up the screen"},
    {Action::UpLeft,        "up-left",       ButtonUpLeft,    -1,                "move up and left"},
    {Action::Left,          "left",          ButtonLeft,      -1,                "move left"},
    {Action::DownLeft,      "down-left",     ButtonDownLeft,  -1,                "move down and left"},
    {Action::Down,          "down",          ButtonDown,      -1,                "move down the screen"},
    {Action::DownRight,     "down-right",    ButtonDownRight, -1,                "move down and right"},
    {Action::Right,         "right",         ButtonRight,     -1,                "move right"},
    {Action::UpRight,       "up-right",      ButtonUpRight,   -1,                "move up and right"},
    {Action::Fire,          "fire",          ButtonFire,      -1,                "fire (hold for auto-fire)"},
    {Action::Fire2,         "fire-2",        ButtonFireAlt,   -1,                "the second fire button"},
    {Action::Bomb,          "bomb",          ButtonBomb,      -1,                "bomb"},
    {Action::Bomb2,         "bomb-2",        ButtonBombAlt,   -1,                "the second bomb button"},
    {Action::Coin,          "coin",          ButtonCoin,      -1,                "insert a coin"},
    {Action::Start,         "start",         ButtonStart,     -1,                "start, pause and continue"},
    {Action::Turn,          "turn",          ButtonTurn,      -1,                "title screen: turned controls"},
    {Action::VolumeUp,      "volume-up",     ButtonVolumeUp,  -1,                "volume up (while paused)"},
    {Action::VolumeDown,    "volume-down",   ButtonVolumeDown, -1,               "volume down (while paused)"},
    {Action::Abandon,       "abandon",       ButtonModifier,  ButtonAbandon,     "abandon the game (during play)"},
    {Action::Pause,         "pause",         -1,              -1,                "pause and resume; quit from the title"},
    {Action::Fullscreen,    "fullscreen",    -1,              -1,                "fullscreen or window"},
    {Action::Presentation,  "presentation",  -1,              -1,                "upright, upright the other way, wide"},
    {Action::Options,       "options",       -1,              -1,                "title screen: the options screen"},
}};
// clang-format on

constexpr bool actionsInOrder() {
    for (int i = 0; i < kActionCount; ++i) {
        if (static_cast<int>(kActions[i].action) != i) {
            return false;
        }
    }
    return true;
}
static_assert(actionsInOrder(), "one row per action, in the enumeration's order");

constexpr const ActionInfo& actionInfo(Action a) {
    return kActions[static_cast<int>(a)];
}
bool actionFromName(std::string_view name, Action& out);

// Gamepad buttons as SDL's game controllers number and name them (the names the settings file
// uses are SDL_GameControllerGetStringForButton's).
inline constexpr int kPadButtonCount = 21;
static_assert(kPadButtonCount == SDL_CONTROLLER_BUTTON_MAX, "one name per game controller button");
inline constexpr std::array<const char*, kPadButtonCount> kPadButtonNames{
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "leftshoulder",
    "rightshoulder",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
    "misc1",
    "paddle1",
    "paddle2",
    "paddle3",
    "paddle4",
    "touchpad",
};
// The same buttons as the options screen and the pause legend name them.
inline constexpr std::array<const char*, kPadButtonCount> kPadButtonLabels{
    "A",          "B",           "X",        "Y",        "BACK",     "GUIDE",    "START",
    "LEFT STICK", "RIGHT STICK", "LB",       "RB",       "PAD UP",   "PAD DOWN", "PAD LEFT",
    "PAD RIGHT",  "MISC",        "PADDLE 1", "PADDLE 2", "PADDLE 3", "PADDLE 4", "TOUCHPAD",
};

// Every key SDL 2 reports has a slot of its own in a fixed table: the keys that type a
// character below U+0400 at their own code, the others (arrows, keypad, function keys,
// modifiers) after them by their scancode. Keys outside both have no slot (-1).
inline constexpr int kCharacterKeySlots = 0x400;
inline constexpr int kKeySlots = kCharacterKeySlots + SDL_NUM_SCANCODES;

constexpr int keySlot(SDL_Keycode key) {
    if ((key & SDLK_SCANCODE_MASK) != 0) {
        const int scancode = key & ~SDLK_SCANCODE_MASK;
        return scancode > 0 && scancode < SDL_NUM_SCANCODES ? kCharacterKeySlots + scancode : -1;
    }
    return key > 0 && key < kCharacterKeySlots ? key : -1;
}
constexpr SDL_Keycode keyOfSlot(int slot) {
    return slot < kCharacterKeySlots ? slot : (slot - kCharacterKeySlots) | SDLK_SCANCODE_MASK;
}

// SDL 1.2 named a few keys differently; settings files written then keep working. Names that
// differ only in case ("left ctrl", "Left Ctrl") need no row.
struct OldKeyName {
    const char* old;
    const char* current;
};
// clang-format off
inline constexpr OldKeyName kOldKeyNames[] = {
    {"[0]", "Keypad 0"}, {"[1]", "Keypad 1"}, {"[2]", "Keypad 2"}, {"[3]", "Keypad 3"},
    {"[4]", "Keypad 4"}, {"[5]", "Keypad 5"}, {"[6]", "Keypad 6"}, {"[7]", "Keypad 7"},
    {"[8]", "Keypad 8"}, {"[9]", "Keypad 9"}, {"[.]", "Keypad ."}, {"[/]", "Keypad /"},
    {"[*]", "Keypad *"}, {"[-]", "Keypad -"}, {"[+]", "Keypad +"}, {"enter", "Keypad Enter"},
    {"page up", "PageUp"}, {"page down", "PageDown"}, {"caps lock", "CapsLock"},
    {"scroll lock", "ScrollLock"}, {"print screen", "PrintScreen"}, {"sys req", "SysReq"},
    {"left meta", "Left GUI"}, {"right meta", "Right GUI"}, {"left super", "Left GUI"},
    {"right super", "Right GUI"}, {"alt gr", "ModeSwitch"},
};
// clang-format on

// Key names are SDL 2's ("Up", "Z", "Space", "Return", "Keypad 7"), in any case, or SDL 1.2's
// where they differ ("[7]"), except the few that would read as the settings file's own syntax
// ("comma", "semicolon", "hash", "left bracket", "equals"). keyName gives today's name.
bool keyFromName(std::string_view name, SDL_Keycode& out);
std::string keyName(SDL_Keycode key);
bool padButtonFromName(std::string_view name, int& out);

// Which action each key and pad button drives.
struct Bindings {
    std::array<Action, kKeySlots> keys;  // by keySlot
    std::array<Action, kPadButtonCount> pad;

    Bindings() {
        keys.fill(Action::None);
        pad.fill(Action::None);
    }
    Action forKey(SDL_Keycode key) const {
        const int slot = keySlot(key);
        return slot >= 0 ? keys[slot] : Action::None;
    }
    Action forPad(int button) const {
        return button >= 0 && button < kPadButtonCount ? pad[button] : Action::None;
    }
};

// The keys and pad buttons a new player starts with.
Bindings defaultBindings();

// An action's keys or pad buttons as a settings file line's value ("Z, Space"; "" for none).
std::string boundNames(const Bindings& bindings, Action action, bool pad);

}  // namespace arcwing
