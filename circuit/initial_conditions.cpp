#include "circuit/initial_conditions.h"

#include <cctype>
#include <cstring>
#include <new>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "core/mem/mem.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "expr/eval/digital_expressions.h"

namespace orvx {

namespace {

NodeConditionEnvironment& EnvironmentInstance() {
  static NodeConditionEnvironment environment;
  return environment;
}

constexpr int kRowTransformer = 10;
constexpr int kRowRelay = 144;
constexpr int kRowMotor = 145;

// A circuit place is what the report host receives as a source position.
const SourcePos* AsSourcePos(const PlaceRecord& place) { return reinterpret_cast<const SourcePos*>(&place); }

struct Token {
  std::string text;
  std::size_t start, end;  // span in the statement
};

// Words, and "(", ")", ",", "=", "{", "}" as tokens of their own.
std::vector<Token> Split(const std::string& s) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    if (std::strchr("(),={}", c)) {
      tokens.push_back({std::string(1, static_cast<char>(c)), i, i + 1});
      ++i;
      continue;
    }
    std::size_t start = i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && !std::strchr("(),={}", s[i]))
      ++i;
    tokens.push_back({s.substr(start, i - start), start, i});
  }
  return tokens;
}

bool EndsWith(const std::string& s, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

const ComponentItem* FindPart(const CCirThread& circuit, const std::string& name, int instance) {
  return circuit.FindPartByName(name.c_str(), instance);
}

int TypeOf(const ComponentItem* part) { return part && part->definition ? part->definition->type : 0; }

std::int32_t NodeOf(const ComponentItem* part, int pin) {
  return (part && part->nodes && pin < part->nodeCount) ? part->nodes[pin] : 0;
}

// The part and winding an "I" item names; false when it names none.
bool FindWinding(const CCirThread& circuit, const std::string& name, int instance, NodeCondition* out) {
  if (const ComponentItem* part = FindPart(circuit, name, instance); part && TypeOf(part) == kRowInductor) {
    out->part = part;
    out->winding = kWindingInductor;
    return true;
  }
  const char* suffixes[] = {".LP", ".LS", ".L"};
  for (const char* suffix : suffixes) {
    if (!EndsWith(name, suffix)) continue;
    const ComponentItem* part =
        FindPart(circuit, name.substr(0, name.size() - std::strlen(suffix)), instance);
    if (!part) return false;
    const int type = TypeOf(part);
    if (std::strcmp(suffix, ".L") != 0) {
      if (type != kRowTransformer) return false;
      out->winding = suffix[2] == 'P' ? kWindingPrimary : kWindingSecondary;
    } else {
      const NodeConditionEnvironment& env = NodeConditionEnvironment::Get();
      bool coil =
          type == kRowRelay || type == kRowMotor || (env.holdsInductor && env.holdsInductor(part, "L"));
      if (!coil) return false;
      out->winding = kWindingInductor;
    }
    out->part = part;
    return true;
  }
  return false;
}

CMDIView* ViewOf(const CCirThread& circuit) { return circuit.document ? circuit.document->view : nullptr; }

}  // namespace

NodeConditionEnvironment& NodeConditionEnvironment::Get() { return EnvironmentInstance(); }
void NodeConditionEnvironment::Reset() { EnvironmentInstance() = NodeConditionEnvironment{}; }

