#pragma once
// Finding a sans-serif TrueType font installed on the system, for text drawn by the
// program itself (the slider labels). Looking only: no file is opened.

#include <filesystem>
#include <string>

// The file of the system's sans-serif font, or an empty string when there is none.
// Windows: a font from the Windows fonts folder (see pickFontIn). Elsewhere: the file
// fontconfig picks for "sans-serif"; empty when fontconfig cannot be initialised or names
// no file.
std::string findSansSerifFontFile();

// The font `folder` offers for labels: the first of the usual Windows interface faces
// (Segoe UI, Arial, Tahoma, Verdana) that it holds, otherwise the alphabetically first
// TrueType file in it; names are compared without regard to case. Empty when the folder
// holds no TrueType file or cannot be read.
std::string pickFontIn(const std::filesystem::path& folder);
