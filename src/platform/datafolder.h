#pragma once
// Finding the run-time data (shader sources and soundtrack) from wherever the program was
// started.
//
// The program names its data by logical paths relative to the working directory
// ("data\shaders\...", "data\sound\track.wav"). An installed program keeps its data folder
// beside the executable, and may be started from anywhere; so the entry points, once at
// start-up, make the working directory one whose data\shaders exists: the working
// directory itself when it holds one (running from a source tree), otherwise the
// executable's directory. Nothing else in the program changes directory.

#include <string>

// The data directory every entry point looks for, as a logical path relative to the
// working directory.
inline constexpr const char* shaderFolder = "data\\shaders";
// The soundtrack, as a logical path relative to the working directory once the data folder
// is entered.
inline constexpr const char* soundtrackFile = "data\\sound\\track.wav";
// The score file the editor plays and edits, and the build compiles into the program (the
// build reads this line), as a logical path like soundtrackFile.
inline constexpr const char* scoreFile = "data\\score.txt";
// The font the program ships for the text it draws (DejaVu Sans, copied there by the build
// and installed with the data), as a logical path like soundtrackFile.
inline constexpr const char* shippedFontFile = "data\\fonts\\DejaVuSans.ttf";

// The absolute directory of the running executable, in native form. Empty when the system
// cannot tell.
std::string executableDirectory();

// Leaves the working directory as it is when shaderFolder exists under it as a directory;
// otherwise changes to `executableDir` when shaderFolder exists under that. Returns true
// when the working directory now holds shaderFolder.
// Fails, with the working directory unchanged, when neither place holds it or the change
// of directory is refused; `error` then names both places looked at (absolute, native
// form), ready to be logged as one record.
bool enterDataFolder(const std::string& executableDir, std::string& error);

// enterDataFolder(executableDirectory(), error).
bool enterDataFolder(std::string& error);
