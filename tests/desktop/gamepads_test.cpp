// Game controllers through SDL's virtual joysticks: pads plugged in before the game or during
// it are opened, and a pad SDL does not know plays by the player's gamecontrollerdb.txt.
#include "desktop/gamepads.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "arcade/temp_folder.h"
#include "desktop/desktop_input.h"
#include "arcade/player_paths.h"

namespace arcwing {
namespace {

// A joystick with no mapping anywhere: plain buttons and axes.
SDL_JoystickID attachPlainStick(const char* name, Uint16 product) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 2;
    desc.nbuttons = 8;
    desc.vendor_id = 0x1209;
    desc.product_id = product;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    return index < 0 ? -1 : SDL_JoystickGetDeviceInstanceID(index);
}

int deviceIndexOf(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            return i;
        }
    }
    return -1;
}

std::string guidOf(SDL_JoystickID id) {
    char text[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndexOf(id)), text, sizeof text);
    return text;
}

// The console buttons the pad events waiting in SDL's queue press, through the front-end.
struct Front {
    Gamepads pads;
    DesktopInput input;
    InputState in;

    Front() {
        ButtonEvents events;
        input.setPresentation(Presentation::Wide, events);  // directions as SDL gives them
    }
    void pump() {
        ButtonEvents events;
        input.beginFrame(events);
        SDL_JoystickUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            pads.handle(event);
            input.handle(event, GameView{GameMode::Play, false, false}, events);
        }
        applyButtonEvents(events, in);
    }
    void press(SDL_JoystickID id, int button, bool down) {
        SDL_Joystick* stick = SDL_JoystickFromInstanceID(id);
        ASSERT_NE(stick, nullptr);
        SDL_JoystickSetVirtualButton(stick, button, down ? 1 : 0);
        pump();
    }
};

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Two sticks SDL has no mapping for: the file in the config folder maps both; the one
// SDL_GAMECONTROLLERCONFIG also maps plays by that. A bad line is a warning naming the file and
// line, a line for another platform is skipped, and the rest of the file still counts.
TEST(Gamepads, MappingsFromTheConfigFolderAndTheEnvironment) {
    testing::TempFolder home;
    ASSERT_EQ(mkdir((home / "arcwing").c_str(), 0700), 0);
    ScopedEnv config("XDG_CONFIG_HOME", home.path());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    const SDL_JoystickID byFile = attachPlainStick("Arcwing test stick", 0x0001);
    const SDL_JoystickID byEnv = attachPlainStick("Arcwing other stick", 0x0002);
    ASSERT_GE(byFile, 0) << SDL_GetError();
    ASSERT_GE(byEnv, 0) << SDL_GetError();
    ASSERT_NE(guidOf(byFile), guidOf(byEnv));
    ASSERT_FALSE(SDL_IsGameController(deviceIndexOf(byFile)));

    const std::string path = gamepadMappingsPath();
    ASSERT_EQ(path, home / "arcwing/gamecontrollerdb.txt");
    const std::string platform = SDL_GetPlatform();
    std::ofstream(path) << "# Arcwing test pads\n"
                        << "\n"
                        << guidOf(byFile)
                        << ",Test stick,a:b3,b:b0,leftx:a0,lefty:a1,platform:" << platform
                        << ",\r\n"
                        << "not a mapping at all\n"
                        << guidOf(byFile) << ",Test stick,a:b1,b:b0,platform:Other OS,\n"
                        << guidOf(byEnv) << ",Other stick,a:b5,b:b4,platform:" << platform << ",\n";
    ScopedEnv env("SDL_GAMECONTROLLERCONFIG",
                  guidOf(byEnv) + ",Other stick,a:b4,b:b5,platform:" + platform + ",");

    Front front;
    const std::vector<std::string> warnings = front.pads.start(path);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind(path + ":4: ", 0), 0u) << warnings[0];
    EXPECT_EQ(front.pads.openCount(), 2);
    front.pump();

    front.press(byFile, 3, true);  // a, by the file: fire
    EXPECT_EQ(front.in.held[ButtonFire], 1);
    front.press(byFile, 3, false);
    front.press(byFile, 1, true);  // the other platform's a: nothing
    EXPECT_EQ(front.in.held[ButtonFire], 0);
    front.press(byEnv, 5, true);  // b by the environment (a by the file): bomb
    EXPECT_EQ(front.in.held[ButtonBomb], 1);
    EXPECT_EQ(front.in.held[ButtonFire], 0);

    SDL_JoystickDetachVirtual(deviceIndexOf(byFile));
    SDL_JoystickDetachVirtual(deviceIndexOf(byEnv));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST(Gamepads, AMissingOrUnreadableFileIsNoRefusal) {
    testing::TempFolder folder;
    EXPECT_TRUE(addGamepadMappings("").empty());
    EXPECT_TRUE(addGamepadMappings(folder / "none.txt").empty());
    const std::vector<std::string> warnings = addGamepadMappings(folder.path());  // a folder
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(folder.path()), std::string::npos) << warnings[0];
}

// A pad plugged in while the game runs is opened and plays; pulled out, it is closed, lets go
// of its buttons and pauses play; plugged in again it plays again.
TEST(Gamepads, PluggedInAndPulledOutDuringPlay) {
    Front front;
    EXPECT_TRUE(front.pads.start("").empty());
    EXPECT_EQ(front.pads.openCount(), 0);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;  // SDL lays it out as a standard pad
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Arcwing test pad";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        front.pump();
        EXPECT_EQ(front.pads.openCount(), 1);
        front.press(id, SDL_CONTROLLER_BUTTON_B, true);
        SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(id), SDL_CONTROLLER_AXIS_LEFTX,
                                   -32000);
        front.pump();
        EXPECT_EQ(front.in.held[ButtonBomb], 1);
        EXPECT_EQ(front.in.moveLeft, 1);
        SDL_JoystickDetachVirtual(deviceIndexOf(id));
        front.pump();
        EXPECT_EQ(front.pads.openCount(), 0);
        EXPECT_EQ(front.in.held[ButtonBomb] + front.in.moveLeft, 0);
        EXPECT_TRUE(front.in.pressed(ButtonStart));  // the pause
        front.pump();
        EXPECT_EQ(front.in.held[ButtonStart], 0);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace arcwing
