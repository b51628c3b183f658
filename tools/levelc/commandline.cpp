/*
 * Binds levelc's three required files to the fields of the caller's options, then leaves parsing
 * and the outcome to the shared commandline::parse.
 */
#include "levelc/commandline.h"

commandline::Outcome parseLevelcCommandLine(int argc, const char* const* argv, LevelcOptions& options) {
    CLI::App app{"Turns the song's instrument levels into the C++ source of the table the release plays with.",
                 "levelc"};
    // Names without dashes are positional in CLI11 and fill in the order added, so these calls fix
    // the argument order.
    app.add_option("SONG", options.song, "the song file (data/sound/song.txt)")->type_name("FILE")->required();
    app.add_option("SCORE", options.score, "the score file, whose tempo map places the song's times")
        ->type_name("FILE")
        ->required();
    app.add_option("OUTPUT", options.output, "the C++ source to write; replaced only once it is complete")
        ->type_name("FILE")
        ->required();
    return commandline::parse(app, argc, argv);
}
