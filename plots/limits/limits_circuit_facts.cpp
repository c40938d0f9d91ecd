#include "plots/limits/limits_circuit_facts.h"

#include "expr/ui/variable_menus.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

LimitsCircuitFactsSource& Source() {
  static LimitsCircuitFactsSource source;
  return source;
}

}  // namespace

void SetLimitsCircuitFactsSource(LimitsCircuitFactsSource source) { Source() = std::move(source); }

LimitsCircuitFacts CircuitFactsOf(const CAnalysisLimitsDoc& document) {
  LimitsCircuitFacts facts;
  if (Source()) facts = Source()(document);
  if (!facts.componentGroups) {
    CThread* context = document.Context();
    facts.componentGroups = [context](int group, int* nextId, bool build) {
      return EvaluatorComponentGroup(context, group, nextId, build);
    };
  }
  return facts;
}

ComponentGroupMenu EvaluatorComponentGroup(CThread* context, int group, int* nextId, bool build) {
  ComponentGroupMenu menu;
  if (!context) return menu;
  VariableMenuRequest request;
  request.context = context;
  request.type = group;
  request.flags = kVarMenuCount;
  menu.count = CountVariables(request);
  if (!build || menu.count <= 0 || menu.count > kVarMenuCountLimit) return menu;
  request.flags = kVarMenuPopup;
  request.nextId = nextId;
  VariableMenuResult result = BuildVariableMenu(request);
  if (result.menu)
    for (const MenuItemModel& item : result.menu->items) menu.items.emplace_back(item.text, item.id);
  return menu;
}

}  // namespace orvx
