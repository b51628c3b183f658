#pragma once
// The font of the slider labels.
//
// NanoVG draws text only with a font registered in its context, so the application calls
// loadUiFont once right after creating its NanoVG context. The font is the one the program
// ships in its data folder, else the system's sans-serif face (findUiFontFile,
// platform/systemfont.h), registered under UiFontName. When neither can be found or
// loaded, a Warning says so and the text is not drawn: every text draw selects the font by
// name and NanoVG skips text whose font is unknown.

#include <nanovg.h>

#include <string>

// Name under which the label font is registered in a NanoVG context.
inline constexpr const char* UiFontName = "ui-sans";
// Label size in pixels; the line fits the 20-pixel sliders of the parameter column.
inline constexpr float UiFontSize = 14.0f;

// Registers the font file `path` in `vg` under UiFontName. Returns false and writes a
// Warning record when NanoVG cannot load it; `vg` then stays without the label font.
bool loadUiFontFile(NVGcontext* vg, const std::string& path);

// findUiFontFile, then loadUiFontFile. Returns false, with a Warning record, when
// no font was found or it could not be loaded. Writes an Info record naming the file on success.
// Call once per NanoVG context.
bool loadUiFont(NVGcontext* vg);
