// NanoVG's GL3 back end, instantiated once for the Windows build (on Linux it comes
// compiled in the nanogui package). Its GL calls go through the generated loader.
#include <glad/gl.h>

#include "nanovg.h"
#define NANOVG_GL3_IMPLEMENTATION
#include "nanovg_gl.h"
