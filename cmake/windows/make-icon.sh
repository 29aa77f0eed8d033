#!/bin/sh
# Packs PNG pictures into one Windows icon file (.ico), each picture stored as it is (Windows
# reads PNG-compressed icon images since Vista), for the game's executable and its shortcuts.
#
# usage: make-icon.sh OUTPUT.ico PNG...
set -eu
output=$1
shift

# Little-endian integers, as bytes.
u16() { printf "$(printf '\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)))"; }
u32() { u16 $(($1 & 65535)); u16 $(($1 >> 16 & 65535)); }
# A PNG's width: four big-endian bytes at offset 16.
width() { od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }

{
  u16 0
  u16 1  # an icon
  u16 $#
  offset=$((6 + 16 * $#))
  for png; do
    size=$(width "$png")
    bytes=$(wc -c <"$png")
    side=$((size >= 256 ? 0 : size))  # 0 stands for 256
    printf "$(printf '\\%03o\\%03o' "$side" "$side")"
    printf '\000\000'  # no palette, reserved
    u16 1   # colour planes
    u16 32  # bits per pixel
    u32 "$bytes"
    u32 "$offset"
    offset=$((offset + bytes))
  done
  cat "$@"
} >"$output.part"
mv "$output.part" "$output"
