// The summary the standard-value pass leaves in a generated filter circuit.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "circuit/cir_thread.h"
#include "circuit/sections.h"
#include "core/files/spice_dialect.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/regenerate_sections.h"
#include "expr/analysis_type.h"
#include "tools/filters/filter_design.h"
#include "tools/filters/standard_value_progress.h"

namespace orvx {

namespace {

std::string Boxed(const std::string& text) {
  char line[128];
  std::snprintf(line, sizeof line, "*   %-38.100s   *\r\n", text.c_str());
  return line;
}

const char* MethodWord(int method) { return method == 1 ? "Combinations" : "Single"; }

FilterValueFitter& ValueFitter() {
  static FilterValueFitter fitter;
  return fitter;
}

std::string Counted(const std::string& text, int width, int count) {
  std::string line = text;
  if (static_cast<int>(line.size()) < width) line.append(static_cast<std::size_t>(width) - line.size(), ' ');
  return line + " " + std::to_string(count) + "\r\n";
}

}  // namespace

std::string StandardValuesReport(const StandardValueSummary& s) {
  const std::string rule = std::string(46, '*') + "\r\n";
  std::string text = rule;
  text += Boxed(s.active ? "Active Filter Values Results" : "Passive Filter Values Results");
  if (s.resistorMethod) text += Boxed(std::string("Resistor Method = ") + MethodWord(s.resistorMethod));
  if (s.capacitorMethod) text += Boxed(std::string("Capacitor Method = ") + MethodWord(s.capacitorMethod));
  if (!s.active && s.inductorMethod)
    text += Boxed(std::string("Inductor Method = ") + MethodWord(s.inductorMethod));
  text += Boxed("Matched parts = " + std::to_string(s.matched));
  if (s.unmatched) text += Boxed("Unmatched values = " + std::to_string(s.unmatched));
  text += Boxed("Total parts required = " + std::to_string(s.total));
  char error[64];
  std::snprintf(error, sizeof error, "Largest matching error = %.2g%%", s.largestErrorPercent);
  text += Boxed(error);
  text += rule;
  text += s.notes;
  for (const auto& kind : s.counts) {
    if (kind.values.empty()) continue;
    int width = 5, sum = 0;
    for (const auto& [value, count] : kind.values) {
      width = std::max(width, static_cast<int>(value.size()));
      sum += count;
    }
    text += kind.kind + " part count:\r\n";
    for (const auto& [value, count] : kind.values) text += Counted(value, width, count);
    text += Counted("Total", width, sum) + "\r\n";
  }
  return text;
}

void SetFilterValueFitter(FilterValueFitter fitter) { ValueFitter() = std::move(fitter); }

namespace {
IStandardValueProgress g_noProgress;
IStandardValueProgress* g_progress = nullptr;
}  // namespace

IStandardValueProgress& StandardValueProgress() { return g_progress ? *g_progress : g_noProgress; }
void SetStandardValueProgress(IStandardValueProgress* progress) { g_progress = progress; }

int CFilter::GenerateStandardValues(CCTDoc* document, int mode) {
  CThread* c = GetDocThread(document);
  if (!c || !ValueFitter()) return 0;
  // The values are read as no analysis would read them, with the circuit's
  // definitions as they stand now; what the reading generated goes again
  // afterwards, and the analysis type comes back, on every path.
  // The program-wide type is left alone while a run (which reads it) is
  // under way.
  // A context that states no dialect re-reads nothing, and the fitting
  // would then find none of the parts' models: a circuit made here states
  // none until a window takes it, so it is read in the dialect a new
  // circuit document states, as the schematic's own Fit command reads in
  // its schematic's.
  struct Pass {
    CThread& circuit;
    const int analysis = CurrentAnalysisType();
    const int dialect = circuit.spiceDialect;
    const bool regenerate = !GenerationServices().AnalysisRunActive(circuit);
    const bool noAnalysis = RunFlags().runActive.load() == 0;
    explicit Pass(CThread& c) : circuit(c) {
      if (noAnalysis) SetCurrentAnalysisType(-1);
      if (!regenerate) return;
      if (dialect == kSpiceTypeNotStated) circuit.spiceDialect = CircuitFileSettings().spiceType;
      RegenerateSections(circuit, -1, 0, 0);
    }
    ~Pass() {
      if (regenerate) {
        ResetGenerated(circuit, 0);
        circuit.spiceDialect = dialect;
      }
      if (noAnalysis) SetCurrentAnalysisType(analysis);
    }
  };
  // The wait cursor and message 143 while the parts are fitted and the
  // report is written.
  struct Shown {
    Shown() { StandardValueProgress().Begin(kStandardValuesProgress); }
    ~Shown() { StandardValueProgress().End(); }
  } shown;
  std::optional<Pass> pass(std::in_place, *c);
  StandardValueSummary summary;
  summary.active = active;
  // Resistors, capacitors, then (passive designs) inductors.
  struct Kind {
    int kind;
    const char* name;
    int method;
    int* summaryMethod;
  } kinds[3] = {{2, "Resistor", spec.fitting[0].method, &summary.resistorMethod},
                {4, "Capacitor", spec.fitting[2].method, &summary.capacitorMethod},
                {3, "Inductor", active ? 0 : spec.fitting[1].method, &summary.inductorMethod}};
  bool fitted = false;
  for (const Kind& k : kinds) {
    if (k.method != 1 && k.method != 2) continue;
    StandardValueKindFit fit;
    if (const int rc = ValueFitter()(*c, k.kind, k.method == 1, mode, &fit)) return rc;
    fitted = true;
    *k.summaryMethod = k.method;
    summary.matched += fit.matched;
    summary.unmatched += fit.unmatched;
    summary.total += fit.total;
    summary.largestErrorPercent = std::max(summary.largestErrorPercent, fit.largestErrorPercent);
    summary.notes += fit.notes;
    summary.counts.push_back({k.name, std::move(fit.values)});
  }
  pass.reset();
  if (!fitted) return 0;
  const int page = c->FindOrAddPage(0, kPageText, kStandardValuesPage);
  CircuitPage* text = c->GetPage(0, page);
  if (!text) return 15002;
  CCirThread::SetPageText(*text, StandardValuesReport(summary));
  return 0;
}

}  // namespace orvx
