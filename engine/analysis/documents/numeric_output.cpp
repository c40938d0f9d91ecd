/*
 * Passes the stages of a run's numeric output to registered hooks and manages the streams those
 * stages write to. A context writes either to a side file of its own or to the document's stream,
 * which it only borrows; the closing and dropping code tells the two apart by comparing the
 * pointers. After a batch, side files are closed and appended to the document's stream, which must
 * still be open then. That stream is finally committed or discarded as a pending file, once every
 * context has been detached from it. The rest converts the output options to and from the settings
 * and gives their defaults.
 */
#include "engine/context/numeric_output.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <mutex>

#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/files/replace_file.h"
#include "core/report/report_message.h"
#include "engine/analysis/measure/measure_points.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// Built on first use, so a registration made during static initialization works whatever the order
// of the source files. Setting the hooks takes no lock, so they belong in place before a run's
// workers start calling them.
NumericOutputHooks& Hooks() {
  static NumericOutputHooks hooks;
  return hooks;
}

NoiseValueSource& NoiseSource() {
  static NoiseValueSource source;
  return source;
}

}  // namespace

void SetNoiseValueSource(const NoiseValueSource& source) { NoiseSource() = source; }
const NoiseValueSource& GetNoiseValueSource() { return NoiseSource(); }

void SetNumericOutputHooks(const NumericOutputHooks& hooks) { Hooks() = hooks; }
const NumericOutputHooks& GetNumericOutputHooks() { return Hooks(); }

namespace {
DeviceQuantitySource& QuantitySource() {
  static DeviceQuantitySource source;
  return source;
}
}  // namespace

void SetDeviceQuantitySource(const DeviceQuantitySource& source) { QuantitySource() = source; }
const DeviceQuantitySource& GetDeviceQuantitySource() { return QuantitySource(); }

// Without an open hook the result is 0, the same as success, so a run goes on with no numeric
// output.
int OpenRunNumericOutput(CG2DDoc& plot, CThread& context, int useDocumentStream) {
  return Hooks().open ? Hooks().open(plot, context, useDocumentStream) : 0;
}

void WriteRunNumericHeader(CG2DDoc& plot, CThread& context, int withOperatingPoint, int forceBranchTitle) {
  // Cases of one batch write their headers from their workers, each into
  // its own file; the document's record of what was written is shared.
  static std::mutex headerLock;
  // Held for the whole hook call. The mutex is not recursive, so a writeHeader hook must not come
  // back into this function.
  std::lock_guard<std::mutex> hold(headerLock);
  if (Hooks().writeHeader) Hooks().writeHeader(plot, context, withOperatingPoint, forceBranchTitle);
}

void WriteRunNoisePoint(CG2DDoc& plot, CThread& context) {
  if (Hooks().writeNoisePoint) Hooks().writeNoisePoint(plot, context);
}

void WriteRunBranchValues(CG2DDoc& plot, CThread& context) {
  // The branch's measurements first: its values list their results, and the
  // curves that use them are computed again with those of this branch.
  EvaluateBranchMeasures(plot, context);
  // ProcessMeasure runs only for a plot that has measure statements and whose probeMode is not 1;
  // the branch's values are written in either case.
  if (!plot.measures.statements.empty() && plot.probeMode != 1) ProcessMeasure(plot, context);
  if (Hooks().writeBranchValues) Hooks().writeBranchValues(plot, context);
}

void FinishCaseNumericOutput(CG2DDoc& plot, CThread& context) {
  if (Hooks().finishCase) Hooks().finishCase(plot, context);
}

void FinishRunNumericOutput(CG2DDoc& plot) {
  if (Hooks().finishRun) Hooks().finishRun(plot);
}

bool RunNumericOutputWritten(const CG2DDoc& plot) {
  // A stream still at offset 0 counts as unwritten, so merely opening a file is not output. A
  // failed ftell gives -1 and therefore counts as written.
  const auto holds = [](std::FILE* stream) { return stream && std::ftell(stream) != 0; };
  if (holds(plot.numericOut.documentStream)) return true;
  const CCTDoc* circuit = plot.ownerDoc;
  for (int i = 0; circuit && circuit->threads && i < circuit->threadsInUse; ++i)
    if (const CThread* context = circuit->threads[i]; context && holds(context->outputFile)) return true;
  return false;
}

