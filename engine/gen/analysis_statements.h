// The analysis statements of SPICE text (.TRAN, .AC, .DC, .NOISE, .OP, .TF,
// .SENS, .WCASE, .PSS, .TEMP, .WATCH, the time tables .TR and .RELTOL), the
// stepping statements (.STEP, .MC) and the plot statements (.PLOT, .PRINT):
// what they set in the analysis limits of the circuit's plot documents and
// in the context, and the write-back of stepping and Monte Carlo settings.
//
// The limits are the plot documents', which live above the engine: the
// window layer hands the reader a record of them per analysis type through
// `ISpiceTextRunDocuments::StatementTarget` and takes back what the
// statements wrote. Without one the statements only set the context's
// values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "circuit/file/stepping_flags.h"
#include "engine/context/analysis_statement_state.h"
#include "engine/context/run_messages.h"

namespace orvx {

class CThread;
struct TimeValuePair;
class TokenLine;

// Limit fields in the documents' field order.
inline constexpr int kTranTRange = 0, kTranTStep = 1, kTranNPts = 2, kTranTemp = 3, kTranRetraceRuns = 4;
inline constexpr int kAcFRange = 0, kAcNPts = 1, kAcTemp = 2, kAcMaxChng = 3, kAcNInput = 4, kAcNOutput = 5;
inline constexpr int kDcI2Range = 0, kDcI2 = 1, kDcI1Range = 2, kDcI1 = 3, kDcNPts = 4, kDcTemp = 5,
                     kDcMaxChng = 6;
inline constexpr int kStatementLimitFields = 8;

// Messages of these statements.
inline constexpr int kMsgDistortionPlot = 10911;
inline constexpr int kMsgNoAnalysisKeyword = 10917;
inline constexpr int kMsgSecondMaxStepTable = 10942;
inline constexpr int kMsgTableTimeMissing = 10943;
inline constexpr int kMsgTableTimeDecreasing = 10944;
inline constexpr int kMsgTableValueNotPositive = 10945;
inline constexpr int kMsgTableTimeNegative = 10946;
inline constexpr int kMsgWatchFieldMissing = 10950;
inline constexpr int kMsgSecondReltolTable = 10974;
inline constexpr int kMsgReltolTimeDecreasing = 10975;
inline constexpr int kMsgReltolValueNotPositive = 10976;
inline constexpr int kMsgReltolTimeNegative = 10977;
inline constexpr int kMsgReltolTimeMissing = 10978;
inline constexpr int kMsgTranTimeNegative = 10979;
inline constexpr int kMsgAcNoPoints = 10485;
inline constexpr int kMsgTranStepNotNumber = 10487;
inline constexpr int kMsgParameterMissingEquals = 11901;
inline constexpr int kMsgUnknownPssKey = 11903;
// The analysis comment of a written .STEP line: this id plus the analysis type.
inline constexpr int kStepCommentString = 13980;

// Plot row flags.
inline constexpr std::uint16_t kRowPrinted = 0x20;
inline constexpr std::uint16_t kRowFlag40 = 0x40;
inline constexpr std::uint16_t kRowFlag80 = 0x80;
inline constexpr std::uint16_t kRowFromPlotLine = 0x4000;  // only between reading and merging
inline constexpr int kMaxPlotGroup = 19;
inline constexpr int kMaxRowsPerPlotLine = 80;

// A plot row as the statements write it.
struct StatementPlotRow {
  std::string xExpression, yExpression;
  std::string xRange, yRange;  // maximum, comma, minimum
  std::string plotGroup;       // "0" to "19"; empty: not plotted
  std::string translated, translatedFrom;
  std::string numberFormats[4];
  std::uint16_t flags = 0;
  std::int32_t style = -1;  // the curve style of the row's index
  std::int32_t state = 0;   // 2: never written back; only state 0 goes into .PLOT
};

// What the statements write into one analysis type's plot document.
struct AnalysisStatementLimits {
  std::array<std::string, kStatementLimitFields> limits;
  std::int32_t acStepKind = 0;              // 1 linear, 2 logarithmic
  std::int32_t dcSweepMethods[2] = {0, 0};  // 1 linear, 2 logarithmic, 3 list; 0 no second sweep
  std::int32_t dcSweepVariableKinds[2] = {0, 0};  // 4: a name the export translates
  std::int32_t fixedYRange = 0;             // the plot keeps its Y range (.PLOT lines write none)
  std::int32_t transientOpOptions[2] = {1, 1};
  std::int32_t tempFromStatement = 0;
  std::int32_t pssEnabled = 0;
  std::string pssTexts[3];  // N, I, E
  std::vector<std::string> watchList, worstCaseList;
  std::vector<StatementPlotRow> rows;
  ParamRef stepRecords[kStepFileRecords];
  std::int32_t monteCarloOptions = 0;
  std::string runsText, seedText;
  // Where the analysis statement stands (.TRAN, .AC, .DC), so that a limit
  // refused when the run starts names its file and line; empty when none.
  std::string statementFile;
  std::int32_t statementLine = 0;
};

// The plot documents of a circuit as the statements see them.
struct AnalysisStatementTarget {
  AnalysisStatementLimits analyses[kAnalysisKindCount];
  std::vector<std::string> sensitivityOutputs;  // emptied before each read
};

// Registers the readers of the analysis, stepping and plot statements.
void RegisterAnalysisStatementReaders();

// 0 "TRAN", 1 "AC" and "NOISE", 2 "DC", 3 "DISTO", else -1 (exact case).
int AnalysisKeywordType(std::string_view word);

// Fields from `first` joined with ",", single-comma fields skipped, up to the
// first empty field or one starting with a letter; the number of fields
// passed.
int JoinFieldsWithCommas(const TokenLine& fields, int first, std::string& out);

// CThread::ReadSweepClause: one sweep of .DC from field `first` into the
// name and range limits; `kind` gets 1 linear, 2 logarithmic, 3 list. The
// first sweep also sets NPts. The index of the field after the clause.
int ReadSweepClause(const TokenLine& fields, int first, AnalysisStatementLimits& dc, int nameField,
                    int rangeField, int* kind, bool firstSweep);

// CThread::ReadTimeTable: the value/time pairs of a .TR (reltol false) or
// .RELTOL line into the table. 0, 15002 or 15055 (reported).
int ReadTimeTable(CThread& context, std::string_view line, std::vector<TimeValuePair>& table, bool reltol);

// The .STEP line of stepping record `index` (0-49) of an analysis type's
// limits; empty for a record not in use.
std::string FormatStepCommand(const AnalysisStatementLimits& limits, int index, int analysisType);
// The .MC line of the limits for a dialect; empty when Monte Carlo is off or
// the dialect has no .MC.
std::string FormatMcCommand(const AnalysisStatementLimits& limits, int analysisType, int dialect);

// CThread::ApplyPlotCommands: the stored .PLOT and .PRINT lines applied to
// the current analysis's rows, which are then merged and given defaults. The
// first non-zero result of the lines, else 0.
int ApplyPlotCommands(CThread& context);
// CThread::ReadPlotCommand: one .PLOT or .PRINT line. 0, the splitter's code
// or 15055.
int ReadPlotCommand(CThread& context, std::string_view line, const SourcePos& place);
// CG2DDoc::MergePlotRows, CG2DDoc::AddDefaultPlotRows on an analysis type's
// limits.
void MergePlotRows(AnalysisStatementLimits& limits, int analysisType);
void AddDefaultPlotRows(AnalysisStatementLimits& limits, int analysisType);
// CG2DDoc::ApplyNumericDigits: with digits above 0 every row's four number
// formats become "<digits>e".
void ApplyNumericDigits(AnalysisStatementLimits& limits, int digits);
// CG2DDoc::TakeTempFromOptions: in SPICE3 and HSPICE text a TEMP option
// (when given) becomes the Temp limit; an empty Temp limit then takes the
// nominal temperature.
void TakeTempFromOptions(AnalysisStatementLimits& limits, int analysisType, int dialect,
                         const double* tempOption, double nominalTemperature);

}  // namespace orvx
