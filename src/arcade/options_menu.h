// The options screen reached from the title: the master volume, the picture (presentation,
// scale, fullscreen, vsync) and the controls of every action. A pure state machine: the
// front-end feeds it menu keys and the keys or pad buttons pressed while an action waits for
// one, and applies and saves what each step reports. The game never sees any of it.
#pragma once

#include <SDL_keycode.h>

#include <string>
#include <vector>

#include "arcade/bindings.h"
#include "arcade/settings.h"

namespace arcwing {

// The menu's own keys, the same whatever the bindings: arrows or the d-pad, Return or A to
// confirm, Escape or B to go back, Backspace, Delete or X to clear an action's controls.
enum class MenuKey { Up, Down, Left, Right, Confirm, Back, Clear };

// The main page's rows, top to bottom.
enum class OptionsRow { Volume, Presentation, Scale, Fullscreen, Vsync, Controls, Back, Count };
inline constexpr int kOptionsRowCount = static_cast<int>(OptionsRow::Count);

enum class OptionsPage { Main, Controls, Binding };

// The controls page: one row per action, then these two.
inline constexpr int kControlsRestoreRow = kActionCount;
inline constexpr int kControlsBackRow = kActionCount + 1;
inline constexpr int kControlsRowCount = kActionCount + 2;

// How long an action waits for its key or pad button before giving up, in frames.
inline constexpr int kBindingWaitFrames = 6 * 60;
// How long a message stays on screen, in frames.
inline constexpr int kMessageFrames = 3 * 60;

// What one step asks of the front-end.
struct OptionsOutcome {
    bool screenChanged = false;     // open the window again for settings().screen
    bool bindingsChanged = false;   // the input takes settings().bindings
    bool volumeChanged = false;     // the mixer takes settings().volume
    bool testSound = false;         // a short sound at the new volume
    bool closed = false;            // back to the title
    std::vector<SettingLine> save;  // lines for the settings file
};

class OptionsMenu {
  public:
    // maxScale: the largest whole-number scale that fits the display (at least 1).
    void open(const Settings& settings, int maxScale);
    bool isOpen() const { return open_; }

    OptionsOutcome key(MenuKey key);
    // While an action waits: the key or pad button pressed for it. Refused, with a message and
    // nothing saved, when it already drives another action or cannot be written down.
    OptionsOutcome bindKey(SDL_Keycode key);
    OptionsOutcome bindPad(int button);
    // Once per shown frame: the waiting action and the message count down.
    void frame();

    const Settings& settings() const { return settings_; }
    OptionsPage page() const { return page_; }
    int row() const { return page_ == OptionsPage::Main ? mainRow_ : controlsRow_; }
    int maxScale() const { return maxScale_; }
    // The action waiting for a key or pad button (Binding page), or the one under the cursor.
    Action action() const {
        return controlsRow_ < kActionCount ? static_cast<Action>(controlsRow_) : Action::None;
    }
    int waitFramesLeft() const { return waitLeft_; }
    // The last step's word for the player ("Z IS ALREADY FIRE"); empty once it has gone.
    const std::string& message() const { return message_; }

  private:
    OptionsOutcome mainKey(MenuKey key);
    OptionsOutcome controlsKey(MenuKey key);
    OptionsOutcome change(OptionsRow row, int step);
    void say(std::string message);
    // The lines that save one action's keys and pad buttons as they now stand.
    void saveAction(Action action, OptionsOutcome& out) const;

    Settings settings_;
    bool open_ = false;
    OptionsPage page_ = OptionsPage::Main;
    int mainRow_ = 0;
    int controlsRow_ = 0;
    int maxScale_ = 1;
    int waitLeft_ = 0;
    std::string message_;
    int messageLeft_ = 0;
};

// The master volume in the mixer's units (0 to 128) for a percentage.
constexpr int mixerVolume(int percent) {
    return percent <= 0 ? 0 : percent >= kMaxMasterVolume ? 128 : percent * 128 / kMaxMasterVolume;
}

// What the player reads for a key, a pad button and an action: capitals, in words the game's
// font can draw ("KEYPAD PLUS", "RIGHT STICK", "VOLUME UP").
std::string keyLabel(SDL_Keycode key);
std::string padLabel(int button);
std::string actionLabel(Action action);

}  // namespace arcwing
