/*
 * Turns on escape sequences for standard output's console, and tests standard error separately.
 */
#include "platform/console.h"

#include <windows.h>

#include <io.h>
#include <stdio.h>

bool prepareConsole() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == INVALID_HANDLE_VALUE || out == nullptr) return false;
    DWORD mode = 0;
    // Fails for a file or pipe, which has no console mode.
    if (!GetConsoleMode(out, &mode)) return false;
    return SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool standardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }
