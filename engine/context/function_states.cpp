// Function state carried between runs: saved at the end of each run's
// thread body, given back at the start of the next run's.
#include "engine/context/function_states.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/errors/result_codes.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/run_services.h"

namespace orvx {

namespace {

// The DELAY tables' first element holds the entry count, the search
// position and the capacity (see the evaluator).
struct DelayTableHeader {
  std::int32_t count, position, capacity, unused;
};
// The header overlays exactly one table element, so copying a table's full capacity of elements
// carries the count, search position and capacity along with the data.
static_assert(sizeof(DelayTableHeader) == sizeof(ComplexValue));

// The capacity read from the first table stands for both. A missing table or a capacity of zero or
// less gives 0, which callers treat as nothing to copy.
int DelayCapacity(const DelayRunningState& s) {
  if (!s.first || !s.second) return 0;
  DelayTableHeader h;
  std::memcpy(&h, s.first, sizeof h);
  return h.capacity > 0 ? h.capacity : 0;
}

// One expression the states are kept for: its compiled form, row and text.
struct KeptExpression {
  // The header and text pointers are borrowed from the plot document, so a list is good only while
  // its curves and measurements stay unchanged.
  CRPNHeader* header;
  int rowId;
  const std::string* text;
};

// The expressions of the context in the order of saving: each curve's X
// then Y expression of the context's record, then the measurements.
std::vector<KeptExpression> KeptExpressions(CG2DDoc& plot, const CThread& context) {
  std::vector<KeptExpression> list;
  const int index = context.contextIndex;
  for (PlotWaveform& curve : plot.Records()) {
    PlotWaveformContext* c = curve.ContextRecord(index);
    if (!c) continue;
    if (c->x) list.push_back({c->x.get(), curve.rowId, &curve.expressionText[0]});
    if (c->y) list.push_back({c->y.get(), curve.rowId, &curve.expressionText[1]});
  }
  std::vector<MeasureStatement>& measures = plot.measures.statements;
  for (std::size_t m = 0; m < measures.size(); ++m) {
    MeasureSlots& slots = measures[m].expressionSlots;
    // The sign test must come before the cast: a negative index turned into size_t would be a huge
    // number, not a rejected one.
    if (measures[m].expression.empty() || index < 0 || static_cast<std::size_t>(index) >= slots.size()) continue;
    if (slots[static_cast<std::size_t>(index)])
      list.push_back({slots[static_cast<std::size_t>(index)].get(), static_cast<int>(m), &measures[m].expression});
  }
  return list;
}

// Saving and restoring both apply this test, so an expression without the running-state flag
// neither yields records nor receives any.
bool Visited(const CRPNHeader& h) { return (h.featureFlags & kFeatureRunningState) != 0; }

// Only the plot document's own array follows "StateVar"; DC runs keep none.
bool CarriesStates(const CG2DDoc& plot) {
  return plot.analysisKind != kAnalysisDC &&
         (plot.stateVariableMode == kStatesLeave || plot.stateVariableMode == kStatesRetrace);
}

}  // namespace

bool KeepsFunctionState(int op) {
  switch (op) {
    case kOpPh:
    case kOpGd:
    case kOpSum:
    case kOpDel:
    case kOpRms:
    case kOpAvg:
    case kOpLast:
    case kOpMinr:
    case kOpMaxr:
    case kOpDelay:
      return true;
    default:
      return false;
  }
}

// The result is the length of a raw copy into or out of the record's state buffer. SUM is the
// largest at 6 * 16 + 8 = 104 bytes, exactly kFunctionStateBytes, so a larger state needs a larger
// buffer too.
int FunctionStateBytes(int op) {
  switch (op) {
    case kOpPh:
    case kOpDel:
    case kOpMinr:
    case kOpMaxr:
      return 2 * 16;
    case kOpGd:
      return 3 * 16 + 8;
    case kOpSum:
      return 6 * 16 + 8;
    case kOpRms:
    case kOpAvg:
      return 6 * 16;
    default:
      return 0;
  }
}

int FunctionStateRecord::SaveFromNode(const RPNNode& node) {
  if (!node.state) return kOk;
  try {
    if (node.op == kOpLast) {
      const auto* s = static_cast<const LastRunningState*>(node.state);
      size = s->size;
      head = s->head;
      filled = s->filled;
      // A null ring gives an empty range whatever its size says, and the restore then leaves the
      // node alone.
      first.assign(s->ring, s->ring + (s->ring ? s->size : 0));
    } else if (node.op == kOpDelay) {
      const auto* s = static_cast<const DelayRunningState*>(node.state);
      const int capacity = DelayCapacity(*s);
      const auto* times = static_cast<const ComplexValue*>(s->first);
      const auto* values = static_cast<const ComplexValue*>(s->second);
      first.assign(times, times + capacity);
      second.assign(values, values + capacity);
    } else {
      std::memcpy(state, node.state, static_cast<std::size_t>(FunctionStateBytes(node.op)));
    }
  } catch (const std::bad_alloc&) {
    // The second table's copy can fail after the first succeeded. Clearing both leaves no record
    // with only one of them.
    first.clear();
    second.clear();
    return kErrOutOfMemory;
  }
  return kOk;
}

int FunctionStateRecord::RestoreToNode(RPNNode& node) const {
  if (!node.state || node.op != opcode) return kOk;
  if (node.op == kOpLast) {
    // The ring's length is fixed by the compiled count: a record of another
    // length (the count's value changed) would index outside it.
    auto* s = static_cast<LastRunningState*>(node.state);
    if (s->size != size || !s->ring || first.size() != static_cast<std::size_t>(size)) return kOk;
    std::memcpy(s->ring, first.data(), first.size() * sizeof(ComplexValue));
    s->head = head;
    s->filled = filled;
    return kOk;
  }
  if (node.op == kOpDelay) {
    auto* s = static_cast<DelayRunningState*>(node.state);
    void* times = nullptr;
    void* values = nullptr;
    // Both new tables are made and filled before the node's old ones are released, so running out
    // of memory leaves the node as it was. The first table's size serves for both because saving
    // copies the same capacity from each.
    if (!first.empty()) {
      const std::size_t bytes = first.size() * sizeof(ComplexValue);
      times = std::malloc(bytes);
      values = std::malloc(bytes);
      if (!times || !values) {
        std::free(times);
        std::free(values);
        return kErrOutOfMemory;
      }
      std::memcpy(times, first.data(), bytes);
      std::memcpy(values, second.data(), bytes);
    }
    // The node owns its tables as malloc blocks, hence malloc above and free here. An empty record
    // leaves the node with null tables.
    std::free(s->first);
    std::free(s->second);
    s->first = times;
    s->second = values;
    return kOk;
  }
  std::memcpy(node.state, state, static_cast<std::size_t>(FunctionStateBytes(node.op)));
  return kOk;
}

void CG2DDoc::FreeFunctionStates(std::vector<FunctionStateRecord>* states) {
  // Swapping with a temporary gives the memory back, which clear() would not. A null argument
  // means the document's own array.
  std::vector<FunctionStateRecord>().swap(states ? *states : functionStates);
}

void CG2DDoc::SaveFunctionStates(CThread* context, std::vector<FunctionStateRecord>* target) {
  if (!context) return;
  if (!target) {
    // Leaving before the array is freed means that a DC run, for example, keeps the states an
    // earlier run saved in the document.
    if (!CarriesStates(*this)) return;
    target = &functionStates;
  }
  FreeFunctionStates(target);
  const std::vector<KeptExpression> expressions = KeptExpressions(*this, *context);
  // Counting first lets the records be reserved in one allocation. With nothing to keep, the
  // target stays empty, as it was freed above.
  std::size_t count = 0;
  for (const KeptExpression& e : expressions)
    if (Visited(*e.header))
      for (RPNNode* n = e.header->first; n; n = n->next) count += KeepsFunctionState(n->op) ? 1 : 0;
  if (count == 0) return;
  try {
    target->reserve(count);
    for (const KeptExpression& e : expressions) {
      if (!Visited(*e.header)) continue;
      // The position counts every node, not just those that keep state: a DEL third in the list
      // gets position 2 even if the two before it keep none.
      int position = 0;
      for (RPNNode* n = e.header->first; n; n = n->next, ++position) {
        if (!KeepsFunctionState(n->op)) continue;
        FunctionStateRecord& r = target->emplace_back();
        r.opcode = n->op;
        r.position = position;
        r.rowId = e.rowId;
        r.text = *e.text;
        // An array that cannot be copied leaves its node fresh next run.
        if (r.SaveFromNode(*n) != kOk) target->pop_back();
      }
    }
  } catch (const std::bad_alloc&) {
    FreeFunctionStates(target);  // nothing is carried
  }
}

void CG2DDoc::RestoreFunctionStates(CThread* context, const std::vector<FunctionStateRecord>* source) {
  if (!context) return;
  if (!source) {
    if (!CarriesStates(*this)) return;
    source = &functionStates;
  }
  if (source->empty()) return;
  for (const KeptExpression& e : KeptExpressions(*this, *context)) {
    if (!Visited(*e.header)) continue;
    for (const FunctionStateRecord& r : *source) {
      // A measurement's row id is its index in the measurement list and may equal a curve's row
      // id, so the text must match as well.
      if (r.rowId != e.rowId || r.text != *e.text) continue;
      RPNNode* n = e.header->first;
      // The walk ends at null when the list is shorter than the saved position, and the record is
      // then passed over.
      for (int i = 0; n && i < r.position; ++i) n = n->next;
      // The result is not checked: a DELAY whose tables could not be allocated keeps its present
      // state, and the remaining records are still restored.
      if (n && n->op == r.opcode) r.RestoreToNode(*n);
    }
  }
}

}  // namespace orvx
