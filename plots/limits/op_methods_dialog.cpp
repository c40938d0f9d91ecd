/*
 * Edits one list of operating-point methods in place and keeps two copies beside it: one that
 * Cancel writes back and one holding the last timings. Each edit changes the method codes in the
 * list's slots, then takes the times and counts again from the results copy by method, so a timing
 * follows its method through reordering. A timing test starts from the default list, runs the
 * registered function or the built-in driver on the plot document, and adopts what the list then
 * holds. A flag on that document blocks the commands meanwhile. The main window's command opens
 * the dialog state over the top document's current list.
 */
#include "plots/limits/op_methods_dialog.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "engine/context/documents.h"

namespace orvx {

namespace {

std::mutex g_lock;
OPMethodsTestRun g_testRun;

void DefaultTestRun(CG2DDoc& plot, int mainKind, bool dynamicMode) {
  // The distortion kinds run on the transient driver of their own kind.
  if (mainKind < 0 || mainKind > 5) return;
  plot.RunAnalysis(mainKind);
  if (!dynamicMode) plot.InvalidateViews(-1, true);
}

// Codes outside 0 to kOPMethodCount - 1 read as -1, so an empty slot and an invalid code are
// treated alike: both are skipped when rows are built, and Add may fill either.
int MethodOf(const OPMethodList& list, int slot) {
  const int m = list.Method[slot];
  return m >= 0 && m < kOPMethodCount ? m : -1;
}

bool Holds(const OPMethodList& list, int method) {
  for (int slot = 0; slot < kOPMethodCount; ++slot)
    if (MethodOf(list, slot) == method) return true;
  return false;
}

}  // namespace

// Converts milliseconds to seconds: 1500 gives "1.5" and 0 gives "0". The -2 check comes first, as
// that code would otherwise print as "-0.002".
std::string OPMethodTimeText(std::int32_t timeMs) {
  if (timeMs == -2) return "Fail";
  char text[32];
  std::snprintf(text, sizeof text, "%g", timeMs / 1000.0);
  return text;
}

void SetOPMethodsTestRun(OPMethodsTestRun run) {
  std::lock_guard hold(g_lock);
  g_testRun = std::move(run);
}

// A null list gives default copies here, but the other methods dereference it. The results copy
// starts as the saved one, so timings already in the list show until a test or Defaults replaces
// them.
OPMethodsDialogState::OPMethodsDialogState(OPMethodList* list, CG2DDoc* plot, int mainKind, bool dynamicMode)
    : list(list),
      saved(list ? *list : OPMethodList{}),
      results(saved),
      plot_(plot),
      mainKind_(mainKind),
      dynamicMode_(dynamicMode) {}

// The flag lives on the document, not in this object, so a second dialog state over the same
// document is blocked too. Without a plot it is false.
bool OPMethodsDialogState::Testing() const { return plot_ && plot_->TestingOPMethods != 0; }

void OPMethodsDialogState::CarryResults() {
  for (int slot = 0; slot < kOPMethodCount; ++slot) {
    const int method = MethodOf(*list, slot);
    // Zeroing first leaves 0 for an empty slot and for a method the results copy lacks. With
    // results of 1500 for method 2 and 20 for method 4, a list ordered 4, 2 gets 20, 1500.
    list->TimeMs[slot] = 0;
    list->Iterations[slot] = 0;
    if (method < 0) continue;
    for (int r = 0; r < kOPMethodCount; ++r)
      if (MethodOf(results, r) == method) {
        list->TimeMs[slot] = results.TimeMs[r];
        list->Iterations[slot] = results.Iterations[r];
        break;
      }
  }
}

void OPMethodsDialogState::FillLists() {
  ordered.clear();
  available.clear();
  // Must precede the row loop, which formats the times and counts from the list.
  CarryResults();
  for (int m = 0; m < kOPMethodCount; ++m)
    if (!Holds(*list, m)) available.push_back({OPMethodName(m), m});
  for (int slot = 0; slot < kOPMethodCount; ++slot) {
    const int method = MethodOf(*list, slot);
    if (method < 0) continue;
    char text[160];
    std::snprintf(text, sizeof text, "%s\t%s\t%" PRId64, OPMethodName(method),
                  OPMethodTimeText(list->TimeMs[slot]).c_str(), list->Iterations[slot]);
    ordered.push_back({text, method});
  }
  orderedSelection = ordered.empty() ? -1 : 0;
  availableSelection = available.empty() ? -1 : 0;
  editEnabled = !ordered.empty();
  addEnabled = !available.empty();
}

void OPMethodsDialogState::ReadOrderFromList(const std::vector<int>& methods) {
  for (int slot = 0; slot < kOPMethodCount; ++slot)
    list->Method[slot] =
        slot < static_cast<int>(methods.size()) ? methods[static_cast<std::size_t>(slot)] : -1;
  CarryResults();
  // The rows follow, as the list's items did (a drag moves them).
  std::vector<OPMethodRow> rows;
  // Rows are picked up by method code in the new order. The count check below keeps the old rows
  // if a code is missing or repeated: codes 2, 2 match two rows twice each, giving four rows
  // instead of two.
  for (int method : methods)
    for (const OPMethodRow& row : ordered)
      if (row.method == method) rows.push_back(row);
  if (rows.size() == ordered.size()) ordered = std::move(rows);
}

bool OPMethodsDialogState::Add() {
  if (Testing()) return false;
  if (availableSelection < 0 || availableSelection >= static_cast<int>(available.size())) return true;
  const int method = available[static_cast<std::size_t>(availableSelection)].method;
  for (int slot = 0; slot < kOPMethodCount; ++slot)
    if (MethodOf(*list, slot) < 0) {
      list->Method[slot] = method;
      break;
    }
  FillLists();
  return true;
}

bool OPMethodsDialogState::Remove() {
  if (Testing()) return false;
  if (orderedSelection < 0 || orderedSelection >= static_cast<int>(ordered.size())) return true;
  // Rebuilding from the remaining rows also closes gaps: with rows 3, 1, 4 and selection 1, the
  // slots become 3, 4 and then -1 to the end.
  std::vector<int> methods;
  for (std::size_t i = 0; i < ordered.size(); ++i)
    if (static_cast<int>(i) != orderedSelection) methods.push_back(ordered[i].method);
  for (int slot = 0; slot < kOPMethodCount; ++slot)
    list->Method[slot] =
        slot < static_cast<int>(methods.size()) ? methods[static_cast<std::size_t>(slot)] : -1;
  FillLists();
  return true;
}

bool OPMethodsDialogState::Move(int delta) {
  if (Testing()) return false;
  const int from = orderedSelection, to = from + delta;
  const int n = static_cast<int>(ordered.size());
  if (from < 0 || from >= n || to < 0 || to >= n) return true;
  // The rows move first and the list is rewritten from them. FillLists is not used here because it
  // would put the selection back on the first row, and repeated moves must follow the same method.
  std::swap(ordered[static_cast<std::size_t>(from)], ordered[static_cast<std::size_t>(to)]);
  orderedSelection = to;
  std::vector<int> methods;
  for (const OPMethodRow& row : ordered) methods.push_back(row.method);
  ReadOrderFromList(methods);
  return true;
}

bool OPMethodsDialogState::Defaults() {
  if (Testing()) return false;
  InitOPMethodList(list);
  // The results copy is cleared as well, or FillLists would carry the old timings back into the
  // fresh list. The saved copy is untouched, so Cancel can still undo this.
  for (int slot = 0; slot < kOPMethodCount; ++slot) {
    results.TimeMs[slot] = 0;
    results.Iterations[slot] = 0;
  }
  FillLists();
  return true;
}

bool OPMethodsDialogState::Test() {
  if (Testing()) return false;
  // Has to run before the flag is set, since Defaults refuses while a test is running.
  Defaults();
  if (plot_) {
    plot_->TestingOPMethods = 1;
    if (onTestRunning) onTestRunning(true);
    OPMethodsTestRun run;
    {
      // The function is copied under the lock and called outside it, so a run may register another
      // function without deadlock, and a replacement does not destroy the one being executed.
      std::lock_guard hold(g_lock);
      run = g_testRun;
    }
    // The run may use worker threads; the list is touched again only once
    // it has returned.
    if (run)
      run(*plot_, mainKind_, dynamicMode_);
    else
      DefaultTestRun(*plot_, mainKind_, dynamicMode_);
    if (onTestRunning) onTestRunning(false);
  }
  // Has to come before FillLists, which overwrites the list's times from the results copy;
  // Defaults has just zeroed that copy, so the new timings would be lost.
  results = *list;
  FillLists();
  // Cleared last, so commands are still refused while the callback above and the refill run.
  if (plot_) plot_->TestingOPMethods = 0;
  return true;
}

bool OPMethodsDialogState::Ok() const { return !Testing(); }

bool OPMethodsDialogState::Cancel() {
  if (Testing()) return false;
  *list = saved;
  return true;
}

std::array<int, 2> OPMethodsDialogState::TabStops(const std::function<int(const std::string&)>& width,
                                                  int baseUnitX) const {
  int name = 0, time = 0;
  for (int slot = 0; slot < kOPMethodCount; ++slot) {
    const int method = MethodOf(*list, slot);
    if (method < 0) continue;
    name = std::max(name, width(OPMethodName(method)));
    time = std::max(time, width(OPMethodTimeText(list->TimeMs[slot])));
  }
  const int xx = width("XX");
  const int base = baseUnitX > 0 ? baseUnitX : 1;
  // Four horizontal dialog units make one base unit. With a widest name of 120 pixels, "XX" at 16
  // and a base of 8, the first stop is 136 * 4 / 8 = 68; a 40 pixel time puts the second at 68 +
  // 28 = 96.
  const int first = (name + xx) * 4 / base;
  return {first, first + (time + xx) * 4 / base};
}

namespace {
// Holds a plain pointer without ownership, so the host must outlive its registration.
std::atomic<IOPMethodsCommandHost*> g_commandHost{nullptr};
}  // namespace

IOPMethodsCommandHost* OPMethodsCommandHost() { return g_commandHost.load(); }
void SetOPMethodsCommandHost(IOPMethodsCommandHost* host) { g_commandHost = host; }

bool OperatingPointMethodsEnabled(IOPMethodsCommandHost& host) {
  if (!GetCurrentOPMethodList(host.TopDocThread())) return false;
  if (!(host.DynamicRunShown() || (host.DynamicMode() && host.ActiveDocIsCircuit()))) return false;
  return !host.RunInProgress() && !host.RunPaused();
}

void OnOperatingPointMethods(IOPMethodsCommandHost& host) {
  CThread* top = host.TopDocThread();
  OPMethodList* list = GetCurrentOPMethodList(top);
  if (!list) return;
  const bool dynamic = host.DynamicMode();
  // In dynamic mode the change opens before the dialog, because the dialog edits the circuit's
  // list in place. Both ways out below close it when a context was returned, including the one
  // where no plot document exists and no dialog is shown.
  CThread* changed = dynamic ? host.BeginCircuitChange() : nullptr;
  CG2DDoc* plot = host.CurrentPlotDocument();
  if (plot) {
    OPMethodsDialogState state(list, plot, host.MainAnalysisKind(), dynamic);
    host.ShowDialog(state);
    if (dynamic) {
      if (changed) host.EndCircuitChange(changed, 0);
      host.OnCircuitEdited(top, 1);
    }
    return;
  }
  if (changed) host.EndCircuitChange(changed, 0);
}

}  // namespace orvx
