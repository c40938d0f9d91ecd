// Measurement statements (.MEASURE / .MEAS): the record each statement
// becomes, the lists a plot document keeps of them, the parser and the name
// lookups. A measurement computes one number per run (branch) from the
// points the run stored: a function over a window, the distance between a
// trigger and a target crossing, or a value where a condition is met.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/context/run_messages.h"

namespace orvx {

class CThread;
class CG2DDoc;
class CRPNHeader;

// One compiled text per simulation context (created on first use).
using MeasureSlots = std::vector<std::shared_ptr<CRPNHeader>>;

// Kinds of statement.
inline constexpr int kMeasureUnset = 0;
inline constexpr int kMeasureFunction = 1;
inline constexpr int kMeasureTrigTarg = 2;
inline constexpr int kMeasureFindWhen = 3;

// Functions of kind 1.
enum MeasureFunction : int {
  kMeasureNoFunction = 0,
  kMeasureParam = 1,
  kMeasureAvg = 2,
  kMeasureMin = 3,
  kMeasureMax = 4,
  kMeasurePP = 5,
  kMeasureRms = 6,
  kMeasureInteg = 7,
};

// Crossing items of a side.
enum MeasureCrossing : int { kCrossNone = 0, kCrossCross = 1, kCrossRise = 2, kCrossFall = 3, kCrossAt = 4 };

// The analysis a statement names when it names none.
inline constexpr int kMeasureAnyAnalysis = -2;

struct MeasureStatement {
  std::string text;  // the whole statement as read
  std::string name;  // scoped name, case kept
  std::int32_t curve = -1;
  std::int32_t curveRow = -1;
  std::int32_t analysis = kMeasureAnyAnalysis;
  std::int32_t kind = kMeasureUnset;
  SourcePos place;
  std::int32_t instance = 0;
  std::int32_t block = -1;
  std::int32_t formulaMark = 0;
  std::int32_t instanceResult = -1;
  std::vector<std::string> arguments;  // the result measurement of a block instance only
  bool hasArguments = false;
  std::int32_t silent = 0;
  std::vector<std::complex<double>> results;  // one per branch
  std::vector<std::int32_t> failures;         // one per branch
  std::string kindWord;
  std::int32_t function = kMeasureNoFunction;
  std::string expression;
  std::string from, to;
  std::int32_t triggerGiven = 0, targetGiven = 0;
  std::string sideExpression[2];
  std::string val[2];
  std::string td[2];
  std::string at[2];
  std::int32_t crossing[2] = {kCrossNone, kCrossNone};
  std::string count[2];
  std::string find;
  std::string derivative;
  std::string whenLeft, whenRight;
  std::int32_t rightVaries = 0;
  std::string findTd;
  std::string findAt;
  std::int32_t findCrossing = kCrossNone;
  std::string findCount;
  // Compiled per-point texts: the expression; each side's expression (side 0
  // also the when left side) and val; find, derivative and when right side.
  MeasureSlots expressionSlots;
  MeasureSlots sideSlots[2];
  MeasureSlots valSlots[2];
  MeasureSlots findSlots, derivativeSlots, whenRightSlots;

