// The ways the system asks the game to end besides its window's close button: SIGTERM and
// SIGHUP at a logout, SIGHUP when the terminal closes, SIGINT from Ctrl+C, and a display
// connection that is lost. Each is turned into a request the frame loop sees, so the game
// quits the way a closed window does and keeps what the player has.
#pragma once

namespace arcwing {

// Catches SIGTERM, SIGHUP and SIGINT from now on (call it before SDL starts, which is then
// told to leave them alone).
void catchQuitSignals();
// Whether one of them has come.
bool quitSignalled();

// When the connection to the X display breaks, Xlib ends the process from inside whatever
// call met it. With this, save() runs first (it must not touch the display), then the
// program exits with status 1. Call it once the video system has started; false when the
// display is not X11's.
bool catchLostDisplay(void (*save)());

}  // namespace arcwing
