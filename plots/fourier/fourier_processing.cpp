#include "plots/fourier/fourier_processing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/math/complex_value.h"
#include "core/report/report_message.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "engine/fourier/fft_setup.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/run_services.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"
#include "plots/distortion/distortion_run.h"
#include "plots/fourier/waveform_functions.h"
#include "plots/numeric_output/level_crossing.h"
#include "plots/numeric_output/waveform_values.h"
#include "plots/waveforms/waveform_import.h"

namespace orvx {
namespace {

constexpr std::uint64_t kFlagWaveform = 1ULL << 19;
constexpr std::uint64_t kFlagCoherence = (1ULL << 19) | (1ULL << 20);
constexpr std::uint64_t kFlagCoreVariables = 1ULL << 26;
constexpr std::uint64_t kFlagNorm = 1ULL << 38;
constexpr int kOpRowReference = 518;
constexpr int kOpReference = 10;
constexpr int kOpLocal = 576;
constexpr int kOpDecibels = 96;
constexpr const char kDialogLabel[] = "Dialog:";
constexpr const char kDialogName[] = "FFT Parameter";

bool IsFrequencyRun(int kind) { return kind == kAnalysisAC || kind == kAnalysisStability; }

std::uint64_t YFlags(PlotWaveform& curve, int contextIndex) {
  PlotWaveformContext* r = curve.ContextRecord(contextIndex);
  return r && r->y ? r->y->featureFlags : 0;
}

// The stored points of the curve in the branch: first and last index, -1
// when it has none.
void BranchPoints(const PlotWaveform& curve, int branch, int* first, int* last) {
  if (!BranchRange(curve, branch, first, last)) *first = *last = -1;
}

// The full argument count of a whole-waveform function (the compiler
// supplies the omitted optional ones).
int ArgumentCount(int opcode) {
  const int record = OpcodeIndex(SpectralOpcodeToPlain(opcode));
  const int count = record >= 0 ? ExprSymbolAt(record).maxArgs : 1;
  return std::max(1, count);
}

bool IsTimeOrFrequencyNode(const RPNNode& n, bool* isTime) {
  if (n.op != 4 && n.op != 6) return false;
  const std::string& t = n.text;
  auto same = [&](const char* name) {
    if (t.size() != std::char_traits<char>::length(name)) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(t[i])) != name[i]) return false;
    return true;
  };
  if (same("T") || same("TIME")) {
    *isTime = true;
    return true;
  }
  if (same("F") || same("FREQUENCY")) {
    *isTime = false;
    return true;
  }
  return false;
}

// Polynomial through the points first .. first+n-1 of (xs, value(i)) at x;
// false when two of them share an abscissa.
template <typename Value>
bool FitAt(const double* xs, int first, int n, double x, Value value, double* out) {
  double px[8], py[8];
  for (int i = 0; i < n; ++i) {
    px[i] = xs[first + i];
    py[i] = value(first + i);
  }
  return PolynomialInterpolate(px, py, n, x, out) == 0;
}

// The search of the interpolations: the index e of the point left of x in
// xs[0 .. upper] (at most upper - 1), or the exact index (*exact set).
int LocateAbscissa(const double* xs, int upper, bool ordered, double x, int start, bool* exact) {
  *exact = false;
  start = std::clamp(start, 0, upper);
  if (start == 0 && ordered) {
    int lo = 0, hi = upper;
    while (hi - lo >= 5) {
      const int mid = (lo + hi) / 2;
      if (x <= xs[mid])
        hi = mid;
      else
        lo = mid;
    }
    start = lo;
  }
  // A search kept from a larger x steps back first.
  while (start > 0 && xs[start] > x) --start;
  if (x == xs[start]) {
    *exact = true;
    return start;
  }
  int i = start + 1;
  for (; i <= upper; ++i) {
    if (xs[i] == x) {
      *exact = true;
      return i;
    }
    if (xs[i] >= x) break;
  }
  return std::clamp(i - 1, 0, std::max(0, upper - 1));
}

