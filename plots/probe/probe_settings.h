// Probe mode's settings: one record per probe analysis kind (transient, AC,
// DC) saying what a click plots, their defaults and their "Probe" section
// of the settings file, and the letters, functions and variable classes the
// quantity command ids stand for. Headless.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/commands/command_ids.h"

namespace orvx {

class CProfileFile;

// Command ids of probe mode.
inline constexpr int kProbeTraceOne = 16004, kProbeTraceMany = 16005;
inline constexpr int kProbeSaveAll = 16006, kProbeSaveVandI = 16007;
inline constexpr int kProbeYVoltage = 16008, kProbeYCurrent = 16009, kProbeYEnergy = 16010,
                     kProbeYTime = 16019;
inline constexpr int kProbeYFirst = 16008, kProbeYLast = 16019;
inline constexpr int kProbeXVoltage = 16021, kProbeXEnergy = 16023, kProbeXPower = 16024, kProbeXTime = 16032;
inline constexpr int kProbeXFirst = 16021, kProbeXLast = 16032;
inline constexpr int kProbeAcYFirst = 16033, kProbeAcYLast = 16037;  // G, Z, inoise, onoise, F
inline constexpr int kProbeYInputNoise = 16035, kProbeYOutputNoise = 16036, kProbeYFrequency = 16037;
inline constexpr int kProbeYFunctionFirst = 16038, kProbeYFunctionLast = 16043;  // MAG ... IM
inline constexpr int kProbeAcXFirst = 16046, kProbeAcXLast = 16050;
inline constexpr int kProbeXInputNoise = 16048, kProbeXOutputNoise = 16049, kProbeXFrequency = 16050;
inline constexpr int kProbeXFunctionFirst = 16051, kProbeXFunctionLast = 16056;
inline constexpr int kProbeYLinear = 16063, kProbeYLog = 16064, kProbeXLinear = 16065, kProbeXLog = 16066;
inline constexpr int kProbeGroupFirst = 16078, kProbeGroupLast = 16086;  // groups 1 to 9

// What a click plots in one analysis kind.
struct ProbeSettings {
  std::int32_t traceMode = kProbeTraceMany;  // One: each click replaces the curves
  std::int32_t saveMode = kProbeSaveVandI;
  std::int32_t listLength = 1;  // used entries of the X and Y lists
  std::int32_t separate = 0;    // analog and digital curves in separate graphs
  std::int32_t xQuantity = kProbeXTime;
  std::int32_t xFunction = 0;
  std::int32_t xScale = 2;  // 2 linear, 1 logarithmic
  std::int32_t yQuantity = kProbeYVoltage;
  std::int32_t yFunction = 0;
  std::int32_t yScale = 2;
  std::int32_t graphGroup = 1;  // 0 automatic, else 1 to 9
};

// The record of kind 0, 1 or 2 (any other kind gives the transient's).
ProbeSettings& ProbeSettingsOf(int kind);
// The defaults of the three records.
void ResetProbeSettings();
// Whether the kind has probe settings (0, 1, 2).
inline bool IsProbeKind(int kind) { return kind >= 0 && kind <= 2; }

// The letter set of a kind: ".VIEPRQCXLBHT", ".VIPGZ12F" or ".VIP"; "" else.
const char* ProbeLetterSet(int kind);
// Position of a Y (X) quantity id in the kind's letter set; 0 without one.
int ProbeYLetterIndex(int kind, int id);
int ProbeXLetterIndex(int kind, int id);
char ProbeYLetter(int kind, int id);
char ProbeXLetter(int kind, int id);
// "MAG", "DB", "PH", "GD", "RE", "IM" of a Y (16038-16043) or X
// (16051-16056) function id; "" for any other id.
const char* ProbeFunctionName(int id);
// The variable class a quantity lists (15 voltages ... 30), -1 every
// variable (16001), -2 none.
int ProbeVariableClass(int id);
// AC with an input or output noise quantity on either axis.
bool IsNoiseProbe(int kind);
// The letter of the kind's current Y quantity (the probe cursor's).
char ProbeCursorLetter(int kind);
// "<Y label> vs. <X label>" from the menu labels of the two ids (each cut
// at its first tab); empty when either label is.
std::string ProbeModeText(int kind, const std::function<std::string(int id)>& menuLabel);

// The "Probe" section of the settings file: writes the three records (a
// new header before kinds 1 and 2) or reads one block of keys. 0 or the
// file's status.
int ProbeSettingsSection(CProfileFile& file);

}  // namespace orvx
