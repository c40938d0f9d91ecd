// Circuit variables in expressions: V, I, Z and G of parts and of node
// pairs, and the device quantities of parts (charges, capacitances, flux,
// inductance, resistance, core fields, power and energy). The lexer leaves
// "(" and the argument for a circuit call; the resolvers here find the part
// or the device and replace those tokens by operands the evaluator reads at
// every point: an address, a solution or state index, or a short sequence
// such as (V(a)-V(b)) or (V(x)/I(x)). All of it happens once, at compile
// time.
#include <algorithm>
#include <cstring>

#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/device_tables.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/expr_symbol.h"

namespace orvx {
namespace {

// These values are compared with CallContext::opcode in ResolveCircuitCall and its helpers, and
// the core ones are also pushed as token opcodes, so they must agree with the opcodes that the
// calls carry.
constexpr int kOpBField = 17;
constexpr int kOpHField = 18;
constexpr int kOpCharge = 19;
constexpr int kOpCapacitance = 20;
constexpr int kOpFlux = 21;
constexpr int kOpInductance = 22;
constexpr int kOpResistance = 23;
constexpr int kOpPower = 24;
constexpr int kOpEnergy = 25;
constexpr int kOpImpedance = 26;
constexpr int kOpConductance = 30;
constexpr int kOpBFieldSi = 190;
constexpr int kOpHFieldSi = 191;
constexpr int kOpCoreFirst = 560;  // M, MANL, MAN, ML, HL, DMDH, HI, HIL
constexpr int kOpCoreLast = 567;
constexpr int kOpCurrent = 16;
// FindPartDevice treats this mask as a special case and accepts a device without looking at its
// class bits, so even a device with no class bit set passes. In FindDeviceBetweenNodes it simply
// has every bit set, so each class in the search list is scanned.
constexpr uint32_t kAnyClass = 0xffffffffu;
// Kept apart from -1, because a device's own branch index may be negative. EmitCurrentOperand
// tests for -2 exactly, so a branch of -1 still counts as a branch and still gets an operand,
// while -2 without an address gets none.
constexpr int kNoBranch = -2;

// The magnetic field opcodes come in two separate pairs, 17/18 and 190/191, and the rest form the
// closed range 560 to 567. A new core quantity must fall in that range or be named here, or
// ResolveCircuitCall will send it to its switch instead of reading the core state.
bool IsCoreOpcode(int opcode) {
  return opcode == kOpBField || opcode == kOpHField || opcode == kOpBFieldSi || opcode == kOpHFieldSi ||
         (opcode >= kOpCoreFirst && opcode <= kOpCoreLast);
}

// ---- The terminal table ------------------------------------------------------

// What a voltage name denotes: pin a against pin b (-1: ground), or a value
// of the device; internal is the internal node behind a single pin.
struct TerminalMatch {
  bool found = false;
  int a = -1;
  int b = -1;
  // Stays -1 for a pair such as VBE. CurrentProbePin relies on that to refuse a current name that
  // does not belong to one terminal.
  int pin = -1;  // the external pin of a single-terminal name
  // When set, a and b mean nothing and EmitPartVoltage asks the device for the voltage by name
  // instead of subtracting two node voltages.
  bool value = false;
};

// One terminal as it is spelled after the "V" of a voltage name, with its index in
// ExprDevice::nodes.
struct PinLetter {
  const char* letters;
  int pin;
};

// Single pins and every ordered pair of two of them ("VBE" = B against E).
TerminalMatch MatchPins(std::string_view name, std::initializer_list<PinLetter> pins) {
  TerminalMatch m;
  // A bare "V" names no terminal and is left unmatched. CurrentProbePin gets the same answer for a
  // transistor's plain "I", which it turns into "V" first.
  if (name.size() < 2 || name[0] != 'V') return m;
  std::string_view rest = name.substr(1);
  // Single terminals are tried before pairs. With the bipolar list, "VC" gives a = 1, b = -1 and
  // pin = 1.
  for (const PinLetter& p : pins)
    if (rest == p.letters) {
      m.found = true;
      m.a = p.pin;
      m.pin = p.pin;
      return m;
    }
  for (const PinLetter& p : pins) {
    size_t n = std::strlen(p.letters);
    // Pairs are formed from one-letter terminals alone, so the rest of the name must be exactly
    // two characters. "VCE" on a bipolar part matches C here and E in the inner loop, giving a = 1
    // and b = 2, while "VEC" gives a = 2 and b = 1, the opposite sign.
    if (n != 1 || rest.size() != 2 || rest[0] != p.letters[0]) continue;
    for (const PinLetter& q : pins)
      if (std::strlen(q.letters) == 1 && rest[1] == q.letters[0] && q.pin != p.pin) {
        m.found = true;
        m.a = p.pin;
        m.b = q.pin;
        return m;
      }
  }
  return m;
}

// Matches whole names against explicit rows, for terminals that do not follow the letter scheme of
// MatchPins. A row whose second number is negative is a voltage against ground and also sets pin,
// as a single terminal does there.
TerminalMatch MatchNamed(std::string_view name,
                         std::initializer_list<std::pair<const char*, std::pair<int, int>>> rows) {
  TerminalMatch m;
  for (const auto& [n, pins] : rows)
    if (name == n) {
      m.found = true;
      m.a = pins.first;
      m.b = pins.second;
      if (pins.second < 0) m.pin = pins.first;
      return m;
    }
  return m;
}

// The terminal table of transistors, the op-amp, the switches with more
// poles, the traffic light and the IGBT.
TerminalMatch MapTerminalName(const ExprDevice& d, std::string_view name) {
  // The pin numbers below index ExprDevice::nodes, so they must follow the order in which the
  // circuit fills that array for each kind of part.
  const int type = d.componentType;
  if (IsBipolarPart(type)) {
    TerminalMatch m = MatchPins(name, {{"B", 0}, {"C", 1}, {"E", 2}, {"S", 3}});
    if (m.found) return m;
    // These five names are nodes inside the model, at indexes 4 to 8 behind the four external
    // terminals, and exist for this family alone. They are tried after the external names, which
    // take precedence.
    if (d.family == ExprFamily::kMextram) {
      m = MatchNamed(
          name, {{"VB1", {4, -1}}, {"VB2", {5, -1}}, {"VE1", {6, -1}}, {"VC1", {7, -1}}, {"VC2", {8, -1}}});
      if (m.found) return m;
    }
    // The temperature node sits at index 9 and is offered for thermal parts only. On other bipolar
    // parts VTH stays unmatched, which EmitPartVoltage reports as 808.
    if (name == "VTH" && IsThermalPart(type)) return MatchNamed(name, {{"VTH", {9, -1}}});
    return m;
  }
  if (IsMosfetPart(type)) {
    TerminalMatch m = MatchPins(name, {{"G", 0}, {"D", 1}, {"S", 2}, {"B", 3}});
    if (m.found) return m;
    if (name == "VTH" && IsThermalPart(type) && d.family != ExprFamily::kEkv)
      return MatchNamed(name, {{"VTH", {9, -1}}});
    return m;
  }
  if (IsJfetPart(type)) return MatchPins(name, {{"G", 0}, {"D", 1}, {"S", 2}});
  switch (type) {
    case kPartOpamp:
      return MatchNamed(name, {{"VP", {0, -1}},
                               {"VM", {1, -1}},
                               {"VOUT", {2, -1}},
                               {"VCC", {3, -1}},
                               {"VEE", {4, -1}},
                               {"VPM", {0, 1}}});
    case kPartSpdtSwitch:
      // Pin 2 is the common contact: both voltages are measured from a throw to it.
      return MatchNamed(name, {{"VAC", {0, 2}}, {"VBC", {1, 2}}});
    case kPartDpstSwitch:
      return MatchNamed(name, {{"VAB", {0, 1}}, {"VCD", {2, 3}}});
    case kPartTrafficLight:
      return MatchNamed(name, {{"VG", {0, -1}}, {"VR", {1, -1}}, {"VY", {2, -1}}});
    case kPartIgbt: {
      TerminalMatch m = MatchPins(name, {{"C", 0}, {"G", 1}, {"E", 2}});
      if (m.found) return m;
      // None of these can be built from the three external pins C, G and E, since each contains a
      // letter that is not one of them. They are marked as values, so that the device supplies
      // them by name.
      for (const char* n : {"VGS", "VDS", "VEB", "VBC", "VDG", "VAE", "VES"})
        if (name == n) {
          m.found = true;
          m.value = true;
        }
      return m;
    }
    default:
      return {};
  }
}

// A missing second pin becomes node 0, the ground node, so that a single-terminal name can go
// through the same EmitNodeDifference call as a pair.
int NodeAt(const ExprDevice& d, int pin) { return pin < 0 ? 0 : d.nodes[pin]; }

// For these kinds ResolveTerminalCurrent reads the index after d.branch, not d.branch itself.
bool IsVofIPart(int type) {
  return type == kPartVofI || type == kPartLfVofI || type == kPartNtVofI || type == kPartLtVofI ||
         type == kPartZlfVofI;
}

// CurrentProbePin measures these at pin 2, and KeepsStoredCurrent includes them. A kind added here
// therefore gets both treatments.
bool IsFourPinCurrentSource(int type) {
  switch (type) {
    case kPartIofV:
    case kPartIofI:
    case kPartLfIofV:
    case kPartLfIofI:
    case kPartNtIofV:
    case kPartNtIofI:
    case kPartLtIofV:
    case kPartLtIofI:
    case kPartZlfIofV:
    case kPartZlfIofI:
      return true;
    default:
      return false;
  }
}

// The current of these kinds is read from the device's own branch in the solution, so neither a
// stored value nor a probe is needed for it.
bool IsBranchVoltageSource(int type) {
  switch (type) {
    case kPartBattery:
    case kPartSineSource:
    case kPartVSpice:
    case kPartAnalogState:
    case kPartPulseSource:
    case kPartUserSource:
    case kPartWavSource:
    case kPartVofV:
    case kPartLfVofV:
    case kPartNtVofV:
    case kPartLtVofV:
    case kPartZlfVofV:
    case kPartEVofV:
    case kPartHVofI:
    case kPartNfv:
    case kPartSampleAndHold:
      return true;
    default:
      return false;
  }
}

// The current of these kinds is not an unknown of the solution but a value kept by the device.
// ResolveTerminalCurrent gives an address for it and leaves the branch at kNoBranch, which is the
// condition under which readProbes may put a probe's branch in its place.
bool KeepsStoredCurrent(int type) {
  if (IsFourPinCurrentSource(type)) return true;
  switch (type) {
    case kPartResistor:
    case kPartCapacitor:
    case kPartDiode:
    case kPartISpice:
    case kPartSwitch:
    case kPartIsource:
    case kPartGIofV:
    case kPartFIofI:
    case kPartNfi:
    case kPartS:
    case kPartW:
    case kPartDigitalSwitch:
    case kPartLoopGainProbe:
      return true;
    default:
      return false;
  }
}

bool IsListed(std::string_view name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// Kinds of a source whose impedance is seen with the opposite sign.
bool ImpedanceNegated(int type) {
  return type == kPartISpice || type == kPartPulseSource || type == kPartUserSource ||
         type == kPartSineSource || type == kPartVSpice || type == kPartWavSource;
}

// For these families ResolveTerminalCurrent refuses MOSFET terminal currents and EmitDevicePower
// refuses power when the analysis is complex, both with 10454.
bool IsKitAcFamily(ExprFamily f) {
  return f == ExprFamily::kEkv || f == ExprFamily::kBsim3 || f == ExprFamily::kBsim4;
}

bool IsTransientKind(int analysis) { return analysis == 0 || analysis == 3 || analysis == 4; }

}  // namespace

bool CExpr::ComplexAnalysis() const { return acType; }

int CExpr::Fail(int code, std::string_view t1, std::string_view t2, std::string_view t3,
                std::string_view t4) {
  // While the menus are probed the real code is dropped, but the result is still nonzero, so
  // callers that test rc stop as they would after a reported error.
  if (menuProbe) return kErrAlreadyReported;
  return ReportError(code, t1, t2, t3, t4);
}

// ---- Finding parts and devices -------------------------------------------------

bool CExpr::MatchPartPattern(std::string_view pattern, ExprDevice* device) {
  if (pattern.empty() || pattern.back() != '@') return false;
  // The text before "@" is compared as a prefix without regard to case: "R@" accepts a part named
  // "r12". A bare "@" has an empty prefix and so takes the first active part that has a device.
  std::string_view prefix = pattern.substr(0, pattern.size() - 1);
  ExprPartEntry entry;
  for (int i = 0; Circuit().TopLevelPart(i, &entry); ++i) {
    // Inactive parts and parts without a device are passed over and the scan goes on, so the
    // result depends on the order in which the circuit lists its parts.
    if (!entry.active || !entry.device.handle) continue;
    if (entry.name.size() >= prefix.size() &&
        str_equal_nocase(std::string_view(entry.name).substr(0, prefix.size()), prefix)) {
      *device = entry.device;
      return true;
    }
  }
  return false;
}

int CExpr::FindPartDevice(std::string_view name, uint32_t classMask, std::string_view symbolName,
                          bool mustExist, ExprDevice* device) {
  IExprCircuit& circuit = Circuit();
  std::string partName(name);
  bool exists = circuit.FindPart(partName, macroIndex, device);
  // A literal part name wins over a pattern, so a pattern is tried only after the ordinary lookup
  // has failed.
  if (!exists && partPatterns) {
    // One expression holds one pattern. Once "R@" has been matched and stored in the header, a
    // different name that is not an existing part is refused with 10412, while repeating "R@" or
    // "r@" goes on to match again.
    if (!header->partPattern.empty() && !str_equal_nocase(header->partPattern, partName))
      return Fail(10412, partName);
    // A pattern that matches no part is reported as an unknown part rather
    // than read from whatever part was scanned last.
    if (MatchPartPattern(partName, device)) {
      header->partPattern = partName;
      exists = true;
    }
  }
  if (exists && device->handle) {
    // The two lists are filled only after the class test has passed, so a part that was found but
    // refused is not recorded as referenced by this path.
    if (classMask == kAnyClass || (device->classBits & classMask)) {
      if (header->keepsReferencedParts) header->referencedParts.push_back(device->partName);
      if (header->references) header->references->AddPart(circuit, device->part);
      return 0;
    }
    // A resistor, inductor or capacitor may answer through a parasitic
    // sub-device of the class asked for.
    static constexpr struct {
      int owner;
      int types[3];
    } kParasitics[] = {{kPartResistor, {kPartCapacitor, kPartInductor, 0}},
                       {kPartInductor, {kPartResistor, kPartCapacitor, 0}},
                       {kPartCapacitor, {kPartInductor, kPartResistor, kPartResistor}}};
    // Indexed by the part type constant, so its order is tied to their numbering. The nonzero
    // entries are the class bits that FindDeviceBetweenNodes also uses for a resistor (0x1), an
    // inductor (0x4) and a capacitor (0x2).
    static constexpr uint32_t kTypeClass[] = {0, 0, 0x1, 0x4, 0x2};
    for (const auto& row : kParasitics) {
      if (row.owner != device->componentType) continue;
      for (int k = 0; k < 3 && row.types[k]; ++k) {
        int type = row.types[k];
        if (!(kTypeClass[type] & classMask)) continue;
        // A capacitor lists the resistor twice: the second position asks for occurrence 0 and the
        // third for occurrence 1, so the second resistor is reached only when the first is absent.
        int which = (k == 2) ? 1 : 0;
        ExprDevice sub;
        if (circuit.ParasiticDevice(*device, type, which, &sub)) {
          // The reference is to the part that owns the sub-device.
          if (header->references) header->references->AddPart(circuit, device->part);
          // The sub-device must carry its own kind, because the Emit methods choose the field or
          // state to read from componentType.
          sub.componentType = type;
          *device = sub;
          return 0;
        }
      }
    }
  }
  // mustExist matters just for a name that was not found: without it the nonzero code comes back
  // with no message. A part that exists but has no suitable device is reported with 10416 in
  // either case.
  if (!mustExist && !exists) return kErrAlreadyReported;
  // Clearing the handle keeps a caller that goes on after the error from using the device of the
  // refused part.
  device->componentType = 0;
  device->handle = nullptr;
  if (exists) return Fail(10416, symbolName, partName);
  return Fail(10413, partName, symbolName);
}

int CExpr::FindDeviceBetweenNodes(int nodeA, int nodeB, std::string_view nameA, std::string_view nameB,
                                  uint32_t classMask, std::string_view symbolName, ExprDevice* device,
                                  int* reverseCount) {
  // One class is scanned per bit, and a class outside this list is not searched even when the mask
  // names it. Such a call ends with no match and code 10414.
  static constexpr uint32_t kSearched[] = {0x8,   0x2,   0x4,    0x1,       0x800,
                                           0x400, 0x100, 0x1000, 0x8000000, 0x4000};
  IExprCircuit& circuit = Circuit();
  int matches = 0;
  *reverseCount = 0;
  for (uint32_t bit : kSearched) {
    if (!(classMask & bit)) continue;
    std::string family;
    bool lastReversed = false;
    bool familyMatched = false;
    ExprDevice d;
    for (int i = 0; circuit.DeviceOfClass(bit, i, &d); ++i) {
      if (!d.boundToPart) continue;
      // Devices are taken as runs of the same family name. When the name changes, the orientation
      // of the finished run is added to reverseCount and the run's flags start afresh. The last
      // run of a class has no successor, so it is closed after the loop.
      if (d.familyName != family) {
        if (familyMatched && lastReversed) ++*reverseCount;
        family = d.familyName;
        familyMatched = false;
        lastReversed = false;
      }
      int a = d.nodes[0], b = d.nodes[1];
      // For a call on nodes 3 and 5, a device with nodes {3, 5} is forward and one with {5, 3} is
      // backward. Both count as matches, but the backward one sets lastReversed and so leads to a
      // reverse count of 1.
      bool forward = a == nodeA && b == nodeB;
      bool backward = a == nodeB && b == nodeA;
      if (!forward && !backward) continue;
      ++matches;
      familyMatched = true;
      lastReversed = !forward;
      *device = d;
      // The kind is set from the class searched, since the later Emit methods select by
      // componentType. Classes 0x800 and 0x4000 have no line here and keep the kind the circuit
      // gave.
      if (bit == 0x8) device->componentType = kPartDiode;
      if (bit == 0x2) device->componentType = kPartCapacitor;
      if (bit == 0x4) device->componentType = kPartInductor;
      if (bit == 0x1) device->componentType = kPartResistor;
      if (bit == 0x400) device->componentType = kPartSineSource;
      if (bit == 0x100) device->componentType = kPartPulseSource;
      if (bit == 0x1000) device->componentType = kPartUserSource;
      if (bit == 0x8000000) device->componentType = kPartWavSource;
    }
    if (familyMatched && lastReversed) ++*reverseCount;
  }
  // Exactly one device may lie between the nodes. None gives 10414, and two or more give 10415,
  // because the call could not say which of them it means. On success reverseCount is therefore 0
  // or 1.
  if (matches == 1) return 0;
  device->handle = nullptr;
  return Fail(matches == 0 ? 10414 : 10415, nameA, nameB, symbolName);
}

// ---- Node operands ---------------------------------------------------------------

int CExpr::EmitNodeVoltage(int node) {
  // The token is pushed as an address operand and then turned into a node operand by
  // SetNodeOperand, which needs the token to exist already. Its text uses the circuit's node name,
  // so messages show the node rather than the part that was asked for.
  if (int rc = PushToken(kOpRealAddress, kPrecOperand, "V(" + Circuit().NodeName(node) + ")")) return rc;
  tokens[tokenIndex].synthetic = 1;
  return SetNodeOperand(tokenIndex, node, false);
}

int CExpr::EmitNodeDifference(int nodeA, int nodeB) {
  if (menuProbe) return 0;
  auto synthetic = [this](int rc) {
    if (!rc) tokens[tokenIndex].synthetic = 1;
    return rc;
  };
  // Ground is left out of the sequence. Nodes 4 and 7 give (V(4)-V(7)), nodes 4 and 0 give V(4)
  // alone, nodes 0 and 7 fall through to (-V(7)) below, and 0 with 0 gives the single operand for
  // node 0.
  if (nodeA != 0 || nodeB == 0) {
    if (nodeB == 0) return EmitNodeVoltage(nodeA);
    // The brackets keep the difference together inside the surrounding expression: 2*V(X) must
    // become 2*(V(a)-V(b)), not 2*V(a)-V(b).
    if (int rc = synthetic(PushOpenParen())) return rc;
    if (int rc = EmitNodeVoltage(nodeA)) return rc;
    if (int rc = synthetic(PushToken(kOpSubtract, kPrecSubtract, "-"))) return rc;
    if (int rc = EmitNodeVoltage(nodeB)) return rc;
    return synthetic(PushCloseParen());
  }
  if (int rc = synthetic(PushOpenParen())) return rc;
  if (int rc = synthetic(PushToken(kOpUnaryMinus, kPrecPrefix, "-"))) return rc;
  if (int rc = EmitNodeVoltage(nodeB)) return rc;
  return synthetic(PushCloseParen());
}

// ---- Voltages ----------------------------------------------------------------------

int CExpr::EmitPartVoltage(const ExprDevice& d, std::string_view name) {
  const int type = d.componentType;
  // This case comes before the plain 0x4000 case because two of its kinds push nothing. A device
  // that has both bits skips it and gets the node difference below.
  if (d.classBits & 0x8000 && !(d.classBits & 0x4000)) {
    // ISpice and user sources have no voltage of their own: the argument's
    // placeholder stays.
    if (type == kPartISpice || type == kPartUserSource) return 0;
    return EmitNodeDifference(d.nodes[0], d.nodes[1]);
  }
  if (d.classBits & 0x4000) return EmitNodeDifference(d.nodes[0], d.nodes[1]);
  if (type == kPartTline) {
    TerminalMatch m = MatchNamed(name, {{"VA", {0, 1}},
                                        {"VAP", {0, -1}},
                                        {"VAM", {1, -1}},
                                        {"VB", {2, 3}},
                                        {"VBP", {2, -1}},
                                        {"VBM", {3, -1}}});
    // An unknown name on a line still yields one operand, the voltage of node 0, so the call does
    // not leave a gap in the token list.
    if (!m.found) return EmitNodeDifference(0, 0);
    return EmitNodeDifference(NodeAt(d, m.a), NodeAt(d, m.b));
  }
  // VIN is the coil side, nodes 0 and 1. Any other name accepted for a relay reads the contact
  // side, nodes 2 and 3.
  if (type == kPartRelay) {
    if (name == "VIN") return EmitNodeDifference(d.nodes[0], d.nodes[1]);
    return EmitNodeDifference(d.nodes[2], d.nodes[3]);
  }
  TerminalMatch m = MapTerminalName(d, name);
  if (!m.found) {
    // Transistors have enough model-dependent names that a miss is an error, with the family and
    // model quoted. Other kinds fall back to the node 0 operand.
    if (IsBipolarPart(type) || IsMosfetPart(type)) {
      std::string label = IsBipolarPart(type) ? (d.family == ExprFamily::kMextram ? "Mextram" : "Bipolar")
                                              : (d.family == ExprFamily::kEkv ? "EKV" : "Mosfet");
      return Fail(808, name, label, d.modelName, text);
    }
    return EmitNodeDifference(0, 0);
  }
  if (m.value) {
    if (menuProbe) return 0;
    void* address = Circuit().DeviceValue(d, ExprValue::kInternalVoltage, name, false);
    if (int rc =
            PushAddress(address ? address : &CompileSharedZero(), std::string(name) + "(" + d.partName + ")"))
      return rc;
    tokens[tokenIndex].synthetic = 1;
    return 0;
  }
  return EmitNodeDifference(NodeAt(d, m.a), NodeAt(d, m.b));
}

// ---- Currents ----------------------------------------------------------------------

namespace {

// The two ways to read a current. When both are set, EmitCurrentOperand takes the branch; when
// neither is, it pushes nothing.
struct CurrentResult {
  int branch = kNoBranch;
  void* address = nullptr;
};

// The stored current of an element of an animated part (its branch first).
CurrentResult ElementCurrent(IExprCircuit& circuit, const ExprDevice& d, const char* element, bool ac,
                             bool storedOnly) {
  CurrentResult r;
  ExprDevice el;
  // A part without that element gives the empty result, branch -2 and no address, which later
  // means no operand.
  if (!circuit.PartElement(d, element, &el)) return r;
  // With storedOnly the branch is left at kNoBranch, so the caller has to read the stored value.
  if (!storedOnly) r.branch = el.branch;
  r.address = circuit.DeviceValue(el, ExprValue::kCurrent, "I", ac);
  return r;
}

}  // namespace

// The branch or stored value that carries a current of the part; reports
// 10454 for the kit-evaluated MOSFET families in AC-type analyses.
static int ResolveTerminalCurrent(CExpr& e, const ExprDevice& d, std::string_view name, bool ac,
                                  CurrentResult* r) {
  IExprCircuit& circuit = e.Circuit();
  const int type = d.componentType;
  auto stored = [&](std::string_view n) { r->address = circuit.DeviceValue(d, ExprValue::kCurrent, n, ac); };
  if (IsBranchVoltageSource(type)) {
    r->branch = d.branch;
  } else if (type == kPartInductor) {
    r->branch = d.branch;
    // The stored value is looked up as well for a coupled inductor, but the branch set above still
    // takes precedence when the operand is made.
    if (d.coupled) stored("I");
  } else if (IsVofIPart(type)) {
    // The controlling input comes first, so the output current is one index further: branch 12 is
    // read as 13. A negative index is passed on unchanged, since adding 1 to -1 would name index
    // 0.
    r->branch = d.branch >= 0 ? d.branch + 1 : d.branch;
  } else if (KeepsStoredCurrent(type)) {
    stored("I");
  } else if (type == kPartMeter || type == kPartAnalogBar || type == kPartDcMotor) {
    stored("I");
    circuit.BindMeterCurrent(d, ac);
  } else if (IsBipolarPart(type)) {
    if (IsListed(name, {"IB", "IC", "IE", "IS"})) stored(name);
  } else if (IsMosfetPart(type)) {
    // An unlisted name returns 0 with the result still empty. That is no error here;
    // EmitCurrentOperand then pushes nothing.
    if (!IsListed(name, {"IG", "ID", "IS", "IB"})) return 0;
    if (ac && e.ComplexAnalysis() && IsKitAcFamily(d.family)) {
      e.Fail(10454, name, FamilyLabel(d));
      return kErrAlreadyReported;
    }
    stored(name);
  } else if (IsJfetPart(type)) {
    if (IsListed(name, {"IG", "ID", "IS"})) stored(name);
  } else if (type == kPartTline) {
    r->branch = name == "IA" ? d.branch : (d.branch >= 0 ? d.branch + 1 : d.branch);
  } else if (type == kPartSpstSwitch) {
    *r = ElementCurrent(circuit, d, "SWITCH", ac, false);
  } else if (type == kPartSpdtSwitch) {
    *r = ElementCurrent(circuit, d, name == "IA" ? "A" : name == "IB" ? "B" : "C", ac, false);
  } else if (type == kPartDpstSwitch) {
    *r = ElementCurrent(circuit, d, name == "IAB" ? "AB" : "CD", ac, false);
  } else if (type == kPartTrafficLight) {
    if (name == "IR" || name == "IY" || name == "IG")
      *r = ElementCurrent(circuit, d, name.data() + 1, ac, false);
  } else if (type == kPartAnalogLed) {
    *r = ElementCurrent(circuit, d, "LAMP", ac, true);
  } else if (type == kPartRelay) {
    *r = ElementCurrent(circuit, d, name == "IIN" ? "IN" : "OUT", ac, false);
  } else if (type == kPartIgbt) {
    if (IsListed(name, {"IQGS", "IQDS", "IQDG", "IQEB", "IQCER", "IQMULT", "IBSS", "ICSS", "IMULT", "IMOS",
                        "IT", "IC", "IG", "IE"}))
      stored(name);
  }
  return 0;
}

// Where a zero-volt probe measures the current `name` of the device: the
// pin, its orientation and the suffix of the probe's node. kMeasured when
// the probe is at probe->pin, kNoCurrent when the kind measures no such
// current, kNotProbed when the kind's current needs no probe.
CExpr::ProbeKind CExpr::CurrentProbePin(const ExprDevice& d, std::string_view name, ProbePin* probe) {
  const int type = d.componentType;
  probe->suffix = "_BAT";
  probe->fromOldNode = false;
  if (type == kPartResistor || type == kPartInductor || type == kPartISpice || type == kPartIsource ||
      type == kPartNfi || type == kPartW || type == kPartCapacitor) {
    // Running from the old node to the new one, the probe's branch carries
    // the current into the part's first terminal: the part's own current.
    probe->pin = 0;
    probe->fromOldNode = true;
    return ProbeKind::kMeasured;
  }
  if (type == kPartDiode) {
    if (d.family != ExprFamily::kDiode) return ProbeKind::kNoCurrent;
    // At the cathode, from the new node to the old one: the current that
    // leaves the diode there.
    probe->pin = 1;
    return ProbeKind::kMeasured;
  }
  if (type == kPartSwitch || type == kPartS || IsFourPinCurrentSource(type)) {
    probe->pin = type == kPartSwitch ? 6 : type == kPartS ? 4 : 2;
    return ProbeKind::kMeasured;
  }
  if (IsBipolarPart(type) || IsMosfetPart(type) || IsJfetPart(type) || type == kPartIgbt) {
    // The current name is looked up as the matching voltage name, so the terminal table serves
    // both. "IB" on a bipolar part becomes "VB" and gives pin 0; "IBE" becomes "VBE", a pair
    // without a single pin, and is refused.
    std::string asVoltage(name);
    if (!asVoltage.empty()) asVoltage[0] = 'V';
    TerminalMatch m = MapTerminalName(d, asVoltage);
    if (!m.found || m.pin < 0) return ProbeKind::kNoCurrent;
    // At the external terminal, from the old node to the new one: the
    // current into the terminal.
    probe->pin = m.pin;
    probe->suffix = "_Int";
    probe->fromOldNode = true;
    return ProbeKind::kMeasured;
  }
  return ProbeKind::kNotProbed;
}

int CExpr::ResolveCurrentProbe(const ExprDevice& d, std::string_view name, int* branch, void** address) {
  if (d.kitModel) return Fail(10442, d.partName);
  ProbePin probe;
  switch (CurrentProbePin(d, name, &probe)) {
    case ProbeKind::kNoCurrent:
      // branch and address are left as the caller set them, so EmitCurrentOperand's starting
      // values of kNoBranch and null mean that no operand is pushed.
      return 0;
    case ProbeKind::kNotProbed: {
      CurrentResult r;
      if (int rc = ResolveTerminalCurrent(*this, d, name, acType, &r)) return rc;
      *branch = r.branch;
      *address = r.address;
      return 0;
    }
    case ProbeKind::kMeasured:
      break;
  }
  int b = InsertCurrentProbe(probe.pin, probe.fromOldNode, probe.suffix, d.handle);
  if (b >= 0) {
    *branch = b;
    return 0;
  }
  // No probe could be put at that pin: the current is read as the device
  // keeps it (an operand is always left where the call stood).
  CurrentResult r;
  if (int rc = ResolveTerminalCurrent(*this, d, name, acType, &r)) return rc;
  *branch = r.branch;
  *address = r.address;
  return 0;
}

int CExpr::EmitCurrentOperand(const ExprDevice& d, std::string_view name, bool negate,
                              std::string_view opText) {
  int branch = kNoBranch;
  void* address = nullptr;
  // In the insertion pass the probe comes first and the device's own current is the fallback. In
  // later passes it is the other way round, and a probe replaces only a current that has no
  // branch.
  if (insertProbes) {
    if (int rc = ResolveCurrentProbe(d, name, &branch, &address)) return rc;
  } else {
    CurrentResult r;
    if (int rc = ResolveTerminalCurrent(*this, d, name, acType, &r)) return rc;
    branch = r.branch;
    address = r.address;
    // A current kept only as a stored value, that the probe-insertion pass
    // measured with a probe, is read from the probe's branch: an unknown
    // of the system, so the expression's derivatives (the Newton
    // iteration's and the AC system's) see it.
    ProbePin probe;
    if (readProbes && branch == kNoBranch && !d.kitModel &&
        CurrentProbePin(d, name, &probe) == ProbeKind::kMeasured) {
      const int probeBranch = InsertCurrentProbe(probe.pin, probe.fromOldNode, probe.suffix, d.handle);
      if (probeBranch > 0) {
        branch = probeBranch;
        address = nullptr;
      }
    }
  }
  bool result = branch != kNoBranch || address;
  // This return comes after the lookups, so probing the menus still gets their error codes while
  // the token list stays untouched.
  if (!result || menuProbe) return 0;
  auto synthetic = [this](int rc) {
    if (!rc) tokens[tokenIndex].synthetic = 1;
    return rc;
  };
  // A device found between two nodes in reverse order carries its current against the direction
  // asked for. The minus is bracketed, so 2*I(a,b) becomes 2*(-I(a,b)).
  if (negate) {
    if (int rc = synthetic(PushOpenParen())) return rc;
    if (int rc = synthetic(PushToken(kOpUnaryMinus, kPrecPrefix, "-"))) return rc;
  }
  if (branch != kNoBranch) {
    if (int rc = PushToken(kOpRealAddress, kPrecOperand, opText)) return rc;
    if (int rc = SetNodeOperand(tokenIndex, branch, false)) return rc;
  } else {
    // A stored current is complex in AC-type analyses and real otherwise, and the opcode tells the
    // evaluator how to read the address. It must agree with the acType passed when the address was
    // looked up.
    if (int rc = PushToken(acType ? kOpComplexAddress : kOpRealAddress, kPrecOperand, opText)) return rc;
    tokens[tokenIndex].address = address;
    std::vector<std::string>& stored = header->storedCurrents;
    // The header lists each operand text once, however often the expression repeats that current.
    if (std::find(stored.begin(), stored.end(), opText) == stored.end()) stored.emplace_back(opText);
  }
  if (negate)
    if (int rc = synthetic(PushCloseParen())) return rc;
  return 0;
}

int CExpr::FindCallDevice(CallContext& c, int count, uint32_t classMask, ExprDevice* device,
                          std::string* argText, int* reverseCount) {
  const std::string symName = ExprSymbolAt(c.symbol).name;
  *reverseCount = 0;
  if (count == 1) {
    // One argument names a part; a node there has no such quantity.
    if (c.nodeOperands > 0) return Fail(10416, symName, c.pinTexts[0]);
    *argText = c.pinTexts[0];
    return FindPartDevice(c.pinTexts[0], classMask, symName, true, device);
  }
  // Both arguments must have become node operands. With none of them the message quotes the first
  // text, and with one it quotes the second.
  if (c.nodeOperands < 2) return Fail(10413, c.pinTexts[c.nodeOperands], symName);
  *argText = c.pinTexts[0] + "," + c.pinTexts[1];
  return FindDeviceBetweenNodes(c.nodes[0], c.nodes[1], c.pinTexts[0], c.pinTexts[1], classMask, symName,
                                device, reverseCount);
}

int CExpr::EmitPartCurrent(CallContext& c, int count) {
  const ExprSymbol& sym = ExprSymbolAt(c.symbol);
  std::string symName = sym.name;
  const bool impedance = c.opcode == kOpImpedance || c.opcode == kOpConductance;
  ExprDevice d;
  std::string name = (symName == "I" || impedance) ? "I" : symName;
  std::string argText;
  int reverse = 0;
  if (int rc = FindCallDevice(c, count, c.classMask, &d, &argText, &reverse)) return rc;
  // The reverse count stays 0 for a call that names a part, so a sign change arises only from the
  // two-node form.
  const bool negate = reverse != 0;
  std::string opText = (count == 1 ? name : symName) + "(" + argText + ")";
  // Done before the operand is made, and also while the menus are probed. The power and impedance
  // paths mark the device in the same way.
  if (needsMask) Circuit().MarkNeeds(d, needsMask);
  // Cuts the token list back to just before "(". With "(" at index 4 the cursor becomes 3,
  // TokenCount gives 4, and the next push takes the place of "(" and the argument. The argument's
  // text and nodes are already held in the CallContext, so nothing is lost.
  if (!menuProbe) tokenIndex = c.parenIndex - 1;
  return EmitCurrentOperand(d, name, negate, opText);
}

int CExpr::EmitPartImpedance(CallContext& c, bool conductance) {
  const ExprSymbol& sym = ExprSymbolAt(c.symbol);
  ExprDevice d;
  // The device is always looked up from the first argument alone, and a call without a class mask
  // accepts a part of any class.
  if (int rc = FindPartDevice(c.pinTexts[0], c.classMask == 0 ? kAnyClass : c.classMask, sym.name, true, &d))
    return rc;
  // The quotient reads the part's current: the loads must keep it, as for
  // I(part), or an impedance read alone divides by a current never stored.
  if (needsMask) Circuit().MarkNeeds(d, needsMask);
  if (menuProbe) return 0;
  tokenIndex = c.parenIndex - 1;
  auto synthetic = [this](int rc) {
    if (!rc) tokens[tokenIndex].synthetic = 1;
    return rc;
  };
  // The sign goes in front of the whole quotient, so it applies equally to impedance and
  // conductance.
  if (ImpedanceNegated(d.componentType))
    if (int rc = synthetic(PushToken(kOpUnaryMinus, kPrecPrefix, "-"))) return rc;
  if (int rc = synthetic(PushOpenParen())) return rc;
  std::string currentText = "I(" + c.pinTexts[0] + ")";
  // The voltage gets its own brackets because EmitPartVoltage may push a single operand or a
  // sequence. For a class 0x4000 part X1 between nodes 1 and 2, the impedance becomes
  // (((V(1)-V(2)))/I(X1)).
  auto voltage = [&]() -> int {
    if (int rc = synthetic(PushOpenParen())) return rc;
    if (int rc = EmitPartVoltage(d, "V")) return rc;
    return synthetic(PushCloseParen());
  };
  auto current = [&]() -> int { return EmitCurrentOperand(d, "I", false, currentText); };
  // The two operands are the same for both functions and just change sides of the "/": voltage
  // first for impedance, current first for conductance.
  if (int rc = conductance ? current() : voltage()) return rc;
  if (int rc = synthetic(PushToken(kOpDivide, 11, "/"))) return rc;
  if (int rc = conductance ? voltage() : current()) return rc;
  return synthetic(PushCloseParen());
}

// ---- The dispatcher ------------------------------------------------------------

int CExpr::ResolveCircuitCall(CallContext& c, int count) {
  const ExprSymbol& sym = ExprSymbolAt(c.symbol);
  const std::string symName = sym.name;
  const int opcode = c.opcode;
  // Currents, impedance and conductance leave here because they do their own device lookup and cut
  // the token list themselves. The remaining functions share the lookup below.
  if (opcode == kOpCurrent) return EmitPartCurrent(c, count);
  if (opcode == kOpImpedance) return EmitPartImpedance(c, false);
  if (opcode == kOpConductance) return EmitPartImpedance(c, true);

  ExprDevice d;
  std::string argText;
  int reverse = 0;
  // Power and energy ignore the class mask of the call and are looked up for any kind of device.
  uint32_t mask = (opcode == kOpPower || opcode == kOpEnergy) ? kAnyClass : c.classMask;
  if (int rc = FindCallDevice(c, count, mask, &d, &argText, &reverse)) return rc;
  const std::string opText = symName + "(" + argText + ")";
  // The operand replaces "(" and the argument.
  if (!menuProbe) tokenIndex = c.parenIndex - 1;
  if (opcode == kOpVoltage) return EmitPartVoltage(d, symName);
  IExprCircuit& circuit = Circuit();
  if (IsCoreOpcode(opcode)) {
    // The part must have a core even while probing, so that the menus do not offer core quantities
    // for an ordinary inductor. The state address is required only when an operand is really to be
    // pushed.
    if (!d.hasCore || (!menuProbe && !d.coreState)) return Fail(10460, symName, argText);
    if (menuProbe) return 0;
    if (int rc = PushToken(opcode, kPrecOperand, opText)) return rc;
    // The operand reads the core's published state, not the winding.
    tokens[tokenIndex].address = d.coreState;
    tokens[tokenIndex].synthetic = 1;
    return 0;
  }
  switch (opcode) {
    case kOpFlux:
      if (menuProbe) return 0;
      // Flux is the first state of the device. EmitChargeVariable uses the same index for an
      // inductor.
      return PushStateIndex(d.firstState, opText);
    case kOpInductance: {
      if (menuProbe) return 0;
      void* address = circuit.DeviceValue(d, ExprValue::kField, "L", false);
      return PushAddress(address ? address : &CompileSharedZero(), opText);
    }
    case kOpResistance:
      return EmitResistanceVariable(d, opText);
    case kOpCharge:
      return EmitChargeVariable(d, symName, opText);
    case kOpCapacitance:
      return EmitCapacitanceVariable(d, c.symbol, opText);
    case kOpPower:
      return EmitDevicePower(d, symName, argText);
    case kOpEnergy: {
      // The running integral of the matching power from the sweep start.
      std::string powerName = symName;
      // Only the first letter changes: ED becomes PD, and EmitDevicePower then takes the "D" from
      // the second position.
      powerName[0] = 'P';
      if (menuProbe) return EmitDevicePower(d, powerName, argText);
      auto synthetic = [this](int rc) {
        if (!rc) tokens[tokenIndex].synthetic = 1;
        return rc;
      };
      if (int rc = synthetic(PushToken(kOpSum, kPrecFunction, "SUM"))) return rc;
      // The index of the SUM token is kept because further tokens follow it, and
      // AppendTimeStartArgs must record on that token that its start was given.
      const int sum = tokenIndex;
      if (int rc = synthetic(PushOpenParen())) return rc;
      header->featureFlags |= 0x200000;
      if (int rc = EmitDevicePower(d, powerName, argText)) return rc;
      // This call also supplies the ")" for the bracket opened above. ED(M1) ends up as
      // SUM(PD(M1), T, STARTVAR).
      return AppendTimeStartArgs(sum);
    }
    default:
      return Fail(10413, argText, symName);
  }
}

// ---- Device quantities --------------------------------------------------------------

int CExpr::EmitChargeVariable(const ExprDevice& d, std::string_view name, std::string_view opText) {
  IExprCircuit& circuit = Circuit();
  const int type = d.componentType;
  int state = -1;
  void* address = nullptr;
  // These kinds keep the quantity in their first state, so no table lookup by name is needed.
  if (type == kPartCapacitor || type == kPartDiode || type == kPartInductor) {
    state = d.firstState;
  } else {
    // Refused with 10455 when the analysis kind is 0, 3 or 4; in other analyses the family goes
    // through the charge table like the rest.
    if (d.family == ExprFamily::kEkv && IsTransientKind(CurrentAnalysisType())) {
      Fail(10455, name, d.partName);
      return kErrAlreadyReported;
    }
    ChargeSlot slot = FindChargeSlot(d, name);
    if (!slot.found) return Fail(808, name, FamilyLabel(d), d.modelName, text);
    if (slot.address) {
      address = circuit.DeviceValue(d, ExprValue::kCharge, name, false);
      if (!address) return Fail(808, name, FamilyLabel(d), d.modelName, text);
    } else {
      // The table gives an offset within the device's own states. With firstState 40 and offset 3,
      // the operand reads state 43. Slots marked as addresses are asked from the device by name
      // instead.
      state = d.firstState + slot.offset;
    }
  }
  if (menuProbe) return 0;
  return address ? PushAddress(address, opText) : PushStateIndex(state, opText);
}

int CExpr::EmitCapacitanceVariable(const ExprDevice& d, int symbol, std::string_view opText) {
  IExprCircuit& circuit = Circuit();
  const ExprSymbol& sym = ExprSymbolAt(symbol);
  const std::string name = sym.name;
  const int type = d.componentType;
  void* address = nullptr;
  if (type == kPartCapacitor) {
    address = circuit.DeviceValue(d, ExprValue::kField, "C", false);
  } else if (type == kPartDiode) {
    if (d.family == ExprFamily::kJuncap4 || d.family == ExprFamily::kJuncap200) {
      // The two families publish the capacitance under different variable names. A symbol other
      // than "C" leaves the address null and ends in 808.
      if (name == "C") address = circuit.KitVariable(d, d.family == ExprFamily::kJuncap4 ? "C" : "Q(A_K)");
      if (!address) return Fail(808, name, "Juncap", d.modelName, text);
    } else {
      address = circuit.DeviceValue(d, ExprValue::kField, "CJ", false);
    }
  } else {
    const CapacitanceSource* entry = nullptr;
    for (int i = 0; i < sym.sourceCount; ++i) {
      const CapacitanceSource& s = sym.sources[i];
      // A row fits when its family is the device's and its kind agrees with whether the device is
      // a kit model. The first fitting row wins, so the order of sym.sources matters.
      if (s.family == d.family && (s.kind == 1) == d.kitModel) {
        entry = &s;
        break;
      }
    }
    if (entry && entry->kind == 1) {
      address = circuit.KitVariable(d, entry->source);
    } else if (entry) {
      if (d.family == ExprFamily::kEkv && IsTransientKind(CurrentAnalysisType())) {
        Fail(10455, name, d.partName);
        return kErrAlreadyReported;
      }
      address = circuit.DeviceValue(d, ExprValue::kField, name, false);
    }
    // A transistor capacitance that cannot be found is an error. A plain capacitor or diode
    // without an address goes on and reads the shared zero instead.
    if (!address) return Fail(808, name, FamilyLabel(d), d.modelName, text);
  }
  if (menuProbe) return 0;
  return PushAddress(address ? address : &CompileSharedZero(), opText);
}

int CExpr::EmitResistanceVariable(const ExprDevice& d, std::string_view opText) {
  if (menuProbe) return 0;
  const char* field = d.componentType == kPartS ? "RSWITCH" : "R";
  void* address = Circuit().DeviceValue(d, ExprValue::kField, field, false);
  return PushAddress(address ? address : &CompileSharedZero(), opText);
}

int CExpr::EmitDevicePower(const ExprDevice& d, std::string_view symbolName, std::string_view partName) {
  int code = 0;
  if (ComplexAnalysis() && IsKitAcFamily(d.family)) {
    Fail(10454, symbolName, FamilyLabel(d));
    // The error is remembered rather than returned at once: the operand is still pushed below, and
    // the code reaches the caller at the end.
    code = kErrAlreadyReported;
  }
  // The second letter selects the kind of power, so PD reads "D". A one-letter name gives 0 here
  // and returns without an operand.
  char which = symbolName.size() > 1 ? symbolName[1] : 0;
  if (which != 'D' && which != 'S' && which != 'G') return code;
  if (needsMask) Circuit().MarkNeeds(d, needsMask);
  if (menuProbe) return code;
  const bool complex = ComplexAnalysis();
  void* address = Circuit().DeviceValue(d, ExprValue::kPower, std::string(1, which), complex);
  // This local hides the member text. It holds the label of the operand, not the expression.
  const std::string text = std::string(symbolName) + "(" + std::string(partName) + ")";
  if (!complex) {
    // A real run keeps one real power per record; without one it reads 0.
    static double noRealPower = 0;
    if (int rc = PushToken(kOpRealAddress, kPrecOperand, text)) return rc;
    tokens[tokenIndex].address = address ? address : &noRealPower;
    return code;
  }
  if (int rc = PushToken(kOpComplexAddress, kPrecOperand, text)) return rc;
  // The operand reads a complex value: without an accumulator, a complex zero.
  static ComplexValue noPower;
  tokens[tokenIndex].address = address ? address : &noPower;
  // Marks the whole compiled expression as complex, which a real power operand does not do.
  header->complex = 1;
  return code;
}

// The result is a yes or no answer, not an error code: 1 means that the name was taken, and 0
// leaves the caller free to try another meaning of PART.NAME. Nothing is reported here for an
// unknown name.
int CExpr::EmitPartParameter(const ExprDevice& d, std::string_view name, std::string_view opText) {
  if (!d.handle || !d.boundToPart) return 0;
  NamedQuantity q = FindNamedQuantity(d.family, name);
  if (q.index < 0) return 0;
  void* address = Circuit().DeviceValue(d, q.kind, name, false);
  if (!address) return 0;
  // The answer is given only after the address lookup, so the menus list a quantity only when the
  // device can supply it.
  if (menuProbe) return 1;
  if (PushAddress(address, opText)) return 0;
  return 1;
}

}  // namespace orvx
