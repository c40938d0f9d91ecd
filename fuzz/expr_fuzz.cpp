// Any text compiled as an expression and, when it compiles, evaluated: in
// the analysis modes and option masks of the program's callers (transient,
// AC, DC, stored waveforms, digital delays, digital nodes), over a small
// circuit of analog and digital nodes, a part and a user function. The first
// byte picks the mode; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/errors/fp_guard.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_circuit.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/evaluate.h"
#include "fuzz/fuzz_root.h"

namespace {

// Compiles one text against a small fixed circuit and runs the result once. CExpr puts its
// questions about nodes, parts and functions to FuzzCircuit and takes further names from a table
// of four doubles, then leaves its program in the header. RPNGetTotal runs from that header after
// the compiler is gone, so the circuit and the values are static and the addresses handed out
// outlive both steps.
class FuzzCircuit final : public orvx::IExprCircuit {
 public:
  int FindNodeNumber(std::string_view name, bool digital, int) override {
    // Digital and analog names are separate sets: OUT asked for as digital gives -1, and so does Q
    // asked for as analog.
    if (digital) return name == "Q" ? 5 : name == "D1" ? 6 : -1;
    if (name == "1") return 1;
    if (name == "2") return 2;
    if (name == "OUT") return 3;
    return -1;
  }
  int NodeCount(bool) override { return 7; }
  // Node 6 is the highest number FindNodeNumber returns, but eight slots exist, so 7 still has an
  // address and 8 or -1 gives null.
  double* NodeValueAddress(int node) override { return node >= 0 && node < 8 ? &nodes[node] : nullptr; }
  void* NodeStateAddress(int node) override { return node >= 0 && node < 8 ? states[node] : nullptr; }
  std::uint32_t FindPartDevice(std::string_view name, std::uint32_t) override { return name == "R1" ? 1 : 0; }
  orvx::ExprDefinition FindDefinition(std::string_view name, int) override {
    return name == "F2" ? DefinitionAt(0) : orvx::ExprDefinition{};
  }
  orvx::ExprDefinition DefinitionAt(int index) override {
    return index == 0 ? orvx::ExprDefinition{0, true, 2, "F2"} : orvx::ExprDefinition{};
  }
  // R1 between nodes 1 and 2, Q1 an NPN on nodes 1, 2, 3; both top level.
  bool FindPart(std::string_view name, int, orvx::ExprDevice* device) override {
    if (name != "R1" && name != "Q1") return false;
    const bool resistor = name == "R1";
    device->handle = resistor ? static_cast<void*>(&current) : static_cast<void*>(&complexValue);
    device->partName = std::string(name);
    device->componentType = resistor ? orvx::kPartResistor : orvx::kPartNpn;
    device->classBits = resistor ? 0x8001 : 0x10;
    device->family = resistor ? orvx::ExprFamily::kOther : orvx::ExprFamily::kBipolar;
    // Both arrays become 1, 2, 3, 0 for either part, so R1 carries a third node number as well.
    for (int i = 0; i < 4; ++i) device->nodes[i] = device->internal[i] = i < 3 ? i + 1 : 0;
    device->firstState = 0;
    return true;
  }
  bool TopLevelPart(int index, orvx::ExprPartEntry* entry) override {
    if (index > 1) return false;
    entry->name = index == 0 ? "R1" : "Q1";
    entry->active = true;
    return FindPart(entry->name, 1, &entry->device);
  }
  // Doubles, except what is read as a complex value.
  void* DeviceValue(const orvx::ExprDevice&, orvx::ExprValue kind, std::string_view, bool complex) override {
    // The result is untyped, so the storage must be as wide as the caller's read: a complex read
    // of the lone double would run past it. Power gets the complex value whatever the flag says.
    if (kind == orvx::ExprValue::kPower || (kind == orvx::ExprValue::kCurrent && complex))
      return &complexValue;
    return &current;
  }
  void* KitVariable(const orvx::ExprDevice&, std::string_view) override { return &current; }
  double nodes[8] = {0, 1, 2, 3, 0.5, 0, 0, 0};
  alignas(8) std::uint8_t states[8][8] = {};
  double current = 1e-3;
  orvx::ComplexValue complexValue{1e-3, 0};
};

struct Mode {
  int flags;
  int mask;
};
constexpr Mode kModes[] = {{0x1, 0x800},   {0x2, 0x800},   {0x4, 0x800},         {0x1, 0x80},   {0x1, 0x840},
                           {0x100, 0x800}, {0x400, 0x800}, {0x1 | 0x100, 0x840}, {0x80, 0x100}, {0x1, 0x880}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  if (size == 0) return 0;
  // The same byte also sets three switches below: 0x8B is 139, so row 9 is taken, degrees is 1,
  // and partPatterns and acType are 0.
  const Mode mode = kModes[data[0] % (sizeof kModes / sizeof kModes[0])];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  static FuzzCircuit circuit;
  static double values[4] = {1, 2, 3, 4};
  static ExprNameTable names{
      {"A", "B", "X", ""}, {~0u, ~0u, ~0u, ~0u}, {&values[0], &values[1], &values[2], &values[3]}};
  CRPNHeader header;
  header.degrees = (data[0] >> 7) & 1;
  int rc = 0;
  {
    CExpr compile(nullptr);
    compile.SetCircuit(&circuit);
    compile.Init(0, nullptr, text, &header, mode.flags, mode.mask);
    compile.quiet = true;
    compile.SetNameTable(&names);
    compile.partPatterns = (data[0] >> 6) & 1;
    compile.acType = (data[0] >> 5) & 1;
    rc = compile.setuprpn();
    compile.Reset();
  }
  // A text that does not compile is an ordinary outcome; the header is evaluated only after a zero
  // result.
  if (rc == 0) {
    ThreadRecord guard;
    ComplexValue value;
    RPNGetTotal(header, &guard, &value, nullptr);
  }
  return 0;
}
