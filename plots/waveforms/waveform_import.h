// Waveform references of plot expressions: IMPORT (a column of a numeric
// output file), CURVEX/CURVEY and WAVEFORMX/WAVEFORMY (a waveform of a user
// file or a WAV channel) and BUFFER (a waveform buffer). The references of
// one curve axis are found and rewritten for the compiler as "[curve][n]",
// one record per reference; the records are filled from their files and
// answer their value at any X.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/math/complex_value.h"
#include "engine/analysis/documents/import_targets.h"
#include "expr/compiler/expr_plot.h"
#include "plots/waveforms/waveform_source.h"

namespace orvx {

class CG2DDoc;
class CThread;
struct PlotWaveformContext;

// Messages of the references.
inline constexpr int kMsgReferenceWithoutParen = 12007;
inline constexpr int kMsgReferenceMissingChar = 11900;
inline constexpr int kMsgReferenceMissingClose = 13582;
inline constexpr int kMsgReferenceWithoutSecond = 12003;
inline constexpr int kMsgImportNoDataTitle = 12009;
inline constexpr int kMsgImportNoData = 12010;
inline constexpr int kMsgImportPartialLine = 12011;
inline constexpr int kMsgImportUnmatchedTitle = 12012;
inline constexpr int kMsgImportWrongDomain = 12005;
inline constexpr int kMsgImportOwnOutput = 12001;
inline constexpr int kMsgImportCannotOpen = 12008;
inline constexpr int kMsgImportNoBuffer = 12013;
inline constexpr int kMsgImportFileNotFound = 15952;
// The longest argument list of a reference.
inline constexpr std::size_t kMaxReferenceArguments = 298;
// The longest line of an import file.
inline constexpr std::size_t kMaxImportLine = 1000;

// The earliest reference name in the text, matched as written and as a
// word (the character before is no letter or "_"; without withParen the
// character after is no name character; with it "(" follows, blanks
// allowed). Its position, or npos; *length and *kind (42, 127, 551, 552)
// are set when found.
std::size_t FindImportReference(std::string_view text, bool withParen, std::size_t* length, int* kind);

// One reference found by the scan: its kind, its text as written, the
// first argument (file or buffer name, trimmed, quotes removed) and the
// second (the label; for IMPORT the expression upper-cased with blanks
// removed except inside quotes and between two name characters).
struct WaveformReference {
  int kind = 0;
  std::string text;
  std::string file;
  std::string second;
};

// What went wrong: the message and its argument (the text, or the
// character expected).
struct ReferenceError {
  int message = 0;
  std::string argument;
};

// Finds every reference of the text, rewrites each argument list as
// "[curve][n]" into *rewritten and lists the references. 0 with no
// references or all of them understood; otherwise the message's number
// (details in *error).
int ScanWaveformReferences(const std::string& text, int curve, std::string* rewritten,
                           std::vector<WaveformReference>* references, ReferenceError* error);

// The IMPORT expression's normal form.
std::string NormalizeImportExpression(std::string_view text);

// How a numeric output file is read for one record: the expression, the
// main-X column names (those past headerNames only mark the column), the
// run's temperature, whether a block must have a matching title (stepped,
// Monte Carlo or second-sweep runs), and a digital curve.
// A value that characterises the run's branch, named in titles by any of
// its names (upper case): a stepped parameter, the second DC sweep source.
// A text value (a parameter stepped by a list of texts) is compared as
// text.
struct BranchQualifier {
  std::vector<std::string> names;
  double value = 0;
  std::string text;
  // Collect mode: every value the run takes (or every text), among which
  // a title's value is looked up.
  std::vector<double> values;
  std::vector<std::string> texts;
};

// Whether a title's qualifiers fit the branch: a title that begins with
// "*" fits every branch; each qualifier found as a word ("NAME=value" or
// "NAME value") is compared with the branch (the value's "%g" text, or to
// a relative 1e-14) and removed; with Monte Carlo cases (monteCarloCase
// above 0) "CASE" names the case, and a title without it fits case 1
// only. *rest receives what is left of the title.
// With positions (collect mode, for fitting targets that cover every
// branch) each qualifier's value is looked up in its list of values
// instead, the case and run numbers being qualifiers of the caller's
// ("CASE", "RUN"); (*positions)[i] is the position found for qualifier i,
// -1 when the title does not name it. A value in no list fails the title.
bool MatchBranchQualifiers(const std::string& title, const std::vector<BranchQualifier>& qualifiers,
                           int monteCarloCase, std::string* rest, std::vector<int>* positions = nullptr);

struct ImportRequest {
  std::vector<BranchQualifier> qualifiers;
  int monteCarloCase = 0;
  std::string expression;
  std::vector<std::string> mainXNames;
  std::size_t headerNames = 0;
  double temperature = 27;
  bool requireTitle = false;
  bool digital = false;
  // DC runs with a second sweep source: the qualifier naming it. Every
  // line is then examined as a title, one naming the source being a title
  // without a temperature.
  int secondSweepQualifier = -1;
};

// What failed to read: the message and the texts it names.
struct ImportFailure {
  int message = 0;
  std::string column;     // 12011: the column name missing on a line
  std::string unmatched;  // 12012: the title's qualifiers left over
};

// Fills the record from the text of a numeric output file: the block whose
// title holds TEMPERATURE (or TEMP) = the run's temperature (any block
// without a title when none is required), its header naming a main-X
// column and the expression, a units line scaling the columns, the data
// lines. 0, or the message's number (details in *failure); the record is
// then empty.
int ReadImportText(std::string_view text, const ImportRequest& request, WaveformSource& record,
                   ImportFailure* failure);

inline constexpr int kMsgImportNoTargets = 1311;

// How a numeric output file is read as targets: the columns and
// qualifiers as for a record (the qualifiers with their lists of values),
// the run's temperatures, goals (optimizer) or points (model program),
// appending, and listing the header's words (an empty expression).
struct ImportTargetRequest {
  ImportRequest read;
  std::vector<double> temperatures;
  bool goals = true;
  bool append = false;
  bool listColumns = false;
};

// Reads every block of the file (titles with any temperature, each block's
// title qualifiers looked up in their lists) and hands each data line to
// the sink: a goal "Y_Level(expression,1,1,x)" (",x*factor)" with an X
// unit factor) with the Y text (or "y*factor") as its target, or a point.
// 0, kMsgImportNoTargets when no data line was read, or the sink's code.
int ReadImportTargets(std::string_view text, const ImportTargetRequest& request, ImportTargetSink& sink);
// Registers CAnalysisLimitsDoc::ImportTargets as the fitting tools' reader
// of target files.
void InstallImportTargetsReader();

// Fills a curve or waveform reference's record: a ".WAV" file's channel
// (the label as its number) or the labelled waveform of a user file read
// for a run against mainX. 0 or a code (15120 a broken WAV file, 13547 no
// such waveform, 5355 a foreign user file, file codes).
int LoadReferenceFile(CThread* context, const std::string& path, const std::string& label, const std::string& mainX,
                      bool acRun, WaveformSource& record);

// The digital events of a digital curve's record (not a BUFFER): each
// point's Y becomes its integer part with the strength bits 0x1F8 set (a
// fully driven state word), and, unless the document shows runs in mode 2,
// a digital-event breakpoint with that word is added at the point's time
// when it lies within the run's breakpoint range. The event drives no node
// (node and gate 0): it makes the time steps land on the imported edges.
// Stops at the user break flag; 0 or AddBreakpoint's code.
int AddImportEvents(const CG2DDoc& document, CThread* context, WaveformSource& record);

// Component 0 (X) or 1 (Y) of a point, real and imaginary.
ComplexValue GetImportPair(const WaveformSource& record, int point, int component);

// The record's value at x (component as above): the search restarts where
// the data need it, values at or beyond the ends are the end points',
// linear interpolation between points, in decibels and phase against
// log10 x when either point is complex; a digital curve takes the point
// before x. Stored as the record's current value.
ComplexValue ImportValueAt(WaveformSource& record, double x, int component, bool digital);

// Sets every record of the curve axis for the context to its value at x:
// the Y of IMPORT and Y references, the X of X references.
void UpdateImportValues(PlotWaveformContext& r, int axis, double x, bool digital);

// The address of the record's current value, which the compiled axis
// reads; null without that record.
void* ImportValueAddress(PlotWaveformContext* r, int axis, int index);

// The data list of the curve axis's compiled expression: each record's
// file (or buffer name) and second argument, so that the compiler names a
// rewritten reference as the user wrote it.
std::vector<ExprDataEntry> ImportDataEntries(PlotWaveformContext* r, int axis);

// Registers the BUFFER records of the curves' axes as the data sources a
// plot copies when its run cannot compute them (a time-domain buffer in an
// AC-type run, a frequency-domain one in any other).
void InstallBufferCurveSources();

}  // namespace orvx
