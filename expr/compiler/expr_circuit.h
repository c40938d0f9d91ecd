// What a compile asks of the circuit and the run it is bound to: node names
// and their values, parts, definitions of the circuit, stored variables, the
// context's random generator. The circuit layer implements it for a
// simulation context; the headless default knows no circuit, so circuit
// names stay unknown and stored variables read a shared zero.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/math/random.h"
#include "expr/compiler/expr_devices.h"

namespace orvx {

class CThread;
struct DrawingItem;

class CRPNHeader;

// A definition of the circuit (a defined name or a user function).
struct ExprDefinition {
  int index = -1;  // -1: no definition of that name
  bool isFunction = false;
  int parameterCount = 0;
  std::string name;
};

class IExprCircuit {
 public:
  virtual ~IExprCircuit() = default;
  // Node number of a node name of the macro instance (1 is the top level);
  // -1 when there is none.
  virtual int FindNodeNumber(std::string_view /*name*/, bool /*digital*/, int /*macroIndex*/) { return -1; }
  // The highest node number of that kind (nodes are 1 to the count, 0 is ground).
  virtual int NodeCount(bool /*digital*/) { return 0; }
  // Entry of the node in the real solution vector; null when there is none.
  virtual double* NodeValueAddress(int /*node*/) { return nullptr; }
  // The node's digital state; null when there is none.
  virtual void* NodeStateAddress(int /*node*/) { return nullptr; }
  // Device-class bits of the part of that name (0 when there is no part
  // of that name among classMask; classMask 0 accepts any part).
  virtual uint32_t FindPartDevice(std::string_view name, uint32_t /*classMask*/) {
    ExprDevice device;
    return FindPart(name, 1, &device) && device.handle ? device.classBits : 0;
  }
  // Address of a stored variable of the symbol table (record number), kind
  // 4, 6 or 11 as the record says; null when the context has none.
  virtual void* VariableAddress(int /*record*/) { return nullptr; }
  // The same for a compile of an AC-type analysis (complex), where some
  // variables have values of their own.
  virtual void* VariableAddress(int record, bool /*complex*/) { return VariableAddress(record); }
  // A run is in progress on the context (symbols of feature bits 0x3 are
  // then refused).
  virtual bool RunInProgress() { return false; }
  // Definitions of the current section seen from the macro instance.
  virtual ExprDefinition FindDefinition(std::string_view /*name*/, int /*macroIndex*/) { return {}; }
  virtual ExprDefinition DefinitionAt(int /*index*/) { return {}; }
  // The part of that name seen from the macro instance; false when there is
  // none. *device describes its device (handle null when it has none).
  virtual bool FindPart(std::string_view /*name*/, int /*macroIndex*/, ExprDevice* /*device*/) {
    return false;
  }
  // Whether a part item lies on a schematic page (its place is that of a
  // drawing item of the top level).
  virtual bool PartOnSchematicPage(const DrawingItem* /*item*/) { return false; }
  // The number the schematic gives an internal node: the first analog
  // top-level name of the node read as a decimal number; false when the
  // node has no such name.
  virtual bool SchematicNodeNumber(int /*node*/, int* /*number*/) { return false; }
  // The top-level parts of the circuit document in list order; false past
  // the end (and when no document is attached).
  virtual bool TopLevelPart(int /*index*/, ExprPartEntry* /*entry*/) { return false; }
  // The parasitic sub-device of that component type (2, 3 or 4) of a
  // resistor, inductor or capacitor; `which` counts sub-devices of the type.
  virtual bool ParasiticDevice(const ExprDevice& /*owner*/, int /*componentType*/, int /*which*/,
                               ExprDevice* /*device*/) {
    return false;
  }
  // The devices bound to parts of the families one class bit searches, in
  // family order (including the parasitic sub-devices of that class); false
  // past the end.
  virtual bool DeviceOfClass(uint32_t /*classBit*/, int /*index*/, ExprDevice* /*device*/) { return false; }
  // The element of an animated part that carries the current a name asks
  // for ("SWITCH", "A", "B", "C", "AB", "CD", "R", "Y", "G", "LAMP", "IN",
  // "OUT").
  virtual bool PartElement(const ExprDevice& /*device*/, std::string_view /*element*/, ExprDevice* /*out*/) {
    return false;
  }
  // Address of a value the device record keeps (see ExprValue); the complex
  // value when complex is set and the value has one; null when it has none.
  virtual void* DeviceValue(const ExprDevice& /*device*/, ExprValue /*kind*/, std::string_view /*name*/,
                            bool /*complex*/) {
    return nullptr;
  }
  // Address of an operating-point variable of the compact-model kit; null
  // when the device's kit has none of that name.
  virtual void* KitVariable(const ExprDevice& /*device*/, std::string_view /*name*/) { return nullptr; }
  // Binds the branch of a meter's measuring element into the device (the
  // real, or with ac the complex, solution entry).
  virtual void BindMeterCurrent(const ExprDevice& /*device*/, bool /*ac*/) {}
  // Marks the device, its family and the context with an expression's
  // needs mask, so the engine keeps the value the expression reads.
  virtual void MarkNeeds(const ExprDevice& /*device*/, uint64_t /*mask*/) {}
  // The name of a node number.
  virtual std::string NodeName(int node) { return std::to_string(node); }
  // The run has a solution vector to read.
  virtual bool HasSolution() { return true; }
  // Address of the sweep start of the run (run start time, first frequency
  // or DC sweep start; alternate: the start RMS and AVG take); null when
  // there is none.
  virtual void* SweepStartAddress(bool /*alternate*/) { return nullptr; }
  // Index of a measurement or curve of the plot document by name; -1 none.
  virtual int FindRunDataName(std::string_view /*name*/) { return -1; }
  // Waveform index of the plotted curve with that text; -1 none.
  virtual int FindCurve(std::string_view /*text*/) { return -1; }
  // Rewrites the compiled expression `branch` into its derivative with
  // respect to the variable at `variable`; 0, or a result code with the
  // message in *error. Only the device layer can differentiate.
  virtual int Differentiate(CRPNHeader& /*branch*/, const void* /*variable*/, std::string* error) {
    *error = "Symbolic derivatives are not available.";
    return 15060;
  }
  // The branch of the zero-volt source that carries the current of pin
  // `pin` (0 the first; of a transistor, its terminal position in
  // ExprDevice::nodes) of a device of the circuit. In the insertion pass
  // (insert) a missing one is put in series with the pin on a new node of
  // `part` named with the suffix, running from the pin's old node to the new
  // one when fromOldNode is set; outside it a missing probe gives 0. -1 when
  // the device cannot have one.
  virtual int InsertCurrentProbe(DrawingItem* /*part*/, void* /*device*/, int /*pin*/, bool /*fromOldNode*/,
                                 std::string_view /*suffix*/, bool /*insert*/) {
    return -1;
  }
  // A reserved word of the netlist language (never bound as a free name).
  virtual bool IsReservedWord(std::string_view /*name*/) { return false; }
  // The context's random generator (UNIF, GAUSS and the like draw at
  // compile time).
  virtual RandomContext& Random() { return random_; }

 private:
  RandomContext random_;
};

// The headless default: no circuit.
IExprCircuit& NoCircuit();

// The circuit a compile bound to a simulation context sees. The engine
// registers the lookup; without one, or for no context, it is NoCircuit().
void SetExprCircuitLookup(IExprCircuit* (*lookup)(CThread*));
IExprCircuit& CircuitOfContext(CThread* thread);

}  // namespace orvx