// Interpolates one part (real or imaginary) of a stored row around e.
template <typename Value>
double InterpolatePart(const double* xs, int upper, int e, int order, double x, Value value) {
  const int t = std::min(e + 1, 3);
  const int m = std::min(upper - e, 3);
  double out = 0;
  for (int o = std::clamp(order, 1, 5);; ) {
    int before = 1, after = 1;
    if (o >= 5 && t == 3 && m == 3) {
      before = 3, after = 3;
    } else if (o >= 4 && t == 3 && m >= 2) {
      before = 3, after = 2;
    } else if (o >= 3 && t >= 2 && m >= 2) {
      before = 2, after = 2;
    } else if (o >= 2 && t >= 2 && m >= 1) {
      before = 2, after = 1;
    }
    const int degree = before + after - 1;
    if (degree == 1) {
      const double x1 = xs[e], x2 = xs[std::min(e + 1, upper)];
      return LinearInterpolate(value(e), value(std::min(e + 1, upper)), x, x1, x2);
    }
    if (FitAt(xs, e - before + 1, before + after, x, value, &out)) return out;
    o = degree - 1;
  }
}

// The grids, argument pairs and work arrays of one processing.
struct ProcessingArrays {
  std::vector<double> time, frequency;
  std::vector<double> re[3], im[3];
  std::vector<double> scratch;
  std::vector<double> outX, outY;
  std::vector<double> runX;  // the run variable at the branch's stored points

