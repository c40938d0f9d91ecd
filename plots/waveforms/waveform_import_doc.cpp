// The plot document's side of waveform references: the records of a curve
// axis made when its expression is prepared (ScanWaveformFunctions), loaded
// at the start of each run case (ImportAllWaveforms, ImportWaveform) and
// set to their value at each point before the axis is evaluated
// (UpdateImportValues).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/str/str.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/analysis/stepping/stepping_record.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "engine/waveform_files/user_waveform_file.h"
#include "expr/compiler/expr_opcodes.h"
#include "plots/curves/curve_setup.h"
#include "plots/limits/limits_doc.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/plot2d/buffer_curves.h"
#include "plots/plot2d/waveform_buffers.h"
#include "plots/waveforms/waveform_import.h"

namespace orvx {
namespace {

// The strength bits of a fully driven digital state word.
constexpr int kImportStrengthBits = 0x1F8;

// The longest import file read into memory.
constexpr std::streamoff kMaxImportFileBytes = std::streamoff{1} << 30;

// AC and stability runs share this test: it picks the frequency column names for numeric output
// files and tells LoadReferenceFile that the run is an AC-type one.
bool IsFrequencyRun(int kind) { return kind == kAnalysisAC || kind == kAnalysisStability; }

// Hangs on a context's imports[axis]. The compiled axis holds addresses inside these records (see
// ImportValueAddress), so the vector is sized once, before compiling, and must not grow or be
// reordered afterwards.
struct AxisImports final : AxisImportRecords {
  std::vector<WaveformSource> records;
  // Set after the first load: records of files are not read again.
  bool loaded = false;
  ~AxisImports() override {
    for (WaveformSource& r : records) r.FreeContents();
  }
};

// The cast is unchecked: what imports[axis] holds must be an AxisImports, as ScanWaveformFunctions
// stores it. A null context record or an axis without references gives null; the axis itself is
// not range-checked, so callers pass 0 or 1.
AxisImports* ImportsOf(PlotWaveformContext* r, int axis) {
  return r ? static_cast<AxisImports*>(r->imports[axis].get()) : nullptr;
}

// Building a std::string from a null pointer is undefined, hence the test for names that were not
// set.
std::string Text(const char* s) { return s ? s : ""; }

// Gives kErrAlreadyReported when the file cannot be opened or read, and kErrOutOfMemory when its
// size is unknown or above the limit. The callers show the first as "cannot open". An empty file
// succeeds with an empty text.
int ReadWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return kErrAlreadyReported;
  // The size found here equals the number of bytes read below because the stream is binary. With
  // line-end translation the read could come up short and a good file would be refused.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxImportFileBytes) return kErrOutOfMemory;
  in.seekg(0, std::ios::beg);
  text->assign(static_cast<std::size_t>(size), '\0');
  in.read(text->data(), size);
  return in ? 0 : kErrAlreadyReported;
}

}  // namespace

