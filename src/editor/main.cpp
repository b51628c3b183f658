// brimo52-edit: the show's editor.
#include <iostream>

#include "editor/commandline.h"

int main(int argc, char** argv) {
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.action) {
        case CommandLine::Action::Help:
            std::cout << line.usage;
            return exitStatus(line.action);
        case CommandLine::Action::Error:
            std::cerr << line.error << "\n" << line.usage;
            return exitStatus(line.action);
        case CommandLine::Action::Run:
            break;
    }
    return 0;
}
