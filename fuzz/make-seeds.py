#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs that are easier made by a program than by hand:
sound files of every format the sound decoder reads (WAV of every encoding and a few near
misses; FLAC, Ogg Vorbis and MP3 made from a short tone by ffmpeg), compile logs behind
their line-map bytes (compilemessages_fuzz.cpp), and the command lines as NUL-separated
words (fuzzcheck.h). Run from anywhere; it writes into fuzz/corpus/. The seeds are
committed, so this runs only when they are to change."""
import math
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def chunk(ident, body):
    return ident + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def wav(tag, channels, rate, bits, samples, extensible=False, extra=b""):
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 0xFFFE if extensible else tag, channels, rate, rate * block, block, bits)
    if extensible:
        # Extension size, valid bits, channel mask, then the sub-format GUID (its first two
        # bytes are the real format).
        fmt += struct.pack("<HHI", 22, bits, 0) + struct.pack("<H", tag) + bytes(14)
    body = b"WAVE" + chunk(b"fmt ", fmt) + extra + chunk(b"data", samples)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone(count, encode):
    return b"".join(encode(math.sin(k * 0.7)) for k in range(count))


wavs = {
    "pcm8-mono.wav": wav(1, 1, 8000, 8, tone(8, lambda v: struct.pack("<B", int(128 + 127 * v)))),
    "pcm16-stereo.wav": wav(1, 2, 44100, 16, tone(8, lambda v: struct.pack("<h", int(32767 * v)))),
    "pcm24-stereo.wav": wav(1, 2, 48000, 24, tone(8, lambda v: struct.pack("<i", int(8388607 * v))[:3])),
    "pcm32-mono.wav": wav(1, 1, 22050, 32, tone(6, lambda v: struct.pack("<i", int(2147483647 * v)))),
    "float32-stereo.wav": wav(3, 2, 44100, 32, tone(8, lambda v: struct.pack("<f", 1.5 * v))),
    "extensible-pcm16.wav": wav(1, 2, 44100, 16, tone(8, lambda v: struct.pack("<h", int(30000 * v))), True),
    "extensible-float.wav": wav(3, 1, 96000, 32, tone(4, lambda v: struct.pack("<f", v)), True),
    "float64-mono.wav": wav(3, 1, 192000, 64, tone(4, lambda v: struct.pack("<d", v))),
    # An odd-sized chunk before the data, padded as RIFF requires.
    "odd-chunk.wav": wav(1, 1, 8000, 16, tone(4, lambda v: struct.pack("<h", int(1000 * v))), False,
                         chunk(b"LIST", b"INFOabc")),
    # Data that claims more than the file holds: read as far as whole frames go.
    "short-data.wav": wav(1, 2, 44100, 16, tone(5, lambda v: struct.pack("<h", int(32767 * v))))[:-3],
    "no-data.wav": b"RIFF\x14\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0",
}
for name, data in wavs.items():
    write("sounddecoder_fuzz", name, data)

# The compressed formats, each a few frames of a tone, encoded by ffmpeg from a WAV: small
# enough to mutate quickly, whole enough to reach the decoders' inner parts.
with tempfile.TemporaryDirectory() as work:
    source = os.path.join(work, "tone.wav")
    with open(source, "wb") as f:
        f.write(wav(1, 2, 22050, 16, tone(2048, lambda v: struct.pack("<hh", int(12000 * v), int(-9000 * v)))))
    for name, codec in [("tone.flac", ["-c:a", "flac"]), ("tone.ogg", ["-c:a", "libvorbis", "-q:a", "0"]),
                        ("tone.mp3", ["-c:a", "libmp3lame", "-b:a", "32k"])]:
        encoded = os.path.join(work, name)
        subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-i", source, *codec, "-map_metadata", "-1", encoded],
                       check=True)
        with open(encoded, "rb") as f:
            write("sounddecoder_fuzz", name, f.read())

# Map bytes: kind (0 text, 1 define, 2 begin, 3 end), file << 2 (3: sys:defines), line << 4.
def origin(kind, file, line):
    return bytes([kind | file << 2 | line << 4])


scene_map = (origin(2, 0, 0) + origin(2, 3, 0) + origin(1, 3, 1) + origin(1, 3, 2) + origin(3, 3, 0)
             + b"".join(origin(0, 0, n) for n in range(1, 6)) + origin(2, 1, 0)
             + b"".join(origin(0, 1, n) for n in range(1, 5)) + origin(3, 1, 0)
             + b"".join(origin(0, 0, n) for n in range(6, 10)) + origin(3, 0, 0))
logs = {
    "mesa.log": "0:7(12): error: `noise' undeclared\n0:13(5): warning: `x' used uninitialized\n"
                "0:22(1): error: syntax error, unexpected end of file\n",
    "mesa-preprocessor.log": "0:3(9): preprocessor error: Redefinition of macro A\n\n0:4(1): error: bad\n",
    "nvidia.log": "0(8) : error C1008: undefined variable \"noise\"\r\n0(12) : warning C7050: \"x\" might be used\r\n",
    "amd.log": "ERROR: 0:9: 'noise' : undeclared identifier\nWARNING: 0:2: 'B' : redefined\n"
               "ERROR: 1 compilation errors.  No code generated.\n",
    "unknown.log": "Compilation failed.\n   \nlink error: nothing to link\n",
}
for name, text in logs.items():
    write("compilemessages_fuzz", name, bytes([len(scene_map)]) + scene_map + text.encode())

# The song file: the show's own, every kind of item in it.
with open(os.path.join(HERE, "..", "data", "sound", "song.txt"), encoding="utf-8") as f:
    write("songfile_fuzz", "song.txt", f.read())

lines = {
    "cli_editor_fuzz": [["--size", "1920x1080", "--at", "12.5"], ["--passes", "queries"], ["--help"], ["--at", "-3"],
                        ["--size=640x480", "--passes=cpu"], ["--latency", "-120", "--no-scrub"], ["--latency=35.5"]],
    "cli_capture_fuzz": [["show.mp4"], ["--size", "1920x1080", "--fps", "30", "--from", "0", "--to", "10", "out.mkv"],
                         ["--quality", "23", "clip.MP4"], ["--help"], ["--from=-3", "--to=80", "a.mkv"]],
    "cli_framerender_fuzz": [["0"], ["--size", "640x360", "--out", "frames", "--rate", "60", "-3", "12.5", "80"],
                             ["--help"], ["--rate=0.5", "40"]],
    "cli_scorec_fuzz": [["data/score.txt", "out.cpp"], ["--help"], ["a"]],
    "cli_synth_fuzz": [["data/sound/song.txt", "data/score.txt", "data/sound/track.wav"], ["--help"], []],
    "cli_levelc_fuzz": [["data/sound/song.txt", "data/score.txt", "levels.cpp"], ["--help"], ["a", "b"]],
    "cli_capture_bench_fuzz": [[], ["--size", "640x360", "--fps", "30", "--from", "0", "--to", "2", "--rounds", "3",
                                    "--presets", "ultrafast,veryfast"], ["--help"]],
    "cli_rebuild_bench_fuzz": [[], ["--startup-only", "--beside"], ["--startup-floor"], ["--novel-only"], ["--help"]],
    "cli_seek_bench_fuzz": [[], ["--size", "640x480", "--rounds", "3"], ["--help"]],
    "cli_show_bench_fuzz": [[], ["--size", "800x600", "--every", "0.5", "--passes", "off", "--chart", "c.svg",
                                 "--rounds", "2"], ["--passes", "queries"], ["--help"]],
    "cli_synth_bench_fuzz": [[], ["5"], ["--help"], ["1e1"]],
    "cli_soundtrack_bench_fuzz": [[], ["--size", "640x360", "--rounds", "3"], ["--format", "flac", "--rate", "48000"],
                                  ["--format=mp3", "--rate=0"], ["--minutes", "10"], ["--help"]],
    "cli_editor_bench_fuzz": [[], ["--size", "640x360", "--frames", "8", "--at", "20"], ["--at=-3"], ["--help"]],
    "cli_song_bench_fuzz": [[], ["--size", "640x360", "--rounds", "3"], ["--rounds=20"], ["--help"]],
}
for target, commands in lines.items():
    for k, words in enumerate(commands):
        write(target, "line%d" % k, "\0".join(words))