// True means the text holds references and has been dealt with here, successfully or not, so the
// caller must still look at *code. False, with *code 0, means there is no reference or the curve
// or axis is out of range. The checks come first: a scan error, an unknown buffer or a wrong
// domain leaves the curve's earlier records and compiled axis in place.
bool CAnalysisLimitsDoc::ScanWaveformFunctions(CThread* context, const std::string& expanded, int row,
                                               int curve, int axis, int* code, bool quiet) {
  *code = 0;
  // Searching without asking for "(" lets a name that lacks its parenthesis through to
  // ScanWaveformReferences, which can then report it.
  if (FindImportReference(expanded, false, nullptr, nullptr) == std::string::npos) return false;
  if (curve < 0 || curve >= recordCount || axis < 0 || axis > 1) return false;
  const int ci = context ? std::max(0, context->contextIndex) : 0;
  PlotWaveform& c = plotRecords[curve];
  // Returns true so that a failing step can end the function with "return report(...)". A quiet
  // call gets kErrCurveDiscarded and no message; otherwise the message is shown here and the code
  // tells the caller not to show it again.
  auto report = [&](int message, const char* a = nullptr, const char* b = nullptr, const char* d = nullptr) {
    if (quiet) {
      *code = kErrCurveDiscarded;
      return true;
    }
    ShowRunError(context, 2, axis + 2, row, expanded.c_str(), nullptr, message, a, b, d);
    *code = kErrAlreadyReported;
    return true;
  };

  std::string rewritten;
  std::vector<WaveformReference> references;
  ReferenceError error;
  if (const int message = ScanWaveformReferences(expanded, curve, &rewritten, &references, &error))
    return report(message, error.argument.c_str());
  // A BUFFER reference names one of the program's waveform buffers.
  for (const WaveformReference& ref : references) {
    if (ref.kind != kOpBuffer) continue;
    WaveformBufferStore& store = GetWaveformBuffers();
    // The lock covers this lookup and not the time until the run, so the buffer may be gone by
    // then; ImportWaveform looks it up again.
    std::lock_guard<std::mutex> hold(store.lock);
    if (store.FindBufferByName(ref.file) < 0) return report(kMsgImportNoBuffer, ref.file.c_str());
  }
  // A transient curve plotted against anything but T or F has no matching main-X column in a
  // numeric output file, so a leading IMPORT is refused. An axis mark of 0 passes.
  if (references.front().kind == kOpImport && analysisKind == kAnalysisTransient && c.axisMark[0] != 0 &&
      c.axisMark[0] != 'T' && c.axisMark[0] != 'F')
    return report(kMsgImportWrongDomain);

  // Growing the vector can move its elements, so the reference to the context's record is taken
  // after the resize.
  if (c.contexts.size() <= static_cast<std::size_t>(ci)) c.contexts.resize(static_cast<std::size_t>(ci) + 1);
  PlotWaveformContext& record = c.contexts[static_cast<std::size_t>(ci)];
  // The old records go with the compiled axis that reads them.
  (axis == 0 ? record.x : record.y).reset();
  auto imports = std::make_unique<AxisImports>();
  imports->records.resize(references.size());
  for (std::size_t k = 0; k < references.size(); ++k) {
    WaveformSource& s = imports->records[k];
    s.referenceText = str_dup(references[k].text.c_str());
    s.fileName = str_dup(references[k].file.c_str());
    s.label = str_dup(references[k].second.c_str());
    s.kind = references[k].kind;
    // A tag of -1 matches a lender of any tag when ImportWaveform looks for an equal reference.
    s.tag = -1;
  }
  // Stored before the compilation below, because the compiled axis takes the addresses of these
  // records' current values.
  record.imports[axis] = std::move(imports);
  // An IMPORT leading an X expression keeps its records; the axis is
  // left without a compiled expression.
  if (axis == 0 && references.front().kind == kOpImport) return true;

  // The second arguments say what kind of data the references bring: a
  // digital expression or buffer makes the curve digital.
  int digital = 0;
  for (const WaveformReference& ref : references) {
    if (ref.kind == kOpBuffer) {
      WaveformBufferStore& store = GetWaveformBuffers();
      std::lock_guard<std::mutex> hold(store.lock);
      // The name is looked up a second time because the lock was released after the first check; a
      // buffer deleted in between adds nothing.
      const int b = store.FindBufferByName(ref.file);
      if (b >= 0 && store.buffers[static_cast<std::size_t>(b)].digital) digital = std::max(digital, 2);
    } else {
      // The strongest answer wins: with one reference giving 0 and another 2, digital ends as 2.
      digital = std::max(digital, DigitalExpressionStates(context, ref.second, curve, axis));
    }
  }

  // The compiler gets the rewritten text, with "[curve][n]" in place of the arguments, together
  // with the text the user knows.
  const int rc = CompileCurveExpression(context, rewritten, expanded, curve, axis, 0, quiet, 0, row, 0);
  if (rc) {
    // Without a compiled axis nothing reads the records; dropping them also keeps
    // ImportAllWaveforms from loading files for this axis.
    record.imports[axis].reset();
    *code = rc == kErrOutOfMemory ? rc : quiet ? kErrCurveDiscarded : kErrAlreadyReported;
  } else if (digital && axis == 1) {
    // Digital references on the X axis do not change the curve; those on Y do.
    c.digital = 1;
    c.digitalStates = digital;
  }
  return true;
}

