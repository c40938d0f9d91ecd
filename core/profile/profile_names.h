// Names and ids of the small enumerations that profile files spell out:
// line patterns, hatches, file views, curve kinds and data-point styles,
// title-block modes, numeric layouts, output flags and sweep methods, dock
// sides, analysis kinds, alignments and grid styles. Decoders ignore case
// unless said; encoders write one fixed spelling.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

// Versions are major << 16 | minor.
inline constexpr std::uint32_t FileVersion(int major, int minor) {
  return static_cast<std::uint32_t>(major) << 16 | static_cast<std::uint32_t>(minor);
}

// Line patterns 0-10: "Solid" ... "DashDotDot" ignore case, the "...6" forms
// and "DashDotDotDot" are exact. Returns 1 and sets *pattern when known.
int LinePatternFromName(std::uint8_t* pattern, const char* name);
// The form of the key bindings: the pattern, 0 for an unknown name.
int LinePatternFromName(const char* name);
// Name of 1-10 for the file version (older files know only four names); null for 0 and above 10.
const char* LinePatternName(int pattern, std::uint32_t version);

int HatchFromName(std::uint8_t* hatch, const char* name);
const char* HatchName(int hatch);

// "Thumbnails" 28717, "Tiles" 28718, "Icons" 28713, "List" 28715, "Details" 28716; else 0.
int FileViewFromName(const char* name);
const char* FileViewName(int view);

// "Normal" 0, "Popsicle" 1, "Data Only" 2, "Arrow" 3; else 0.
int PlotStyleFromName(const char* name);
const char* PlotStyleName(int kind);
// "Open Bubbles" 0, "Filled Bubbles" 1, "Open Squares" 2, "Filled Squares" 3; else 3.
int MarkerStyleFromName(const char* name);
const char* MarkerStyleName(int style);
// Absolute value of the decimal number, modulo 360.
int AngleFromText(const char* text);

// "TRUE"/"Mult" 1, "One" 2, anything else 0; written "Mult", "One", "None".
int TitleBlockModeFromName(const char* name);
const char* TitleBlockModeName(int mode);

// Unquoted first: "Vertical" 1, "Vertical X,Y Alternate" 2, "Vertical X,Y Pairs" 3; else 0.
int NumericLayoutFromName(const char* name);
const char* NumericLayoutName(int layout);  // null for other values

// Comma list of "OUTPUT" 32, "LINEARX" 64, "LINEARY" 128.
std::uint16_t OutputFlagsFromList(const char* text);
std::string OutputFlagsText(unsigned flags);
// "LINEAR" 2, "LIST" 64, "LOG" 1, else 0; written "Log" (flag 1), "List" (64), else "Linear".
int SweepMethodFromName(const char* name);
const char* SweepMethodName(int flags);
// "Auto" for "AutoAlways" in files older than 8.0.
const char* AutoModeText(const char* text, std::uint32_t version);

// "Left" 1880, "Top" 1881, "Right" 1882, "Bottom" 1883, "Float" 1884; else 1880.
int DockSideFromName(const char* name);
const char* DockSideName(int side);

// 0 "Transient" ... 7 "DynamicDC"; kind 3 is "Distortion" before 10.0.
const char* AnalysisKeyword(int kind, std::uint32_t version);
int AnalysisFromKeyword(const char* text);  // -1 when unknown
// Display name of analysis kind 0-9 (strings 13960-13969, loaded once).
const char* LocalizedItemText(int kind);

int HAlignFromName(const char* name);     // "Right" 1, "center" 4, else 2
const char* HAlignName(int align);        // 1 "Right", 2 "Left", else "Center"
int VAlignFromName(const char* name);     // "Top" 1, else 2
const char* VAlignName(int align);        // 1 "Top", else "Bottom"
int GridStyleFromName(const char* name);  // 17421-17426; unknown 17421
const char* GridStyleName(int style);     // null for an unknown value
const char* PlotKindName(int kind);       // "Rect", "Polar", "Smith"; null otherwise
int PlotKindFromName(const char* name);   // "POLAR" 1, "SMITH" 2, else 0
int SlopeUnitFromName(const char* name);  // "Normal" 0, "dB/Octave" 1, "dB/Decade" 2; else 0
const char* SlopeUnitName(int unit);
int AlignLcrFromName(const char* name, int unchanged);  // "LEFT" 1545, "CENTER" 1546, "RIGHT" 1547
const char* AlignLcrName(int align);
int TextNumberFromName(const char* name, int unchanged);  // "TEXT" 1543, "NUMBER" 1544
const char* TextNumberName(int value);
int RunStateFromName(const char* name, int unchanged);  // "ENABLE" 0, "HIDE" 1, "DONTRUN" 2
const char* RunStateName(int state);
int TransformKindFromName(const char* name);  // "FOURIER" 1655, else 1654
const char* TransformKindName(int kind);      // 1654 "FFT", 1655 "Fourier"

bool IsTrue(const char* text);
bool IsYes(const char* text);
bool IsOn(const char* text);

}  // namespace orvx