// Drops what the run wrote: first each context's own files, then the document's stream. Contexts
// that borrow that stream are skipped in the loop and detached by DiscardDocumentOutput, so it is
// closed once.
void DropRunNumericOutput(CG2DDoc& plot) {
  plot.numericOut.failedPath.clear();
  CCTDoc* circuit = plot.ownerDoc;
  for (int i = 0; circuit && circuit->threads && i < circuit->threadsInUse; ++i) {
    CThread* context = circuit->threads[i];
    if (!context) continue;
    if (context->outputFile && context->outputFile != plot.numericOut.documentStream) {
      // Closed before the removal, since Windows does not delete a file that is still open through
      // stdio.
      std::fclose(context->outputFile);
      if (!context->outputFileName.empty()) std::remove(context->outputFileName.c_str());
      context->outputFile = nullptr;
      context->outputFileName.clear();
    }
    if (context->noiseFile) std::fclose(context->noiseFile);
    context->noiseFile = nullptr;
    // Tested apart from the stream, so a noise file that was closed earlier but still has its name
    // recorded is removed too.
    if (!context->noiseFileName.empty()) std::remove(context->noiseFileName.c_str());
    context->noiseFileName.clear();
  }
  DiscardDocumentOutput(plot);
}

std::string RunBranchTitle(CG2DDoc& plot, CThread& context) {
  return Hooks().branchTitle ? Hooks().branchTitle(plot, context) : std::string();
}

void DeleteEmptyRunNumericOutput(CG2DDoc& plot) {
  if (Hooks().deleteEmpty) Hooks().deleteEmpty(plot);
}

int CloseNumericOutput(CG2DDoc* plot, CThread& context, const char* fileName) {
  std::FILE* stream = context.outputFile;
  if (!stream) return 0;
  // Cleared before anything can return, so the context never keeps a pointer to a closed stream
  // and a second call finds nothing to do.
  context.outputFile = nullptr;
  if (plot && stream == plot->numericOut.documentStream) return 0;  // borrowed: the document closes it
  // The error flag has to be read before fclose, which ends the stream. It catches an earlier
  // failed write that the close itself would not report.
  const bool failed = std::ferror(stream) != 0;
  const int closeFailed = std::fclose(stream);
  int code = 0;
  // EIO stands in when the failure left no usable errno, so a failed write cannot end up with the
  // code for errno 0.
  if (failed || closeFailed) code = FileErrorCode(errno > 0 ? errno : EIO);
  // The name for the report: the caller's, else the context's own, else the circuit's path. It is
  // copied before outputFileName is cleared below.
  std::string name = fileName && *fileName ? fileName : context.outputFileName;
  if (name.empty() && plot && plot->ownerDoc) name = plot->ownerDoc->pathName;
  context.outputFileName.clear();
  if (code) {
    NoteFileWriteFailure();
    ReportNumericOutputFailure(code, name);
  }
  return code;
}

// Appends the side files to the document's stream in order of case number and removes each one
// that was copied whole. Contexts that are null, borrow the document's stream or have no file name
// are passed over, and one listed twice is taken once.
void MergeCaseOutputs(CG2DDoc& plot, const std::vector<CThread*>& contexts) {
  std::vector<CThread*> sides;
  for (CThread* context : contexts)
    if (context && context->outputFile && context->outputFile != plot.numericOut.documentStream &&
        !context->outputFileName.empty() && std::find(sides.begin(), sides.end(), context) == sides.end())
      sides.push_back(context);
  // The contexts may come in any order: cases 3, 1, 2 are appended as 1, 2, 3. Equal case numbers
  // keep the order of the list.
  std::stable_sort(sides.begin(), sides.end(),
                   [](const CThread* a, const CThread* b) { return a->caseNumber < b->caseNumber; });
  for (CThread* context : sides) {
    const std::string name = context->outputFileName;
    if (CloseNumericOutput(&plot, *context, name.c_str())) continue;  // reported; the file stays
    std::FILE* target = plot.numericOut.documentStream;
    // With no document stream the side files are still closed and stay on disk as the output.
    if (!target) continue;
    std::FILE* source = std::fopen(name.c_str(), "rb");
    if (!source) continue;
    bool copied = true;
    char block[1000];
    // A file of 2500 bytes goes over in blocks of 1000, 1000 and 500. A short write does not stop
    // the loop, but it clears copied, so the side file is kept.
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, source)) > 0;)
      if (std::fwrite(block, 1, n, target) != n) copied = false;
    if (std::ferror(source)) copied = false;
    std::fclose(source);
    if (copied) std::remove(name.c_str());
  }
}

namespace {

// Detaches every context from the document's stream and hands the stream
// over: the document no longer has one. Every context the circuit holds is
// looked at, not only those of the last run: context 0 stays when a run's
// others go (the count in use is then 0) and still writes to the stream
// a new start opened, which would be a closed file afterwards.
PendingFile TakeDocumentStream(CG2DDoc& plot) {
  NumericOutputState& state = plot.numericOut;
  CCTDoc* circuit = plot.ownerDoc;
  for (int i = 0; circuit && i < std::max(circuit->threadCapacity, circuit->threadsInUse); ++i)
    if (CThread* context = circuit->threads ? circuit->threads[i] : nullptr;
        context && context->outputFile == state.documentStream)
      context->outputFile = nullptr;
  // The path is copied and stays in the state, while the stream and the temporary name are
  // cleared. A later close or discard then returns at once.
  PendingFile pending{state.documentPath, state.documentTemporary, state.documentStream};
  state.documentStream = nullptr;
  state.documentTemporary.clear();
  return pending;
}

}  // namespace

