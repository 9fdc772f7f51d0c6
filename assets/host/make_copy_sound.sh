#!/bin/sh
# Writes copy.wav, the short sound played when a new clip was taken in: two
# soft sine blips a fifth apart, 16-bit mono at 44.1 kHz. Needs sox.
set -e
cd "$(dirname "$0")"
sox -n -r 44100 -c 1 -b 16 copy.wav \
  synth 0.055 sine 1318.5 fade h 0.004 0.055 0.03 : \
  synth 0.09 sine 1975.5 fade h 0.004 0.09 0.07 \
  vol 0.45