int NodeConditionList::RecordNodeCondition(const char* text, const PlaceRecord& place) {
  try {
    NodeConditionStatement statement{place, text ? text : ""};
    for (char& c : statement.text) {
      if (c == '\r' || c == '\n') c = ' ';
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    statements.push_back(std::move(statement));
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

void NodeConditionList::FreeNodeConditionStatements() {
  statements.clear();
  statements.shrink_to_fit();
}

int NodeConditionList::ResolveNodeConditions(CCirThread& circuit, CThread* evaluationContext,
                                             std::span<const DeviceInitialValue> devices) {
  conditions.clear();
  icsPresent = nodeSetsPresent = false;
  const NodeConditionEnvironment& env = NodeConditionEnvironment::Get();
  try {
    for (const NodeConditionStatement& statement : statements) {
      const std::string& text = statement.text;
      const PlaceRecord& place = statement.place;
      const std::vector<Token> t = Split(text);
      auto at = [&](std::size_t i) -> const std::string& {
        static const std::string empty;
        return i < t.size() ? t[i].text : empty;
      };
      auto fail = [&](auto&&... args) {
        if (env.showPlace) env.showPlace(place);
        ReportMessage(nullptr, 0, args...);
        return kErrAlreadyReported;
      };
      const bool nodeSet = at(0) == ".NODESET";
      const int origin = nodeSet ? kOriginNodeSet : kOriginIc;
      (nodeSet ? nodeSetsPresent : icsPresent) = true;

      std::size_t i = 1;
      while (i < t.size()) {
        const std::string& letter = at(i);
        if (letter != "V" && letter != "I" && letter != "D") break;
        NodeCondition c;
        c.kind = letter[0];
        c.origin = origin;
        if (at(++i) != "(")
          return fail("dLtE", ViewOf(circuit), place.macroInstance, text.c_str(), kMsgIcExpected, "(");
        ++i;
        const std::string first = at(i) == ")" ? std::string() : at(i++);
        if (c.kind == 'I') {
          if (!FindWinding(circuit, first, place.macroInstance, &c))
            return fail("dWtE", ViewOf(circuit), AsSourcePos(place), first.c_str(), kMsgIcNoInductor);
          // A transformer's primary lies between its pins 3 and 4, its
          // secondary between pins 1 and 2, as generation makes them.
          c.firstNode = NodeOf(c.part, c.winding == kWindingPrimary ? 2 : 0);
          c.secondNode = NodeOf(c.part, c.winding == kWindingPrimary ? 3 : 1);
        } else {
          const int nodeClass = c.kind == 'V' ? kNodeClassAnalog : kNodeClassDigital;
          std::string name = first;
          for (int k = 0; k < (c.kind == 'V' ? 2 : 1); ++k) {
            int node = circuit.FindNodeNumber(name.c_str(), place.macroInstance, nodeClass);
            if (node < 0)
              return fail("dWtME", ViewOf(circuit), AsSourcePos(place), text.c_str(), "Node:", name.c_str(),
                          kMsgIcNoNode, "not found");
            (k == 0 ? c.firstNode : c.secondNode) = node;
            if (k == 1 || c.kind != 'V' || at(i) != ",") break;
            ++i;
            name = at(i) == ")" ? std::string() : at(i++);
          }
        }
        if (at(i) != ")")
          return fail("dLtE", ViewOf(circuit), place.macroInstance, text.c_str(), kMsgIcExpected, ")");
        ++i;
        if (at(i) == "=") ++i;

        if (c.kind == 'D') {
          std::string token = at(i);
          if (i < t.size()) ++i;
          const char* p = token.c_str();
          if (*p == '\'') ++p;
          int state =
              (std::strlen(p) == 1 || (std::strlen(p) == 2 && p[1] == '\'')) ? DigitalStateFromChar(*p) : -1;
          if (state < 0)
            return fail("dWE", ViewOf(circuit), AsSourcePos(place), kMsgIcBadState, token.c_str());
          c.state = static_cast<std::int16_t>(state);
        } else {
          std::string value;
          if (at(i) == "{") {
            // The expression runs to the balancing brace.
            std::size_t open = i, depth = 0;
            for (; i < t.size(); ++i) {
              if (t[i].text == "{") ++depth;
              if (t[i].text == "}" && --depth == 0) break;
            }
            std::size_t from = t[open].end, to = i < t.size() ? t[i].start : text.size();
            value = text.substr(from, to - from);
            value.erase(0, value.find_first_not_of(' '));
            value.erase(value.find_last_not_of(' ') + 1);
            if (i < t.size()) ++i;
          } else if (i < t.size() && at(i) != ",") {
            value = at(i++);
          }
          std::string error;
          c.value[0] = value.empty() ? 0
                                     : EvaluateTextInContext(value.c_str(), &error, evaluationContext,
                                                             place.section, 1, 0);
          if (value.empty() || !error.empty())
            return fail("dWE", ViewOf(circuit), AsSourcePos(place), kMsgIcBadValue,
                        value.empty() ? "nothing" : value.c_str());
        }

        // A later statement for the same nodes or winding replaces an earlier
        // one, but a node set never replaces an initial condition.
        NodeCondition* existing = nullptr;
        for (NodeCondition& old : conditions) {
          bool same = old.kind == c.kind &&
                      (c.kind == 'I' ? (old.part == c.part && old.winding == c.winding)
                                     : (old.firstNode == c.firstNode && old.secondNode == c.secondNode));
          if (same) {
            existing = &old;
            break;
          }
        }
        if (!existing)
          conditions.push_back(c);
        else if (!(existing->origin == kOriginIc && c.origin == kOriginNodeSet))
          *existing = c;
        if (at(i) == ",") ++i;
      }
      if (i < t.size()) return fail("dtE", ViewOf(circuit), text.c_str(), kMsgIcTrailingTokens);
    }
    for (const DeviceInitialValue& d : devices) {
      NodeCondition c;
      c.kind = d.kind;
      c.value[0] = d.value;
      c.firstNode = d.firstNode;
      c.secondNode = d.secondNode;
      c.part = d.part;
      c.device = d.device;
      c.origin = kOriginIc;
      conditions.push_back(c);
      icsPresent = true;
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

int NodeConditionList::AllocNodeConditionElements(const std::function<double*(int, int, int*)>& allocate) {
  int first = 0;
  for (NodeCondition& c : conditions) {
    if (c.kind != 'V') continue;
    const int a = c.firstNode, b = c.secondNode;
    const int pairs[4][2] = {{a, a}, {b, b}, {a, b}, {b, a}};
    for (int k = 0; k < 4; ++k) {
      int rc = 0;
      c.elements[k] =
          (pairs[k][0] == 0 || pairs[k][1] == 0) ? nullptr : allocate(pairs[k][0], pairs[k][1], &rc);
      if (rc && !first) first = rc;
    }
  }
  return first;
}

bool NodeConditionList::Active(const ConditionStampState& s) const {
  if (s.forced) return true;
  const bool nodeSetsUsable = nodeSetsPresent && (s.dcSweep || !s.hasInitialTransientSolution);
  return s.operatingPointInit && ((icsPresent && !s.icsSwitchedOff) || (nodeSetsUsable && s.nodeSetPhase));
}

void NodeConditionList::StampNodeConditions(const ConditionStampState& state, double* rhs,
                                            DigitalNodeStates* digital) {
  const bool active = Active(state);
  for (NodeCondition& c : conditions) {
    switch (c.kind) {
      case 'V': {
        const double g = active ? kConditionConductance : kIdleConductance;
        if (active && rhs) {
          rhs[c.firstNode] += kConditionConductance * c.value[0];
          rhs[c.secondNode] -= kConditionConductance * c.value[0];
        }
        const double signs[4] = {g, g, -g, -g};
        for (int k = 0; k < 4; ++k)
          if (c.elements[k]) *c.elements[k] += signs[k];
        break;
      }
      case 'I':
        if (active && rhs) {
          rhs[c.firstNode] -= c.value[0];
          rhs[c.secondNode] += c.value[0];
        }
        break;
      case 'D':
        if (!digital || c.firstNode <= 0 || c.firstNode >= digital->count) break;
        if (active) {
          for (std::int32_t* states : digital->states)
            if (states) states[c.firstNode] = c.state | kForcedStrength;
          if (digital->forced) digital->forced[c.firstNode] = 1;
        } else if (digital->forced) {
          digital->forced[c.firstNode] = 0;
        }
        break;
      default:
        break;
    }
  }
}

void NodeConditionList::ApplyInitialConditions(bool initializing, bool transientAcOrStability,
                                               DigitalNodeStates* digital,
                                               const std::function<void(const NodeCondition&)>& setCurrent,
                                               double* stateVector) {
  if (!((initializing && nodeSetsPresent) || (icsPresent && transientAcOrStability))) return;
  for (const NodeCondition& c : conditions) {
    if (c.kind == 'D' && digital && c.firstNode > 0 && c.firstNode < digital->count) {
      for (std::int32_t* states : digital->states)
        if (states) states[c.firstNode] = c.state | kForcedStrength;
      if (digital->forced) digital->forced[c.firstNode] = 1;
    }
    if (c.kind == 'I' && c.device && setCurrent) setCurrent(c);
  }
  if (stateVector) stateVector[0] = 0;
}

}  // namespace orvx
