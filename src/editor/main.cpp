// brimo52-edit: the show's editor. Opens the production in its editing mode with the
// music as its clock, seeking, a loop and a time display; see editor/editor.h.
//
//   brimo52-edit [--size WxH] [--at SECONDS] [--passes cpu|queries] [--help]
//
// Exit status: 0 after the window was closed (or --help), 1 when there is no data folder
// (see platform/datafolder.h) or the window or the GL context could not be had, 2 for a bad
// command line, 130 after Ctrl+C and 143 after `kill` (SIGTERM; see platform/stopsignal.h).
// A stop signal is a close request that asks nothing: the unsaved edits go to the recovery
// file first. While the editor starts there is nothing to keep, and a signal ends it at once.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <iostream>

#include "editor/commandline.h"
#include "editor/editor.h"
#include "logger/logger.h"
#include "platform/datafolder.h"
#include "platform/stopsignal.h"

int main(int argc, char** argv) {
    catchStopSignals();
    EditorOptions options;
    const commandline::Outcome line = parseEditorCommandLine(argc, argv, options);
    if (line.action != commandline::Outcome::Action::Run) return commandline::report(line, std::cout, std::cerr);
    if (std::string error; !enterDataFolder(error)) {
        LOG(Error) << error;
        return 1;
    }

    // The music is the soundtrack the score file names.
    Editor editor(options, shaderFolder, "");
    if (!editor.production().initialized) return 1;
    noteStopSignals();
    while (!glfwWindowShouldClose(editor.production().window)) {
        if (const StopRequest stop = stopRequested(); stop != StopRequest::None) {
            LOG(Info) << (stop == StopRequest::Interrupt ? "Interrupted" : "Terminated") << ": the editor stops";
            editor.keepUnsavedEdits();
            endByStopSignal(stop);
        }
        editor.frame();
        glfwPollEvents();
    }
    // Closed by the window's close button, unsaved edits go to the recovery file; after the
    // Escape that quits without them there is nothing to keep.
    editor.keepUnsavedEdits();
    return 0;
}
