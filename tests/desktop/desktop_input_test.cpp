// The desktop's keys, gamepad and window events reach the game as console buttons: turned with
// the picture, Escape by what the screen shows, and a lost focus pausing play.
#include "desktop/desktop_input.h"

#include <gtest/gtest.h>

#include <memory>

#include "desktop/direction_turning.h"
#include "desktop/frame_pacer.h"

namespace arcwing {
namespace {

SDL_Event key(SDL_Keycode sym, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Pad events carry the pad's instance id.
SDL_Event padButton(int button, bool down, SDL_JoystickID pad = 0) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

SDL_Event stick(int axis, int value, SDL_JoystickID pad = 0) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(value);
    return e;
}

SDL_Event padPulledOut(SDL_JoystickID pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}

SDL_Event focus(Uint8 change) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = change;
    return e;
}

constexpr GameView kTitle{GameMode::Title, false, false};
constexpr GameView kPlaying{GameMode::Play, false, false};
constexpr GameView kPaused{GameMode::Play, true, false};
constexpr GameView kCountdown{GameMode::Play, false, true};

// The front-end and the input it feeds, as the main loop wires them.
struct Desk {
    DesktopInput desktop;
    InputState in;
    ButtonEvents events;

    explicit Desk(Presentation p = Presentation::Wide) {
        desktop.setPresentation(p, events);
        events.clear();
    }
    // One event, on a frame of its own unless sameFrame.
    DesktopRequest send(const SDL_Event& e, const GameView& view = kPlaying,
                        bool sameFrame = false) {
        events.clear();
        if (!sameFrame) {
            desktop.beginFrame(events);
        }
        const DesktopRequest request = desktop.handle(e, view, events);
        applyButtonEvents(events, in);
        return request;
    }
    void nextFrame() {
        events.clear();
        desktop.beginFrame(events);
        applyButtonEvents(events, in);
    }
    int heldButtons() const {
        int n = 0;
        for (int b = 0; b < 8; ++b) n += in.padHeld[b];
        for (int b = 8; b < kButtonCount; ++b) n += in.held[b];
        return n;
    }
};

TEST(DesktopKeys, DefaultBindingsInTheWidePicture) {
    struct Case {
        SDL_Keycode key;
        int first, second;
    };
    const Case cases[] = {
        {SDLK_UP, 0, -1},    {SDLK_KP_7, 1, -1},   {SDLK_KP_9, 7, -1},       {SDLK_KP_1, 3, -1},
        {SDLK_KP_3, 5, -1},  {SDLK_z, 12, -1},     {SDLK_SPACE, 12, -1},     {SDLK_x, 15, -1},
        {SDLK_a, 17, -1},    {SDLK_s, 16, -1},     {SDLK_RETURN, 8, -1},     {SDLK_1, 8, -1},
        {SDLK_p, 8, -1},     {SDLK_5, 9, -1},      {SDLK_c, 9, -1},          {SDLK_TAB, 13, -1},
        {SDLK_PLUS, 10, -1}, {SDLK_MINUS, 11, -1}, {SDLK_BACKSPACE, 18, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        Desk d;
        d.send(key(c.key, true));
        ASSERT_EQ(d.events.size(), c.second < 0 ? 1u : 2u);
        EXPECT_EQ(d.events.begin()[0].button, c.first);
        if (c.second >= 0) {
            EXPECT_EQ(d.events.begin()[1].button, c.second);
        }
        d.send(key(c.key, false));
        EXPECT_EQ(d.heldButtons(), 0);
    }
    Desk d;
    d.send(key(SDLK_q, true));
    EXPECT_EQ(d.events.size(), 0u);
}

TEST(DesktopKeys, TwoKeysOnOneButtonReleaseWithTheLast) {
    Desk d;
    d.send(key(SDLK_z, true));
    d.send(key(SDLK_SPACE, true));
    EXPECT_EQ(d.in.pressCount[ButtonFire], 1);  // the second key is not a second press
    d.send(key(SDLK_z, false));
    EXPECT_EQ(d.in.held[ButtonFire], 1);
    d.send(key(SDLK_SPACE, false));
    EXPECT_EQ(d.in.held[ButtonFire], 0);
}

TEST(DesktopKeys, ATapBetweenTwoFramesIsSeenByTheNextFrame) {
    Desk d;
    d.send(key(SDLK_RETURN, true));
    d.send(key(SDLK_RETURN, false), kPlaying, true);
    EXPECT_TRUE(d.in.pressed(ButtonStart));  // the frame sees the press
    d.nextFrame();
    EXPECT_EQ(d.in.held[ButtonStart], 0);  // and the one after it the release
    // Pressed again before that next frame: it stays down, one press, no release.
    d.send(key(SDLK_z, true));
    d.send(key(SDLK_z, false), kPlaying, true);
    d.send(key(SDLK_SPACE, true), kPlaying, true);
    EXPECT_EQ(d.events.size(), 0u);
    d.nextFrame();
    EXPECT_EQ(d.events.size(), 0u);
    EXPECT_EQ(d.in.held[ButtonFire], 1);
    EXPECT_EQ(d.in.pressCount[ButtonFire], 1);
    d.send(key(SDLK_SPACE, false));
    EXPECT_EQ(d.in.held[ButtonFire], 0);  // a release a frame later goes straight through
}

// The player's direction, per presentation, against the game's direction it must drive.
TEST(DirectionTurning, EachPresentationTurnsTheCompass) {
    struct Case {
        Presentation presentation;
        int pressed, driven;
    };
    const Case cases[] = {
        {Presentation::Upright, ButtonUp, ButtonRight},  // the game's right is the window's top
        {Presentation::Upright, ButtonRight, ButtonDown},
        {Presentation::Upright, ButtonDown, ButtonLeft},
        {Presentation::Upright, ButtonLeft, ButtonUp},
        {Presentation::Upright, ButtonUpLeft, ButtonUpRight},
        {Presentation::Upright, ButtonDownRight, ButtonDownLeft},
        {Presentation::UprightOther, ButtonUp, ButtonLeft},
        {Presentation::UprightOther, ButtonRight, ButtonUp},
        {Presentation::UprightOther, ButtonDown, ButtonRight},
        {Presentation::UprightOther, ButtonLeft, ButtonDown},
        {Presentation::UprightOther, ButtonUpRight, ButtonUpLeft},
        {Presentation::Wide, ButtonUp, ButtonUp},
        {Presentation::Wide, ButtonDownLeft, ButtonDownLeft},
        {Presentation::Upright, ButtonFire, ButtonFire},  // only directions turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(presentationInfo(c.presentation).name) + " button " +
                     std::to_string(c.pressed));
        EXPECT_EQ(turnDirection(c.presentation, c.pressed), c.driven);
    }
}

TEST(DirectionTurning, KeysPadAndStickAllTurn) {
    Desk d(Presentation::Upright);
    d.send(key(SDLK_UP, true));
    EXPECT_EQ(d.in.moveRight, 1);
    d.send(key(SDLK_UP, false));
    d.send(padButton(14, true));  // d-pad right
    EXPECT_EQ(d.in.moveDown, 1);
    d.send(padButton(14, false));
    d.send(stick(1, -30000));  // stick pushed up
    EXPECT_EQ(d.in.moveRight, 1);
    d.send(stick(1, 0));
    EXPECT_EQ(d.heldButtons(), 0);
}

TEST(DirectionTurning, TurningThePictureLetsGoOfHeldDirections) {
    Desk d(Presentation::Upright);
    d.send(key(SDLK_UP, true));
    d.send(stick(0, 30000));
    d.events.clear();
    d.desktop.setPresentation(Presentation::Wide, d.events);
    applyButtonEvents(d.events, d.in);
    d.nextFrame();  // the stick, pushed this very frame, is let go of on the next
    EXPECT_EQ(d.heldButtons(), 0);
    // The key's release afterwards lets go of nothing it did not hold.
    d.send(key(SDLK_UP, false));
    EXPECT_EQ(d.events.size(), 0u);
    d.send(key(SDLK_UP, true));
    EXPECT_EQ(d.in.moveUp, 1);
}

// Escape and Backspace by what the window shows: the live game's screens, and the arcade's
// screens over its title (where Escape must not quit, and Backspace goes back an initial).
TEST(DesktopRules, EscapeAndBackspaceByScreen) {
    constexpr GameView kAttract{GameMode::Title, false, false, ArcadeOverlay::AttractOrTable};
    constexpr GameView kEntry{GameMode::Title, false, false, ArcadeOverlay::InitialsEntry};
    struct Case {
        const char* name;
        SDL_Keycode key;
        GameView view;
        std::vector<int> held;
    };
    const Case cases[] = {
        {"title quits", SDLK_ESCAPE, kTitle, {ButtonModifier, ButtonVolumeDown}},
        {"play pauses", SDLK_ESCAPE, kPlaying, {ButtonStart}},
        {"paused play resumes", SDLK_ESCAPE, kPaused, {ButtonStart}},
        {"countdown: nothing, start would spend a credit", SDLK_ESCAPE, kCountdown, {}},
        {"game over: nothing", SDLK_ESCAPE, {GameMode::GameOver, false, false}, {}},
        {"stage load: nothing", SDLK_ESCAPE, {GameMode::StageLoad, false, false}, {}},
        {"attract or table: back to the title, no quit", SDLK_ESCAPE, kAttract, {ButtonModifier}},
        {"initials: the letters as they stand", SDLK_ESCAPE, kEntry, {ButtonStart}},
        {"initials: back one letter", SDLK_BACKSPACE, kEntry, {ButtonBomb}},
        {"play: abandon", SDLK_BACKSPACE, kPlaying, {ButtonModifier, ButtonAbandon}},
        {"attract: as on the title", SDLK_BACKSPACE, kAttract, {ButtonModifier, ButtonAbandon}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        d.send(key(c.key, true), c.view);
        std::vector<int> held;
        for (const ButtonEvent& e : d.events) {
            EXPECT_TRUE(e.down);
            held.push_back(e.button);
        }
        EXPECT_EQ(held, c.held);
        if (c.view.mode != GameMode::Title || c.view.overlay != ArcadeOverlay::None) {
            EXPECT_EQ(d.in.held[ButtonVolumeDown], 0) << "no quit";
        }
        // Released even when the screen changed while it was held.
        d.send(key(c.key, false), kTitle);
        EXPECT_EQ(d.heldButtons(), 0);
    }
}

// A game abandoned during the continue countdown goes back to the title with the game's
// countdown flag still set: the title is no countdown, and Escape quits from it.
TEST(DesktopRules, TheCountdownEndsWithPlay) {
    auto game = std::make_unique<GameState>();
    game->continueActive = 1;
    game->mode = GameMode::Play;
    EXPECT_TRUE(viewOf(*game).continueActive);
    EXPECT_EQ(escapeButtons(viewOf(*game)), (EscapeButtons{-1, -1}));
    game->mode = GameMode::Title;
    EXPECT_FALSE(viewOf(*game).continueActive);
    EXPECT_EQ(escapeButtons(viewOf(*game)), (EscapeButtons{ButtonModifier, ButtonVolumeDown}));
}

TEST(DesktopRules, LosingTheFocusPausesPlayOnceAndLetsGoOfEverything) {
    struct Case {
        const char* name;
        GameView view;
        Uint8 change;
        bool pauses;
    };
    const Case cases[] = {
        {"play, focus lost", kPlaying, SDL_WINDOWEVENT_FOCUS_LOST, true},
        {"play, minimised", kPlaying, SDL_WINDOWEVENT_MINIMIZED, true},
        {"play, mouse left the window", kPlaying, SDL_WINDOWEVENT_LEAVE, false},
        {"already paused", kPaused, SDL_WINDOWEVENT_FOCUS_LOST, false},
        {"countdown", kCountdown, SDL_WINDOWEVENT_FOCUS_LOST, false},
        {"title", kTitle, SDL_WINDOWEVENT_FOCUS_LOST, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        d.send(key(SDLK_LEFT, true), c.view);
        d.send(key(SDLK_z, true), c.view);
        d.send(padButton(1, true), c.view);
        d.send(focus(c.change), c.view);
        const bool mouseOnly = c.change == SDL_WINDOWEVENT_LEAVE;
        EXPECT_EQ(d.in.moveLeft + d.in.held[ButtonFire] + d.in.held[ButtonBomb], mouseOnly ? 3 : 0);
        // The pause is a start press the next frame sees, let go of a frame later.
        EXPECT_EQ(d.in.pressed(ButtonStart), c.pauses);
        d.nextFrame();
        EXPECT_EQ(d.in.held[ButtonStart], 0);
        // The keys' own releases (delivered to another window or after) change nothing.
        d.send(key(SDLK_LEFT, false), c.view);
        d.send(key(SDLK_z, false), c.view);
        d.send(padButton(1, false), c.view);
        EXPECT_EQ(d.heldButtons(), 0);
        d.send(focus(SDL_WINDOWEVENT_FOCUS_GAINED), c.view);
        EXPECT_EQ(d.events.size(), 0u);
    }
}

// SDL 2 repeats a held key's key-down; a repeat is not a press (auto-fire is the game's own),
// and a held F11 or F10 acts once.
TEST(DesktopKeys, RepeatedKeyDownsChangeNothing) {
    Desk d;
    d.send(key(SDLK_z, true));
    const int presses = d.in.pressCount[ButtonFire];
    d.send(key(SDLK_z, true, KMOD_NONE, true));
    d.send(key(SDLK_z, true, KMOD_NONE, true), kPlaying, true);
    EXPECT_EQ(d.events.size(), 0u);
    EXPECT_EQ(d.in.held[ButtonFire], 1);
    EXPECT_GE(d.in.pressCount[ButtonFire], presses);
    EXPECT_EQ(d.send(key(SDLK_F11, true, KMOD_NONE, true)), DesktopRequest::None);
    EXPECT_EQ(d.send(key(SDLK_F10, true, KMOD_NONE, true)), DesktopRequest::None);
    d.send(key(SDLK_z, false));
    EXPECT_EQ(d.in.held[ButtonFire], 0);
}

TEST(DesktopKeys, WindowActionsAreNotButtons) {
    Desk d;
    EXPECT_EQ(d.send(key(SDLK_F11, true)), DesktopRequest::ToggleFullscreen);
    EXPECT_EQ(d.send(key(SDLK_RETURN, true, KMOD_LALT)), DesktopRequest::ToggleFullscreen);
    EXPECT_EQ(d.send(key(SDLK_F10, true)), DesktopRequest::NextPresentation);
    EXPECT_EQ(d.send(key(SDLK_o, true)), DesktopRequest::Options);
    EXPECT_EQ(d.in.held[ButtonStart], 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(d.send(quit), DesktopRequest::CloseWindow);
}

// The standard layout, as the default bindings give it, and SDL's names for the buttons in
// the settings file.
TEST(DesktopPad, StandardLayout) {
    struct Case {
        SDL_GameControllerButton pad;
        int button;  // the console button held, -1 for none
    };
    // clang-format off
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, ButtonFire},
        {SDL_CONTROLLER_BUTTON_B, ButtonBomb},
        {SDL_CONTROLLER_BUTTON_X, ButtonFireAlt},
        {SDL_CONTROLLER_BUTTON_Y, ButtonBombAlt},
        {SDL_CONTROLLER_BUTTON_BACK, ButtonCoin},
        {SDL_CONTROLLER_BUTTON_GUIDE, -1},
        {SDL_CONTROLLER_BUTTON_START, ButtonStart},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, -1},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, -1},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ButtonVolumeDown},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, ButtonVolumeUp},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, ButtonUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, ButtonDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, ButtonLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, ButtonRight},
        {SDL_CONTROLLER_BUTTON_MISC1, -1},
        {SDL_CONTROLLER_BUTTON_PADDLE1, -1},
        {SDL_CONTROLLER_BUTTON_PADDLE4, -1},
        {SDL_CONTROLLER_BUTTON_TOUCHPAD, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        const char* name = SDL_GameControllerGetStringForButton(c.pad);
        SCOPED_TRACE(name);
        Desk d;  // wide: the directions are not turned
        d.send(padButton(c.pad, true));
        if (c.button < 0) {
            EXPECT_EQ(d.events.size(), 0u);
        } else {
            ASSERT_EQ(d.events.size(), 1u);
            EXPECT_EQ(d.events.begin()->button, c.button);
        }
        d.send(padButton(c.pad, false));
        EXPECT_EQ(d.heldButtons(), 0);
    }
    // Every name the settings file reads and writes is SDL's own, and reads back.
    for (int b = 0; b < kPadButtonCount; ++b) {
        EXPECT_STREQ(kPadButtonNames[b], SDL_GameControllerGetStringForButton(
                                             static_cast<SDL_GameControllerButton>(b)));
        int read = -1;
        EXPECT_TRUE(padButtonFromName(kPadButtonNames[b], read));
        EXPECT_EQ(read, b);
    }
    Desk d;
    d.send(padButton(SDL_CONTROLLER_BUTTON_MAX, true));  // a button newer than the table
    EXPECT_EQ(d.events.size(), 0u);
}

// Pulling a pad out lets go of what that pad held, and only that, and pauses play as a lost
// focus does; the other pads and the keyboard play on.
TEST(DesktopPad, APadPulledOutLetsGoOfItsButtonsAndPausesPlay) {
    struct Case {
        const char* name;
        GameView view;
        bool pauses;
    };
    const Case cases[] = {
        {"play", kPlaying, true},
        {"already paused", kPaused, false},
        {"countdown", kCountdown, false},
        {"title", kTitle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        d.send(stick(SDL_CONTROLLER_AXIS_LEFTX, -30000, 4), c.view);
        d.send(padButton(SDL_CONTROLLER_BUTTON_A, true, 4), c.view);
        d.send(padButton(SDL_CONTROLLER_BUTTON_B, true, 4), c.view);
        d.send(padButton(SDL_CONTROLLER_BUTTON_A, true, 7), c.view);  // a second pad
        d.send(key(SDLK_UP, true), c.view);
        d.send(padPulledOut(4), c.view);
        EXPECT_EQ(d.in.moveLeft + d.in.held[ButtonBomb], 0);
        EXPECT_EQ(d.in.held[ButtonFire], 1);  // still held by the other pad
        EXPECT_EQ(d.in.moveUp, 1);
        EXPECT_EQ(d.in.pressed(ButtonStart), c.pauses);
        d.nextFrame();
        EXPECT_EQ(d.in.held[ButtonStart], 0);
        // A pad nobody heard of being pulled out lets go of nothing.
        d.send(padPulledOut(9), c.view);
        EXPECT_EQ(d.in.held[ButtonFire] + d.in.moveUp, 2);
        d.send(padButton(SDL_CONTROLLER_BUTTON_A, false, 7), c.view);
        d.send(key(SDLK_UP, false), c.view);
        EXPECT_EQ(d.heldButtons(), 0);
        // Plugged in again (SDL gives it a new id): its start resumes, like any start press.
        d.send(padButton(SDL_CONTROLLER_BUTTON_START, true, 11), c.view);
        EXPECT_TRUE(d.in.pressed(ButtonStart));
        d.send(padButton(SDL_CONTROLLER_BUTTON_START, false, 11), c.view);
        EXPECT_EQ(d.heldButtons(), 0);
    }
}

// Each pad in use takes a slot; a pad pulled out gives its slot to the next.
TEST(DesktopPad, ManyPadsAtOnce) {
    Desk d;
    constexpr int kPads = DesktopInput::kMaxPads;
    for (int pad = 0; pad < kPads; ++pad) {
        d.send(padButton(SDL_CONTROLLER_BUTTON_A, true, pad), kPaused);
    }
    EXPECT_EQ(d.in.held[ButtonFire], 1);
    d.send(padButton(SDL_CONTROLLER_BUTTON_B, true, kPads), kPaused);  // no room: not heard
    EXPECT_EQ(d.in.held[ButtonBomb], 0);
    for (int pad = 0; pad < kPads - 1; ++pad) {
        d.send(padButton(SDL_CONTROLLER_BUTTON_A, false, pad), kPaused);
    }
    EXPECT_EQ(d.in.held[ButtonFire], 1);  // the last pad still holds it
    d.send(padPulledOut(0), kPaused);
    d.send(padButton(SDL_CONTROLLER_BUTTON_B, true, kPads), kPaused);
    EXPECT_EQ(d.in.held[ButtonBomb], 1);
    d.send(padPulledOut(kPads - 1), kPaused);
    EXPECT_EQ(d.in.held[ButtonFire], 0);
    d.send(padButton(SDL_CONTROLLER_BUTTON_B, false, kPads), kPaused);
    EXPECT_EQ(d.heldButtons(), 0);
}

TEST(DesktopPad, StickHasADeadZoneAndSwitchesSides) {
    Desk d;
    d.send(stick(0, 8000));
    EXPECT_EQ(d.in.moveRight, 0);
    d.send(stick(0, 30000));
    EXPECT_EQ(d.in.moveRight, 1);
    d.send(stick(0, -30000));
    EXPECT_EQ(d.in.moveRight, 0);
    EXPECT_EQ(d.in.moveLeft, 1);
    d.send(stick(1, 20000));
    EXPECT_EQ(d.in.moveDown, 1);
    d.send(stick(0, 0));
    d.send(stick(1, 0));
    EXPECT_EQ(d.in.moveLeft + d.in.moveDown, 0);
}

TEST(FramePacer, DeadlinesAreAbsoluteAndResyncAfterAStall) {
    FramePacer pacer;
    const std::int64_t start = 1'000'000'000;
    EXPECT_EQ(pacer.advance(start), start + 16'666'666);
    // Running late by a frame or two keeps the schedule: no drift, no catch-up burst.
    std::int64_t deadline = 0;
    for (int frame = 2; frame <= 600; ++frame) deadline = pacer.advance(start + 20'000'000);
    EXPECT_EQ(deadline, start + 10 * FramePacer::kSecond);  // 600 frames = 10 s exactly
    // A long stall starts a fresh schedule from now.
    const std::int64_t late = start + 60 * FramePacer::kSecond;
    EXPECT_EQ(pacer.advance(late), late + 16'666'666);
}

}  // namespace
}  // namespace arcwing
