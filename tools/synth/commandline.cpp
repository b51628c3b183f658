/*
 * Binds the renderer's three required files to the caller's options, then returns whatever outcome
 * the shared commandline::parse reaches.
 */
#include "synth/commandline.h"

namespace synth {

commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options) {
    CLI::App app{"Renders the show's soundtrack from its song file and writes it as a WAV file.", "synth"};
    // Positionals are taken in the order they are added here: song, score, output.
    app.add_option("SONG", options.song, "the song file (data/sound/song.txt)")->type_name("FILE")->required();
    app.add_option("SCORE", options.score, "the score file, whose tempo map places the song's times")
        ->type_name("FILE")
        ->required();
    app.add_option("OUTPUT", options.output, "the WAV file to write; replaced only once it is complete")
        ->type_name("FILE")
        ->required();
    return commandline::parse(app, argc, argv);
}

}  // namespace synth
