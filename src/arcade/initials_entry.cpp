// Initials entry.
#include "arcade/initials_entry.h"

#include "arcade/score_table.h"
#include "shell/input.h"

namespace arcwing {
namespace {

// What a direction button does to the letters, as the reader of the turned text sees it:
// with the console's directions a quarter turn from the page (the game's default), "right"
// on the pad is up the page; with turned controls the pad and the page agree.
struct DirectionRow {
    int button;
    int plainStep, turnedStep;  // 0 next letter, 1 previous letter, 2 forward, 3 back
};
inline constexpr std::array<DirectionRow, 4> kDirections{{
    {ButtonRight, 0, 2},
    {ButtonLeft, 1, 3},
    {ButtonDown, 2, 1},
    {ButtonUp, 3, 0},
}};

}  // namespace

void InitialsEntry::begin(bool turnedControls) {
    *this = InitialsEntry{};
    turned_ = turnedControls;
}

char InitialsEntry::letter(int slot) const {
    return kInitialLetters[letters_[slot]];
}

std::string InitialsEntry::initials() const {
    std::string text;
    for (int i = 0; i < kSlots; ++i) text += letter(i);
    return text;
}

void InitialsEntry::apply(Step step) {
    if (done_) {
        return;
    }
    int& letter = letters_[slot_];
    switch (step) {
        case Step::Next:
            letter = (letter + 1) % kInitialLetterCount;
            break;
        case Step::Previous:
            letter = (letter + kInitialLetterCount - 1) % kInitialLetterCount;
            break;
        case Step::Forward:
            if (++slot_ == kSlots) {
                done_ = true;
            }
            break;
        case Step::Back:
            if (slot_ > 0) {
                --slot_;
            }
            break;
        case Step::None:
            break;
    }
}

void InitialsEntry::button(int button, bool down) {
    if (!down) {
        if (button == heldButton_) {
            held_ = Step::None;
            heldButton_ = -1;
        }
        return;
    }
    if (done_) {
        return;
    }
    switch (button) {
        case ButtonFire:
        case ButtonFireAlt:
            apply(Step::Forward);
            return;
        case ButtonBomb:
        case ButtonBombAlt:
            apply(Step::Back);
            return;
        case ButtonStart:
            slot_ = kSlots;
            done_ = true;
            return;
        default:
            break;
    }
    for (const DirectionRow& row : kDirections) {
        if (row.button != button) {
            continue;
        }
        const Step step = static_cast<Step>(1 + (turned_ ? row.turnedStep : row.plainStep));
        apply(step);
        if (step == Step::Next || step == Step::Previous) {
            held_ = step;
            heldButton_ = button;
            heldFrames_ = 0;
        }
    }
}

void InitialsEntry::step() {
    if (done_) {
        return;
    }
    if (++frames_ >= kTimeLimit) {
        slot_ = kSlots;
        done_ = true;
        return;
    }
    if (held_ != Step::None) {
        ++heldFrames_;
        if (heldFrames_ >= kRepeatDelay && (heldFrames_ - kRepeatDelay) % kRepeatInterval == 0) {
            apply(held_);
        }
    }
}

}  // namespace arcwing
