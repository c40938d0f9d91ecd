// Curve references in compiled expressions: a part of an expression that
// is literally a plotted curve's X or Y expression becomes one node that
// names the curve's stored column, so whole-curve functions read stored
// points instead of evaluating the expression again.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/expr_plot.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {

namespace {

constexpr int kErrRunTimeVariable = 13781;
constexpr std::uint64_t kHasRunningState = 1ULL << 21;

// Kinds whose operands are not compared when a curve's nodes are matched:
// their running state or random draws differ from one compile to the next.
bool OperandIgnored(int op) {
  switch (op) {
    case 38:
    case 39:
    case 43:
    case 44:
    case 45:
    case 46:
    case 179:
    case 180:
    case 181:
    case 185:
    case 605:
    case 606:
    case 607:
      return true;
    default:
      return false;
  }
}

bool SameOperand(const RPNNode& a, const RPNNode& b) {
  if (a.op == kOpStoredWaveformAt || a.op == kOpStoredWaveformAtAt) return a.index == b.index;
  return a.value.re == b.value.re && a.value.im == b.value.im && a.address == b.address && a.index == b.index;
}

int CountNodes(const CRPNHeader& h) {
  int n = 0;
  for (const RPNNode* node = h.first; node; node = node->next) ++n;
  return n;
}

// The curve's nodes equal the nodes from `at` on; *end receives the last
// node of the match.
bool MatchesAt(const RPNNode* at, const CRPNHeader& curve, RPNNode** end) {
  const RPNNode* mine = at;
  const RPNNode* last = nullptr;
  for (const RPNNode* theirs = curve.first; theirs; theirs = theirs->next, mine = mine->next) {
    if (!mine || mine->op != theirs->op) return false;
    if (!OperandIgnored(mine->op) && !SameOperand(*mine, *theirs)) return false;
    last = mine;
  }
  if (!last) return false;
  *end = const_cast<RPNNode*>(last);
  return true;
}

struct Candidate {
  int curve;
  int axis;
  int nodes;
  CRPNHeader* expression;
};

}  // namespace

void CRPNHeader::ResetState(std::vector<ComplexValue>* operandsOut) {
  const bool stateful = (featureFlags & kHasRunningState) != 0;
  if (!stateful && !operandsOut) return;
  for (RPNNode* n = first; n; n = n->next) {
    if (operandsOut) operandsOut->push_back(n->value);
    if (!stateful || !n->state) continue;
    switch (n->op) {
      case 38:
      case 44:
      case 605:
      case 606:
        std::memset(n->state, 0, 4 * sizeof(double));
        break;
      case 39:
        std::memset(n->state, 0, 4 * sizeof(double) + 3 * sizeof(std::int64_t));
        break;
      case 43:
      case 45:
      case 46:
        std::memset(n->state, 0, 12 * sizeof(double));  // a SUM's start flag after them stays
        break;
      case 185: {
        auto* s = static_cast<LastRunningState*>(n->state);
        if (s->ring) std::fill(s->ring, s->ring + s->size, ComplexValue{});
        break;
      }
      case 607: {
        // Both tables go: the next point starts a new history.
        auto* s = static_cast<DelayRunningState*>(n->state);
        std::free(s->first);
        std::free(s->second);
        s->first = s->second = nullptr;
        break;
      }
      default:
        break;
    }
  }
}

int CRPNHeader::CheckRunTimeVariables(std::string* nameOut) const {
  const RPNNode* n = FindRunTimeOperand(*this);
  if (!n) return 0;
  if (nameOut) *nameOut = n->text;
  return kErrRunTimeVariable;
}

bool CRPNHeader::EqualsCurveExpression(IExprPlot& document, int curve, int axis) {
  CRPNHeader* other = document.CurveExpression(curve, axis);
  if (!other || other == this) return other == this;
  ResetState();
  other->ResetState();
  if (CountNodes(*this) != CountNodes(*other)) return false;
  for (const RPNNode *a = first, *b = other->first; b; a = a->next, b = b->next) {
    if (!a || a->op != b->op) return false;
    if (a->op == 179 || a->op == 180 || a->op == 181) continue;
    if (!SameOperand(*a, *b) && !str_equal_nocase(a->text, b->text)) return false;
  }
  return true;
}

int CRPNHeader::ReplaceCurveReferences(IExprPlot& document, int kind, std::string* errorText, int group,
                                       int curve) {
  try {
    const int count = document.CurveCount();
    if (count > 0) {
      ResetState();
      std::vector<Candidate> candidates;
      for (int i = 0; i < count; ++i)
        for (int axis = 0; axis < 2; ++axis) {
          CRPNHeader* e = document.CurveExpression(i, axis);
          if (!e || e == this || !e->first) continue;
          e->ResetState();
          candidates.push_back({i, axis, CountNodes(*e), e});
        }
      std::stable_sort(candidates.begin(), candidates.end(),
                       [](const Candidate& a, const Candidate& b) { return a.nodes > b.nodes; });
      std::vector<const Candidate*> restricted;
      if (group >= 0)
        for (const Candidate& c : candidates)
          if (document.Curve(c.curve).page == group && (curve == -1 || c.curve == curve))
            restricted.push_back(&c);
      std::vector<const Candidate*> all;
      for (const Candidate& c : candidates) all.push_back(&c);

      for (RPNNode* node = first; node; node = node->next) {
        const Candidate* match = nullptr;
        RPNNode* end = nullptr;
        for (const std::vector<const Candidate*>* pass : {&restricted, &all}) {
          for (const Candidate* c : *pass)
            if (MatchesAt(node, *c->expression, &end)) {
              match = c;
              break;
            }
          if (match) break;
        }
        if (!match) continue;
        while (end != node) end = RemoveNode(end);
        FreeRunningState(node);
        const ExprCurveText texts = document.Curve(match->curve);
        node->op = kind;
        node->pushes = 1;
        node->value = {};
        node->address = nullptr;
        node->index = match->curve * 2 + match->axis;
        node->text = match->axis ? texts.y : texts.x;
      }
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return CheckRunTimeVariables(errorText);
}

}  // namespace orvx
