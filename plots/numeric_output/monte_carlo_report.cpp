#include "plots/numeric_output/monte_carlo_report.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <unordered_map>

#include "catalog/model_types.h"
#include "core/numbers/engineering_numbers.h"
#include "engine/analysis/stepping/monte_carlo.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/device_cast.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_text.h"
#include "expr/compiler/rpn_header.h"
#include "plots/numeric_output/device_listing.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/numeric_output/resource_text.h"
#include "plots/numeric_output/waveform_values.h"

namespace orvx {

namespace {

constexpr int kPassiveFamilies[3] = {kFamResistor, kFamCapacitor, kFamInductor};

// The model types whose parts carry a scale value (capacitor, inductor and
// resistor models), and the strings naming that value's attribute.
int ScaleAttributeString(int modelType) {
  switch (modelType) {
    case 12:
      return 230;
    case 13:
      return 232;
    case 14:
      return 226;
    default:
      return 0;
  }
}

bool Toleranced(const ToleranceRecord& t) { return t.lot != 0 || t.dev != -1; }

// The condition holds for the branch; one that does not compile or
// evaluate does not. When a case ends (branch -1) it reads the case's own
// circuit, CASE and values; after the run it reads the branch's curves.
bool ConditionHolds(CG2DDoc& plot, CThread& context, int branch) {
  ComplexValue value{};
  try {
    CRPNHeader condition;
    std::string error;
    const int code = branch < 0
                         ? CompileReportCondition(plot, context, plot.reportWhenText, condition, &error)
                         : condition.CompileText(&context, plot.reportWhenText, nullptr, nullptr, branch, -1,
                                                 -1, &error, 0);
    if (code || !error.empty()) return false;
    // CASE is the case's Monte Carlo case number for the evaluation: the
    // curves' evaluation during the case leaves the branch index there.
    const double savedCase = context.caseValue;
    if (branch < 0 && context.monteCarloState) context.caseValue = context.monteCarloState->caseNumber;
    const int failed = condition.gettotal(&context.threadRecord, &value);
    context.caseValue = savedCase;
    if (failed) return false;
  } catch (const std::exception&) {
    return false;
  }
  return value.re != 0 || value.im != 0;
}

}  // namespace

namespace {

// The branch's title, the condition line and the case's kept text; the
// branch is marked as reported.
void WriteReportedCase(CG2DDoc& plot, CThread& context, int branch) {
  const std::string title = BuildBranchTitle(plot, context, 1, branch);
  std::fputs(title.c_str(), context.outputFile);
  std::fprintf(context.outputFile, "%s %s:\n", plot.reportWhenText.c_str(),
               "occurred for the following parameters");
  if (static_cast<std::size_t>(branch) < plot.monteCarloCaseTexts.size()) {
    // The list was kept with the line ends of a text window.
    std::string text = plot.monteCarloCaseTexts[static_cast<std::size_t>(branch)];
    for (std::size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos;) text.erase(p, 1);
    std::fprintf(context.outputFile, "%s\n", text.c_str());
  }
  if (static_cast<std::size_t>(branch) < plot.monteCarloReported.size())
    plot.monteCarloReported[static_cast<std::size_t>(branch)] = 1;
}

}  // namespace

int TestMonteCarloReport(CG2DDoc& plot, CThread& context, int branch) {
  if (!ReportWhenInForce(plot) || !context.outputFile || branch < 0) return 0;
  if (!ConditionHolds(plot, context, branch)) return 0;
  WriteReportedCase(plot, context, branch);
  return 1;
}

McCaseDraw CollectMonteCarloCaseDraw(CThread& context) {
  McCaseDraw draw;
  MonteCarloCaseState* s = context.monteCarloState.get();
  const bool keptValid = s && s->restoreSerial == context.netlistSerial;
  // The parts of each model, found in one walk over the families.
  std::unordered_map<const ModelRecord*, std::vector<CDevice*>> users;
  for (int family = 0; family < kFamilyCount; ++family)
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d))
      if (d->model) users[d->model].push_back(d);
  for (int type = 0; type < kModelTypeCount; ++type)
    for (CNode* n = context.modelLists[type].head; n; n = n->next) {
      auto* model = static_cast<ModelRecord*>(n);
      if (!model->hasTolerances || !model->tolerances) continue;
      McCaseModel m;
      for (const ToleranceRecord& t : *model->tolerances) m.toleranced = m.toleranced || Toleranced(t);
      // A parameter differs from the value it had before the case drew.
      if (keptValid)
        for (const auto& kept : s->models)
          if (kept.model == model && static_cast<std::size_t>(kept.index) < model->ModelValues.size() &&
              model->ModelValues[static_cast<std::size_t>(kept.index)] != kept.working)
            m.deviated = true;
      if (!m.toleranced || !m.deviated) continue;
      m.cardText = FormatModelStatement(type, ModelTextWidth(), kModelTextOneLine, model->ModelValues,
                                        model->scopedName, false, {}, {});
      const int scaleString = ScaleAttributeString(type);
      const std::string scaleAttribute = scaleString ? ResourceText(scaleString) : std::string();
      // What lies inside a protected subcircuit is its text: its parts are
      // not listed, nor a model only they use.
      if (auto found = users.find(model);
          found != users.end() && std::all_of(found->second.begin(), found->second.end(), [&](CDevice* d) {
            return ProtectedInstanceOf(context, d) != 0;
          }))
        continue;
      if (auto found = users.find(model); found != users.end())
        for (CDevice* d : found->second) {
          if (ProtectedInstanceOf(context, d)) continue;
          McCasePart part{DeviceScopedName(context, d), {}, 0, false, false};
          if (CPassiveValue* passive = PassiveOf(d); passive && !scaleAttribute.empty()) {
            part.scaleAttribute = scaleAttribute;
            part.scaleValue = passive->value;
          }
          m.parts.push_back(std::move(part));
        }
      draw.models.push_back(std::move(m));
    }
  for (int family : kPassiveFamilies)
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
      CLotTolerance* tolerance = LotToleranceOf(d);
      CPassiveValue* passive = PassiveOf(d);
      if (!tolerance || !passive || !tolerance->lotGiven || ProtectedInstanceOf(context, d)) continue;
      draw.parts.push_back({DeviceScopedName(context, d), tolerance->LotTolerance().lot, passive->value});
    }
  for (const TolerancedSourceValue& v : TolerancedSourceValues(context))
    if (!ProtectedInstanceOf(context, v.source))
      draw.parts.push_back({DeviceScopedName(context, v.source), v.tolerance, v.value});
  if (s)
    for (const auto& define : s->defines) {
      McCaseDefine d;
      d.name = define.scopedName;
      d.valueText = FormatNumber(define.value, 16, 0, 0);
      while (!d.valueText.empty() && d.valueText.front() == ' ') d.valueText.erase(0, 1);
      d.toleranced = true;
      d.tolerance = 1;
      draw.defines.push_back(std::move(d));
    }
  return draw;
}

void ReportMonteCarloCase(CG2DDoc& plot, CThread& context) {
  if (!ReportWhenInForce(plot)) return;
  const int branch = context.currentBranch;
  if (branch < 0 || static_cast<std::size_t>(branch) >= plot.monteCarloCaseTexts.size()) return;
  const bool final = plot.finalValuesOutput != 0;
  // Without final values the condition decides now whether the case is
  // written at all.
  if (!final && !ConditionHolds(plot, context, -1)) return;
  if (!context.outputFile) OpenNumericOutput(plot, context, 0);
  if (!context.outputFile) return;
  const McCaseText text = CaseParameterText(CollectMonteCarloCaseDraw(context));
  if (text.modelOrDefine) std::fputc('\n', context.outputFile);
  std::string kept = text.text;
  while (!kept.empty() && (kept.back() == '\n' || kept.back() == ' ')) kept.pop_back();
  plot.monteCarloCaseTexts[static_cast<std::size_t>(branch)] = kept;
  if (!final && !kept.empty()) WriteReportedCase(plot, context, branch);
}

}  // namespace orvx
