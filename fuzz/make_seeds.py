#!/usr/bin/env python3
"""Writes the hand-made seeds of fuzz/corpus/ (see fuzz/button_stream.h for the byte format)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
UP, LEFT, DOWN, RIGHT, START, COIN, VOL_UP, VOL_DOWN, FIRE, TURN, ABANDON, BOMB = (
    0, 2, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15)
MODIFIER = 18


def press(button, down, advance=0):  # advance: 0, 1, 2 or 3 -> 0, 1, 3 or 8 frames
    return bytes([button | (0x20 if down else 0) | (advance << 6)])


def tap(button, advance=1):
    return press(button, True, advance) + press(button, False, advance)


def wait(units, shift):  # (units 1..13) << shift frames
    return bytes([(18 + units) | (shift << 5)])


def begin():  # a coin and start, let go during the stage load (held, it would pause)
    return tap(COIN) + press(START, True, 1) + press(START, False, 2)


SEEDS = {
    "fuzz_game": {
        "fire_and_weave": begin() + press(FIRE, True) +
        (press(UP, True, 3) + wait(13, 1) + press(UP, False) + press(DOWN, True, 3) +
         wait(13, 1) + press(DOWN, False)) * 6 + wait(13, 7),
        "pause_and_resume": begin() + press(FIRE, True, 3) + tap(START, 3) + wait(8, 3) +
        tap(START, 3) + wait(13, 6),
        "bombs_and_volume": begin() + press(FIRE, True) + wait(10, 4) + tap(BOMB, 3) +
        tap(VOL_UP, 2) + tap(VOL_UP, 2) + tap(VOL_DOWN, 2) + wait(10, 4) + tap(BOMB, 3) +
        wait(13, 6),
        "idle_until_continue": tap(COIN) + begin() + wait(13, 7) + wait(13, 7) +
        tap(COIN, 3) + tap(START, 3) + tap(START, 3) + press(FIRE, True) + wait(13, 6),
        "turned_controls": tap(TURN) + begin() + press(FIRE, True) + press(UP, True, 3) +
        wait(13, 5) + press(UP, False) + press(LEFT, True, 3) + wait(13, 4),
        "abandon_and_restart": begin() + wait(13, 4) + press(MODIFIER, True) + tap(ABANDON, 2) +
        press(MODIFIER, False) + wait(5, 3) + begin() + press(FIRE, True) + wait(13, 6),
        "quit_from_title": press(MODIFIER, True) + tap(VOL_DOWN, 2),
    },
    "fuzz_script": {
        "recorded": b"# Arcwing input script: FRAME BUTTON down|up\n0 9 down\n1 9 up\n2 8 down\n"
                    b"3 8 up\n200 12 down\n450 0 down # climb\n460 0 up\n9000 12 up\n",
        "unsorted": b"50 12 down\n10 9 down\n10 9 up\n\n   \t# only a comment\n30 18 up\n",
        "frame_list": b"0,100,200-205\n1 2 down\n",
        "bad_line": b"1 2 down\n3 19 up\n",
        "all": b"all",
    },
}


def from_script(lines):
    """An input script (FRAME BUTTON down|up) as the fuzzer's bytes, frame for frame."""
    out, frame = b"", 0
    for line in lines:
        words = line.split("#")[0].split()
        if not words:
            continue
        at, button, action = int(words[0]), int(words[1]), words[2]
        gap = at - frame
        while gap > 0:  # waits of up to 13 << shift frames, largest first
            shift = min(7, max(0, (gap // 13).bit_length() - 1)) if gap >= 13 else 0
            units = min(13, gap >> shift)
            out += wait(units, shift)
            gap -= units << shift
        out += press(button, action == "down")
        frame = at
    return out + wait(13, 7)


if len(sys.argv) == 3:
    # make_seeds.py NAME SCRIPT: adds a game seed from a recorded run, e.g.
    #   arcwing-replay --autopilot --logic-only --frames 3000 --record run.txt
    with open(sys.argv[2]) as f:
        SEEDS = {"fuzz_game": {sys.argv[1]: from_script(f)}}

for target, seeds in SEEDS.items():
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
