// Expansion of the independent sources: batteries, SPICE-style voltage and
// current sources (their value text read by ParseSourceValue), the analog
// state part, the pulse and sine sources of the schematic with their models,
// and the sources that play a user file or a WAV file.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

class CThread;
class CIndependentSourceRecord;
struct ComponentItem;
struct DrawingItem;

// Type numbers of the parts.
inline constexpr int kTypeBattery = 1;
inline constexpr int kTypeISpice = 11;
inline constexpr int kTypePulseSource = 13;
inline constexpr int kTypeUserSource = 16;
inline constexpr int kTypeSineSource = 17;
inline constexpr int kTypeIsource = 21;
inline constexpr int kTypeVSpice = 30;
inline constexpr int kTypeAnalogState = 129;
inline constexpr int kTypeWavSource = 154;
// The sine source's model type and its series resistance parameter.
inline constexpr int kModelSineSource = 6;
inline constexpr int kSineParamRS = 4;
// Attributes of the file sources.
inline constexpr std::uint64_t kAttrIdExpression = 28, kAttrIdScale = 74, kAttrIdRepeat = 88,
                               kAttrIdEnableExpr = 97, kAttrIdChannel = 107;

// A SPICE source from plus to minus of the kind (30 voltage, 11 current),
// bound with the kind as its type number and its value text read into its
// description. The record goes to *created when given. 0, 15002, or 15055
// after a report.
int CreateSpiceSource(CThread& context, int plus, int minus, int sourceKind, const std::string& valueText,
                      DrawingItem* part, std::uint64_t attribute,
                      CIndependentSourceRecord** created = nullptr);

// The callbacks.
int GenerateBattery(CThread& context, ComponentItem& part);
int GenerateSpiceSource(CThread& context, ComponentItem& part);  // ISpice, VSpice
int GenerateIsource(CThread& context, ComponentItem& part);
int GenerateAnalogState(CThread& context, ComponentItem& part);
int GeneratePulseSource(CThread& context, ComponentItem& part);
int GenerateSineSource(CThread& context, ComponentItem& part);
int GenerateUserSource(CThread& context, ComponentItem& part);
int GenerateWavSource(CThread& context, ComponentItem& part);

}  // namespace orvx
