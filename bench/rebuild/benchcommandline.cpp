/*
 * Binds each flag to a field of the caller's Options, then lets the shared commandline::parse read
 * the arguments; main acts on the returned Outcome.
 */
#include "rebuild/benchcommandline.h"

namespace rebuildbench {

commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options) {
    CLI::App app{
        "How long an author waits between saving a shader file and seeing the result, and what each "
        "program's rebuild costs.",
        "rebuild_bench"};
    app.footer(
        "Works on a temporary copy of data/shaders, found in the working directory or beside the\n"
        "executable. Needs a display; MESA_SHADER_CACHE_DISABLE=true gives a real edit's cost.");
    // main also spells this flag, --beside, --startup-floor and --novel-only in its child
    // processes' command strings, so rename them in both places.
    app.add_flag("--startup-only", options.startupOnly, "Only one start-up to the first frame, in this process");
    // main reads this only in its --startup-only branch; otherwise it changes nothing.
    app.add_flag("--beside", options.beside, "With --startup-only: the programs built beside, as the editor builds them");
    app.add_flag("--startup-floor", options.startupFloorOnly,
                 "Only what any start-up pays (window, context, layers, one frame), in this process");
    // When several modes are given, main tests this one first.
    app.add_flag("--novel-only", options.novelOnly,
                 "Only the novel edits, with the shader cache as the environment sets it");
    return commandline::parse(app, argc, argv);
}

}  // namespace rebuildbench