// The text as the compiler must see it, made without touching the curve's records. A text without
// references, or one the scan rejects, comes back unchanged. The axis plays no part, since a
// rewritten reference names the curve and its own number.
std::string CAnalysisLimitsDoc::CompileTextOf(int curve, int axis, const std::string& text) const {
  if (FindImportReference(text, false, nullptr, nullptr) == std::string::npos) return text;
  std::string rewritten;
  std::vector<WaveformReference> references;
  ReferenceError error;
  if (ScanWaveformReferences(text, curve, &rewritten, &references, &error)) return text;
  (void)axis;
  return rewritten;
}

namespace {

// The X column names of a DC run's import: the sweep variable's column name
// (V(V1) for a swept source), and the bare name of a swept part, which
// headed the column of files written before.
std::vector<std::string> DCImportXNames(const std::string& label, const std::string& name, int kind) {
  // Both names are upper-cased, and the second is added when it is neither empty nor equal to the
  // first. The result therefore has one or two entries, and callers take headerNames from its
  // size.
  std::vector<std::string> names = {str_upper_copy(DCSweepColumnName(label, kind))};
  const std::string bare = str_upper_copy(DCSweepColumnName(std::string(str_trim_blanks(name)), kind));
  if (!bare.empty() && bare != names.front()) names.push_back(bare);
  return names;
}

}  // namespace

// Runs in two passes over the curves. Borrowed arrays point into another record, and that record
// may free or replace them when it loads; letting all of them go first means no record is left
// pointing at freed memory. The first failing load ends the call with its code.
int CAnalysisLimitsDoc::ImportAllWaveforms(CThread* context) {
  if (!context || !plotRecords) return 0;
  const int ci = std::max(0, context->contextIndex);
  // Borrowed arrays are let go first: their holder may load anew.
  for (int i = 0; i < recordCount; ++i)
    for (int axis = 0; axis < 2; ++axis)
      if (AxisImports* a = ImportsOf(plotRecords[i].ContextRecord(ci), axis))
        for (WaveformSource& s : a->records)
          if (s.borrowedData) s.AllocData(0, false);
  // The ascending order matters: ImportWaveform borrows from earlier curves and from earlier
  // records of the same axis, so a lender must hold this case's data before its borrower asks.
  for (int i = 0; i < recordCount; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      AxisImports* a = ImportsOf(plotRecords[i].ContextRecord(ci), axis);
      if (!a) continue;
      for (std::size_t k = 0; k < a->records.size(); ++k) {
        if (context->stopFlag.load()) return kErrAlreadyReported;
        if (const int code = ImportWaveform(context, i, axis, static_cast<int>(k))) return code;
      }
      // Set once the whole axis has loaded. A failure returns before this line, so an axis that
      // was never fully loaded is read again next time.
      a->loaded = true;
    }
  }
  return 0;
}

// Loads both axes of a single curve. ImportWaveform still searches the earlier curves, so a record
// here may end up pointing into a curve that this call does not load.
int CAnalysisLimitsDoc::ImportCurveWaveforms(CThread* context, int curve) {
  if (!context || !plotRecords || curve < 0 || curve >= recordCount) return 0;
  const int ci = std::max(0, context->contextIndex);
  for (int axis = 0; axis < 2; ++axis) {
    AxisImports* a = ImportsOf(plotRecords[curve].ContextRecord(ci), axis);
    if (!a) continue;
    for (std::size_t k = 0; k < a->records.size(); ++k)
      if (const int code = ImportWaveform(context, curve, axis, static_cast<int>(k))) return code;
    a->loaded = true;
  }
  return 0;
}

