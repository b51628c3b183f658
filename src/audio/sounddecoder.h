#pragma once
// Decoding a sound file into memory (DecodedSound: float samples, interleaved), with
// libsndfile: the one reader of sound files for every program, so the player, the editor
// and the capture tool take the same formats.
//
// Formats read: WAV (8-bit unsigned, 16, 24 and 32-bit integer, 32 and 64-bit float, plain
// or extensible), FLAC, Ogg Vorbis and MP3, at any rate, mono or stereo. Integer samples
// are scaled to [-1, 1) by their full scale (a 16-bit sample s becomes s / 32768 exactly);
// float samples are taken as they are, except that values that are not finite become 0.
// An MP3 that carries the gapless information of its encoder (the LAME/Xing header, which
// LAME and ffmpeg write) decodes without the encoder's delay and padding: its first sample
// is the first sample that was encoded, and it is as long as what was encoded (libsndfile
// hands this to mpg123, whose gapless decoding does it). An MP3 without that header keeps
// them: nothing in the file says how long they are.
//
// Sounds of more than two channels are refused rather than guessed at: the channel order
// differs between formats, and a soundtrack is to be mixed down to stereo by its author.
//
// Failures are values (SoundResult), never exceptions, and nothing is printed; each
// error is one line that starts with the name of the file. Thread-safe: any number of
// decodings may run at once on different threads.

#include <string>

#include "audio/soundresult.h"

// Reads the whole file at `path` (a native path, as the operating system takes it) and
// decodes it (decodeSound). Errors name the file as `path` spells it:
//   "<path>: no such file"
//   "<path>: cannot read it: <the system's reason>"
// and those of decodeSound.
SoundResult decodeSoundFile(const std::string& path);

// Decodes the bytes of a whole sound file held in memory; `name` is the file's name for
// errors. Errors:
//   "<name>: the file is empty"
//   "<name>: not a sound file that can be decoded (WAV, FLAC, Ogg Vorbis or MP3): <reason>"
//   "<name>: <n> channels; a soundtrack is mono or stereo (mix it down to stereo)"
//   "<name>: cannot decode it: <reason>" (a fault in the middle of the file)
//   "<name>: holds no sound" (a valid file of no samples)
SoundResult decodeSound(const std::string& bytes, const std::string& name);
