// What a compile bound to a simulation context sees of it, apart from the
// context itself: a compile of the device layer (a derivative's text) makes
// one of these without reaching the context's fields.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expr/compiler/expr_circuit.h"

namespace orvx {

class CDevice;
class CThread;
struct DrawingItem;

// The symbolic derivative the device layer registers: out becomes the
// derivative of expression with respect to the variable at that address;
// 0 or its result code (870, 10591, 15002).
using SymbolicDerivativeRoutine = int (*)(CThread* context, const CRPNHeader& expression, CRPNHeader& out,
                                          const void* variable);
void RegisterSymbolicDerivative(SymbolicDerivativeRoutine routine);

// What a compile bound to a context learns from the context itself: the
// addresses of its stored variables. Names of the circuit (nodes, parts,
// definitions) are the generated circuit's, which derives from this.
class CThreadExprCircuit : public IExprCircuit {
 public:
  explicit CThreadExprCircuit(CThread& thread) : thread_(thread) {}
  void* VariableAddress(int record) override { return VariableAddress(record, false); }
  void* VariableAddress(int record, bool complex) override;
  RandomContext& Random() override;
  // Node names of the generated circuit (analog or digital) and the node
  // counts, so curve expressions such as V(OUT) find their nodes.
  int FindNodeNumber(std::string_view name, bool digital, int macroIndex) override;
  int NodeCount(bool digital) override;
  int InsertCurrentProbe(DrawingItem* part, void* device, int pin, bool fromOldNode, std::string_view suffix,
                         bool insert) override;
  // Parts and their devices as the generated circuit holds them: the main
  // device of the part (not an auxiliary one), its terminals, branch, state
  // block and the value fields its record keeps.
  double* NodeValueAddress(int node) override;
  void* NodeStateAddress(int node) override;
  bool HasSolution() override;
  bool FindPart(std::string_view name, int macroIndex, ExprDevice* device) override;
  bool PartOnSchematicPage(const DrawingItem* item) override;
  bool SchematicNodeNumber(int node, int* number) override;
  bool TopLevelPart(int index, ExprPartEntry* entry) override;
  bool ParasiticDevice(const ExprDevice& owner, int componentType, int which, ExprDevice* device) override;
  bool DeviceOfClass(uint32_t classBit, int index, ExprDevice* device) override;
  void* DeviceValue(const ExprDevice& device, ExprValue kind, std::string_view name, bool complex) override;
  void MarkNeeds(const ExprDevice& device, uint64_t mask) override;
  // The .ARRAY and .VAR records of the current section.
  ExprDefinition FindDefinition(std::string_view name, int macroIndex) override;
  ExprDefinition DefinitionAt(int index) override;
  int Differentiate(CRPNHeader& branch, const void* variable, std::string* error) override;
  CThread& Thread() { return thread_; }

 private:
  // The top-level parts in list order with their main devices (null for
  // none), made again whenever the first is asked for: every caller walks
  // them from the first up, and finding each one by walking the items to it
  // and every family for its device took minutes for 200,000 parts.
  void CollectTopLevelParts();
  CThread& thread_;
  std::mutex topLevelLock_;
  std::vector<std::pair<DrawingItem*, CDevice*>> topLevel_;
};

}  // namespace orvx