// Tries the cheapest source first: data already loaded, an equal record's arrays, a waveform
// buffer, then a file. A user or WAV file goes through LoadReferenceFile; for IMPORT a request
// describing the current branch is built and ReadImportText picks the matching block. A missing
// record counts as success.
int CAnalysisLimitsDoc::ImportWaveform(CThread* context, int curve, int axis, int index) {
  const int ci = std::max(0, context->contextIndex);
  PlotWaveform& c = plotRecords[curve];
  AxisImports* a = ImportsOf(c.ContextRecord(ci), axis);
  if (!a || index < 0 || index >= static_cast<int>(a->records.size())) return 0;
  WaveformSource& s = a->records[static_cast<std::size_t>(index)];
  auto fail = [&](int message, const char* a1 = nullptr, const char* a2 = nullptr, const char* a3 = nullptr) {
    ShowRunError(context, 2, axis + 2, c.rowIndex, c.expressionText[axis].c_str(), nullptr, message, a1, a2,
                 a3);
    return kErrAlreadyReported;
  };
  // A digital curve's events (of its Y records), renewed at every case.
  auto events = [&]() {
    // Curves that are not digital, and X records, have no events. Running out of memory is
    // reported here; another code is passed on as it came.
    if (!c.digital || axis != 1) return 0;
    const int code = AddImportEvents(*this, context, s);
    return code == kErrOutOfMemory ? fail(kErrOutOfMemory) : code;
  };
  // Loaded already (a reference to a file, not to the branch's block of a
  // numeric output): nothing is read again.
  if (a->loaded && s.pointCount > 0 && s.kind != kOpImport) return events();
  // The search position belongs to the old arrays and could lie past the end of the new ones.
  s.searchIndex = 0;
  s.lastX = 0;
  const std::string file = Text(s.fileName), second = Text(s.label);

  // An equal reference of an earlier curve's axis lends its arrays.
  for (int j = 0; j <= curve; ++j) {
    AxisImports* other = ImportsOf(plotRecords[j].ContextRecord(ci), axis);
    if (!other) continue;
    // In the curve's own axis the search stops before the record itself. For record 2 of curve 3
    // it covers all records of curves 0 to 2, then records 0 and 1 of curve 3.
    const std::size_t end = j == curve ? static_cast<std::size_t>(index) : other->records.size();
    for (std::size_t k = 0; k < end; ++k) {
      // A lender must have points, which passes over records not loaded yet. File and label are
      // compared without regard to case.
      const WaveformSource& o = other->records[k];
      if (o.kind != s.kind || o.pointCount <= 0 || !str_equal_nocase(Text(o.fileName), file) ||
          !str_equal_nocase(Text(o.label), second) || (s.tag != -1 && o.tag != s.tag))
        continue;
      // Arrays the record owns are released before their pointers are overwritten; borrowed ones
      // belong to the lender and are left alone.
      if (s.borrowedData == 0) s.AllocData(0, false);
      // The pointers are shared, not copied, so the lender must keep its arrays for as long as
      // this record uses them. borrowedData marks that state for the release pass in
      // ImportAllWaveforms.
      s.x = o.x;
      s.y = o.y;
      s.z = o.z;
      s.pointCount = o.pointCount;
      s.monotonic = o.monotonic;
      s.xFactor = o.xFactor;
      s.yFactor = o.yFactor;
      s.borrowedData = 1;
      return 0;
    }
  }

  // A BUFFER reference reads the named buffer's points, copied while the
  // store is held (the manager may delete or rename buffers meanwhile).
  if (s.kind == kOpBuffer) {
    WaveformBufferStore& store = GetWaveformBuffers();
    std::lock_guard<std::mutex> hold(store.lock);
    const int b = store.FindBufferByName(file);
    if (b < 0) return fail(kMsgImportNoBuffer, file.c_str());
    const WaveformBuffer& buffer = store.buffers[static_cast<std::size_t>(b)];
    const int n = buffer.PointCount();
    // Imaginary parts are taken when there is one for each point; the loop below indexes them up
    // to n - 1. The same holds for the run variable's values.
    const bool withZ = buffer.hasImaginary && static_cast<int>(buffer.imaginary.size()) == n;
    if (s.AllocData(n, withZ)) return fail(kErrOutOfMemory);
    const bool ownX = static_cast<int>(buffer.xValues.size()) == n;
    for (int k = 0; k < n; ++k) {
      const auto i = static_cast<std::size_t>(k);
      // The run variable when the buffer kept it, else its plotted X.
      s.x[i] = ownX ? buffer.xValues[i] : buffer.points[i].x;
      // The pair holds the plotted X as its real part and Y as its imaginary part.
      // UpdateImportValues and InstallBufferCurveSources rely on this layout.
      s.y[i] = ComplexValue{buffer.points[i].x, buffer.points[i].y};
      if (withZ) s.z[i] = ComplexValue{buffer.imaginary[i].x, buffer.imaginary[i].y};
    }
    s.monotonic = buffer.xMonotonic;
    return 0;
  }

  // A curve or waveform reference names a user file without its
  // extension as the menus write it ("f" for f.USR, or f.usr as a file
  // system that tells cases apart may hold it).
  std::string path = file;
  if (s.kind != kOpImport) DefaultUserFileExtension(path, true);
  std::vector<std::string> tried;
  int found = FindFileInPaths(path, kPathData, nullptr, &tried);
  // A path longer than the written name shows that an extension was added, which is the case worth
  // a second try in lower case.
  if (found && s.kind != kOpImport && path.size() > file.size()) {
    std::string lower = file + ".usr";
    // No list of tried folders is asked for here: the message names those of the first search.
    if (FindFileInPaths(lower, kPathData, nullptr, nullptr) == 0) {
      path = lower;
      found = 0;
    }
  }
  if (found) {
    std::string folders;
    AppendTriedPaths(folders, tried);
    return fail(kMsgImportFileNotFound, file.c_str(), folders.c_str());
  }

  if (s.kind != kOpImport) {
    const std::string mainX = GetMainXName(*context);
    const int code = LoadReferenceFile(context, path, second, mainX, IsFrequencyRun(analysisKind), s);
    if (code == kErrOutOfMemory) return fail(kErrOutOfMemory);
    if (code) return fail(code, path.c_str(), second.c_str());
    return events();
  }

  // The document's own numeric output is written while the run reads.
  {
    // With an error code, equivalent returns false instead of throwing, for instance when the
    // document's own output does not exist yet.
    std::error_code ignored;
    const std::string own = GetNumericOutputPath(*this);
    if (!own.empty() && std::filesystem::equivalent(path, own, ignored))
      return fail(kMsgImportOwnOutput, path.c_str());
  }
  ImportRequest request;
  // The label is already in normal form, since the scan normalized it.
  request.expression = second;
  request.digital = c.digital != 0;
  // A curve plotted against F in a transient run needs a frequency column although the run steps
  // in time. A DC run keeps its sweep variable in any case.
  const bool againstF = c.axisMark[0] == 'F';
  if (IsFrequencyRun(analysisKind) || (againstF && analysisKind != kAnalysisDC)) {
    request.mainXNames = {"FREQUENCY", "FREQ", "F", "T"};
    // "T" is the fourth name and so lies past headerNames: it can mark the X column but is not one
    // of the header names.
    request.headerNames = 3;
  } else if (analysisKind == kAnalysisDC) {
    request.mainXNames = DCImportXNames(GetMainXName(*context), sweepName, sweepKind[0]);
    request.headerNames = request.mainXNames.size();
  } else {
    request.mainXNames = {"TIME", "T"};
    request.headerNames = 2;
  }
  // From kelvin to the Celsius value that titles give: 300.15 becomes 27.
  request.temperature = context->temperature - 273.15;
  // The branch's stepped values and Monte Carlo case, which the block's
  // title must name when the run has them.
  const std::size_t b = static_cast<std::size_t>(std::max(0, context->currentBranch));
  // A branch number beyond the list gives a default record instead of an access out of range.
  const BranchRecord branch = b < branches.size() ? branches[b] : BranchRecord{};
  if (stepping) {
    // The number of stepping records is not tied to the fixed size of steppedValues, so the
    // smaller of the two limits the loop.
    const std::size_t rows = std::min(stepping->records.size(), std::size(branch.steppedValues));
    for (std::size_t k = 0; k < rows; ++k) {
      const CStepping& step = stepping->records[k];
      if (!step.bound) continue;
      BranchQualifier q;
      // Either form of the parameter's name may stand in a title.
      q.names = {GetStepParamName(*this, static_cast<int>(k), true),
                 GetStepParamName(*this, static_cast<int>(k), false)};
      q.value = branch.steppedValues[k];
      request.qualifiers.push_back(std::move(q));
    }
  }
  // A DC sweep's second variable names the branch's value of its source.
  if (analysisKind == kAnalysisDC && !sweepText[1].empty()) {
    BranchQualifier q;
    std::string name = sweepText[1];
    // "PARAM RVAL" is named RVAL in titles. On a shorter text substr returns what there is, so the
    // comparison simply fails.
    if (str_equal_nocase(name.substr(0, 6), "PARAM ")) name.erase(0, 6);
    q.names = {name};
    q.value = branch.dcValue2;
    // Taken before the push, the size is the index the new qualifier will get: 2 after two stepped
    // parameters.
    request.secondSweepQualifier = static_cast<int>(request.qualifiers.size());
    request.qualifiers.push_back(std::move(q));
  }
  // Kept at 1 or more because 0 tells MatchBranchQualifiers that there are no Monte Carlo cases.
  if (monteCarloRun) request.monteCarloCase = std::max(1, branch.monteCarloRun);
  // Once the run has several branches, a block without a title could belong to any of them.
  request.requireTitle = monteCarloRun != 0 || !request.qualifiers.empty();
  std::string text;
  if (const int code = ReadWholeFile(path, &text))
    return code == kErrOutOfMemory ? fail(kErrOutOfMemory) : fail(kMsgImportCannotOpen, path.c_str());
  ImportFailure failure;
  const int code = ReadImportText(text, request, s, &failure);
  if (!code) return events();
  switch (code) {
    case kMsgImportPartialLine:
      return fail(code, failure.column.c_str(), second.c_str(), path.c_str());
    case kMsgImportUnmatchedTitle:
      return fail(code, second.c_str(), path.c_str(), failure.unmatched.c_str());
    case kMsgImportNoDataTitle:
      return fail(code, request.mainXNames.front().c_str(), second.c_str(), path.c_str());
    case kMsgImportNoData:
      return fail(code, second.c_str(), path.c_str());
    default:
      return fail(code);
  }
}

