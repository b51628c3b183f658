/*
 * Switches nothing, and asks isatty whether standard error is a terminal.
 */
#include "platform/console.h"

#include <unistd.h>

bool prepareConsole() { return true; }

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
