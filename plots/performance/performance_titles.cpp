// The texts of performance, distortion and FFT plots: axis texts, curve
// labels, the run-selection label and the window title's curve list.
#include <algorithm>
#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "core/report/quiet_sections.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "plots/distortion/distortion_measure_names.h"
#include "plots/performance/performance_doc.h"

namespace orvx {

namespace {

// Limits in bytes, since std::string and snprintf both count char units.
constexpr std::size_t kPartLimit = 100;
constexpr std::size_t kNumberLimit = 350;
constexpr std::size_t kDistortionNameLimit = 250;

std::string Cut(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

std::string Word(int id, const char* literal, bool localized) {
  if (!localized) return literal;
  char buffer[128];
  LoadResText(buffer, sizeof buffer, id);
  return buffer[0] ? std::string(buffer) : std::string(literal);
}

std::string Number(double value) { return Cut(FormatValueTrim(value), kNumberLimit); }

// Formats one piece of a label and silently drops what exceeds 100 bytes; the extra byte of the
// buffer is the terminator. Strings must come as c_str(), and pointers into temporaries hold
// because those live until the calling expression ends.
template <class... A>
std::string Part(const char* format, A... values) {
  char buffer[kPartLimit + 1];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

}  // namespace

const char* PerformanceTitlePrefix(int analysisType) {
  if (analysisType == kAnalysisHmDistortion) return "Harmonic Distortion Plot:";
  if (analysisType == kAnalysisImDistortion) return "Intermodulation Distortion Plot:";
  return "Performance:";
}

// The separator ends without a blank. The pieces of SelectionLabel other than the run bring their
// own: "Y vs X" plus " Case = 2" reads "Y vs X : Case = 2".
void AppendLabel(std::string& text, const std::string& more) {
  if (more.empty()) return;
  if (!text.empty()) text += " :";
  text += more;
}

// The first matching kind decides both texts: FFT document, waveform buffer, distortion row, then
// plain expression. The parameter analysis hides the member of the same name, so the distortion
// branch must write PerformanceSelection::analysis to reach the analysis type.
void PerformanceSelection::AxisTexts(CG2DDoc* analysis, std::string* xtext, std::string& ytext) const {
  // Indexed by fftFunction - 1656, so the order must follow the function codes up to 1664. Code
  // 1657 with the expression V(1) takes index 1 and gives dB(Harm(V(1))).
  static const char* const kFFTForms[] = {"Harm(%s)",      "dB(Harm(%s))",  "RE(FFTS(%s))",
                                          "THD(Harm(%s))", "Harmn(%s)",     "dB(Harmn(%s))",
                                          "IM(FFTS(%s))",  "IHD(Harm(%s))", "PH(FFTS(%s))"};
  ytext.clear();
  if (documentKind == kKindFFT) {
    if (xtext) *xtext = "F";
    if (fftFunction >= kFFTHarm && fftFunction <= kFFTPhase) {
      const char* form = kFFTForms[fftFunction - kFFTHarm];
      // This call only measures; the second one writes, so a long expression is kept whole, unlike
      // the distortion names below.
      const int n = std::snprintf(nullptr, 0, form, expression.c_str());
      ytext.resize(static_cast<std::size_t>(n));
      std::snprintf(ytext.data(), ytext.size() + 1, form, expression.c_str());
    }
    return;
  }
  if (!bufferName.empty()) {
    ytext = "\"" + bufferName + "\"";
    if (xtext) *xtext = bufferName;
    return;
  }
  if (distortionPlot) {
    const auto x = static_cast<std::uint32_t>(distortionXFlags), y = static_cast<std::uint32_t>(distortionYFlags);
    if (namedQuantity) {
      ytext = Cut(FormatDistMeasureName(PerformanceSelection::analysis, y, harmonic, 0), kDistortionNameLimit);
      if (xtext) *xtext = Cut(FormatDistMeasureName(PerformanceSelection::analysis, x, 0, 0), kDistortionNameLimit);
    } else {
      // The stored harmonic counts only when bit 0x80000 of the Y flags is set; otherwise 1 is
      // passed. The default Y words, such as 0xA220, lack that bit.
      ytext = Cut(FormatDistMeasureName(PerformanceSelection::analysis, y, (y & 0x80000) ? harmonic : 1, 1), kDistortionNameLimit);
      if (xtext) *xtext = Cut(FormatDistMeasureName(PerformanceSelection::analysis, x, 1, 1), kDistortionNameLimit);
    }
    return;
  }
  ytext = expression;
  if (xtext) *xtext = analysis ? VariedQuantityName(*analysis, xVariable) : std::string();
}

// Adds a piece for each varied quantity that is not on an axis, in the order run, temperature,
// steps, Monte Carlo case, second sweep. An index gives a single value, kSelectAny a range, and
// kSelectEvery a range if all is set, else the value stored in the given branch.
std::string SelectionLabel(const CDoc& document, CG2DDoc& analysis, const PerformanceSelection& s, int all, int branch,
                           bool localized, bool skipSingleSteps) {
  const CaseDimensions d = DocumentCaseDimensions(analysis);
  if (branch < 0) branch = 0;
  if (static_cast<std::size_t>(branch) >= analysis.branches.size()) branch = 0;
  const bool records = !analysis.branches.empty();
  // Null without records, so the reads through it below have to stay behind a test of records.
  const BranchRecord* at = records ? &analysis.branches[static_cast<std::size_t>(branch)] : nullptr;
  const bool plot3D = document.kind == kKindPlot3D;
  auto omitted = [&](int code) { return code == s.xVariable || (plot3D && code == s.secondVariable); };
  // With all 0, index -1 is still whole but -66 is not. What remains after this test is therefore
  // either kSelectEvery, read from the branch record, or a zero-based index.
  auto whole = [&](int index) { return index == kSelectAny || (index == kSelectEvery && all); };
  std::string label;
  // Runs kept by the plot.
  if (!XVariableMissing(analysis, kQuantityRun) && !omitted(kQuantityRun) && records) {
    const std::string run = Word(kLabelRunId, "Run", localized);
    // The upper end is the last record's run number, which relies on that record carrying the
    // highest one. Stored run numbers print as they are, selection indices one higher: s.run 2
    // reads "Run = 3".
    if (whole(s.run))
      label += Part("%s = 1...%d", run.c_str(), analysis.branches.back().runNumber);
    else
      label += Part("%s = %d", run.c_str(), s.run == kSelectEvery ? at->runNumber : s.run + 1);
  }
  if (!XVariableMissing(analysis, kQuantityTemperature) && !omitted(kQuantityTemperature) && records) {
    const std::string word = Word(kLabelTemperatureId, "Temperature", localized);
    if (whole(s.temperature)) {
      double low = 0, high = 0;
      TemperatureRange(analysis, &low, &high);
      label += Part(" %s = %s...%s", word.c_str(), Number(low).c_str(), Number(high).c_str());
    } else if (s.temperature == kSelectEvery) {
      label += Part(" %s = %s", word.c_str(), Number(at->temperature).c_str());
    } else if (static_cast<std::size_t>(s.temperature) < analysis.temperatures.values.size()) {
      label += Part(" %s = %s", word.c_str(),
                    Number(analysis.temperatures.values[static_cast<std::size_t>(s.temperature)]).c_str());
    }
  }
  if (d.stepping && !(plot3D && d.linkedSteps))
    for (int k = 0; k < kCaseStepRows; ++k) {
      if (!d.stepBound[k] || omitted(kQuantityStep + k)) continue;
      if (skipSingleSteps && k >= 50 && d.stepValues[k] <= 1) continue;
      const std::string name = Cut(GetStepParamName(analysis, k, false), 99);
      std::string value;
      if (whole(s.steps[k])) {
        std::string low, high;
        StepValueRange(analysis, k, low, high);
        value = high.empty() ? Part(" = %s", low.c_str()) : Part(" = %s...%s", low.c_str(), high.c_str());
      } else if (records) {
        const int index = s.steps[k] == kSelectEvery ? at->steppedIndices[k] : s.steps[k];
        const std::string text = GetStepValueText(analysis, k, index);
        if (text.empty()) continue;
        value = Part(" = %s", text.c_str());
      } else {
        continue;
      }
      // Blank, name and value share one 100-byte limit, so a long name takes room from the value.
      label += Cut(" " + name + value, kPartLimit);
    }
  // The range needs no branch records, as the case count comes from the dimensions; a single case
  // does, and is left out without them.
  if (!XVariableMissing(analysis, kQuantityMonteCarlo) && !omitted(kQuantityMonteCarlo)) {
    const std::string word = Word(kLabelCaseId, "Case", localized);
    if (whole(s.monteCarlo))
      label += Part(" %s = 1...%d", word.c_str(), d.monteCarloCases);
    else if (records)
      label += Part(" %s = %d", word.c_str(), s.monteCarlo == kSelectEvery ? at->monteCarloRun : s.monteCarlo + 1);
  }
  if (!XVariableMissing(analysis, kQuantitySecondSweep) && !omitted(kQuantitySecondSweep) && records) {
    const std::string name = analysis.sweepText[1];
    if (whole(s.secondSweep)) {
      double low = 0, high = 0;
      QuantityCodeRange(analysis, &low, &high, kQuantitySecondSweep, nullptr);
      label += Part(" %s = %s...%s", name.c_str(), Number(low).c_str(), Number(high).c_str());
    } else if (s.secondSweep == kSelectEvery) {
      label += Part(" %s = %s", name.c_str(), Number(at->dcValue2).c_str());
    } else {
      // The value of a sweep index is read from the first branch that ran with it; if none did,
      // the piece is omitted.
      for (const BranchRecord& r : analysis.branches)
        if (r.dcIndex2 == s.secondSweep) {
          label += Part(" %s = %s", name.c_str(), Number(r.dcValue2).c_str());
          break;
        }
    }
  }
  return label;
}

// A buffer row is labelled with its quoted name alone. For the others, branch -1 makes
// SelectionLabel take single values of kSelectEvery from the first record.
std::string CPMDoc::CurveLabel(const PerformanceSelection& selection, int all) {
  CG2DDoc* analysis = AnalysisDocument();
  std::string xtext, ytext;
  selection.AxisTexts(analysis, &xtext, ytext);
  if (!selection.bufferName.empty()) return ytext;
  std::string label = ytext + " vs " + xtext;
  if (analysis) AppendLabel(label, SelectionLabel(*this, *analysis, selection, all, -1, true, false));
  return label;
}

std::optional<std::string> CPMDoc::GetTitleText(int all, int /*b*/, int /*c*/) {
  if (!listSwitch) return ExpandTextMacros(nullptr, extraText);
  if (rows.empty()) return std::string("Blank");
  // A document without curves yet builds them for the moment.
  const bool temporary = !view && recordCount == 0;
  if (temporary) {
    // What the build would say shows no dialog for a title.
    QuietSection quiet;
    BuildCurves(0, nullptr);
  }
  std::string text;
  bool any = false;
  for (std::size_t i = 0; i < rows.size() && static_cast<int>(i) < recordCount; ++i) {
    if (rows[i].hidden) continue;
    if (any) text += ",";
    text += CurveLabel(rows[i].selection, all);
    any = true;
  }
  // Reached when the listed rows are all hidden or no curve was built; rows[0] exists because an
  // empty list returned earlier.
  if (!any) text = CurveLabel(rows[0].selection, all);
  // Comes after the labels, because the loop above is bounded by the recordCount of the build.
  if (temporary) FreeAnalysisData();
  return text;
}

}  // namespace orvx
