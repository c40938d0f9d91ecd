#include "expr/compiler/expr_circuit.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {

void ExprReferenceList::AddPart(IExprCircuit& circuit, const DrawingItem* item) {
  if (!item || !circuit.PartOnSchematicPage(item)) return;
  entries.push_back({item, -1});
}

void ExprReferenceList::AddNode(IExprCircuit& circuit, int node) {
  int number = 0;
  if (!circuit.SchematicNodeNumber(node, &number)) return;
  entries.push_back({nullptr, number});
}

}  // namespace orvx
