/*
 * Turns curves of a plot document into stored waveform buffers, on command or at the end of a run.
 * Both ways go through ReadBufferCurveBranch, which gathers one curve's texts, styles and point
 * values for one branch; the store then makes the buffer. The command path checks for room, saves
 * branch 0 at once and only then opens the add dialog, so WaveformBufferAddState works on a buffer
 * that already exists and replaces, renames or removes it. It tracks that buffer by its index in
 * the global store, so other removals from the store while it is alive would make the index stale.
 */
#include "plots/plot2d/waveform_buffer_curves.h"

#include <ctime>
#include <filesystem>

#include "core/demo/demo_state.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/utilities/small_texts.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "plots/plot2d/buffer_curves.h"
#include "plots/plot2d/dynamic_mode.h"
#include "plots/plot2d/waveform_buffer_dialog.h"

namespace orvx {
namespace {

// Auxiliary columns of a curve: X re and im, Y re and im; a digital
// curve keeps the run's variable in the first.
constexpr int kAuxXRe = 0, kAuxXIm = 3, kAuxYRe = 4, kAuxYIm = 5;

bool ComplexRun(const CG2DDoc& doc) { return IsComplexAnalysis(doc.analysisKind); }
// Transient and the two distortion analyses run over time.
bool TimeRun(int kind) { return kind == 0 || kind == 3 || kind == 4; }

// The context whose current branch is b on a 2D plot, else context 0.
CThread* BranchContext(CG2DDoc& doc, int b) {
  CCTDoc* circuit = doc.ownerDoc;
  if (!circuit) return nullptr;
  // Each context works on its own branch, so the point store is read through the one now at branch
  // b. When none matches, the circuit's default context serves; without a circuit the result is
  // null.
  if (doc.kind == kKindPlot2D && circuit->threads)
    for (int i = 0; i < circuit->threadCapacity; ++i)
      if (CThread* t = circuit->threads[i]; t && t->currentBranch == b) return t;
  return GetDocThread(circuit);
}

double Value(CG2DDoc& doc, CThread* context, int column, int point) {
  // A negative column means the curve has none. That case and a missing point both read as 0, so
  // the value lists filled from here keep equal lengths.
  if (column < 0) return 0;
  const double* v = doc.GetPointValue(context, column, point);
  return v ? *v : 0;
}

}  // namespace

bool ReadBufferCurveBranch(CG2DDoc& doc, int c, int b, BufferCurveBranch& out) {
  if (c < 0 || c >= doc.recordCount || b < 0 || !doc.plotRecords) return false;
  PlotWaveform& curve = doc.plotRecords[c];
  // The two tables are checked separately, since both are indexed by b below.
  if (b >= static_cast<int>(curve.firstPoint.size()) || b >= static_cast<int>(curve.lastPoint.size())) return false;
  CThread* context = BranchContext(doc, b);
  const int first = curve.firstPoint[static_cast<std::size_t>(b)];
  const int last = curve.lastPoint[static_cast<std::size_t>(b)];
  out = BufferCurveBranch{};
  out.xExpression = curve.expressionText[0];
  out.yExpression = curve.expressionText[1];
  out.xTitle = curve.label[0];
  out.yTitle = curve.label[1];
  if (doc.ownerDoc) out.circuitName = std::filesystem::path(doc.ownerDoc->pathName).filename().string();
  out.digital = curve.digital;
  out.style = curve.style;
  out.scaleModes[0] = curve.axisLinear[0];
  out.scaleModes[1] = curve.axisLinear[1];
  out.plotKind = curve.plotKind;
  out.axisKind[0] = curve.axisMark[0];
  out.axisKind[1] = curve.axisMark[1];
  if (!curve.branches.empty()) out.expressionFlags[1] = curve.branches[0].displayFlags;
  out.complexData = ComplexRun(doc) && doc.kind == kKindPlot2D;
  out.importedData = DrawsImportedData(out.xExpression) || DrawsImportedData(out.yExpression);
  const bool xIsRunValue = doc.kind == kKindPlot2D && curve.axisMark[0] != 'F';
  // Both ends are inclusive. A negative first point ends the loop at once, which leaves a branch
  // with no points but still returns true.
  for (int k = first; k <= last && k >= 0; ++k) {
    const double x = Value(doc, context, curve.xColumn, k), y = Value(doc, context, curve.yColumn, k);
    // Complex data comes from the auxiliary columns, with the real and imaginary parts in separate
    // lists and the run value from column 0.
    if (out.complexData) {
      out.runValues.push_back(Value(doc, context, 0, k));
      out.x.push_back(Value(doc, context, curve.auxColumns[kAuxXRe], k));
      out.y.push_back(Value(doc, context, curve.auxColumns[kAuxYRe], k));
      out.xImaginary.push_back(Value(doc, context, curve.auxColumns[kAuxXIm], k));
      out.yImaginary.push_back(Value(doc, context, curve.auxColumns[kAuxYIm], k));
    } else {
      // On a 2D plot whose X mark is not 'F' the run value is read from column 0, or from the
      // first auxiliary column for a digital curve. In other cases the X value itself is used.
      out.runValues.push_back(!xIsRunValue ? x : Value(doc, context, curve.digital ? curve.auxColumns[0] : 0, k));
      out.x.push_back(x);
      out.y.push_back(y);
    }
    // Set once X falls below the point before it: 1, 2, 1.5 sets it, while the equal values 1, 1,
    // 2 do not.
    if (out.x.size() > 1 && out.x.back() < out.x[out.x.size() - 2]) out.steppedBack = 1;
  }
  // A time axis of a transient run takes the run's own time range.
  if (context && TimeRun(doc.analysisKind))
    for (int axis = 0; axis < 2; ++axis)
      if (curve.axisMark[axis] == 'T') {
        out.runRange[axis] = true;
        out.runLow[axis] = context->startTime;
        out.runHigh[axis] = context->stopTime;
      }
  return true;
}

int SaveCurveToBuffer(CG2DDoc& doc, int c, int b) {
  // Nothing is saved while a demonstration or an automatic run is active, since the save is meant
  // for a user's choice; branch -1 stands for no branch.
  if (DemoPlayer().running.load() || Services::DocumentFiles().AutoRunActive() || b == -1)
    return kErrAlreadyReported;
  BufferCurveBranch curve;
  if (!ReadBufferCurveBranch(doc, c, b, curve)) return kErrAlreadyReported;
  return SaveCurveToBuffer(GetWaveformBuffers(), curve, static_cast<std::int64_t>(std::time(nullptr)));
}

void AutoSaveCurvesToBuffers(CG2DDoc& doc, bool worstCase) {
  WaveformBufferStore& store = GetWaveformBuffers();
  // The switch is tested first, so a run with automatic saving off costs no reading of points.
  if (!store.autoSave || !doc.plotRecords) return;
  AutoSaveRunState run;
  run.dynamicMode = CurrentDynamicMode() != kNoDynamicMode;
  run.reRunning = RunFlags().editReRun.load() != 0;
  run.otherRunFlags = worstCase;
  run.probeMode = doc.probeMode != 0;
  run.optimizerRun = doc.optimizerRun != 0;
  // Run modes other than a normal run (0) and one with final functions (3).
  run.documentRunFlags = doc.runMode != 0 && doc.runMode != 3;
  run.branchCount = static_cast<int>(doc.branches.size());
  std::vector<BufferCurveBranch> curves;
  for (int c = 0; c < doc.recordCount; ++c) {
    BufferCurveBranch curve;
    // Only branch 0 of each curve is read. A curve without it is left out and the others are still
    // offered to the store, which gets the run state along with them.
    if (!ReadBufferCurveBranch(doc, c, 0, curve)) continue;
    curves.push_back(std::move(curve));
  }
  AutoSaveCurvesToBuffers(store, run, curves, ComplexRun(doc), static_cast<std::int64_t>(std::time(nullptr)));
}

void InstallWaveformBuffers() {
  LifecycleHooks().autoSaveCurves = &AutoSaveCurvesToBuffers;
  // The end of a branch outside dynamic mode: curves whose data sources the
  // run did not compute take their points.
  LifecycleHooks().branchWaveformBuffers = [](CG2DDoc& document, CThread& context) {
    // The redraw callback holds the document by reference, so it may be called only while the
    // document exists.
    RefillCurvesFromDataSources(document, &context, [&document] { document.DrawCurvesInViews(-1); });
  };
}


WaveformBufferAddState::WaveformBufferAddState(CG2DDoc& document, int curve, int initialIndex)
    : document_(document), curve_(curve), current_(initialIndex) {
  WaveformBufferStore& store = GetWaveformBuffers();
  // Giving the buffer its own name again sends it through the same naming step that OnOK uses for
  // an edited name.
  if (current_ >= 0 && current_ < store.Count()) store.SetBufferName(current_, store.buffers[current_].name);
}

void WaveformBufferAddState::OnBranchSelectionChanged(int branch) {
  WaveformBufferStore& store = GetWaveformBuffers();
  // The old buffer is removed before the new one is appended. In the other order the removal would
  // shift the new buffer down and Count() - 1 would no longer be its index.
  if (current_ >= 0 && current_ < store.Count()) store.RemoveBuffer(current_);
  current_ = -1;
  // When the save fails the index stays -1, and OnOK and OnCancel then leave the store alone.
  if (branch >= 0 && SaveCurveToBuffer(document_, curve_, branch) == 0) current_ = store.Count() - 1;
}

void WaveformBufferAddState::OnOK(const std::string& name) {
  WaveformBufferStore& store = GetWaveformBuffers();
  if (current_ < 0 || current_ >= store.Count()) return;
  store.SetBufferName(current_, name);
  // The name is read back from the store, because SetBufferName may have altered the text to make
  // it unique.
  store.currentName = store.buffers[current_].name;
}

void WaveformBufferAddState::OnCancel() {
  WaveformBufferStore& store = GetWaveformBuffers();
  if (current_ >= 0 && current_ < store.Count()) store.RemoveBuffer(current_);
  // Forgetting the index makes a second cancel harmless: it cannot remove a buffer that has moved
  // into the same place.
  current_ = -1;
}

std::string WaveformBufferAddState::MemoryText(const std::string& format) const {
  const WaveformBufferStore& store = GetWaveformBuffers();
  const std::uint64_t own =
      current_ >= 0 && current_ < store.Count() ? store.buffers[current_].AccountedBytes() : kBufferRecordBytes;
  std::string texts[3];
  FormatByteSize(texts[0], own);
  FormatByteSize(texts[1], store.TotalBufferBytes());
  FormatByteSize(texts[2], store.LimitBytes());
  std::string out;
  std::size_t from = 0;
  int n = 0;
  for (std::size_t at; (at = format.find("%s", from)) != std::string::npos; from = at + 2) {
    out += format.substr(from, at - from);
    // The texts are used in the order own, total, limit. A fourth "%s" is replaced by nothing, and
    // a format with fewer simply leaves the later texts out.
    out += n < 3 ? texts[n++] : std::string();
  }
  return out + format.substr(from);
}

int SaveCurveToBufferCommand(CG2DDoc& doc, int commandId, int base, SaveCurveCommandHost& host) {
  // The command id carries the curve number: with base 14303, command 14305 means curve 2.
  const int c = commandId - base;
  if (c < 0 || c >= doc.recordCount || !doc.plotRecords) return kErrAlreadyReported;
  const PlotWaveform& curve = doc.plotRecords[c];
  // The size is estimated from branch 0, the branch saved first. Both ends count, so points 0 to
  // 100 make 101.
  const std::int64_t points =
      curve.firstPoint.empty() || curve.lastPoint.empty() ? 0 : curve.lastPoint[0] - curve.firstPoint[0] + 1;
  WaveformBufferStore& store = GetWaveformBuffers();
  // Room is made before the save, and a refusal leaves without a new buffer.
  if (!MakeRoomForCurve(store, points, ComplexRun(doc), host.openManager)) return kErrAlreadyReported;
  if (SaveCurveToBuffer(doc, c, 0) != 0) return kErrAlreadyReported;
  WaveformBufferAddState state(doc, c, store.Count() - 1);
  // Without a dialog callback the command acts as if OK had been pressed, and the buffer keeps the
  // name it was given.
  const int result = host.runAddDialog ? host.runAddDialog(state) : 1;
  if (result == 1) {
    if (host.writeFile) host.writeFile();
    if (base == kCmdSaveCurveAndPlotFirst && store.Count() > 0 && host.addToPlot) host.addToPlot(store.Count() - 1, c);
    return 0;
  }
  if (result == -1) {
    // No dialog: the buffer made for it goes again.
    if (state.CurrentIndex() >= 0) store.RemoveBuffer(state.CurrentIndex());
    return kErrAlreadyReported;
  }
  // Results other than 1 and -1 count as Cancel. The state knows which buffer to remove, even
  // after the branch was changed in the dialog.
  state.OnCancel();
  return kErrAlreadyReported;
}

}  // namespace orvx
