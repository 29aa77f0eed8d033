// The desktop's keys and gamepad reach the game as console buttons.
#include "platform/desktop_input.h"

#include <gtest/gtest.h>

#include "platform/frame_pacer.h"

namespace arcwing {
namespace {

// Value-initialising the event zeroes every field not set here, so a test sees only the key, its
// direction and its modifiers.
SDL_Event key(SDLKey sym, bool down, SDLMod mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event padButton(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.button = static_cast<Uint8>(button);
    return e;
}

SDL_Event stick(int axis, int value) {
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.axis = static_cast<Uint8>(axis);
    e.jaxis.value = static_cast<Sint16>(value);
    return e;
}

TEST(DesktopKeys, DefaultBindings) {
    // The expected console buttons for one key, with -1 for an empty place. Escape is {18, 11},
    // two buttons at once, while Q is {-1, -1} and reaches the game as nothing.
    struct Case {
        SDLKey key;
        int first, second;
    };
    const Case cases[] = {
        {SDLK_UP, 0, -1},    {SDLK_KP7, 1, -1},    {SDLK_KP9, 7, -1},     {SDLK_KP1, 3, -1},
        {SDLK_KP3, 5, -1},   {SDLK_z, 12, -1},     {SDLK_SPACE, 12, -1},  {SDLK_x, 15, -1},
        {SDLK_a, 17, -1},    {SDLK_s, 16, -1},     {SDLK_RETURN, 8, -1},  {SDLK_1, 8, -1},
        {SDLK_p, 8, -1},     {SDLK_5, 9, -1},      {SDLK_c, 9, -1},       {SDLK_TAB, 13, -1},
        {SDLK_PLUS, 10, -1}, {SDLK_MINUS, 11, -1}, {SDLK_ESCAPE, 18, 11}, {SDLK_BACKSPACE, 18, 14},
        {SDLK_q, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        // Both places are filled with -1, which is no button number, so a value read back below
        // must have been written by the call.
        std::array<int, 2> buttons{-1, -1};
        const int count = buttonsForKey(c.key, buttons);
        // The expected count comes from the row itself: a negative first means 0, otherwise a
        // negative second means 1, otherwise 2. Z gives 1 and Backspace gives 2.
        EXPECT_EQ(count, c.first < 0 ? 0 : c.second < 0 ? 1 : 2);
        if (count > 0) {
            EXPECT_EQ(buttons[0], c.first);
        }
        if (count > 1) {
            EXPECT_EQ(buttons[1], c.second);
        }
    }
}

TEST(DesktopKeys, TwoKeysOnOneButtonReleaseWithTheLast) {
    DesktopInput desktop;
    InputState in;
    desktop.handle(key(SDLK_z, true), in);
    desktop.handle(key(SDLK_SPACE, true), in);
    EXPECT_EQ(in.pressCount[ButtonFire], 1);  // the second key is not a second press
    // Space is still down, so Fire has to stay held. Taking any release at face value would stop
    // the player's fire here.
    desktop.handle(key(SDLK_z, false), in);
    EXPECT_EQ(in.held[ButtonFire], 1);
    desktop.handle(key(SDLK_SPACE, false), in);
    EXPECT_EQ(in.held[ButtonFire], 0);
}

TEST(DesktopKeys, EscapeHoldsTheQuitCombination) {
    DesktopInput desktop;
    InputState in;
    desktop.handle(key(SDLK_ESCAPE, true), in);
    EXPECT_EQ(in.held[ButtonModifier], 1);
    EXPECT_EQ(in.held[ButtonVolumeDown], 1);
    // One key release has to let go of both buttons that the one press put down.
    desktop.handle(key(SDLK_ESCAPE, false), in);
    EXPECT_EQ(in.held[ButtonModifier], 0);
    EXPECT_EQ(in.held[ButtonVolumeDown], 0);
}

TEST(DesktopKeys, FullscreenAndCloseAreNotButtons) {
    DesktopInput desktop;
    InputState in;
    EXPECT_EQ(desktop.handle(key(SDLK_F11, true), in), DesktopRequest::ToggleFullscreen);
    // Return alone is bound to Start, so the modifier has to be looked at before the key table.
    // The check on ButtonStart below shows that the press was used up by the request.
    EXPECT_EQ(desktop.handle(key(SDLK_RETURN, true, KMOD_LALT), in),
              DesktopRequest::ToggleFullscreen);
    EXPECT_EQ(in.held[ButtonStart], 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(desktop.handle(quit, in), DesktopRequest::CloseWindow);
}

TEST(DesktopPad, ButtonsAreTranslatedNotPassedThrough) {
    // The index is the pad's own button number and the value is the console button, with -1 for a
    // pad button that does nothing. Pad button 0 gives 12, pad button 5 gives nothing.
    const int expected[] = {12, 15, 17, 16, 9, -1, 8, -1, -1, 11, 10, 0, 4, 2, 6};
    for (int pad = 0; pad < 15; ++pad) {
        EXPECT_EQ(buttonForPadButton(pad), expected[pad]) << "pad button " << pad;
    }
    // The first number past the table must give no button as well.
    EXPECT_EQ(buttonForPadButton(15), -1);

    DesktopInput desktop;
    InputState in;
    desktop.handle(padButton(6, true), in);  // Start, not the console's button 6 (right)
    EXPECT_EQ(in.held[ButtonStart], 1);
    EXPECT_EQ(in.moveRight, 0);
}

TEST(DesktopPad, StickHasADeadZoneAndSwitchesSides) {
    DesktopInput desktop;
    InputState in;
    // 8000 has to count as centred and 30000 as pushed, which leaves the exact threshold for this
    // axis open between the two.
    desktop.handle(stick(0, 8000), in);
    EXPECT_EQ(in.moveRight, 0);
    desktop.handle(stick(0, 30000), in);
    EXPECT_EQ(in.moveRight, 1);
    // The stick jumps from one side to the other with no centred event between, so this single
    // event must release right as well as press left.
    desktop.handle(stick(0, -30000), in);
    EXPECT_EQ(in.moveRight, 0);
    EXPECT_EQ(in.moveLeft, 1);
    desktop.handle(stick(1, 20000), in);
    EXPECT_EQ(in.moveDown, 1);
    desktop.handle(stick(0, 0), in);
    desktop.handle(stick(1, 0), in);
    EXPECT_EQ(in.moveLeft + in.moveDown, 0);
}

TEST(FramePacer, DeadlinesAreAbsoluteAndResyncAfterAStall) {
    FramePacer pacer;
    const std::int64_t start = 1'000'000'000;
    // A sixtieth of a second is 16,666,666.67 ns, and the first deadline drops the fraction.
    EXPECT_EQ(pacer.advance(start), start + 16'666'666);
    // Running late by a frame or two keeps the schedule: no drift, no catch-up burst.
    std::int64_t deadline = 0;
    // These 599 calls and the one above make 600 frames. Adding a truncated 16,666,666 ns each
    // time would end 400 ns short of ten seconds, so the fraction has to be carried from frame to
    // frame.
    for (int frame = 2; frame <= 600; ++frame) deadline = pacer.advance(start + 20'000'000);
    EXPECT_EQ(deadline, start + 10 * FramePacer::kSecond);  // 600 frames = 10 s exactly
    // A long stall starts a fresh schedule from now.
    const std::int64_t late = start + 60 * FramePacer::kSecond;
    // The last deadline was ten seconds after the start, so the pacer is now 50 seconds behind.
    // The answer has the same form as the very first call's, with the missed frames dropped.
    EXPECT_EQ(pacer.advance(late), late + 16'666'666);
}

}  // namespace
}  // namespace arcwing
