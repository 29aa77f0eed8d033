// Three initials the arcade way: the directions step through the letters, fire takes the
// letter shown and moves on, bomb goes back one, start takes them all as they stand. The
// directions are read as the player sees the turned text: "up" is up the reader's page.
#pragma once

#include <array>
#include <string>

namespace arcwing {

class InitialsEntry {
  public:
    static constexpr int kSlots = 3;
    static constexpr int kTimeLimit = 30 * 60;  // frames; then the letters shown are taken
    static constexpr int kRepeatDelay = 18;     // frames a direction is held before it repeats
    static constexpr int kRepeatInterval = 5;   // frames between repeats

    // A fresh entry. With turnedControls the directions are taken as the game takes them with
    // its turned-controls option on.
    void begin(bool turnedControls);

    // A console button going down or up.
    void button(int button, bool down);
    // Once a frame: held directions repeat, and the time runs.
    void step();

    bool done() const { return done_; }
    int slot() const { return slot_; }  // the initial being chosen; kSlots once done
    char letter(int slot) const;
    std::string initials() const;
    int framesLeft() const { return kTimeLimit - frames_; }

  private:
    enum class Step { None, Next, Previous, Forward, Back };
    void apply(Step step);

    bool turned_ = false;
    std::array<int, kSlots> letters_{};  // indices into kInitialLetters
    int slot_ = 0;
    bool done_ = false;
    int frames_ = 0;
    Step held_ = Step::None;  // the letter direction held down, if any
    int heldButton_ = -1;
    int heldFrames_ = 0;
};

}  // namespace arcwing