  // Frees what a run builds (results, failures and the compiled texts); the
  // parsed texts stay.
  void FreeRunData();
  // The name; for a block instance's result measurement the name with its
  // argument values in parentheses; waveform references in it named as
  // their curves name them.
  std::string DisplayName() const;
};

// A statement kept during generation, parsed at its end or on first use.
struct MeasureText {
  std::string text;
  std::string name;
  SourcePos place;
};

// A named, parameterised group of statements (.BEGIN_MEASURE ...
// .END_MEASURE) that an expression calls like a function.
struct MeasureBlock {
  std::string name;  // scoped, upper case
  std::int32_t minimumArguments = 0;
  std::string header;
  std::vector<std::string> parameters;
  std::vector<std::string> defaults;
  std::vector<MeasureText> lines;  // text and place of each statement
  SourcePos place;
  std::int32_t autoAdd = 0;
};

// A curve of the run that stores the values of a per-point measurement
// text at every stored point (text upper case, blanks removed).
struct MeasurePointCurve {
  std::string text;
  std::int32_t curve = -1;
  bool made = false;  // the curve was made for the text (not a curve of a row)
  // AC-type runs store a real value per curve: curve keeps the real part
  // and this one the imaginary part (-1 elsewhere).
  std::int32_t imagCurve = -1;
};

// What a plot document holds of its measurements.
struct MeasureLists {
  std::vector<std::uint32_t> order;  // evaluation order
  std::int32_t instanceCounter = 0;
  std::vector<MeasureStatement> statements;
  std::vector<MeasureBlock> blocks;
  std::vector<MeasureText> texts;
  std::vector<MeasurePointCurve> pointCurves;  // made with the run's curves
  // The point curves are complete for the run (its later compiles find the
  // curves of the quantities in them).
  bool pointCurvesReady = false;
  // Block instances being made now, one inside another (a block line that
  // calls a block instantiates it while its texts are compiled).
  std::int32_t instantiationDepth = 0;
};

// How many block instances may be made one inside another before the call
// is refused (a block that calls itself with other arguments would go on
// for ever).
inline constexpr int kMaxMeasureInstanceDepth = 32;

// The measurement lists of a plot document (created with it).
MeasureLists& MeasuresOf(CG2DDoc& plot);
// The analysis the context runs: its plot document's kind, else the
// expressions' current analysis type (-1 for none).
int MeasureAnalysisType(const CThread& context);

// The text that names a waveform reference of a display name ("'IMPORT[",
// "'WAVEFORMY[", "'WAVEFORMX[", "'CURVEX[", "'CURVEY[" or "'BUFFER[" up to
// its closing quote) in its curve; empty when nothing names it. The plot
// document's waveform imports give the names; without them references stay
// as written. Returns the namer it replaces.
using WaveformReferenceNamer = std::string (*)(const std::string& reference);
WaveformReferenceNamer SetWaveformReferenceNamer(WaveformReferenceNamer namer);

// Registers generation's measurement pass (the kept statements parsed).
void InstallMeasurementPasses();

// Compiles one text of a measurement for a check (the run cycle installs
// the compiler); 0 or a result code. Without one every text passes.
using MeasureTextCompiler = int (*)(CThread& context, MeasureStatement& measure, const std::string& text);
// Returns the compiler it replaces.
MeasureTextCompiler SetMeasureTextCompiler(MeasureTextCompiler compiler);

// Parses one statement and appends its record (index in *outIndex, -1 when
// none). With outName only the statement's name is read into it. 0 or
// 15055 after a message.
int ParseMeasure(CThread& context, const std::string& text, const SourcePos& place, int curve, int curveRow,
                 int silent, int instance, int block, int* outIndex, std::string* outName = nullptr);
// Keeps a statement of generation for later parsing.
int StoreMeasureText(CThread& context, const std::string& text, const SourcePos& place);
// Parses every kept statement of a scope other than the global one, then
// checks the texts of every measurement.
int ParseStoredMeasures(CThread& context);
// Index of the measurement of the scoped name: with argumentCount -1 the
// one whose instance is key; else the block instance of block key whose
// arguments fit the given ones. -1 when none.
int FindMeasure(CThread& context, const std::string& name, int scope, int key, int argumentCount = -1,
                const std::vector<std::string>* arguments = nullptr);
// The first kept global-scope statement of that name, or -1.
int FindStoredMeasureText(CThread& context, const std::string& name);
// 0, or 15055 after 10889 (a performance-function name) or 10936 (in use).
int CheckMeasureName(CThread& context, const std::string& name, const SourcePos& place, int key);
// Compiles every non-empty text of the measurement in turn; the first
// failure.
int CheckMeasureTexts(CThread& context, int index);

// Blocks (measure_block.cpp).
// Parses a header and appends its block (while a run is active, finds the
// existing one); 0 or 15055.
int ParseMeasureBlockHeader(CThread& context, const std::string& text, const SourcePos& place, int* outIndex);
int AddMeasureBlockLine(CThread& context, const std::string& text, const SourcePos& place, int block);
// A whole block in one text: header, statements, .END_MEASURE.
int ParseMeasureBlockText(CThread& context, const std::string& text, const SourcePos& place);
// One logical line of a block text from *position, which moves past it.
std::string ReadMeasureLogicalLine(const std::string& text, std::size_t* position);
// The block of that name whose parameters accept the argument count (-1:
// any), in the scope, then (unless ownScopeOnly) in the global scope.
int FindMeasureBlock(CThread& context, const std::string& name, int scope, bool ownScopeOnly,
                     int argumentCount);
// Makes an instance of the block for the arguments: the index of its
// result measurement, or -1 with *code set.
int InstantiateMeasureBlock(CThread& context, int block, const std::vector<std::string>& arguments, int* code,
                            int callScope, bool quiet, int curve, int curveRow, int silent);

}  // namespace orvx
