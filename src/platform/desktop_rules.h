// The desktop's own keys and window events, decided from what the game shows: Escape pauses
// play and quits from the title; losing the window's focus pauses play. Both reach the game
// only as console buttons, so a recorded game replays the same.
#pragma once

#include <array>

#include "shell/game_state.h"
#include "shell/input.h"

namespace arcwing {

// What the front-end reads of the game before it decides; it never writes to the game.
struct GameView {
    GameMode mode = GameMode::Title;
    bool paused = false;
    bool continueActive = false;  // the continue countdown, where start spends a credit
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

constexpr EscapeButtons escapeButtons(const GameView& view) {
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
