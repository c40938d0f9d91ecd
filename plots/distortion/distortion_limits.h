// The checks of a distortion run's limit fields before it starts: the load,
// source and input-source names, the harmonic count, the local oscillator,
// the two sweep rows (the F0 list of a harmonic run, the input level of
// both) and the input source set up to give a pure sine at the run's
// fundamental; and the per-case values the measures read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CAnalysisLimitsDoc;
class CDevice;
class CResistorRecord;
class CThread;
struct DrawingItem;
struct ParamRef;

inline constexpr int kMsgNoLoadResistor = 10496;
inline constexpr int kMsgNoHarmonics = 10497;
inline constexpr int kMsgNoInputSource = 10498;
inline constexpr int kMsgBadInputSource = 10499;
inline constexpr int kMsgFewCycles = 10501;
inline constexpr int kMsgNoCommonPeriod = 10502;
inline constexpr int kMsgBadF1 = 10503;
inline constexpr int kMsgBadLoadResistor = 10507;
inline constexpr int kMsgNoSourceResistor = 10508;
inline constexpr int kMsgBadSourceResistor = 10509;
inline constexpr int kMsgBadLOSource = 10510;
inline constexpr int kMsgNoLOSource = 10511;

// Fields of the two analyses the checks use.
struct DistFieldIndices {
  int source, amplitude, sourceRes, load, noiseRange, temp, cycles, timeStepRatio;
};
DistFieldIndices DistFields(int analysis);

// A component that can drive a distortion run: bound to its definition,
// generated, and a voltage or current source with the SIN waveform or a
// sine source.
bool IsDistInputSource(CThread& context, DrawingItem* item);
// Some enabled, named component of the circuit is such a source.
bool HasDistInputSource(CThread& context);
// The resistor device of that name, null when none.
CResistorRecord* FindDistResistor(CThread& context, std::string_view name);

// The items of a list field: commas and blanks separate them (not inside
// parentheses).
std::vector<std::string> SplitDistItems(std::string_view text);

// Fills a sweep row from limit field `field` by the method (0 linear, 1
// list, 2 logarithmic); 0, 13281 for a linear range of step 0 with
// different ends, or the evaluation's or the logarithmic check's code.
int BuildDistStep(CAnalysisLimitsDoc& document, CThread* context, ParamRef& row, int method, int field);

// 0 when the run may start, 15055 after an error was shown at its field.
int CheckDistLimits(CAnalysisLimitsDoc& document, CThread* context);
// 1 when the input source was found and set to a pure sine at the
// context's fundamental, else 0.
int PrepareDistSource(CAnalysisLimitsDoc& document, CThread* context);
int EvalDistF1(CAnalysisLimitsDoc& document, CThread* context, bool report);
int FindDistLO(CAnalysisLimitsDoc& document, CThread* context, bool report);
// The load and source resistances and the oscillator frequency of the
// context's case go into its branch record.
void StoreDistCaseValues(CAnalysisLimitsDoc& document, CThread& context);

}  // namespace orvx