// Works like the IMPORT part of ImportWaveform, but a single read serves all branches: each
// qualifier carries the list of values it takes, and the sink learns from a title's positions in
// those lists which branches a block fits.
int CAnalysisLimitsDoc::ImportTargets(CThread* context, const std::string& file, const std::string& expression,
                                      bool goals, bool append, ImportTargetSink& sink) {
  auto fail = [&](int message, const char* a1 = nullptr, const char* a2 = nullptr) {
    ShowRunError(context, 2, 3, -1, expression.c_str(), nullptr, message, a1, a2);
    return kErrAlreadyReported;
  };
  std::string path = file;
  std::vector<std::string> tried;
  if (FindFileInPaths(path, kPathData, nullptr, &tried)) {
    std::string folders;
    AppendTriedPaths(folders, tried);
    return fail(kMsgImportFileNotFound, file.c_str(), folders.c_str());
  }
  {
    std::error_code ignored;
    const std::string own = GetNumericOutputPath(*this);
    if (!own.empty() && std::filesystem::equivalent(path, own, ignored)) return fail(kMsgImportOwnOutput, path.c_str());
  }
  ImportTargetRequest request;
  request.goals = goals;
  request.append = append;
  request.read.expression = NormalizeImportExpression(expression);
  // An expression of nothing but blanks normalizes to empty as well, and then the header's words
  // are listed.
  request.listColumns = request.read.expression.empty();
  if (IsFrequencyRun(analysisKind)) {
    request.read.mainXNames = {"FREQUENCY", "FREQ", "F", "T"};
    request.read.headerNames = 3;
  } else if (analysisKind == kAnalysisDC) {
    // GetMainXName needs a context. Without one the label is the first sweep's text, or sweepName
    // when that is empty.
    const std::string label = context                ? GetMainXName(*context)
                              : sweepText[0].empty() ? sweepName
                                                     : sweepText[0];
    request.read.mainXNames = DCImportXNames(label, sweepName, sweepKind[0]);
    request.read.headerNames = request.read.mainXNames.size();
  } else {
    request.read.mainXNames = {"TIME", "T"};
    request.read.headerNames = 2;
  }
  request.temperatures = temperatures.values;
  // Every value each qualifier takes over the run's branches, in order.
  const auto add = [&](std::vector<std::string> names, auto valueOf) {
    BranchQualifier q;
    q.names = std::move(names);
    for (const BranchRecord& b : branches) {
      const double v = valueOf(b);
      // Values are kept once, in order of first appearance, and compared exactly. Branches with 1,
      // 2, 1, 2 give the list {1, 2}, so a title naming 2 yields position 1.
      if (std::find(q.values.begin(), q.values.end(), v) == q.values.end()) q.values.push_back(v);
    }
    request.read.qualifiers.push_back(std::move(q));
  };
  // The sink learns what each qualifier position stands for.
  sink.qualifierKinds.clear();
  // From here on each add is paired with one push into qualifierKinds. Entry i of both lists must
  // describe the same qualifier, or the sink would read positions against the wrong quantity.
  if (analysisKind == kAnalysisDC && !sweepText[1].empty()) {
    std::string name = sweepText[1];
    if (str_equal_nocase(name.substr(0, 6), "PARAM ")) name.erase(0, 6);
    add({name}, [](const BranchRecord& b) { return b.dcValue2; });
    sink.qualifierKinds.push_back({ImportQualifierKind::kSecondSweep, 0});
  }
  if (stepping) {
    const std::size_t rows = std::min(stepping->records.size(), std::size(BranchRecord{}.steppedValues));
    for (std::size_t k = 0; k < rows; ++k) {
      if (!stepping->records[k].bound) continue;
      add({GetStepParamName(*this, static_cast<int>(k), true), GetStepParamName(*this, static_cast<int>(k), false)},
          [k](const BranchRecord& b) { return b.steppedValues[k]; });
      // The kind carries the stepping record's own index, which differs from the qualifier's
      // position when unbound records are skipped: with records 0 and 2 bound and no second sweep,
      // qualifiers 0 and 1 carry 0 and 2.
      sink.qualifierKinds.push_back({ImportQualifierKind::kStep, static_cast<int>(k)});
    }
  }
  if (monteCarloRun) {
    add({"CASE"}, [](const BranchRecord& b) { return static_cast<double>(b.monteCarloRun); });
    sink.qualifierKinds.push_back({ImportQualifierKind::kCase, 0});
  }
  add({"RUN"}, [](const BranchRecord& b) { return static_cast<double>(b.runNumber); });
  sink.qualifierKinds.push_back({ImportQualifierKind::kRun, 0});
  // RUN is in the list for every kind of run, so a title is demanded when a further qualifier
  // joins it.
  request.read.requireTitle = monteCarloRun != 0 || request.read.qualifiers.size() > 1;

  std::string text;
  if (const int code = ReadWholeFile(path, &text))
    return code == kErrOutOfMemory ? fail(kErrOutOfMemory) : fail(kMsgImportCannotOpen, path.c_str());
  const int code = ReadImportTargets(text, request, sink);
  if (code == kMsgImportNoTargets) return fail(code, path.c_str());
  if (code == kErrOutOfMemory) return fail(code);
  // Any other code from the sink is returned as kErrAlreadyReported, and no message is shown for
  // it here.
  return code ? kErrAlreadyReported : 0;
}

