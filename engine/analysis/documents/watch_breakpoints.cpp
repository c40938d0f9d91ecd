#include "engine/analysis/documents/watch_breakpoints.h"

#include <atomic>
#include <chrono>
#include <cmath>

#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_display.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "engine/run/live_state_fills.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/rpn_header.h"
#include "expr/ui/text_macro.h"

namespace orvx {

namespace {

std::atomic<PlotListsResolver> g_resolver{nullptr};

// The compiled flags of an expression whose value is a digital state.
constexpr std::uint64_t kDigitalValue = 0x400000ULL;
// How often a run publishes its display parts' values.
constexpr int kLivePartsIntervalMs = 100;

bool HasDigitalPart(CThread* context) { return context && !context->digitalNodeStates.empty(); }

// Definitions of the analysis replaced, then compiled into header as a
// watch or breakpoint expression of the analysis kind; the compiler's code.
int CompileForAnalysis(CThread* context, CDoc* owner, int kind, std::string_view text, CRPNHeader& header,
                       bool quiet, int* substituted) {
  IExpressionService& service = Services::Expressions();
  std::string expanded;
  *substituted = service.Substitute(context, service.CurrentSection(context), 0, text, &expanded);
  if (*substituted) return kErrOutOfMemory;
  CExpr e(context);
  e.Init(0, owner, expanded, &header, 1 << kind, HasDigitalPart(context) ? 0x3c840 : 0x800);
  e.quiet = quiet;
  e.acType = kind == kAnalysisAC || kind == kAnalysisStability;
  const int rc = e.setuprpn();
  e.Reset();
  return rc;
}

}  // namespace

WatchBreakpointState::~WatchBreakpointState() = default;

void SetPlotListsResolver(PlotListsResolver resolver) { g_resolver.store(resolver); }

WatchBreakpointState& WatchStateOf(CG2DDoc& plot) {
  if (!plot.watchState) plot.watchState = std::make_shared<WatchBreakpointState>();
  return *plot.watchState;
}

PlotLists PlotListsOf(CG2DDoc& plot) {
  PlotLists lists;
  if (PlotListsResolver resolver = g_resolver.load()) lists = resolver(plot);
  WatchBreakpointState& own = WatchStateOf(plot);
  if (!lists.watch) {
    if (own.watch.format.text[0] == 0) own.watch.format = Services::RunPreferences().WatchFormat();
    lists.watch = &own.watch;
  }
  if (!lists.breakpoints) lists.breakpoints = &own.breakpoints;
  return lists;
}

int EvaluateWatchExpression(CCTDoc* circuit, int kind, std::string_view text, const FormatSpec& format,
                            std::string* out) {
  *out = ErrorWord();
  CThread* context = circuit ? GetDocThread(circuit) : nullptr;
  if (!context) return 0;
  CRPNHeader header;
  int substituted = 0;
  const int rc = CompileForAnalysis(context, circuit, kind, text, header, true, &substituted);
  if (substituted) return kErrOutOfMemory;
  if (rc) return 0;
  ComplexValue value{};
  if (header.gettotal(GetThreadRecord(), &value) != 0) return 0;
  if (header.featureFlags & kDigitalValue)
    *out = DigitalValueText(header.displayKind, value.re);
  else
    *out = FormatNumber(value.re, format.digits, format.letter, 2);
  return 0;
}

bool EvaluateRunValue(CCTDoc* circuit, int kind, std::string_view text, double* re, double* im) {
  CThread* context = circuit ? GetDocThread(circuit) : nullptr;
  if (!context) return false;
  CRPNHeader header;
  int substituted = 0;
  if (CompileForAnalysis(context, circuit, kind, text, header, true, &substituted) || substituted) return false;
  ComplexValue value{};
  if (header.gettotal(GetThreadRecord(), &value) != 0 || !std::isfinite(value.re) || !std::isfinite(value.im))
    return false;
  *re = value.re, *im = value.im;
  return true;
}

std::vector<std::string> WatchValues(CG2DDoc& plot) {
  const WatchSettings& watch = *PlotListsOf(plot).watch;
  std::vector<std::string> values;
  values.reserve(watch.expressions.size());
  for (const std::string& text : watch.expressions) {
    std::string value;
    if (!text.empty()) EvaluateWatchExpression(plot.ownerDoc, plot.analysisKind, text, watch.format, &value);
    values.push_back(std::move(value));
  }
  return values;
}

void FreeBreakpoints(CG2DDoc& plot) {
  if (plot.watchState) plot.watchState->compiled.clear();
}

int CompileBreakpoints(CG2DDoc& plot, CThread* context) {
  FreeBreakpoints(plot);
  BreakpointTexts& list = *PlotListsOf(plot).breakpoints;
  if (list.texts.empty()) return 0;
  list.checks.resize(list.texts.size(), 0);
  std::vector<std::unique_ptr<CRPNHeader>>& compiled = WatchStateOf(plot).compiled;
  try {
    compiled.resize(list.texts.size());
  } catch (const std::bad_alloc&) {
    ReportMessage(context, 0, "E", kErrOutOfMemory);
    return kErrAlreadyReported;
  }
  const int kind = plot.analysisKind;
  for (std::size_t i = 0; i < list.texts.size(); ++i) {
    if (!list.checks[i]) continue;
    auto header = std::make_unique<CRPNHeader>();
    int substituted = 0;
    const int rc =
        CompileForAnalysis(context, plot.ownerDoc, kind, list.texts[i], *header, true, &substituted);
    if (substituted) {
      ReportMessage(context, 0, "E", kErrOutOfMemory);
      return kErrAlreadyReported;
    }
    if (rc) {
      // It stays disabled until the user checks it again.
      list.checks[i] = 0;
      std::string message = header->errorText;
      if (message.empty()) ErrorCodeText(message, rc, {}, true);
      ReportText(context, 0, "Breakpoint %s\r\n%s", list.texts[i].c_str(), message.c_str());
      compiled.clear();
      return kErrAlreadyReported;
    }
    compiled[i] = std::move(header);
  }
  return 0;
}

int TestBreakpoints(CG2DDoc& plot) {
  if (!plot.watchState) return 0;
  for (const std::unique_ptr<CRPNHeader>& header : plot.watchState->compiled) {
    if (!header) continue;
    // An error never fires, and neither does an overflowed value (constant
    // folding leaves it infinite without an error). NaN counts as zero.
    ComplexValue value{};
    if (header->gettotal(GetThreadRecord(), &value) != 0) continue;
    if (std::isfinite(value.re) && value.re != 0) return 1;
  }
  return 0;
}

int HasEnabledBreakpoint(CG2DDoc& plot) {
  const BreakpointTexts& list = *PlotListsOf(plot).breakpoints;
  for (std::uint8_t check : list.checks)
    if (check) return 1;
  return 0;
}

void ReplaceBreakpoints(CG2DDoc& plot, const BreakpointTexts& list) {
  FreeBreakpoints(plot);
  BreakpointTexts& target = *PlotListsOf(plot).breakpoints;
  target = list;
  target.checks.resize(target.texts.size(), 0);
  CCTDoc* circuit = plot.ownerDoc;
  CompileBreakpoints(plot, circuit ? GetDocThread(circuit) : nullptr);
}

// ---- the plot document's share

bool CG2DDoc::WantsSingleContext() { return HasEnabledBreakpoint(*this) != 0; }

void CG2DDoc::UpdateRunDisplay(CThread* context, int forced) {
  if (animationMode != kAnimateNone || forced) RunDisplayStep(*this, context, forced, GetRunDisplayHost());
  if (forced == kRunDisplayAnswer) return;
  // The animated parts follow the run while it goes on: its values are
  // published a few times a second for the painters.
  if (context && HasDisplayParts(*context) && PublishLiveValues(*context, kLivePartsIntervalMs) &&
      LifecycleHooks().refreshLiveParts)
    LifecycleHooks().refreshLiveParts(*this);
  if (analysisKind < kAnalysisTransient || analysisKind > kAnalysisDC) return;
  // A breakpoint that holds: the run parks at its next point and the
  // user-interface thread's wait serves the pause until Resume or Esc.
  if (!breakpointHit.load() && TestBreakpoints(*this)) {
    if (threadedRun.load()) {
      // A worker: it parks at its next point and the user-interface
      // thread's wait serves the pause until Resume or Esc.
      RunFlags().runPaused.store(1);
      holdFlag.store(1);
      breakpointHit.store(1);
    } else if (LifecycleHooks().breakpointPause) {
      // The run is on the user-interface thread (an enabled breakpoint runs
      // on one context): the pause is served here, before the run goes on.
      breakpointHit.store(1);
      LifecycleHooks().breakpointPause(*this);
      breakpointHit.store(0);
    }
  }
  if (!watchState || !watchState->windowOpen.load() || !liveValues) return;
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  if (!breakpointHit.load() && now - watchState->lastLiveMs < 100) return;
  watchState->lastLiveMs = now;
  std::vector<std::string> values = WatchValues(*this);
  {
    std::lock_guard hold(watchState->liveLock);
    watchState->liveTexts = std::move(values);
  }
  if (LifecycleHooks().refreshWatch) LifecycleHooks().refreshWatch(*this, true);
}

}  // namespace orvx
