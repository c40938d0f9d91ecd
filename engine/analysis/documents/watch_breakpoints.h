// The watch list and the breakpoints of an analysis: the expressions a
// watch window shows with their present values, and the conditions that
// pause a transient, AC or DC run when one of them becomes true. The lists
// belong to the analysis (a schematic keeps them in its file); the compiled
// breakpoints live with the plot document from the run's set-up on.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/file/analysis_settings.h"
#include "core/profile/number_format.h"

namespace orvx {

class CCTDoc;
class CG2DDoc;
class CRPNHeader;
class CThread;

// The plot document's run-time share of the lists.
struct WatchBreakpointState {
  WatchSettings watch;  // used when the analysis keeps no lists of its own
  BreakpointTexts breakpoints;
  std::vector<std::unique_ptr<CRPNHeader>> compiled;  // one per breakpoint text; null when disabled
  // A watch window shows the list: a running analysis computes its values
  // on the run's own thread (at most every 100 ms) into liveTexts, and the
  // window layer shows them on its thread.
  std::atomic<int> windowOpen{0};
  std::mutex liveLock;
  std::vector<std::string> liveTexts;
  std::int64_t lastLiveMs = 0;
  ~WatchBreakpointState();
};

// The lists of a plot document's analysis. A document layer that keeps
// them elsewhere (a schematic's analysis settings) registers where; the
// default is the plot document's own.
struct PlotLists {
  WatchSettings* watch = nullptr;
  BreakpointTexts* breakpoints = nullptr;
};
using PlotListsResolver = PlotLists (*)(CG2DDoc& plot);
void SetPlotListsResolver(PlotListsResolver resolver);
PlotLists PlotListsOf(CG2DDoc& plot);
WatchBreakpointState& WatchStateOf(CG2DDoc& plot);

// The value text of a watch expression in the circuit document's context
// for the analysis kind: the number in the watch format (a digital value in
// its radix), or the error word when the text does not compile or
// evaluate. 0, or 15002 when the definitions cannot be substituted.
int EvaluateWatchExpression(CCTDoc* circuit, int kind, std::string_view text, const FormatSpec& format,
                            std::string* out);

// The value of an expression of the circuit document's last run for the
// analysis kind (the last point's); false when it does not compile or
// evaluate.
bool EvaluateRunValue(CCTDoc* circuit, int kind, std::string_view text, double* re, double* im);

// The values of every watch expression of the plot document's analysis, in
// list order (the error word for those that do not evaluate).
std::vector<std::string> WatchValues(CG2DDoc& plot);

// Compiles every enabled breakpoint for a run of the context: 0, or 15055
// after a reported failure (the failing breakpoint is unchecked, the rest
// are not compiled).
int CompileBreakpoints(CG2DDoc& plot, CThread* context);
void FreeBreakpoints(CG2DDoc& plot);
// 1 when an enabled breakpoint evaluates, without error, to a non-zero real
// part (NaN counts as zero).
int TestBreakpoints(CG2DDoc& plot);
// 1 when any breakpoint is checked: such a run uses one simulation thread.
int HasEnabledBreakpoint(CG2DDoc& plot);

// The breakpoint dialog's working copy after OK: the lists are replaced
// and compiled again with the document's circuit context (a failure is
// reported and disables the breakpoint).
void ReplaceBreakpoints(CG2DDoc& plot, const BreakpointTexts& list);

}  // namespace orvx
