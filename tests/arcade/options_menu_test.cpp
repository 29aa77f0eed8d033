// The options screen's steps: each row changes its value and names the settings line to save,
// binding adds a key or refuses it with a word, clearing and restoring touch only bindings,
// and the wait for a key gives up by itself.
#include "arcade/options_menu.h"

#include <gtest/gtest.h>

namespace arcwing {
namespace {

// Drives an OptionsMenu by key presses and frame ticks alone and reads the effect from the
// returned OptionsOutcome and the menu's own state. Nothing is written to disk: a change only
// yields the settings lines to save, which are flattened here to "section: name = value" for
// comparison. The helpers openedAt and waitingFor reach a state by walking the cursor down, so
// they rely on the enum values matching the order of the rows.
std::vector<std::string> lines(const OptionsOutcome& outcome) {
    std::vector<std::string> out;
    for (const SettingLine& l : outcome.save)
        out.push_back(l.section + ": " + l.name + " = " + l.value);
    return out;
}

// The row's enum value is the number of Down presses from the top. The 3 given to open is the
// largest scale, which is why stepping left from the automatic scale yields 3 in the table below.
OptionsMenu openedAt(OptionsRow row, Settings settings = {}) {
    OptionsMenu menu;
    menu.open(settings, 3);
    for (int i = 0; i < static_cast<int>(row); ++i) menu.key(MenuKey::Down);
    return menu;
}

TEST(OptionsMenu, EachRowChangesItsValueAndSavesItsLine) {
    struct Case {
        OptionsRow row;
        MenuKey key;
        std::vector<std::string> saved;
        bool screen;
    };
    // Each case starts from default settings. Volume moves in tens, so Left from 100 saves 90,
    // while Right at the top changes nothing and saves no line. The presentation and the scale
    // wrap, so from the defaults both directions give a new value.
    const Case cases[] = {
        {OptionsRow::Volume, MenuKey::Left, {"sound: volume = 90"}, false},
        {OptionsRow::Volume, MenuKey::Right, {}, false},  // already the loudest
        {OptionsRow::Presentation, MenuKey::Right, {"display: presentation = upright-other"}, true},
        {OptionsRow::Presentation, MenuKey::Left, {"display: presentation = wide"}, true},
        {OptionsRow::Scale, MenuKey::Right, {"display: scale = 1"}, true},
        {OptionsRow::Scale,
         MenuKey::Left,
         {"display: scale = 3"},
         true},  // auto, round to the largest
        {OptionsRow::Fullscreen, MenuKey::Confirm, {"display: fullscreen = yes"}, true},
        {OptionsRow::Vsync, MenuKey::Left, {"display: vsync = off"}, true},
        {OptionsRow::Controls, MenuKey::Left, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.row));
        OptionsMenu menu = openedAt(c.row);
        const OptionsOutcome out = menu.key(c.key);
        EXPECT_EQ(lines(out), c.saved);
        EXPECT_EQ(out.screenChanged, c.screen);
        EXPECT_FALSE(out.closed);
    }
}

TEST(OptionsMenu, VolumeStaysWithinItsRangeAndSoundsOnEveryStep) {
    Settings quiet;
    quiet.volume = 10;
    OptionsMenu menu = openedAt(OptionsRow::Volume, quiet);
    EXPECT_TRUE(menu.key(MenuKey::Left).volumeChanged);
    // The volume is already 0 after the first Left, so this press changes nothing but must still
    // ask for the test sound.
    const OptionsOutcome floor = menu.key(MenuKey::Left);
    EXPECT_FALSE(floor.volumeChanged);
    EXPECT_TRUE(floor.testSound);
    EXPECT_EQ(menu.settings().volume, 0);
    EXPECT_TRUE(menu.key(MenuKey::Confirm).testSound);
    // The menu's 0 to 100 is scaled to SDL_mixer's 0 to 128, so 50 gives 50 * 128 / 100 = 64.
    EXPECT_EQ(mixerVolume(0), 0);
    EXPECT_EQ(mixerVolume(50), 64);
    EXPECT_EQ(mixerVolume(100), 128);
}

TEST(OptionsMenu, RowsWrapAndBackLeavesEachPage) {
    OptionsMenu menu = openedAt(OptionsRow::Volume);
    menu.key(MenuKey::Up);
    EXPECT_EQ(menu.row(), static_cast<int>(OptionsRow::Back));
    // From Back, the last row, one more step up lands on Controls, which Confirm opens without
    // closing the menu.
    menu.key(MenuKey::Up);
    EXPECT_EQ(menu.key(MenuKey::Confirm).closed, false);
    EXPECT_EQ(menu.page(), OptionsPage::Controls);
    // The page opens with its cursor on the first row, so a single Up wraps to its Back row.
    menu.key(MenuKey::Up);
    EXPECT_EQ(menu.row(), kControlsBackRow);
    menu.key(MenuKey::Confirm);
    EXPECT_EQ(menu.page(), OptionsPage::Main);
    EXPECT_TRUE(menu.key(MenuKey::Back).closed);
    EXPECT_FALSE(menu.isOpen());
}

// The first Confirm opens the controls page and the second starts the wait for a key. The steps
// between count on the action rows standing in the order of the enum, beginning at zero.
OptionsMenu waitingFor(Action action) {
    OptionsMenu menu = openedAt(OptionsRow::Controls);
    menu.key(MenuKey::Confirm);
    for (int i = 0; i < static_cast<int>(action); ++i) menu.key(MenuKey::Down);
    menu.key(MenuKey::Confirm);
    return menu;
}

TEST(OptionsMenu, BindingAddsAKeyOrRefusesItWithAWord) {
    struct Case {
        const char* name;
        Action action;
        SDL_Keycode key;
        const char* message;
        bool bound;
    };
    const Case cases[] = {
        {"a free key", Action::Bomb, SDLK_v, "V NOW BOMB", true},
        {"a free keypad key", Action::VolumeUp, SDLK_KP_MULTIPLY, "KEYPAD STAR NOW VOLUME UP",
         true},
        {"a key of another action", Action::Bomb, SDLK_z, "Z IS ALREADY FIRE: CLEAR IT THERE FIRST",
         false},
        {"a key of this action", Action::Fire, SDLK_SPACE, "SPACE IS ALREADY FIRE", false},
        {"a key with no name", Action::Fire, SDLK_UNKNOWN, "THAT KEY CANNOT BE SAVED", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsMenu menu = waitingFor(c.action);
        ASSERT_EQ(menu.page(), OptionsPage::Binding);
        // Taken before the attempt because a refused key must keep its earlier owner: Z offered to
        // Bomb still belongs to Fire afterwards.
        const Action before = menu.settings().bindings.forKey(c.key);
        const OptionsOutcome out = menu.bindKey(c.key);
        EXPECT_EQ(menu.message(), c.message);
        // The wait ends after a refusal just as after a success, so another try needs a new
        // Confirm.
        EXPECT_EQ(menu.page(), OptionsPage::Controls);
        EXPECT_EQ(out.bindingsChanged, c.bound);
        EXPECT_EQ(out.save.empty(), !c.bound);
        EXPECT_EQ(menu.settings().bindings.forKey(c.key), c.bound ? c.action : before);
    }
}

TEST(OptionsMenu, BoundKeysAreSavedAsTheirWholeLines) {
    OptionsMenu menu = waitingFor(Action::Bomb);
    // Both the key line and the pad line are returned although only a key was added. Each holds
    // the action's full list, so V joins the existing X instead of replacing it.
    EXPECT_EQ(lines(menu.bindKey(SDLK_v)),
              (std::vector<std::string>{"keys: bomb = V, X", "pad: bomb = b"}));
    menu = waitingFor(Action::Turn);
    EXPECT_EQ(lines(menu.bindPad(SDL_CONTROLLER_BUTTON_GUIDE)),
              (std::vector<std::string>{"keys: turn = Tab", "pad: turn = guide"}));
}

TEST(OptionsMenu, ClearingAndRestoringTouchTheBindingsOnly) {
    OptionsMenu menu = waitingFor(Action::Fire);
    menu.key(MenuKey::Back);  // the wait ends, nothing bound
    EXPECT_EQ(menu.message(), "UNCHANGED");
    // Ending the wait left the cursor on Fire's row, so Clear acts on that action. It removes keys
    // and pad buttons together and saves both lines with empty values, not omitting them.
    const OptionsOutcome cleared = menu.key(MenuKey::Clear);
    EXPECT_EQ(lines(cleared), (std::vector<std::string>{"keys: fire = ", "pad: fire = "}));
    EXPECT_EQ(menu.settings().bindings.forKey(SDLK_z), Action::None);
    EXPECT_EQ(menu.settings().bindings.forPad(SDL_CONTROLLER_BUTTON_A), Action::None);
    EXPECT_EQ(menu.message(), "FIRE CLEARED");
    while (menu.row() != kControlsRestoreRow) menu.key(MenuKey::Down);
    const OptionsOutcome restored = menu.key(MenuKey::Confirm);
    // Restoring returns a key line and a pad line for each action, whether or not it had changed.
    EXPECT_EQ(restored.save.size(), 2u * kActionCount);
    EXPECT_FALSE(restored.screenChanged);
    EXPECT_EQ(menu.settings().bindings.forKey(SDLK_z), Action::Fire);
}

TEST(OptionsMenu, TheWaitForAKeyGivesUpByItself) {
    OptionsMenu menu = waitingFor(Action::Fire);
    // Stops one frame short of the limit to pin the exact frame on which the wait ends.
    for (int i = 0; i < kBindingWaitFrames - 1; ++i) menu.frame();
    EXPECT_EQ(menu.page(), OptionsPage::Binding);
    menu.frame();
    EXPECT_EQ(menu.page(), OptionsPage::Controls);
    EXPECT_EQ(menu.message(), "NOTHING PRESSED: UNCHANGED");
    for (int i = 0; i < kMessageFrames; ++i) menu.frame();
    EXPECT_EQ(menu.message(), "");
    // V is a free key that would bind during a wait, so the empty result comes from the page and
    // not from the key.
    EXPECT_TRUE(menu.bindKey(SDLK_v).save.empty()) << "no longer waiting";
}

TEST(OptionsMenu, LabelsUseOnlyTheGameFontsLetters) {
    EXPECT_EQ(keyLabel(SDLK_KP_PLUS), "KEYPAD PLUS");
    EXPECT_EQ(keyLabel(SDLK_SLASH), "SLASH");
    EXPECT_EQ(keyLabel(SDLK_LSHIFT), "LEFT SHIFT");
    EXPECT_EQ(keyLabel(SDLK_MINUS), "MINUS");
    EXPECT_EQ(keyLabel(SDLK_KP_PERIOD), "KEYPAD PERIOD");
    // The fallback shows the key code in decimal: 0xA7 is 10 * 16 + 7 = 167.
    EXPECT_EQ(keyLabel(0xA7), "KEY 167");  // a section sign, none of whose letters it has
    EXPECT_EQ(padLabel(SDL_CONTROLLER_BUTTON_DPAD_UP), "PAD UP");
    EXPECT_EQ(actionLabel(Action::DownRight), "DOWN RIGHT");
}

}  // namespace
}  // namespace arcwing