void InstallImportTargetsReader() {
  SetImportTargetsReader([](CG2DDoc& document, CThread* context, const std::string& file,
                            const std::string& expression, bool goals, bool append, ImportTargetSink& sink) {
    // The reader is registered for plot documents in general; one that is not an analysis limits
    // document gets kErrInvalidArgument.
    auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&document);
    return limits ? limits->ImportTargets(context, file, expression, goals, append, sink)
                  : kErrInvalidArgument;
  });
}

int AddImportEvents(const CG2DDoc& document, CThread* context, WaveformSource& record) {
  if (record.kind == kOpBuffer || !record.x || !record.y) return 0;
  for (int k = 0; k < record.pointCount; ++k) {
    if (context && context->stopFlag.load()) return kErrAlreadyReported;
    const auto i = static_cast<std::size_t>(k);
    const double y = record.y[i].im;
    // Converting NaN, infinity or a value beyond int's range is undefined, so these count as level
    // 0. Other values lose their fraction: 1.7 gives 1.
    const int level = std::isfinite(y) && std::fabs(y) < 1e9 ? static_cast<int>(y) : 0;
    // Level 1 becomes 1 | 504 = 505. Doing it again leaves 505, so ImportWaveform can call this
    // for data kept from an earlier case.
    const int word = level | kImportStrengthBits;
    record.y[i].im = word;
    // The state word is stored even when no breakpoint is wanted.
    if (!context || document.runMode == 2) continue;
    std::uint32_t units = 0;
    // A time outside the breakpoint range is passed over; later points are still examined.
    if (!context->TimeToUnits(record.x[i], &units)) continue;
    if (const int code = context->AddBreakpoint(units, 0, 0, kBreakDigitalEvent, 0, 0, word)) return code;
  }
  return 0;
}

