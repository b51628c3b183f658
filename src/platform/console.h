#pragma once
// The console the program writes to: whether it interprets the log's colour sequences, and
// whether standard error is an interactive terminal.

// Lets the console interpret the log's colour sequences. Returns false when the console
// cannot be switched (on Windows: no console, redirected output, old console). Terminals
// elsewhere interpret the sequences without a switch, so there it does nothing and succeeds.
bool prepareConsole();

// True when standard error is a terminal (a console window on Windows): tools redraw a
// progress line in place on one and write plain lines elsewhere (files, pipes).
bool standardErrorIsTerminal();
