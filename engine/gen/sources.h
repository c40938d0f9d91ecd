// Expansion of the function, table, frequency-table, Laplace and linear
// controlled sources: the time operators SDT and DDT and the TABLE calls of
// a function source's expression become small auxiliary circuits the engine
// solves like any other part.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

class CThread;
class CDevice;
class CTableSourceRecordBase;
struct ComponentItem;
struct DrawingItem;
struct SmoothingSettings;

inline constexpr int kMsgMissingText = 11900;  // "Missing %s."
inline constexpr int kMsgTableStep = 13550;
inline constexpr int kMsgSmoothingFraction = 10851;
inline constexpr int kMsgNoClockFrequency = 10893;
inline constexpr int kMsgFreqTableKeyword = 10844;
inline constexpr int kMsgSecondMagnitudeUnit = 10845;
inline constexpr int kMsgSecondPhaseUnit = 10846;
inline constexpr int kMsgRealImaginaryWithPhase = 10850;

// Type numbers the sources act as.
inline constexpr int kTypeIofV = 26;
inline constexpr int kTypeVofI = 29;
inline constexpr int kTypeLaplaceFirst = 31;
inline constexpr int kTypeNfi = 35;
inline constexpr int kTypeNfv = 37;
inline constexpr int kTypeTableCurrent = 39;
inline constexpr int kTypeTableVoltage = 41;
inline constexpr int kTypeZLaplaceFirst = 131;

// Standard attributes the sources read.
inline constexpr std::uint64_t kAttrIdTable = 23, kAttrIdLaplace = 24, kAttrIdFreq = 25, kAttrIdKeyword = 34,
                               kAttrIdClockFrequency = 36, kAttrIdZexp = 37, kAttrIdNoiseExpression = 58,
                               kAttrIdSmoothing = 130, kAttrIdFraction = 131;

// The characters around a standalone Z of a z-domain transfer text.
inline constexpr const char* kZDelimiters = " ,=()[]<>{}^~*/+-='!|&";

// Makes the source of type 35 (NFI) or 37 (NFV) from plus to minus for the
// expression (rewritten in place: its TABLE calls, when tables is set, and
// its SDT and DDT calls become node voltages of auxiliary circuits). When
// the whole expression is one table, the table device is the result and no
// function source is made. Null with the code on failure.
CDevice* CreateFunctionSource(CThread& context, DrawingItem* part, int typeNumber, int plus, int minus,
                              std::string& expression, int* code, CDevice* owner, const char* name,
                              bool derivative, bool tables, const SmoothingSettings* smoothing = nullptr);
// Replaces every SDT(...) and DDT(...) of the expression by the voltage of
// a new node "_Out" that an integrating or differentiating circuit drives.
// 0, 15002, or 15055 after a report (a missing ")").
int ExpandTimeOperators(CThread& context, DrawingItem* part, std::string& expression, CDevice* owner);

// SMOOTHING and FRACTION of the part; parts of SPICE text and macros always
// take the preferences (mode 2). An evaluation error sets code to 15055.
void ReadSmoothing(CThread& context, SmoothingSettings& settings, DrawingItem* part, int* code);

// Every standalone Z (either case) of the transfer text becomes
// "(EXP(S/(" clock frequency ")))"; no CLOCK FREQUENCY gives 10893.
int ConvertZToLaplace(CThread& context, DrawingItem* part, std::string& text);

// Warns (13550 with the part, generation goes on) about the first vertical
// step of a table: two consecutive points with one input and two outputs.
void CheckTableSteps(CThread& context, const CTableSourceRecordBase& table, DrawingItem* part);

// GMIN of the run's options, or its default when none is set: the
// conductance of the resistors that give auxiliary nodes a DC path.
inline constexpr double kDefaultGmin = 1e-12;
double GminConductance(const CThread& context);


// The callbacks: NFI and NFV; the table sources NT...; the frequency-table
// sources LT...; the Laplace sources LF... and ZLF...; the linear
// controlled sources G, F, E and H.
int GenerateFunctionSource(CThread& context, ComponentItem& part);
int GenerateTableSource(CThread& context, ComponentItem& part);
int GenerateFreqTableSource(CThread& context, ComponentItem& part);
int GenerateLaplaceSource(CThread& context, ComponentItem& part);
int GenerateLinearControlledSource(CThread& context, ComponentItem& part);

// Registers the callbacks above and the couplings' with the component-type
// table, and the function-source fallback of failed tables.
void InstallSourceHandlers();

}  // namespace orvx