// Must run before the axis is evaluated at x, because the compiled code reads the stored current
// values and does no lookup of its own.
void UpdateImportValues(PlotWaveformContext& r, int axis, double x, bool digital) {
  AxisImports* a = ImportsOf(&r, axis);
  if (!a) return;
  for (WaveformSource& s : a->records) {
    // A BUFFER gives its X on the X axis and its Y on the Y axis, as its points were plotted. X
    // references give component 0 and the others 1, whichever axis they stand on.
    const int component = s.kind == kOpCurveX ? 0 : s.kind == kOpBuffer ? axis : 1;
    ImportValueAt(s, x, component, digital);
  }
}

// The address stays valid until ScanWaveformFunctions replaces the axis's records, which is why
// that function drops the compiled axis first.
void* ImportValueAddress(PlotWaveformContext* r, int axis, int index) {
  AxisImports* a = ImportsOf(r, axis);
  if (!a || index < 0 || index >= static_cast<int>(a->records.size())) return nullptr;
  return &a->records[static_cast<std::size_t>(index)].current;
}

// Entries follow the order of the records, so entry n describes the reference rewritten as
// "[curve][n]".
std::vector<ExprDataEntry> ImportDataEntries(PlotWaveformContext* r, int axis) {
  std::vector<ExprDataEntry> entries;
  if (AxisImports* a = ImportsOf(r, axis))
    for (const WaveformSource& s : a->records) entries.push_back({Text(s.fileName), Text(s.label)});
  return entries;
}

