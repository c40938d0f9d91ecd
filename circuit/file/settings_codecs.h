// Small value codecs shared by the analysis and result-window settings
// sections of the circuit file (scale types, sweep methods, range bounds,
// parameter types, animation waits, number formats for old targets).
// Sweep flags, plot options and "AutoAlways" for old targets are spelled by
// the profile layer (SweepMethodFromName, OutputFlagsFromList, AutoModeText).
#pragma once

#include <cstdint>
#include <string>

#include "core/profile/key_bindings.h"

namespace orvx {

class CProfileFile;
struct FormatSpec;

// Highest analysis kind that has settings of its own in files of a version:
// 2 before 8.0, 3 for 8.x and 9.x, 4 for 10.x, 5 from 11.0.
int LastAnalysisKindForVersion(std::uint32_t version);

// "Auto" 0, "Linear" 1, "Log" 2, "List" 3; anything else 0 (case ignored).
int ScaleTypeFromText(const char* text);
// 0 "Auto" (or "None" with noneForAuto), 1 "Linear", 2 "Log", 3 "List"; "" otherwise.
const char* ScaleTypeName(int type, bool noneForAuto = false);

// "LINEAR" 0, "LIST" 1, "LOG" 2; anything else 1.
int MethodFromText(const char* text);
// 0 "Linear", 2 "Log", else "List".
const char* MethodText(int method);

// A range bound: kind 1 "MIN", kind 2 "MAX", kind 0 a value.
struct RangeBound {
  std::int32_t kind = 0;
  double value = 0.0;
};
// Reads the first comma field of text.
RangeBound ParseRangeBound(const char* text);
std::string FormatRangeBound(const RangeBound& bound);

// "Model" 4, "Component" 8, "Symbolic" 0x20, "Variable" 0x80; else 0.
int ParameterTypeFromText(const char* text);
// The first of the bits 4, 8, 0x20, 0x80 set in flags; "" when none.
const char* ParameterTypeText(int flags);

// Callback of "AnimateWait" (target int32): "Key"/"1" 1, "Time"/"2" 2, else
// 0; written "Key", "Time", "None", or "1", "2", "0" for targets before 10.0.
int AnimateWaitBinding(CProfileFile& file, const char* text, void* target, int indexTimes32);

// Writes a format spec for the file's target: nothing for an empty text;
// for targets up to 5.20 a text without "E", or with "G", as "5.<digits>".
int WriteFormatSpecCompat(CProfileFile& file, const char* key, const FormatSpec& spec);
// Callback form of WriteFormatSpecCompat (target FormatSpec); reads as a format spec.
int FormatSpecCompatBinding(CProfileFile& file, const char* text, void* target, int indexTimes32);

// The text with every "TSTART" spelled "TMIN", the name older files know.
std::string TStartAsTMin(std::string text);
// The reverse, for expressions read from files before 10.0.
std::string TMinAsTStart(std::string text);
// Callback of a text (target std::string) that targets before 10.0 get
// unquoted and with TStartAsTMin; reads the value as it stands.
int OldTMinTextBinding(CProfileFile& file, const char* text, void* target, int indexTimes32);

// The position of a result text in drawing units ("TextPx" from 11.0,
// "TextGrid" in grid steps before), written when both coordinates are set;
// reading takes either key (1 when the key was one of them).
int WriteTextPosition(CProfileFile& file, const std::int32_t position[2]);
int ReadTextPositionKey(const char* key, const char* value, std::int32_t position[2]);

}  // namespace orvx
