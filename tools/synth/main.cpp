// synth: renders the show's soundtrack from its song file and writes it as a WAV file.
//   synth [--help] SONG SCORE OUTPUT.wav
// Exit status 0 on success (or --help); 1 when the song or score file has mistakes (each
// reported as file:line:col), the arrangement has mistakes, or the file cannot be written
// (the reasons go to standard error); 2 for a bad command line.

#include <cmath>
#include <cstdio>
#include <iostream>

#include "synth/commandline.h"
#include "synth/songfile.h"
#include "synth/soundtrack.h"
#include "synth/timing.h"
#include "synth/wav.h"

int main(int argc, char** argv) {
    synth::Options options;
    const commandline::Outcome line = synth::parseCommandLine(argc, argv, options);
    if (line.action != commandline::Outcome::Action::Run) return commandline::report(line, std::cout, std::cerr);
    const std::string& path = options.output;

    const synth::SongLoad song = synth::loadSong(options.song, options.score);
    for (const std::string& error : song.errors) std::cerr << error << '\n';
    if (!song.arrangement) return 1;
    const synth::Soundtrack track = synth::renderSoundtrack(*song.arrangement);
    for (const std::string& problem : track.problems) std::cerr << "synth: arrangement: " << problem << '\n';
    if (!track.problems.empty()) return 1;
    // Written to a temporary name first, so an interrupted build never leaves half a file
    // under the name the program plays.
    const std::string partial = path + ".partial";
    if (!synth::writeFile(partial, synth::encodeWav(track.audio)) || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        std::cerr << "synth: cannot write " << path << '\n';
        return 1;
    }
    std::cout << "synth: " << path << ": " << static_cast<double>(track.audio.frames()) / synth::sampleRate
              << " s, limiter down to " << 20.0 * std::log10(track.limiterGain) << " dB\n";
    return 0;
}
