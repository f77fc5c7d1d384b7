#!/bin/sh
# Makes the MPEG audio and FLAC fixtures in this folder. Tools: sox, lame,
# twolame, ffmpeg, flac and python3 with numpy. The tests read the files made
# here and never need these tools.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A 440 Hz sine at -6 dBFS, 1 second of 44.1 kHz stereo.
sox -n -r 44100 -c 2 -b 16 "$tmp/sine.wav" synth 1 sine 440 gain -6.0206
lame --quiet -b 256 "$tmp/sine.wav" sine44k_l3.mp3
twolame --quiet -b 192 "$tmp/sine.wav" sine44k_l2.mp2
# The Layer III data as the audio stream of an MPEG-1 program stream.
ffmpeg -loglevel error -y -i sine44k_l3.mp3 -c:a copy -f mpeg sine44k_l3.mpg
# The same with MPEG-2 pack and packet headers.
ffmpeg -loglevel error -y -i sine44k_l3.mp3 -c:a copy -f vob sine44k_l3_mpeg2.mpg

# 100 seconds of 16 kHz mono MPEG-2 Layer III at 8 kbit/s.
sox -n -r 16000 -c 1 -b 16 "$tmp/long.wav" synth 100 sine 440 gain -6.0206
lame --quiet -b 8 -m m --resample 16 "$tmp/long.wav" long16k_l3.mp3

# FLAC from seeded integers; the tests make the same integers from the seed.
for spec in "8 44100" "16 44100" "20 44100" "24 44100" "16 8000"; do
    set -- $spec
    /usr/bin/python3 ../../audio/files/flac_samples.py "$1" "$2" "$tmp/s.wav"
    flac --silent --force --no-padding --no-seektable --blocksize=1024 -o "flac_${1}bit_${2}.flac" "$tmp/s.wav"
done
# The 16-bit file with its stream-info block's total samples set to 0.
/usr/bin/python3 - <<'PY'
data = bytearray(open("flac_16bit_44100.flac", "rb").read())
# "fLaC", a 4-byte block header, then 13 bytes up to the low nibble of the 36-bit count.
data[21] &= 0xF0
data[22:26] = b"\0\0\0\0"
open("flac_zero_total.flac", "wb").write(data)
PY