  bool Allocate(int n) {
    try {
      const auto size = static_cast<std::size_t>(n);
      time.assign(size, 0);
      frequency.assign(size, 0);
      for (int i = 0; i < 3; ++i) {
        re[i].assign(size, 0);
        im[i].assign(size, 0);
      }
      scratch.assign(size, 0);
      outX.assign(size, 0);
      outY.assign(size, 0);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
};

class FourierProcessing {
 public:
  FourierProcessing(CG2DDoc& document, CThread& context) : doc_(document), context_(context) {}
  int Run();

 private:
  int ProcessFunctionCurve(PlotWaveform& curve);
  int ResampleCurve(PlotWaveform& curve);
  int RunStages(PlotWaveform& curve, FFTStore& store, CRPNHeader& copy);
  int ApplyNorm(PlotWaveform& curve, FFTStore& store, int opcode, int row);
  std::unique_ptr<CRPNHeader> BuildWorkingCopy(const CRPNHeader& y, const std::vector<const void*>& live);
  static bool ReadsImportsInOtherDomain(const CG2DDoc& doc, const PlotWaveform& curve);
  void WriteOutput(PlotWaveform& curve);
  void ReportStoreFailure(int code);

  CG2DDoc& doc_;
  CThread& context_;
  ProcessingArrays a_;
  bool waveformMode_ = false;
  int count_ = 0;   // grid points processed
  int start_ = 0;   // first point index of the run in the store
  int span_ = 0;    // M: the largest last - start over the curves
  int order_ = 2;   // interpolation order
  int branch_ = 0;
  double gridT_ = 0, gridF_ = 0;  // what T and F read in the working copy
};

void FourierProcessing::ReportStoreFailure(int code) {
  FreeFFTStores(doc_, context_, 2);
  ReportMessage(&context_, 0, "dE", doc_.view, code);
}

int FourierProcessing::Run() {
  const auto curves = doc_.Records();
  if (curves.empty()) return 0;
  const int ci = context_.contextIndex;
  branch_ = std::max(0, context_.currentBranch);
  for (PlotWaveform& c : curves) {
    const std::uint64_t flags = YFlags(c, ci);
    if (flags & kFlagWaveform) waveformMode_ = true;
  }
  // The reference curve: the first NORM curve, else the last analog one.
  PlotWaveform* reference = nullptr;
  bool normMode = false;
  for (PlotWaveform& c : curves) {
    if (c.digital) continue;
    reference = &c;
    if (YFlags(c, ci) & kFlagNorm) {
      normMode = true;
      break;
    }
  }
  int first = -1, last = -1;
  if (reference) BranchPoints(*reference, branch_, &first, &last);
  start_ = first < 0 ? 0 : first;
  if (!normMode && !waveformMode_) return 0;
  if (!reference || first < 0 || last - start_ < 3) return 0;
  count_ = last - first + 1;
  span_ = 0;
  for (PlotWaveform& c : curves) {
    int f = -1, l = -1;
    BranchPoints(c, branch_, &f, &l);
    if (l >= 0) span_ = std::max(span_, l - start_);
  }

  FFTSetup& setup = context_.fftSetup;
  if (waveformMode_) count_ = setup.ClampPointCount();
  if (!a_.Allocate(count_)) return kErrOutOfMemory;
  // Without an interval (a NORM curve in a run that was never given FFT
  // settings) the grid has no steps.
  double timeStep = 0, frequencyStep = 0;
  const double f0 = setup.fundamental > 0 ? setup.fundamental : context_.distortionFrequency;
  if (setup.range > 0 && setup.points > 0) setup.GridSteps(f0, &timeStep, &frequencyStep);
  double t = setup.start, f = 0;
  for (int l = 0; l < count_; ++l, t += timeStep, f += frequencyStep) {
    a_.time[static_cast<std::size_t>(l)] = t;
    a_.frequency[static_cast<std::size_t>(l)] = f;
  }
  order_ = InterpolationOrder(doc_);

  // The run variable at every stored point of the branch, as the function
  // curves recorded it: the abscissae of every resampling.
  for (PlotWaveform& c : curves) {
    PlotWaveformContext* r = c.ContextRecord(ci);
    if (!r || !(YFlags(c, ci) & (kFlagWaveform | kFlagNorm)) || r->cache.abscissae.empty()) continue;
    try {
      a_.runX.assign(r->cache.abscissae.begin(), r->cache.abscissae.end());
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
    break;
  }
  if (a_.runX.empty()) return 0;  // nothing was recorded in this case

  for (int i = 0; i < static_cast<int>(curves.size()); ++i) {
    PlotWaveform& c = curves[static_cast<std::size_t>(i)];
    const std::uint64_t flags = YFlags(c, ci);
    int code = 0;
    if (flags & (kFlagWaveform | kFlagNorm))
      code = ProcessFunctionCurve(c);
    else if (!c.digital && waveformMode_)
      code = ResampleCurve(c);
    if (code) return code;
  }

  if (waveformMode_) {
    for (int q = 0; q < count_; ++q) {
      const double x = (IsFrequencyRun(doc_.analysisKind) ? a_.frequency : a_.time)[static_cast<std::size_t>(q)];
      if (!doc_.SetPointValue(&context_, 0, start_ + q, &x)) return kErrOutOfMemory;
    }
    const int end = start_ + count_ - 1;
    for (PlotWaveform& c : curves) {
      if (c.digital) continue;
      const auto b = static_cast<std::size_t>(branch_);
      if (b < c.lastPoint.size()) c.lastPoint[b] = end;
      if (b < c.firstPoint.size() && c.firstPoint[b] < 0) c.firstPoint[b] = start_;
      c.currentPoint = std::max(c.currentPoint, end);
    }
  }
  return 0;
}

// A curve drawn in the transformed domain (against F in a transient,
// against T in an AC or stability run) whose Y reads imported waveforms.
bool FourierProcessing::ReadsImportsInOtherDomain(const CG2DDoc& doc, const PlotWaveform& curve) {
  const bool frequencyRun = IsFrequencyRun(doc.analysisKind);
  const bool otherDomain =
      (curve.axisMark[0] == 'F' && !frequencyRun) || (curve.axisMark[0] == 'T' && frequencyRun);
  return otherDomain && !curve.contexts.empty();
}

std::unique_ptr<CRPNHeader> FourierProcessing::BuildWorkingCopy(const CRPNHeader& y,
                                                                const std::vector<const void*>& live) {
  auto copy = std::make_unique<CRPNHeader>();
  copy->thread = y.thread;
  copy->document = y.document;
  copy->featureFlags = y.featureFlags;
  copy->complex = y.complex;
  copy->degrees = y.degrees;
  copy->mode = y.mode;
  copy->caseIndex = y.caseIndex;
  copy->templateText = y.templateText;
  int row = 0;
  for (const RPNNode* n = y.first; n; n = n->next) {
    RPNNode* c = AppendNodeCopy(*copy, *n);
    if (!c || CRPNHeader::CopyNodePayload(*c, *n)) return nullptr;
    if (!n->pushes) continue;
    bool isTime = false;
    if (n->op == kOpLocal ||
        (n->address && std::find(live.begin(), live.end(), static_cast<const void*>(n->address)) != live.end())) {
      // The loop variable keeps reading its slot, and an imported waveform
      // the value it is given at each grid point.
    } else if (IsTimeOrFrequencyNode(*n, &isTime)) {
      // T and F read the grid point being evaluated.
      c->op = 4;
      c->address = isTime ? &gridT_ : &gridF_;
    } else {
      if (c->op != kOpReference) c->op = kOpRowReference;
      c->index = row;
    }
    ++row;
  }
  return copy;
}

int FourierProcessing::ProcessFunctionCurve(PlotWaveform& curve) {
  PlotWaveformContext* r = curve.ContextRecord(context_.contextIndex);
  if (!r || !r->y) return 0;
  FFTStore& store = r->cache;
  if (!store.Extend(std::max(count_, span_ + 1))) {
    ReportStoreFailure(kErrOutOfMemory);
    return kErrAlreadyReported;
  }
  if (!doc_.fftParameters.includeDcHarmonic && curve.firstCountedPoint == 0) curve.firstCountedPoint = 1;

  const int upper = std::min({span_, static_cast<int>(a_.runX.size()) - 1, store.points - 1});
  if (waveformMode_) {
    const std::vector<double>& sampling = IsFrequencyRun(doc_.analysisKind) ? a_.frequency : a_.time;
    for (int row = 0; row < store.columnCount; ++row) {
      int from = 0;
      for (int q = 0; q < count_; ++q) {
        const auto k = static_cast<std::size_t>(q);
        from = InterpolateStoreRow(store, &a_.re[0][k], &a_.im[0][k], sampling[k], order_,
                                   !curve.xWentBackwards, upper, row, from, a_.runX.data());
      }
      for (int q = 0; q < count_; ++q)
        if (ComplexValue* v = store.At(row, q))
          *v = {a_.re[0][static_cast<std::size_t>(q)], a_.im[0][static_cast<std::size_t>(q)]};
    }
  }

  // The imported waveforms the Y reads at each grid point (not what the
  // run recorded of them in the other domain).
  std::vector<const void*> live;
  if (r->imports[1] && ReadsImportsInOtherDomain(doc_, curve))
    for (std::size_t i = 0; i < ImportDataEntries(r, 1).size(); ++i)
      if (const void* at = ImportValueAddress(r, 1, static_cast<int>(i))) live.push_back(at);
  std::unique_ptr<CRPNHeader> copy = BuildWorkingCopy(*r->y, live);
  if (!copy) return kErrOutOfMemory;
  const int code = RunStages(curve, store, *copy);
  store.replay = 0;
  if (code) return code;
  WriteOutput(curve);
  return 0;
}

int FourierProcessing::RunStages(PlotWaveform& curve, FFTStore& store, CRPNHeader& copy) {
  const std::uint64_t flags = copy.featureFlags;
  bool passDue = (flags & kFlagCoreVariables) != 0;
  WaveformFunctionWork work;
  work.scratch = a_.scratch.data();
  work.lineFrequencies = a_.frequency.data();
  FourierRequest request;
  request.method = kFourierMethodFft;
  // A curve drawn in the transformed domain whose Y reads imported
  // waveforms reads them at each grid point's abscissa: the frequency, or
  // in an AC or stability run the time.
  const bool frequencyRun = IsFrequencyRun(doc_.analysisKind);
  PlotWaveformContext* own = curve.ContextRecord(context_.contextIndex);
  const bool imports = own && own->imports[1] && ReadsImportsInOtherDomain(doc_, curve);
  while (passDue || copy.nodeCount > 1) {
    passDue = false;
    copy.UpdateState(kPassReset, &store);
    for (int u = 0; u < count_; ++u) {
      const auto k = static_cast<std::size_t>(u);
      store.replayIndex = u;
      store.replay = 1;
      gridF_ = context_.expression.F = a_.frequency[k];
      gridT_ = context_.expression.T = a_.time[k];
      if (imports) UpdateImportValues(*own, 1, frequencyRun ? a_.time[k] : a_.frequency[k], curve.digital);
      ComplexValue v;
      if (copy.gettotal(nullptr, &v, &store)) {
        store.replay = 0;
        const std::string text = curve.expressionText[1] + "\n" + copy.errorText;
        ReportMessage(&context_, 0, "d%SZ", doc_.view, text.c_str());
        return kErrAlreadyReported;
      }
      copy.UpdateState(kPassCommit, &store);
      if (store.stopOp == 0) {
        a_.re[0][k] = v.re;
        a_.im[0][k] = v.im;
      }
      store.replay = 0;
    }
    const int pending = store.stopOp;
    const int args = pending ? ArgumentCount(pending) : 0;
    const int depth = pending ? store.lastTop - (args - 1) : store.lastTop;
    if (depth < 0 || depth + args > store.columnCount) return kErrInvalidArgument;
    // The consumed nodes give way to references to the rows the stack left.
    for (int i = 0; i < store.nodesEvaluated && copy.first; ++i) copy.RemoveNode(copy.first);
    copy.insertMode = kInsertFront;
    for (int row = depth; row >= 0; --row) {
      RPNNode* n = copy.NewNode(kNodeTagCompiled);
      if (!n) return kErrOutOfMemory;
      n->op = kOpRowReference;
      n->pushes = 1;
      n->index = row;
      copy.LinkNode(n);
    }
    copy.insertMode = kInsertAppend;
    // Evaluated to the end: the values are in the first argument pair (a
    // list that leaves more than one value must not go round again).
    if (!pending) break;
    for (int i = 0; i < args && i < 3; ++i)
      for (int u = 0; u < count_; ++u) {
        const ComplexValue* v = store.At(depth + i, u);
        a_.re[i][static_cast<std::size_t>(u)] = v ? v->re : 0;
        a_.im[i][static_cast<std::size_t>(u)] = v ? v->im : 0;
      }
    int code = 0;
    if (pending >= kOpNorm && pending <= kOpNormMax) {
      code = ApplyNorm(curve, store, pending, depth);
    } else {
      // A harmonic-distortion case lends its noise record: {fundamental
      // amplitude, RMS noise}.
      double noise[2] = {0, 0};
      auto* record = doc_.analysisKind == kAnalysisHmDistortion &&
                             static_cast<std::size_t>(branch_) < doc_.noiseTable.size()
                         ? &doc_.noiseTable[static_cast<std::size_t>(branch_)]
                         : nullptr;
      if (record) noise[0] = record->first, noise[1] = record->second;
      work.noiseRecord = record ? noise : nullptr;
      // The spectrum of a harmonic run gives its case the fundamental's
      // phase (the PHASE measure reads it from the branch record).
      double* phase = nullptr;
      if (pending == kOpHarm && doc_.analysisKind == kAnalysisHmDistortion &&
          (curve.curveFlags & (kRowSpectrumRole / 8)) && static_cast<std::size_t>(branch_) < doc_.branches.size())
        phase = &doc_.branches[static_cast<std::size_t>(branch_)].phase;
      double* pairs[6] = {a_.re[0].data(), a_.im[0].data(), a_.re[1].data(),
                          a_.im[1].data(), a_.re[2].data(), a_.im[2].data()};
      code = ApplyWaveformFunction(context_, work, request, pending, pairs[0], pairs[1], args > 1 ? pairs[2] : nullptr,
                                   args > 1 ? pairs[3] : nullptr, args > 2 ? pairs[4] : nullptr,
                                   args > 2 ? pairs[5] : nullptr, phase, &curve.fundamentalIndex);
      if (record) record->first = noise[0];
    }
    if (code) return code;
    for (int u = 0; u < count_; ++u)
      if (ComplexValue* v = store.At(depth, u))
        *v = {a_.re[0][static_cast<std::size_t>(u)], a_.im[0][static_cast<std::size_t>(u)]};
  }
  return 0;
}

int FourierProcessing::ApplyNorm(PlotWaveform& curve, FFTStore& store, int opcode, int row) {
  std::vector<double>& u = a_.re[0];
  std::vector<double>& ui = a_.im[0];
  ComplexValue reference{1, 0};
  if (opcode == kOpNorm) {
    // Waveform mode: the values were resampled onto the grid.
    const double* xs = waveformMode_ ? (IsFrequencyRun(doc_.analysisKind) ? a_.frequency : a_.time).data()
                                     : a_.runX.data();
    const int upper = waveformMode_ ? count_ - 1 : std::min<int>(count_, static_cast<int>(a_.runX.size())) - 1;
    InterpolateStoreRow(store, &reference.re, &reference.im, a_.re[1][0], order_, !curve.xWentBackwards, upper,
                        row, 0, xs);
  } else {
    double best = opcode == kOpNormMin ? 1e200 : -1e200;
    for (int s = 0; s < count_; ++s) {
      const auto k = static_cast<std::size_t>(s);
      const double m = ui[k] != 0 ? complex_abs(u[k], ui[k]) : u[k];
      if (opcode == kOpNormMin ? m < best : m > best) {
        best = m;
        reference = {u[k], ui[k]};
      }
    }
  }
  const PlotWaveformContext* r = curve.ContextRecord(context_.contextIndex);
  bool decibels = false;
  if (r && r->y)
    for (const RPNNode* n = r->y->first; n; n = n->next)
      if (n->op == kOpDecibels) decibels = true;
  for (int s = 0; s < count_; ++s) {
    const auto k = static_cast<std::size_t>(s);
    if (decibels) {
      u[k] -= reference.re;
      ui[k] -= reference.im;
    } else {
      ComplexValue v{u[k], ui[k]};
      complex_div(v, reference);
      u[k] = v.re;
      ui[k] = v.im;
    }
  }
  return 0;
}

void FourierProcessing::WriteOutput(PlotWaveform& curve) {
  ResetExtents(curve.extents);
  const bool xIsF = curve.axisMark[0] == 'F';
  const bool frequencyRun = IsFrequencyRun(doc_.analysisKind);
  PlotWaveformContext* r = curve.ContextRecord(context_.contextIndex);
  for (int s = 0; s < count_; ++s) {
    const auto k = static_cast<std::size_t>(s);
    const double re = a_.re[0][k], im = a_.im[0][k];
    const double value = std::fabs(im) > 1e-12 ? complex_abs(re, im) : re;
    const int p = s + start_;
    doc_.SetPointValue(&context_, curve.yColumn, p, &value);
    double x = 0;
    if (waveformMode_ || (xIsF && !frequencyRun)) {
      x = xIsF ? a_.frequency[k] : a_.time[k];
      if (curve.xColumn != 0) doc_.SetPointValue(&context_, curve.xColumn, p, &x);
    } else {
      const double* stored = doc_.GetPointValue(&context_, curve.xColumn, p);
      x = stored ? *stored : 0;
    }
    if (frequencyRun) {
      // The complex and real columns an AC-type plot is drawn again from
      // (another plot type, a saved waveform): X re and real, Y real, X im,
      // Y re and im.
      const double aux[6] = {x, x, value, 0, re, im};
      for (int k = 0; k < 6; ++k)
        if (curve.auxColumns[k] >= 0) doc_.SetPointValue(&context_, curve.auxColumns[k], p, &aux[k]);
    }
    if (r) {
      r->xValue = {x, 0};
      r->yValue = {value, 0};
      curve.UpdateExtents(context_.contextIndex, curve.firstCountedPoint + 1, p);
    }
  }
}

int FourierProcessing::ResampleCurve(PlotWaveform& curve) {
  int first = -1, last = -1;
  BranchPoints(curve, branch_, &first, &last);
  if (first < 0) return 0;
  const int upper = last - first;
  // The curve's own X is the run variable when it is the time of a time
  // run or the frequency of an AC run; otherwise its points are placed by
  // the run variable the function curves recorded.
  const bool ownX = curve.xColumn == 0 || (IsFrequencyRun(doc_.analysisKind) ? curve.axisMark[0] == 'F'
                                                                             : curve.axisMark[0] == 'T');
  // An AC-type curve's six complex and real columns go with it, in the
  // order the interpolation takes them.
  constexpr int kAcOrder[6] = {0, 3, 4, 5, 1, 2};
  const bool acColumns = IsFrequencyRun(doc_.analysisKind);
  std::vector<double> xs, xv, yv, ac, acOut;
  try {
    xs.resize(static_cast<std::size_t>(upper) + 1);
    xv.resize(xs.size());
    yv.resize(xs.size());
    if (acColumns) {
      ac.assign(6 * xs.size(), 0);
      acOut.assign(6 * static_cast<std::size_t>(count_), 0);
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  for (int i = 0; i <= upper; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // A read's cell is only valid until the next read.
    const double* x = doc_.GetPointValue(&context_, curve.xColumn, first + i);
    xv[k] = x ? *x : 0;
    const double* y = doc_.GetPointValue(&context_, curve.yColumn, first + i);
    yv[k] = y ? *y : 0;
    xs[k] = ownX ? xv[k] : (k < a_.runX.size() ? a_.runX[k] : a_.runX.back());
    if (acColumns)
      for (int j = 0; j < 6; ++j) {
        const int column = curve.auxColumns[kAcOrder[j]];
        const double* v = column >= 0 ? doc_.GetPointValue(&context_, column, first + i) : nullptr;
        ac[6 * k + static_cast<std::size_t>(j)] = v ? *v : 0;
      }
  }
  const std::vector<double>& sampling = IsFrequencyRun(doc_.analysisKind) ? a_.frequency : a_.time;
  int from = 0;
  for (int m = 0; m < count_; ++m) {
    const auto k = static_cast<std::size_t>(m);
    bool exact = false;
    const double x = sampling[k];
    from = upper > 0 ? LocateAbscissa(xs.data(), upper, !curve.xWentBackwards, x, from, &exact) : 0;
    if (exact || upper == 0) {
      a_.outX[k] = xv[static_cast<std::size_t>(from)];
      a_.outY[k] = yv[static_cast<std::size_t>(from)];
    } else {
      const auto e = static_cast<std::size_t>(from);
      a_.outX[k] = LinearInterpolate(xv[e], xv[e + 1], x, xs[e], xs[e + 1]);
      a_.outY[k] = LinearInterpolate(yv[e], yv[e + 1], x, xs[e], xs[e + 1]);
    }
    if (acColumns)
      InterpolateACPoint(xs.data(), ac.data(), upper, !curve.xWentBackwards, x, from, &acOut[6 * k]);
  }
  for (int m = 0; m < count_; ++m) {
    const auto k = static_cast<std::size_t>(m);
    if (curve.xColumn != 0 && !doc_.SetPointValue(&context_, curve.xColumn, start_ + m, &a_.outX[k]))
      return kErrOutOfMemory;
    if (!doc_.SetPointValue(&context_, curve.yColumn, start_ + m, &a_.outY[k])) return kErrOutOfMemory;
    if (acColumns)
      for (int j = 0; j < 6; ++j) {
        const int column = curve.auxColumns[kAcOrder[j]];
        const double* value = &acOut[6 * k + static_cast<std::size_t>(j)];
        if (column >= 0 && !doc_.SetPointValue(&context_, column, start_ + m, value)) return kErrOutOfMemory;
      }
  }
  const auto b = static_cast<std::size_t>(branch_);
  if (b < curve.firstPoint.size()) curve.firstPoint[b] = start_;
  return 0;
}

}  // namespace

int SpectralOpcodeToPlain(int opcode) {
  switch (opcode) {
    case kOpSpectrumRe:
      return 35;
    case kOpSpectrumIm:
      return 36;
    case kOpSpectrumMag:
      return 37;
    case kOpSpectrumPh:
      return 38;
    case kOpSpectrumRms:
      return 45;
    default:
      return opcode;
  }
}

int InterpolateStoreRow(const FFTStore& store, double* outRe, double* outIm, double x, int order, bool ordered,
                        int upper, int row, int startIndex, const double* xValues) {
  auto& s = const_cast<FFTStore&>(store);
  auto at = [&](int i) {
    const ComplexValue* v = s.At(row, i);
    return v ? *v : ComplexValue{};
  };
  *outRe = *outIm = 0;
  if (upper < 0 || !xValues) return 0;
  if (upper == 0) {
    const ComplexValue v = at(0);
    *outRe = v.re;
    *outIm = v.im;
    return 0;
  }
  bool exact = false;
  const int e = LocateAbscissa(xValues, upper, ordered, x, startIndex, &exact);
  if (exact) {
    const ComplexValue v = at(e);
    *outRe = v.re;
    *outIm = v.im;
    return e;
  }
  *outRe = InterpolatePart(xValues, upper, e, order, x, [&](int i) { return at(i).re; });
  *outIm = InterpolatePart(xValues, upper, e, order, x, [&](int i) { return at(i).im; });
  return e;
}

int InterpolateACPoint(const double* xValues, const double* values, int upper, bool ordered, double x,
                       int startIndex, double out[6]) {
  auto value = [&](int point, int column) { return values[static_cast<std::size_t>(point) * 6 + column]; };
  for (int j = 0; j < 6; ++j) out[j] = 0;
  if (upper < 0 || !xValues || !values) return 0;
  int i = std::clamp(startIndex, 0, upper);
  if (i == 0 && ordered) {
    bool exact = false;
    i = upper > 0 ? LocateAbscissa(xValues, upper, true, x, 0, &exact) : 0;
  }
  // The pair of points whose abscissae bracket x, in either order.
  int found = -1;
  for (int k = i; k < upper; ++k) {
    const double a = xValues[k], b = xValues[k + 1];
    if ((a <= x && x <= b) || (b <= x && x <= a)) {
      found = k;
      break;
    }
  }
  if (found < 0 || x == xValues[found] || x == xValues[found + 1]) {
    const int p = found < 0 ? i : (x == xValues[found] ? found : found + 1);
    for (int j = 0; j < 6; ++j) out[j] = value(p, j);
    return p;
  }
  const double x1 = xValues[found], x2 = xValues[found + 1];
  auto line = [&](int column) { return LinearInterpolate(value(found, column), value(found + 1, column), x, x1, x2); };
  for (int pair : {0, 2}) {
    out[pair] = line(pair);
    const bool zero = value(found, pair + 1) == 0 && value(found + 1, pair + 1) == 0;
    out[pair + 1] = zero ? 0 : line(pair + 1);
  }
  out[4] = line(4);
  out[5] = line(5);
  return found;
}

int UsesWaveformFunctions(CG2DDoc& document, CThread& context, int* usesOut) {
  if (usesOut) *usesOut = 0;
  int coherent = 0;
  for (PlotWaveform& c : document.Records()) {
    const std::uint64_t flags = YFlags(c, context.contextIndex);
    if ((flags & kFlagWaveform) && usesOut) *usesOut = 1;
    if ((flags & kFlagCoherence) == kFlagCoherence) coherent = 1;
  }
  return coherent;
}

void FreeFFTStores(CG2DDoc& document, CThread& context, int mode) {
  for (PlotWaveform& c : document.Records())
    if (PlotWaveformContext* r = c.ContextRecord(context.contextIndex)) {
      r->cache.Free(mode);
      r->cache.replay = 0;
    }
}

int processfft(CG2DDoc& document, CThread& context) {
  if (document.Records().empty()) return 0;
  // A DC run defines no grid steps: its curves stay as they are.
  if (document.analysisKind == kAnalysisDC) return 0;
  MathGuardScope guard(GetThreadRecord());
  int result = 0;
  // The context's T and F follow the grid while it is evaluated.
  const double runT = context.expression.T, runF = context.expression.F;
  try {
    FourierProcessing processing(document, context);
    result = processing.Run();
  } catch (std::exception& e) {
    AppendErrorStack(e, "CG2DDoc::processfft");
    std::string text;
    GetExceptionText(text, e);
    ReportMessage(&context, 0, "d%SZ", document.view, text.c_str());
    result = kErrAlreadyReported;
  }
  context.expression.T = runT;
  context.expression.F = runF;
  FreeFFTStores(document, context, 2);
  RunFlags().fourierDataChanged.store(1);
  if (result) ReportMessage(&context, 0, "ME", kDialogLabel, kDialogName, result);
  return result;
}

void InstallFourierProcessing() {
  RunLifecycleHooks& hooks = LifecycleHooks();
  hooks.fourierBranch = [](CG2DDoc& document, CThread& context) {
    int uses = 0;
    UsesWaveformFunctions(document, context, &uses);
    if (uses && document.analysisKind != kAnalysisDC) {
      // The settings are evaluated for the case: its interval, N and lines.
      // Texts never set take their defaults, the limits those of the
      // analysis (the document's texts stay as they are).
      FFTParameters parameters = PlotFFTParametersForRun(document.fftParameters, document.analysisKind);
      FFTEvaluationFacts facts;
      facts.context = &context;
      facts.analysis = document.analysisKind;
      facts.runStart = context.expression.TSTART;
      facts.usesWaveformFunctions = 1;
      if (CheckFFTPointCount(parameters, &context) ||
          EvaluateFFTParameters(parameters, context.fftSetup, facts, 1, 0)) {
        FreeFFTStores(document, context, 2);
        return kErrAlreadyReported;
      }
      // A harmonic case transforms the last period of its own fundamental,
      // up to where it really ended when it settled before TMAX (the
      // settings' texts hold the window of the run's lowest fundamental).
      FFTSetup& setup = context.fftSetup;
      if (document.analysisKind == kAnalysisHmDistortion &&
          context.fourier.windowEnd > context.fourier.windowStart) {
        setup.start = context.fourier.windowStart;
        setup.end = context.fourier.windowEnd;
        setup.range = setup.end - setup.start;
      }
    }
    return processfft(document, context);
  };
  hooks.fourierBranchFailed = [](CG2DDoc& document, CThread& context) { FreeFFTStores(document, context, 2); };
}

}  // namespace orvx
