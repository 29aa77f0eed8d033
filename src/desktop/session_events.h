// The SDL 2 front-ends' side of an arcade session (the desktop program and the page both run
// on SDL 2): their window and keys lent to the session, and SDL's events read into it.
#pragma once

#include <SDL.h>

#include <functional>

#include "arcade/session.h"
#include "desktop/desktop_input.h"
#include "desktop/desktop_screen.h"
#include "desktop/desktop_start.h"
#include "desktop/gamepads.h"
#include "desktop/pause_and_options.h"

namespace arcwing {

// The desktop window and keys as a session's front-end.
class WindowFrontEnd : public SessionFrontEnd {
  public:
    WindowFrontEnd(DesktopScreen& screen, DesktopInput& input) : screen_(screen), input_(input) {}
    bool showAs(const ScreenChoice& choice) override { return screen_.open(choice); }
    void turnDirections(Presentation presentation, ButtonEvents& events) override {
        input_.setPresentation(presentation, events);
    }

  protected:
    DesktopScreen& screen_;
    DesktopInput& input_;
};

// Every waiting SDL event, in order: first to also (the pads, a display change), then to the
// options screen while it is open, else a key pressed (not repeated) to the watching, and
// through the keys and pads into the session's button events and requests (the options key
// opens the options screen).
void readEvents(ArcadeSession& session, DesktopInput& input, PauseAndOptions& options,
                const std::function<void(const SDL_Event&)>& also = {});
// The desktop program's: its pads and its pacing see each event first.
void readEvents(ArcadeSession& session, DesktopInput& input, PauseAndOptions& options,
                Gamepads& pads, PresentPacing& pacing);

}  // namespace arcwing
