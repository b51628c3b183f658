#pragma once
// Finding the TrueType font for the text the program draws itself (labels, the editor's
// readouts): the one it ships in its data folder, else a sans-serif font installed on the
// system. Looking only: no file is opened.

#include <filesystem>
#include <string>

// The file of the system's sans-serif font, or an empty string when there is none.
// Windows: a font from the Windows fonts folder (see pickFontIn). Elsewhere: the file
// fontconfig picks for "sans-serif"; empty when fontconfig cannot be initialised or names
// no file.
std::string findSansSerifFontFile();

// The font for the program's text: shippedFontFile (datafolder.h) in native form when it is
// a file under the working directory, otherwise findSansSerifFontFile(). Empty when
// neither gives a file.
std::string findUiFontFile();

// The font `folder` offers for labels: the first of the usual Windows interface faces
// (Segoe UI, Arial, Tahoma, Verdana) that it holds, otherwise the alphabetically first
// TrueType file in it; names are compared without regard to case. Empty when the folder
// holds no TrueType file or cannot be read.
std::string pickFontIn(const std::filesystem::path& folder);
