// The cabinet showing itself off: after a while on the title with no button touched and no
// credit in, a demonstration game, then the high-score table, then the title again, round and
// round. Any button brings the live title back at once. The sequencer only decides what the
// window shows; the live game runs underneath, untouched.
#pragma once

namespace arcwing {

enum class AttractScreen { Live, Demo, Scores };

class AttractSequencer {
  public:
    static constexpr int kIdleFrames = 30 * 60;    // on the title before the demonstration
    static constexpr int kDemoFrames = 50 * 60;    // longest demonstration
    static constexpr int kScoresFrames = 10 * 60;  // the table's turn

    explicit AttractSequencer(int idleFrames = kIdleFrames) : idleFrames_(idleFrames) {}

    // A button went down: back to the live title, and the wait starts again.
    void buttonPressed();

    // Once a frame. liveIdle: the live game sits on its title with no credit; demoOver: the
    // demonstration game has finished. Returns what the window shows this frame.
    AttractScreen step(bool liveIdle, bool demoOver);

    AttractScreen screen() const { return screen_; }
    // The demonstration began on the last step (a fresh demo game is wanted).
    bool demoBegan() const { return demoBegan_; }
    int framesOnScreen() const { return frames_; }

  private:
    int idleFrames_;
    AttractScreen screen_ = AttractScreen::Live;
    int frames_ = 0;  // frames the current screen has been shown (on Live: idle frames)
    bool demoBegan_ = false;
};

}  // namespace arcwing
