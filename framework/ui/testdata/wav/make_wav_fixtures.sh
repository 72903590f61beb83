#!/usr/bin/env bash
# Makes the WAV fixtures with sox (Debian's sox package), as another program
# writes them: a short 440 Hz tone in each layout the program plays, and two
# layouts it must refuse (24-bit, written as extensible PCM, and 32-bit float,
# written with a fact chunk). The tests never need sox.
set -euo pipefail
cd "$(dirname "$0")"
tone() { sox -n -r "$1" -b "$2" -c "$3" "${@:5}" "$4" synth 0.01 sine 440; }
tone 8000 8 1 u8_mono_8000.wav
tone 8000 8 2 u8_stereo_8000.wav
tone 22050 16 1 s16_mono_22050.wav
tone 44100 16 2 s16_stereo_44100.wav
tone 8000 24 1 s24_mono_8000.wav
tone 8000 32 1 f32_mono_8000.wav -e floating-point
