// The desktop's own keys and window events, decided from what the game shows: Escape pauses
// play and quits from the title (but not from the arcade's screens over it); losing the
// window's focus pauses play. Both reach the game
// only as console buttons, so a recorded game replays the same.
#pragma once

#include <array>

#include "shell/game_state.h"
#include "shell/input.h"

namespace arcwing {

// The arcade's screens that may cover the live game (which then sits on its title).
enum class ArcadeOverlay { None, InitialsEntry, AttractOrTable };

// What the front-end reads of the game before it decides; it never writes to the game.
struct GameView {
    GameMode mode = GameMode::Title;
    bool paused = false;
    bool continueActive = false;  // the continue countdown, where start spends a credit
    ArcadeOverlay overlay = ArcadeOverlay::None;
};

// The countdown belongs to play: a game abandoned during it leaves the game's flag set until
// the next game begins, and the title must not take it for a countdown (Escape would no
// longer quit).
inline GameView viewOf(const GameState& game) {
    return {game.mode, game.paused != 0, game.mode == GameMode::Play && game.continueActive != 0};
}

// The console buttons a press of Escape holds down (-1: none).
using EscapeButtons = std::array<int, 2>;

struct EscapeRule {
    GameMode mode;
    EscapeButtons buttons;          // outside the continue countdown
    EscapeButtons duringCountdown;  // play only
};

// clang-format off
inline constexpr std::array<EscapeRule, 4> kEscapeRules{{
    // mode                 buttons                             during the countdown
    {GameMode::Title,      {ButtonModifier, ButtonVolumeDown}, {-1, -1}},  // quit
    {GameMode::Play,       {ButtonStart, -1},                  {-1, -1}},  // pause and resume
    {GameMode::GameOver,   {-1, -1},                           {-1, -1}},
    {GameMode::StageLoad,  {-1, -1},                           {-1, -1}},
}};
// clang-format on

// Over the arcade's screens Escape and Backspace do what they do in every such screen:
// Escape leaves the attract mode or the table for the title like any button (the modifier
// alone does nothing on the title) and takes the initials as they stand; Backspace goes back
// one initial (bomb, in the entry).
enum class ArcadeKey { Escape, Backspace };
struct ArcadeKeyRule {
    ArcadeOverlay overlay;
    ArcadeKey key;
    EscapeButtons buttons;
};
// clang-format off
inline constexpr std::array<ArcadeKeyRule, 3> kArcadeKeyRules{{
    {ArcadeOverlay::AttractOrTable, ArcadeKey::Escape,    {ButtonModifier, -1}},
    {ArcadeOverlay::InitialsEntry,  ArcadeKey::Escape,    {ButtonStart, -1}},
    {ArcadeOverlay::InitialsEntry,  ArcadeKey::Backspace, {ButtonBomb, -1}},
}};
// clang-format on

// The buttons a key holds over an arcade screen; false when the key keeps its own meaning.
constexpr bool arcadeKeyButtons(const GameView& view, ArcadeKey key, EscapeButtons& out) {
    for (const ArcadeKeyRule& rule : kArcadeKeyRules) {
        if (rule.overlay == view.overlay && rule.key == key) {
            out = rule.buttons;
            return true;
        }
    }
    return false;
}

constexpr EscapeButtons escapeButtons(const GameView& view) {
    if (EscapeButtons arcade{}; arcadeKeyButtons(view, ArcadeKey::Escape, arcade)) {
        return arcade;
    }
    for (const EscapeRule& rule : kEscapeRules) {
        if (rule.mode == view.mode) {
            return view.continueActive ? rule.duringCountdown : rule.buttons;
        }
    }
    return {-1, -1};
}

// Whether losing the focus pauses the game: only unpaused play outside the countdown.
constexpr bool focusLossPauses(const GameView& view) {
    return view.mode == GameMode::Play && !view.paused && !view.continueActive;
}

}  // namespace arcwing