void InstallBufferCurveSources() {
  SetCurveDataSources([](CG2DDoc& document, CThread* context, int curve,
                         int axis) -> const std::vector<CurveDataSource>* {
    // One list per thread: the caller reads it before asking again.
    thread_local std::vector<CurveDataSource> sources;
    if (!context || !document.plotRecords || curve < 0 || curve >= document.recordCount) return nullptr;
    AxisImports* a = ImportsOf(document.plotRecords[curve].ContextRecord(std::max(0, context->contextIndex)), axis);
    if (!a) return nullptr;
    sources.clear();
    for (const WaveformSource& s : a->records) {
      // Other kinds and empty records are left out, so a position in this list need not equal the
      // reference's number.
      if (s.kind != kOpBuffer || s.pointCount <= 0 || !s.x || !s.y) continue;
      CurveDataSource d;
      {
        // The buffer's X says which domain its points belong to.
        WaveformBufferStore& store = GetWaveformBuffers();
        std::lock_guard<std::mutex> hold(store.lock);
        const int b = store.FindBufferByName(Text(s.fileName));
        // If the buffer has been deleted since it was loaded, the kind keeps its default; the
        // points still come from the record's own arrays.
        if (b >= 0) d.kind = store.buffers[static_cast<std::size_t>(b)].axisKind[0];
      }
      const auto n = static_cast<std::size_t>(s.pointCount);
      d.xValues.assign(s.x, s.x + n);
      d.points.reserve(n);
      // Turns the stored pair back into a plotted point: the real part is X, the imaginary part Y.
      for (std::size_t k = 0; k < n; ++k) d.points.push_back({s.y[k].re, s.y[k].im});
      if (s.z)
        for (std::size_t k = 0; k < n; ++k) d.imaginary.push_back({s.z[k].re, s.z[k].im});
      sources.push_back(std::move(d));
    }
    // Null tells the caller that this axis has no buffer data to copy.
    return sources.empty() ? nullptr : &sources;
  });
}

}  // namespace orvx