int CloseDocumentOutput(CG2DDoc& plot) {
  if (!plot.numericOut.documentStream) return 0;
  PendingFile pending = TakeDocumentStream(plot);
  // Contexts are detached by now, so none can write to the stream while it is committed or after
  // it is closed.
  const int code = CommitPendingFile(pending);
  if (code) ReportNumericOutputFailure(code, pending.target);
  return code;
}

void DiscardDocumentOutput(CG2DDoc& plot) {
  if (!plot.numericOut.documentStream) return;
  PendingFile pending = TakeDocumentStream(plot);
  // A stream written in place (a device) has nothing to drop.
  if (pending.temporary.empty())
    CommitPendingFile(pending);
  else
    DiscardPendingFile(pending);
}

void ReportNumericOutputFailure(int code, const std::string& path) {
  // The file error's text ends in a quoted name: the path fills it.
  ReportMessage(nullptr, 0, "sEf", 'E', code, path.c_str(), path.c_str());
}

// Zero or a negative WIDTH means 80 columns; other values are held to 10..1000, so 5 gives 10 and
// 5000 gives 1000.
int NumericOutputWidth(const CThread& context) {
  int width = context.options.WIDTH;
  if (width <= 0) width = 80;
  if (width < 10) width = 10;
  if (width > 1000) width = 1000;
  return width;
}

namespace {

// The settings' switches in the order of the stored flags.
constexpr std::int32_t NumericOutputSettings::*kOptionSwitches[] = {&NumericOutputSettings::write,
                                                                    &NumericOutputSettings::mainHeader,
                                                                    &NumericOutputSettings::limits,
                                                                    &NumericOutputSettings::branchHeader,
                                                                    &NumericOutputSettings::models,
                                                                    &NumericOutputSettings::zeroModels,
                                                                    &NumericOutputSettings::undefinedModels,
                                                                    &NumericOutputSettings::operatingPoint,
                                                                    &NumericOutputSettings::measurementValues,
                                                                    &NumericOutputSettings::noise,
                                                                    &NumericOutputSettings::values,
                                                                    &NumericOutputSettings::waveformHeader};
// The table's twelve entries must fill the flags just below kNumOutHideNonSelected, which is
// copied separately. This catches an added or removed entry, but not two that changed places, so
// keep the order in step with the flag indexes.
static_assert(std::size(kOptionSwitches) == kNumOutHideNonSelected);

}  // namespace

// Takes the table's switches and the column format; hideNonSelected and allowDuplicateY in the
// settings stay as they are.
void TakeNumericOutputOptions(NumericOutputSettings& settings, const NumericOutputOptions& options) {
  for (std::size_t i = 0; i < std::size(kOptionSwitches); ++i)
    settings.*kOptionSwitches[i] = options.flags[i];
  settings.columnFormat = options.columnFormat;
}

void StoreNumericOutputOptions(NumericOutputOptions& options, const NumericOutputSettings& settings) {
  for (std::size_t i = 0; i < std::size(kOptionSwitches); ++i)
    options.flags[i] = settings.*kOptionSwitches[i];
  options.flags[kNumOutHideNonSelected] = settings.hideNonSelected;
  options.columnFormat = settings.columnFormat;
  options.allowDuplicateY = settings.allowDuplicateY;
}

void ResetNumericOutputOptions(NumericOutputOptions& o) {
  // Everything is switched on first, so the exceptions below must follow the fill. The range is
  // not touched here; SetNumericOutputRange sets it.
  o.flags.fill(1);
  o.flags[kNumOutModels] = 0;
  o.flags[kNumOutHideNonSelected] = 0;
  o.allowDuplicateY = 0;
  o.columnFormat = 0;
}

// Fills the range with the names of the limits for the analysis type, not with numbers. A type
// outside 0..5 leaves the present range alone.
void SetNumericOutputRange(NumericOutputOptions& o, int type) {
  const char *from = nullptr, *to = nullptr;
  switch (type) {
    case 1:
    case 5:
      from = "FMIN";
      to = "FMAX";
      break;
    case 2:
      from = "DCMIN";
      to = "DCMAX";
      break;
    case 0:
    case 3:
    case 4:
      from = "TSTART";
      to = "TMAX";
      break;
    default:
      return;
  }
  o.range = {from, to};
}

}  // namespace orvx
