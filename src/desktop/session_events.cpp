// SDL's events into the arcade session.
#include "desktop/session_events.h"

#include "os/os.h"

namespace arcwing {

// Empties SDL's queue in one call, offering each event to the observer before either the open
// options screen or the input mapping takes it; the second overload supplies that observer and
// checks for a quit signal once the queue is drained.
void readEvents(ArcadeSession& session, DesktopInput& input, PauseAndOptions& options,
                const std::function<void(const SDL_Event&)>& also) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (also) {
            also(event);
        }
        // Tested for each event, so those queued behind the key that opens the screen already go
        // there and not into the game.
        if (options.optionsOpen()) {
            options.handle(event, session, input);
            continue;
        }
        // A held key's repeats skip the watching but still reach input.handle below.
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
            session.watchKey(event.key.keysym.sym);
        }
        const DesktopRequest request = input.handle(event, session.view(), session.events());
        if (request == DesktopRequest::Options) {
            options.openOptions(session, input);
        } else {
            session.request(request);
        }
    }
}

void readEvents(ArcadeSession& session, DesktopInput& input, PauseAndOptions& options,
                Gamepads& pads, PresentPacing& pacing) {
    readEvents(session, input, options, [&](const SDL_Event& event) {
        pads.handle(event);
        pacing.event(event);
    });
    // A logout, a closed terminal or Ctrl+C: the game ends as the close button ends it.
    if (quitSignalled()) {
        session.request(DesktopRequest::CloseWindow);
    }
}

}  // namespace arcwing
