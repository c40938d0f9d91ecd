// What the limits dialog's combos and expression menus need of the circuit
// behind an analysis: its sections, parts, models, definitions and node
// names, as plain records. Without a registered source they are read from
// the document's context (the models and definitions as its last netlist
// generation left them); a registered source replaces that walk.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalog/component_type.h"

namespace orvx {

class CAnalysisLimitsDoc;
class CThread;
struct MenuPopupModel;

// Component kinds (rows of the component-type table) the combos look at.
inline constexpr int kKindResistor = kRowResistor;
inline constexpr int kKindLoopProbe = 155;

struct LimitsSectionFact {
  std::string name;
  bool enabled = true;
};

struct LimitsPartFact {
  std::string name;
  int componentKind = 0;
  int section = 0;
  bool disabled = false;
  bool hasValueOrModel = false;   // carries a value or a model reference
  bool distortionSource = false;  // passes the distortion source test
};

struct LimitsModelFact {
  std::string typeKeyword;  // .MODEL keyword of its type
  std::string name;
  bool usedInActiveSection = false;
};

struct LimitsDefinitionFact {
  std::string name;
  std::vector<std::string> arguments;
  bool isFunction = false;  // written name(arguments)
  int kind = 0;             // definition kind; 35 is never listed
  bool parameter = false;   // carries the parameter flag
  int section = 0;
};

struct LimitsNodeFact {
  std::string name;
  int kind = 0;  // 0 analog, 1 digital
  int section = 0;
  bool numbered = true;  // has a node number
};

// A component group of the evaluator's variable menus: its count and, when
// asked, the popup (ids taken from *nextId).
struct ComponentGroupMenu {
  int count = 0;
  std::vector<std::pair<std::string, int>> items;  // text, id
};
using ComponentGroupSource = std::function<ComponentGroupMenu(int group, int* nextId, bool build)>;

struct LimitsCircuitFacts {
  std::vector<LimitsSectionFact> sections;  // section 0 is the top level
  std::vector<LimitsPartFact> parts;
  std::vector<LimitsModelFact> models;
  std::vector<LimitsDefinitionFact> definitions;
  std::vector<LimitsNodeFact> nodeNames;     // in the order of the circuit's name table
  std::vector<std::string> waveformSources;  // the user-waveform files' sources
  bool stateFileInUse = false;               // a state-variables file is in use
  bool forbidsFixedTimeStep = false;
  // The evaluator's component groups; null: asked of the document's
  // context through the variable menus.
  ComponentGroupSource componentGroups;

  bool SectionEnabled(int section) const {
    return section < 0 || section >= static_cast<int>(sections.size()) || sections[section].enabled;
  }
  // A part the lists take: not disabled, in an enabled section.
  bool PartTakesPart(const LimitsPartFact& part) const {
    return !part.disabled && SectionEnabled(part.section);
  }
};

using LimitsCircuitFactsSource = std::function<LimitsCircuitFacts(const CAnalysisLimitsDoc&)>;
void SetLimitsCircuitFactsSource(LimitsCircuitFactsSource source);  // null: read from the context
// The sections and node names of a context (nothing for null).
void ReadContextSectionsAndNodes(CThread* context, LimitsCircuitFacts& facts);
// The named components of a context, each with its enable state in the
// active section.
void ReadContextParts(CThread* context, LimitsCircuitFacts& facts);
// The top-level definitions of every section's definition table.
void ReadContextDefinitions(CThread* context, LimitsCircuitFacts& facts);
// The models the last generation bound, with their type's keyword.
void ReadContextModels(CThread* context, LimitsCircuitFacts& facts);
LimitsCircuitFacts CircuitFactsOf(const CAnalysisLimitsDoc& document);

// The group's menu as the evaluator gives it for the document's context.
ComponentGroupMenu EvaluatorComponentGroup(CThread* context, int group, int* nextId, bool build);

}  // namespace orvx
