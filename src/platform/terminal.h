#pragma once
// Whether a standard stream is an interactive terminal: tools redraw a progress line in
// place on one and write plain lines elsewhere (files, pipes).

// True when standard error is a terminal (a console window on Windows).
bool standardErrorIsTerminal();
