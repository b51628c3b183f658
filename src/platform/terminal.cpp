/*
 * Asks the C runtime whether standard error's file descriptor is a terminal.
 */
#include "platform/terminal.h"

#ifdef _WIN32
#include <io.h>
#include <stdio.h>

bool standardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }
#else
#include <unistd.h>

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
#endif
