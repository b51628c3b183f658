#pragma once
// Writing pictures as PNG files (libpng).

#include <string>

#include "main/showrenderer.h"

// Writes the colour of `frame` (RGBA, top row first) to `path` as an 8-bit RGB PNG,
// replacing any file there. The alpha channel is left out: what the window shows is
// opaque, whatever alpha the last pass wrote. On failure returns false and sets `error`
// to libpng's message.
bool writePng(const std::string& path, const ShowFrame& frame, std::string& error);
