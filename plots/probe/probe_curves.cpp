/*
 * Keeps the process-wide table of probe curves and turns each record into the expression text that
 * is plotted. New records take their quantities, scales and graph group from the probe settings
 * and share ranges with earlier curves of the same graph. SetupProbeCurves then builds the texts
 * and has duplicates removed, in that order, because duplicates are recognised by their texts.
 * Deleting a curve marks the rest of its graph for rescaling.
 */
#include "plots/probe/probe_curves.h"

#include <strings.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <algorithm>
#include <new>
#include <stdexcept>

#include "catalog/analysis_kinds.h"
#include "catalog/program_globals_records.h"
#include "plots/limits/plot_row.h"

namespace orvx {
namespace {

std::vector<ProbeCurve> g_table;
// SetupProbeCurves stores the first curve's style here after a build, and InitProbeCurve gives it
// to the next first curve in single-trace mode.
CurveStyle g_template;

// A missing text equals nothing, not even another missing one, so records without built texts
// never count as duplicates.
bool SameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return a && b && strcasecmp(a->c_str(), b->c_str()) == 0;
}

// Text beyond 1199 characters is cut.
std::string Format(const char* format, auto... args) {
  char buffer[1200];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

}  // namespace

std::vector<ProbeCurve>& ProbeCurves() { return g_table; }
CurveStyle& ProbeStyleTemplate() { return g_template; }

// A fixed group is returned as it is. In automatic mode this also renumbers the table to close
// gaps: with curves in groups 1 and 4, group 4 moves down to 3 and then 2, and the result is 3.
int NextProbeGroup(std::vector<ProbeCurve>& table, const ProbeSettings& s) {
  if (s.graphGroup != 0) return s.graphGroup;
  std::array<bool, 20> used{};
  auto mark = [&] {
    used.fill(false);
    for (const ProbeCurve& r : table)
      if (r.graphGroup >= 0 && r.graphGroup < 20) used[static_cast<std::size_t>(r.graphGroup)] = true;
  };
  mark();
  for (int g = 1; g < 19; ++g) {
    bool higher = false;
    for (int h = g + 1; h < 20; ++h) higher = higher || used[static_cast<std::size_t>(h)];
    // Each pass lowers all higher groups by one, so curves sharing a graph stay together; it
    // repeats until g is filled.
    while (!used[static_cast<std::size_t>(g)] && higher) {
      for (ProbeCurve& r : table)
        if (r.graphGroup > g) --r.graphGroup;
      mark();
      higher = false;
      for (int h = g + 1; h < 20; ++h) higher = higher || used[static_cast<std::size_t>(h)];
    }
  }
  for (int g = 1; g <= 19; ++g)
    if (!used[static_cast<std::size_t>(g)]) return g;
  // With all 19 groups taken, the new curve joins the last one.
  return 19;
}

void InitProbeCurve(ProbeCurve& r, int n, std::vector<ProbeCurve>& table, const ProbeSettings& s) {
  r = ProbeCurve{};
  r.xQuantity = s.xQuantity;
  r.yQuantity = s.yQuantity;
  r.xFunction = s.xFunction;
  r.yFunction = s.yFunction;
  r.graphGroup = NextProbeGroup(table, s);
  // The last earlier curve of the graph supplies the ranges, but a single one with automatic
  // scaling off turns it off here too.
  for (int i = 0; i < n && i < static_cast<int>(table.size()); ++i) {
    const ProbeCurve& earlier = table[static_cast<std::size_t>(i)];
    if (earlier.graphGroup != r.graphGroup) continue;
    for (int a = 0; a < 2; ++a) {
      r.low[a] = earlier.low[a];
      r.high[a] = earlier.high[a];
      if (!earlier.autoScale[a]) r.autoScale[a] = 0;
    }
  }
  r.rescale = 1;
  r.linear[0] = s.xScale == 2 ? 1 : 0;
  r.linear[1] = s.yScale == 2 ? 1 : 0;
  // A scratch row supplies the default style and formats that limits row n would have.
  PlotRow row;
  InitPlotRow(&row, n);
  r.style = row.style;
  r.formats = row.formats;
  // After each increase the whole table is searched again, since the new number may belong to a
  // record already passed.
  for (bool taken = true; taken;) {
    taken = false;
    for (const ProbeCurve& other : table)
      if (&other != &r && other.curveNumber == r.curveNumber) taken = true;
    if (taken) ++r.curveNumber;
  }
  if (n == 0 && s.traceMode == kProbeTraceOne) r.style = g_template;
}

// Returns 0, or 1 when the room can't be reserved; the reservation comes before any record is
// added, so the table is then unchanged.
int SetProbeCurveCount(std::vector<ProbeCurve>& table, int n, const ProbeSettings& s) {
  if (n <= 0) {
    table.clear();
    return 0;
  }
  const int old = static_cast<int>(table.size());
  try {
    if (n < old) {
      table.resize(static_cast<std::size_t>(n));
      return 0;
    }
    table.reserve(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return 1;
  } catch (const std::length_error&) {
    return 1;
  }
  for (int i = old; i < n; ++i) {
    // Made outside the table and added afterwards, so its group, ranges and number are worked out
    // from the earlier records only.
    ProbeCurve record;
    InitProbeCurve(record, i, table, s);
    record.rescale = 0;  // the fresh memory's flag
    table.push_back(std::move(record));
  }
  return 0;
}

// An index out of range is ignored. The remaining curves of the graph are flagged so that those
// with automatic scaling get fresh ranges at the next build.
void DeleteProbeCurve(std::vector<ProbeCurve>& table, int n) {
  if (n < 0 || n >= static_cast<int>(table.size())) return;
  const int group = table[static_cast<std::size_t>(n)].graphGroup;
  for (ProbeCurve& r : table)
    if (r.graphGroup == group) r.rescale = 1;
  table.erase(table.begin() + n);
}

// Pins shape the result: a V probe on part Q1 with pins B and E gives VBE(Q1), while a node probe
// on OUT gives V(OUT).
std::string BuildProbeExpression(const ProbeExpressionContext& c, char letter, const ProbeCurve& r, int slot) {
  const char L = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const int F = slot == 0 ? r.xFunction : r.yFunction;
  const bool ac = c.analysisKind == kAnalysisAC;
  auto wrap = [&](std::string e) {
    if (!ac) return e;
    const char* function = ProbeFunctionName(F);
    return *function ? Format("%s(%s)", function, e.c_str()) : e;
  };
  std::optional<std::string> name = r.name;
  // In DC the X axis follows the swept source, not the clicked part; a swept temperature or
  // parameter is plotted as DCINPUT1.
  const bool dcX = c.analysisKind == kAnalysisDC && slot == 0;
  if (dcX) {
    if (!c.dcSweepIsPart) return "DCINPUT1";
    name = c.dcSweepName;
  }
  if (L == '1') return wrap("inoise");
  if (L == '2') return wrap("onoise");
  // Frequency and time stand alone and are never wrapped in an AC function.
  if (L == 'F' || L == 'T') return std::string(1, L);
  if (!name) {
    const std::string first = c.nodeName ? c.nodeName(r.node1, r.digital != 0) : std::string();
    const std::string second =
        r.node2 >= 0 && c.nodeName ? c.nodeName(r.node2, r.digital != 0) : std::string();
    const char letterShown = L == '.' ? (r.digital ? 'D' : 'V') : L;
    // A node without a name still gives an expression that is a valid constant.
    if (first.empty()) return "1";
    if (r.node2 >= 0) return wrap(Format("%c(%s,%s)", letterShown, first.c_str(), second.c_str()));
    return wrap(Format("%c(%s)", letterShown, first.c_str()));
  }
  const char c1 = r.pin[0], c2 = r.pin[1];
  // The pins belong to the clicked part, so they don't apply once the name was replaced by the
  // sweep source.
  if (c1 != ' ' && c1 != 0 && !dcX) {
    if (L == 'C' || L == 'Q' || L == 'V') {
      if (c2 == '+' || c2 == '-') return wrap(Format("%c%c(%s)", L, c1, name->c_str()));
      if (L == 'V' && c1 == 'T') return wrap(Format("VTH(%s)", name->c_str()));
      if (c2 != 0 && c2 != ' ') return wrap(Format("%c%c%c(%s)", L, c1, c2, name->c_str()));
      return wrap(Format("%c%c(%s)", L, c1, name->c_str()));
    }
    if (L == 'I') {
      // A minus as second pin character reverses the current: pin A of D1 gives -IA(D1). For
      // voltage, charge and capacitance the sign is dropped.
      if (c2 == '-') return wrap(Format("-I%c(%s)", c1, name->c_str()));
      return wrap(Format("I%c(%s)", c1, name->c_str()));
    }
  }
  return wrap(Format("%c(%s)", L, name->c_str()));
}

// The last newCount records are the new ones. A new curve equal to an older one removes both,
// which makes a second click a toggle; a typed duplicate removes only itself.
bool RemoveProbeDuplicates(std::vector<ProbeCurve>& table, int* newCount) {
  bool changed = false;
  auto equal = [](const ProbeCurve& a, const ProbeCurve& b) {
    return a.graphGroup == b.graphGroup && SameText(a.user[0], b.user[0]) && SameText(a.user[1], b.user[1]);
  };
  for (bool again = true; again;) {
    again = false;
    const int size = static_cast<int>(table.size());
    // Without a count nothing is new and only typed duplicates are handled. With 5 records and 2
    // new, first is 3; after one pair goes, 3 records and 1 new give 2.
    const int first = std::max(0, size - (newCount ? *newCount : 0));
    for (int n = first; n < size && !again; ++n)
      for (int o = 0; o < first && !again; ++o)
        if (equal(table[static_cast<std::size_t>(n)], table[static_cast<std::size_t>(o)])) {
          // The higher index goes first so that o stays valid; the search then starts over because
          // positions have shifted.
          DeleteProbeCurve(table, n);
          DeleteProbeCurve(table, o);
          if (newCount && *newCount > 0) --*newCount;
          changed = again = true;
        }
  }
  // Going backwards, an erase doesn't move the records still to be visited, and of two equal typed
  // curves the earlier survives.
  for (int n = static_cast<int>(table.size()) - 1; n >= 0; --n) {
    if (!table[static_cast<std::size_t>(n)].typed) continue;
    for (int o = 0; o < static_cast<int>(table.size()); ++o)
      if (o != n && equal(table[static_cast<std::size_t>(n)], table[static_cast<std::size_t>(o)])) {
        DeleteProbeCurve(table, n);
        changed = true;
        break;
      }
  }
  return changed;
}

}  // namespace orvx
