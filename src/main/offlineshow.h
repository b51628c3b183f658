#pragma once
// Opening the show for an offline driver: the frame renderer, the capture command and the
// benchmarks, which run the production without its playback loop.
//
// An offline driver finds its data as the executables do (platform/datafolder.h): the
// working directory when it holds data\shaders, otherwise the executable's directory, and
// reports a missing data folder with the executables' one Error record. Since finding the
// data may change the working directory, a driver makes the paths its user gave (output
// files, charts) absolute before it opens the show.

#include <memory>
#include <string>

#include "platform/datafolder.h"

class App;
class Demo;

// Makes the working directory the one that holds the data folder, as the executables do at
// start-up (enterDataFolder); when there is none, logs the executables' Error record naming
// both places looked at and returns false (the driver then exits with status 1).
bool enterShowData();

// Whether `production` got its window with an OpenGL 4.5 core context; when it did not,
// writes "<program>: no window with an OpenGL 4.5 core context (is there a display?)" on
// standard error (the driver then exits with status 1).
bool showWindowOpened(const App& production, const std::string& program);

// The whole opening: enterShowData, then the production in its editing mode in a window of
// `width` x `height` titled `program`, with its programs from `shaderDir` (a logical path
// relative to the data folder's parent), then showWindowOpened. Null after either failure,
// with its message written. A driver that needs the data folder before the window (to read
// the soundtrack, to copy the shaders) calls enterShowData first; finding it again here is
// then immediate.
std::unique_ptr<Demo> openOfflineShow(const std::string& program, int width, int height,
                                      const std::string& shaderDir = shaderFolder);
