/*
 * Binds scorec's two required files to the caller's options and lets the shared commandline::parse
 * fill them.
 */
#include "scorec/commandline.h"

commandline::Outcome parseScorecCommandLine(int argc, const char* const* argv, ScorecOptions& options) {
    CLI::App app{"Turns the score file into the C++ source of the score the release plays.", "scorec"};
    // Added before OUTPUT because CLI11 fills positionals in order of declaration.
    app.add_option("SCORE", options.input, "the score file to read")->type_name("FILE")->required();
    app.add_option("OUTPUT", options.output, "the C++ source to write; replaced only once it is complete")
        ->type_name("FILE")
        ->required();
    return commandline::parse(app, argc, argv);
}
