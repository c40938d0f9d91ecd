// Circuit and device variables in expressions, resolved against a fixture
// circuit of fake devices: V, I, Z and G of parts and node pairs, the AC
// operand kinds, current probes, parasitic sub-devices, "@" part patterns,
// charges, capacitances, power and PART.NAME quantities, and their errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/device_tables.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/numbered_strings.h"
namespace orvx {
namespace {

using testing_doubles::NumberedStrings;

// A circuit of fake devices. Nodes: 1 "A", 2 "B", 3 "C", 4..9 transistor
// and internal nodes; branch unknowns follow the nodes in the same vector.
class FakeCircuit final : public IExprCircuit {
 public:
  FakeCircuit() {
    Add("R1", kPartResistor, 0x8001, ExprFamily::kOther, {1, 2});
    Add("R2", kPartResistor, 0x8001, ExprFamily::kOther, {1, 0});
    Add("R3", kPartResistor, 0x8001, ExprFamily::kOther, {0, 2});
    Add("RP", kPartResistor, 0x8001, ExprFamily::kOther, {2, 3});  // with a parasitic capacitor
    ExprDevice& v1 = Add("V1", kPartSineSource, 0x8400, ExprFamily::kOther, {1, 0});
    v1.branch = 12;
    ExprDevice& q1 = Add("Q1", kPartNpn, 0x10, ExprFamily::kBipolar, {4, 5, 6, 0});
    q1.internal[0] = 7;  // internal base
    q1.internal[1] = 5;
    q1.firstState = 20;
    q1.modelName = "QMOD";
    ExprDevice& qm = Add("QM", kPartNpn, 0x10, ExprFamily::kMextram, {4, 5, 6, 0});
    qm.modelName = "MEX";
    ExprDevice& j1 = Add("J1", kPartNjfet, 0x80, ExprFamily::kJfet, {4, 5, 6});
    j1.firstState = 40;
    ExprDevice& m4 = Add("M4", kPartNmos, 0x20, ExprFamily::kBsim4, {4, 5, 6, 0});
    m4.modelName = "N4";
    ExprDevice& m3 = Add("M3", kPartNmos, 0x20, ExprFamily::kBsim3, {4, 5, 6, 0});
    m3.firstState = 60;
    ExprDevice& m1 = Add("M1", kPartNmos, 0x20, ExprFamily::kBsim1, {4, 5, 6, 0});
    m1.firstState = 80;
    m1.familyName = "BSIM 1";
    ExprDevice& e1 = Add("E1", kPartNmos, 0x20, ExprFamily::kEkv, {4, 5, 6, 0});
    e1.firstState = 100;
    for (auto [name, family] :
         {std::pair{"K11", ExprFamily::kMos11}, std::pair{"K31", ExprFamily::kMos31},
          std::pair{"KPSP", ExprFamily::kMosfetPsp}, std::pair{"KB4", ExprFamily::kBsim4}}) {
      ExprDevice& k = Add(name, kPartNmos, 0x20, family, {4, 5, 6, 0});
      k.kitModel = true;
      k.familyName = name;
    }
    ExprDevice& kx = Add("KX", kPartNpn, 0x10, ExprFamily::kMextram, {4, 5, 6, 0});
    kx.kitModel = true;
    Add("D4", kPartDiode, 0x8008, ExprFamily::kJuncap4, {1, 2}).kitModel = true;
    Add("D200", kPartDiode, 0x8008, ExprFamily::kJuncap200, {1, 2}).kitModel = true;
    Add("L1", kPartInductor, 0x8004, ExprFamily::kOther, {2, 3}).branch = 13;
    parasitic_.handle = &parasitic_;
    parasitic_.componentType = kPartCapacitor;
    parasitic_.classBits = 0x8002;
    parasitic_.nodes[0] = 2;
    parasitic_.nodes[1] = 3;
  }

  ExprDevice& Add(const std::string& name, int type, uint32_t classes, ExprFamily family,
                  std::initializer_list<int> nodes) {
    ExprDevice& d = parts[name];
    d.handle = &d;
    d.partName = name;
    d.componentType = type;
    d.classBits = classes;
    d.family = family;
    int i = 0;
    for (int n : nodes) {
      d.nodes[i] = n;
      d.internal[i] = n;
      ++i;
    }
    order.push_back(name);
    return d;
  }

  int FindNodeNumber(std::string_view name, bool digital, int) override {
    if (digital) return -1;
    static const std::map<std::string, int, std::less<>> kNodes = {{"0", 0}, {"A", 1}, {"B", 2}, {"C", 3}};
    auto it = kNodes.find(name);
    return it == kNodes.end() ? -1 : it->second;
  }
  int NodeCount(bool) override { return 14; }
  double* NodeValueAddress(int node) override { return node >= 0 && node < 14 ? &solution[node] : nullptr; }
  std::string NodeName(int node) override {
    static const char* kNames[] = {"0", "A", "B", "C"};
    return node >= 0 && node < 4 ? kNames[node] : "N" + std::to_string(node);
  }
  bool FindPart(std::string_view name, int, ExprDevice* device) override {
    auto it = parts.find(std::string(name));
    if (it == parts.end()) return false;
    *device = it->second;
    return true;
  }
  bool TopLevelPart(int index, ExprPartEntry* entry) override {
    if (index >= static_cast<int>(topLevel.size())) return false;
    entry->name = topLevel[index].first;
    entry->active = topLevel[index].second;
    entry->device = parts[entry->name];
    return true;
  }
  bool ParasiticDevice(const ExprDevice& owner, int type, int, ExprDevice* device) override {
    if (owner.partName != "RP" || type != kPartCapacitor) return false;
    *device = parasitic_;
    return true;
  }
  bool DeviceOfClass(uint32_t classBit, int index, ExprDevice* device) override {
    if (classBit != 0x1) return false;
    std::vector<ExprDevice*> resistors;
    for (const std::string& name : order)
      if (parts[name].componentType == kPartResistor) resistors.push_back(&parts[name]);
    if (index >= static_cast<int>(resistors.size())) return false;
    *device = *resistors[static_cast<size_t>(index)];
    device->familyName = "Resistor";
    return true;
  }
  void* DeviceValue(const ExprDevice& d, ExprValue kind, std::string_view name, bool complex) override {
    asked.push_back(std::to_string(static_cast<int>(kind)) + ":" + d.partName + ":" + std::string(name) +
                    (complex ? "*" : ""));
    if (d.handle == &parasitic_) return &parasiticValue;
    return &values[d.partName + "." + std::string(name) + (complex ? "*" : "")];
  }
  void* KitVariable(const ExprDevice& d, std::string_view name) override {
    kitAsked.push_back(std::string(name));
    if (d.family == ExprFamily::kBsim4) return nullptr;
    return &values["kit." + std::string(name)];
  }
  int InsertCurrentProbe(DrawingItem*, void* device, int pin, bool fromOldNode, std::string_view suffix,
                         bool insert) override {
    probes.push_back({device, pin, fromOldNode, std::string(suffix), insert});
    return insert ? insertedBranch : probeBranch;
  }
  void MarkNeeds(const ExprDevice& d, uint64_t mask) override { marked[d.partName] |= mask; }

  struct Probe {
    void* device;
    int pin;
    bool fromOldNode;
    std::string suffix;
    bool insert;
  };
  std::map<std::string, ExprDevice> parts;
  std::vector<std::string> order;
  std::vector<std::pair<std::string, bool>> topLevel;
  std::map<std::string, double> values;
  std::vector<std::string> asked;
  std::vector<std::string> kitAsked;
  std::vector<Probe> probes;
  int probeBranch = 0;     // the branch an existing probe answers with (0: none)
  int insertedBranch = 0;  // what the insertion pass answers (-1: no probe can be made)
  std::map<std::string, uint64_t> marked;
  double solution[14] = {};
  ExprDevice parasitic_;
  double parasiticValue = 1e-12;
};

struct Result {
  int rc = 0;
  int code = 0;
  std::vector<const RPNNode*> nodes;
  std::string error;
};

class CircuitVariables : public ::testing::Test {
 protected:
  void SetUp() override { Services::SetStrings(&strings_); }
  void TearDown() override { SetCurrentAnalysisType(kAnalysisKindNone); }

  // ops of the compiled list in order
  std::vector<int> Ops() const {
    std::vector<int> ops;
    for (const RPNNode* n : result_.nodes) ops.push_back(n->op);
    return ops;
  }

  const Result& Compile(std::string_view text, bool keepHeader = false) {
    if (!keepHeader) {
      header_.Clear();
      header_.partPattern.clear();
    }
    header_.complex = 0;
    CExpr e(nullptr);
    e.SetCircuit(&circuit_);
    e.Init(0, nullptr, text, &header_, mode_, 0x800);
    e.quiet = true;
    e.acType = ac_;
    e.insertProbes = insertProbes_;
    e.readProbes = readProbes_;
    e.partPatterns = patterns_;
    e.needsMask = needs_;
    e.plot = plot_;
    result_ = {};
    result_.rc = e.setuprpn();
    result_.error = header_.errorText;
    if (result_.rc) {
      size_t at = result_.error.find('E');
      if (at != std::string::npos) result_.code = std::atoi(result_.error.c_str() + at + 1);
    }
    result_.nodes = header_.Nodes();
    e.Reset();
    return result_;
  }

  ScopedServicesReset reset_;
  NumberedStrings strings_;
  FakeCircuit circuit_;
  CRPNHeader header_;
  Result result_;
  int mode_ = 0x1;
  bool ac_ = false;
  bool insertProbes_ = false;
  bool readProbes_ = false;
  bool patterns_ = false;
  uint64_t needs_ = 0;
  IExprPlot* plot_ = &NoPlot();
};

TEST_F(CircuitVariables, PartVoltagesAreNodeDifferences) {
  ASSERT_EQ(Compile("V(R1)").rc, 0) << result_.error;
  ASSERT_EQ(Ops(), (std::vector<int>{kOpRealAddress, kOpRealAddress, kOpSubtract}));
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.solution[1]);
  EXPECT_EQ(result_.nodes[0]->text, "V(A)");
  EXPECT_EQ(result_.nodes[1]->address, &circuit_.solution[2]);
  // To ground: V(a) alone; from ground: the negated V(b).
  ASSERT_EQ(Compile("V(R2)").rc, 0);
  EXPECT_EQ(Ops(), (std::vector<int>{kOpRealAddress}));
  ASSERT_EQ(Compile("V(R3)").rc, 0);
  EXPECT_EQ(Ops(), (std::vector<int>{kOpRealAddress, kOpUnaryMinus}));
  // A node name stays a node voltage; pin voltages of a transistor.
  ASSERT_EQ(Compile("V(A)").rc, 0);
  EXPECT_EQ(Ops(), (std::vector<int>{kOpRealAddress}));
  ASSERT_EQ(Compile("VBE(Q1)").rc, 0) << result_.error;
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.solution[4]);
  EXPECT_EQ(result_.nodes[1]->address, &circuit_.solution[6]);
  ASSERT_EQ(Compile("VC(Q1)").rc, 0);
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.solution[5]);
}

TEST_F(CircuitVariables, CurrentsReadStoredValuesOrBranches) {
  ASSERT_EQ(Compile("I(R1)").rc, 0) << result_.error;
  ASSERT_EQ(Ops(), (std::vector<int>{kOpRealAddress}));
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.values["R1.I"]);
  EXPECT_EQ(result_.nodes[0]->text, "I(R1)");
  // A source's current is its branch unknown.
  ASSERT_EQ(Compile("I(V1)").rc, 0);
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.solution[12]);
  ASSERT_EQ(Compile("IB(Q1)").rc, 0);
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.values["Q1.IB"]);
  // A node pair: the one resistor between them, negated when it runs the other way.
  circuit_.parts.erase("R3");
  ASSERT_EQ(Compile("I(B,A)").rc, 0) << result_.error;
  EXPECT_EQ(Ops(), (std::vector<int>{kOpRealAddress, kOpUnaryMinus}));
  ASSERT_EQ(Compile("I(A,B)").rc, 0);
  EXPECT_EQ(Ops(), (std::vector<int>{kOpRealAddress}));
  // The needs mask marks the device whose current is read.
  needs_ = 0x8;
  ASSERT_EQ(Compile("I(R1)").rc, 0);
  EXPECT_EQ(circuit_.marked["R1"], 0x8u);
}

TEST_F(CircuitVariables, ImpedanceAndConductance) {
  ASSERT_EQ(Compile("Z(V1)").rc, 0) << result_.error;
  // -(V(V1)/I(V1)); V1 runs to ground.
  EXPECT_EQ(Ops(), (std::vector<int>{kOpRealAddress, kOpRealAddress, kOpDivide, kOpUnaryMinus}));
  ASSERT_EQ(Compile("Z(R1)").rc, 0);
  EXPECT_EQ(Ops(),
            (std::vector<int>{kOpRealAddress, kOpRealAddress, kOpSubtract, kOpRealAddress, kOpDivide}));
  ASSERT_EQ(Compile("G(R1)").rc, 0);
  EXPECT_EQ(Ops(),
            (std::vector<int>{kOpRealAddress, kOpRealAddress, kOpRealAddress, kOpSubtract, kOpDivide}));
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.values["R1.I"]);
}

TEST_F(CircuitVariables, AcAnalysesUseComplexOperands) {
  ac_ = true;
  SetCurrentAnalysisType(kAnalysisAC);
  ASSERT_EQ(Compile("V(R1)").rc, 0) << result_.error;
  EXPECT_EQ(Ops(), (std::vector<int>{kOpNodeByIndex, kOpNodeByIndex, kOpSubtract}));
  EXPECT_EQ(result_.nodes[1]->index, 2);
  EXPECT_TRUE(header_.complex);
  ASSERT_EQ(Compile("I(R1)").rc, 0);
  EXPECT_EQ(Ops(), (std::vector<int>{kOpComplexAddress}));
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.values["R1.I*"]);
  ASSERT_EQ(Compile("I(V1)").rc, 0);
  EXPECT_EQ(Ops(), (std::vector<int>{kOpNodeByIndex}));
  EXPECT_EQ(result_.nodes[0]->index, 12);
  // Currents and power of BSIM 4 devices have no AC values.
  EXPECT_EQ(Compile("ID(M4)").code, 10454);
  EXPECT_EQ(Compile("PD(M4)").code, 10454);
}

TEST_F(CircuitVariables, ProbeInsertion) {
  insertProbes_ = true;
  ASSERT_EQ(Compile("IB(Q1)").rc, 0) << result_.error;
  ASSERT_EQ(circuit_.probes.size(), 1u);
  EXPECT_EQ(circuit_.probes[0].suffix, "_Int");
  EXPECT_EQ(circuit_.probes[0].pin, 0);
  // From the old node: the probe carries the current into the terminal.
  EXPECT_TRUE(circuit_.probes[0].fromOldNode);
  EXPECT_TRUE(circuit_.probes[0].insert);
  // During insertion the probe's branch reads the shared zero.
  EXPECT_EQ(result_.nodes[0]->address, &CompileSharedZero());
  ASSERT_EQ(Compile("IC(Q1)").rc, 0);
  EXPECT_EQ(circuit_.probes[1].pin, 1);
  ASSERT_EQ(Compile("I(R1)").rc, 0);
  EXPECT_EQ(circuit_.probes[2].suffix, "_BAT");
  // Running from the resistor's old node, the probe carries its current.
  EXPECT_TRUE(circuit_.probes[2].fromOldNode);
  // Kit devices have no probe currents.
  EXPECT_EQ(Compile("ID(K11)").code, 10442);
  // A pin no probe can be put at keeps its stored current as the operand.
  circuit_.insertedBranch = -1;
  ASSERT_EQ(Compile("1k*IB(Q1)").rc, 0) << result_.error;
  EXPECT_EQ(result_.nodes[1]->address, &circuit_.values["Q1.IB"]);
}

// After the insertion pass, a current kept only as a stored value reads the
// branch of its probe (an unknown the expression's derivatives see); a
// current that is a branch already, or one without a probe, is unchanged.
TEST_F(CircuitVariables, StoredCurrentsReadTheirProbes) {
  readProbes_ = true;
  circuit_.probeBranch = 13;
  ASSERT_EQ(Compile("2*I(R1)").rc, 0) << result_.error;
  ASSERT_EQ(circuit_.probes.size(), 1u);
  EXPECT_FALSE(circuit_.probes[0].insert);
  EXPECT_EQ(circuit_.probes[0].pin, 0);
  EXPECT_EQ(result_.nodes[1]->address, &circuit_.solution[13]);
  EXPECT_TRUE(header_.storedCurrents.empty());
  // In the complex expression of an AC-type run, the branch's complex unknown.
  ac_ = true;
  SetCurrentAnalysisType(kAnalysisAC);
  ASSERT_EQ(Compile("I(R1)").rc, 0);
  EXPECT_EQ(Ops(), (std::vector<int>{kOpNodeByIndex}));
  EXPECT_EQ(result_.nodes[0]->index, 13);
  ac_ = false;
  SetCurrentAnalysisType(kAnalysisKindNone);
  const std::size_t asked = circuit_.probes.size();
  ASSERT_EQ(Compile("I(V1)").rc, 0);
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.solution[12]);
  EXPECT_EQ(circuit_.probes.size(), asked);
  circuit_.probeBranch = 0;
  ASSERT_EQ(Compile("I(R1)+IB(Q1)*I(R1)").rc, 0);
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.values["R1.I"]);
  // The stored reads are listed once each (what a linearisation leaves out).
  EXPECT_EQ(header_.storedCurrents, (std::vector<std::string>{"I(R1)", "IB(Q1)"}));
}

TEST_F(CircuitVariables, ParasiticsAndPatterns) {
  // C of a resistor is its parasitic capacitor's value.
  ASSERT_EQ(Compile("C(RP)").rc, 0) << result_.error;
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.parasiticValue);
  EXPECT_EQ(Compile("C(R1)").code, 10416);

  patterns_ = true;
  circuit_.topLevel = {{"R1", true}, {"QM", false}, {"Q1", true}, {"QX", true}};
  ASSERT_EQ(Compile("VBE(q@)").rc, 0) << result_.error;
  EXPECT_EQ(header_.partPattern, "Q@");
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.solution[4]);
  // Once remembered, another pattern is refused.
  EXPECT_EQ(Compile("I(R@)", true).code, 10412);
  // A pattern that matches nothing is an unknown part.
  EXPECT_EQ(Compile("I(Z@)").code, 10413);
}

TEST_F(CircuitVariables, ChargeOffsetsByFamily) {
  struct Case {
    ExprFamily family;
    const char* name;
    int offset;
    bool address;
  } cases[] = {
      {ExprFamily::kMosfetPspNqs, "QBDD", 40, false}, {ExprFamily::kMosfetPsp, "QBDD", 4, false},
      {ExprFamily::kMosfetPsp, "QBPS", 0, false},     {ExprFamily::kMosfetPspNqs, "QBPS", 0, false},
      {ExprFamily::kJfet, "QGS", 0, false},           {ExprFamily::kJfet, "QGD", 4, false},
      {ExprFamily::kBsim3, "QBS", 0, true},           {ExprFamily::kBsim1, "QBS", 16, false},
      {ExprFamily::kBsim3, "QSG", 0, false},          {ExprFamily::kModella, "QCB", 8, false},
      {ExprFamily::kBipolar, "QCB", 1, false},        {ExprFamily::kMos11, "QB", 12, false},
      {ExprFamily::kMos40, "QBD", 16, false},         {ExprFamily::kIgbt, "QCER", 0, true},
  };
  for (const Case& c : cases) {
    ExprDevice d;
    d.family = c.family;
    ChargeSlot slot = FindChargeSlot(d, c.name);
    EXPECT_TRUE(slot.found) << c.name;
    EXPECT_EQ(slot.offset, c.offset) << c.name;
    EXPECT_EQ(slot.address, c.address) << c.name;
  }
  ExprDevice mextram;
  mextram.family = ExprFamily::kMextram;
  mextram.mextramStates[7] = 36;  // QBCO
  EXPECT_EQ(FindChargeSlot(mextram, "QBCO").offset, 36);
  EXPECT_FALSE(FindChargeSlot(mextram, "QX").found);

  ASSERT_EQ(Compile("QGD(J1)").rc, 0) << result_.error;
  EXPECT_EQ(Ops(), (std::vector<int>{kOpStateByIndex}));
  EXPECT_EQ(result_.nodes[0]->index, 44);
  ASSERT_EQ(Compile("QBS(M1)").rc, 0);
  EXPECT_EQ(result_.nodes[0]->index, 96);
  ASSERT_EQ(Compile("QBS(M3)").rc, 0);
  EXPECT_EQ(Ops(), (std::vector<int>{kOpRealAddress}));
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.values["M3.QBS"]);
  // A name the family does not keep.
  result_ = Compile("QBDD(M1)");
  EXPECT_EQ(result_.code, 808);
  EXPECT_NE(result_.error.find("QBDD|BSIM 1|"), std::string::npos) << result_.error;
  // EKV charges in a transient analysis.
  SetCurrentAnalysisType(kAnalysisTransient);
  EXPECT_EQ(Compile("QGS(E1)").code, 10455);
}

TEST(DeviceTables, FamilyLabels) {
  const std::pair<ExprFamily, const char*> labels[] = {
      {ExprFamily::kBipolar, "Bipolar"},      {ExprFamily::kMextram, "Mextram"},
      {ExprFamily::kModella, "Modella"},      {ExprFamily::kEkv, "EKV"},
      {ExprFamily::kMos11, "Mosfet11"},       {ExprFamily::kMos20, "Mosfet20"},
      {ExprFamily::kMos31, "Mosfet31"},       {ExprFamily::kMos40, "Mosfet40"},
      {ExprFamily::kMosfetPsp, "Mosfet PSP"}, {ExprFamily::kMosfetPspNqs, "Mosfet PSP NQS"},
      {ExprFamily::kBsim4, "BSIM4"},          {ExprFamily::kBsim3, "BSIM 3"},  // the display name
  };
  for (auto [family, label] : labels) {
    ExprDevice d;
    d.family = family;
    d.familyName = "BSIM 3";
    EXPECT_EQ(FamilyLabel(d), label);
  }
}

TEST_F(CircuitVariables, CapacitancesAskTheKitByName) {
  struct Case {
    const char* text;
    const char* kitName;
  } cases[] = {
      {"CD_DS(K11)", "QDDS"},      {"CGD_SB(K31)", "CGDSB"}, {"CBD_D_DB(KPSP)", "Q(BD_D)DB"},
      {"CBC_B2C1(KX)", "QBCB2C1"}, {"C(D4)", "C"},           {"C(D200)", "Q(A_K)"},
      {"CTH(K11)", "CTH"},
  };
  for (const Case& c : cases) {
    circuit_.kitAsked.clear();
    ASSERT_EQ(Compile(c.text).rc, 0) << c.text << " " << result_.error;
    ASSERT_EQ(circuit_.kitAsked.size(), 1u) << c.text;
    EXPECT_EQ(circuit_.kitAsked[0], c.kitName);
    EXPECT_EQ(result_.nodes[0]->address, &circuit_.values[std::string("kit.") + c.kitName]);
  }
  // No entry for the family; a missing kit variable.
  result_ = Compile("CTH(KB4)");
  EXPECT_EQ(result_.code, 808);
  // Device fields; EKV capacitances only outside transient analyses.
  ASSERT_EQ(Compile("CGS(M3)").rc, 0);
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.values["M3.CGS"]);
  SetCurrentAnalysisType(kAnalysisAC);
  ASSERT_EQ(Compile("CGS(E1)").rc, 0);
  SetCurrentAnalysisType(kAnalysisTransient);
  EXPECT_EQ(Compile("CGS(E1)").code, 10455);
}

TEST_F(CircuitVariables, NamedQuantities) {
  EXPECT_EQ(Bsim3QuantityNames().size(), 229u);
  EXPECT_EQ(Bsim4QuantityNames().size(), 220u);
  EXPECT_EQ(Bsim4SizeParameterNames().size(), 197u);
  EXPECT_EQ(OtherQuantityRows().size(), 95u);
  // Exact case; BSIM 4 size-dependent parameters after its instance table.
  EXPECT_GE(FindNamedQuantity(ExprFamily::kBsim3, "VTH0").index, 0);
  EXPECT_LT(FindNamedQuantity(ExprFamily::kBsim3, "vth0").index, 0);
  NamedQuantity size = FindNamedQuantity(ExprFamily::kBsim4, "WIDTH");
  EXPECT_EQ(size.kind, ExprValue::kSizeParameter);
  EXPECT_EQ(size.index, 0);
  // EKV CBS and CBD read the junction currents, never the capacitances.
  for (const char* name : {"CBS", "CBD"}) {
    NamedQuantity q = FindNamedQuantity(ExprFamily::kEkv, name);
    ASSERT_GE(q.index, 0);
    EXPECT_NE(std::string(OtherQuantityRows()[static_cast<size_t>(q.index)].description).find("current"),
              std::string::npos);
  }
  ASSERT_EQ(Compile("M3.VTH0*2").rc, 0) << result_.error;
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.values["M3.VTH0"]);
  EXPECT_EQ(result_.nodes[0]->text, "M3.VTH0");
  EXPECT_NE(Compile("M3.vth0").rc, 0);
}

TEST_F(CircuitVariables, PowerAndEnergy) {
  // A real run reads the one real power the loads keep.
  ASSERT_EQ(Compile("PD(R1)").rc, 0) << result_.error;
  EXPECT_EQ(Ops(), (std::vector<int>{kOpRealAddress}));
  EXPECT_EQ(result_.nodes[0]->address, &circuit_.values["R1.D"]);
  EXPECT_FALSE(header_.complex);
  ASSERT_EQ(Compile("ES(R1)").rc, 0) << result_.error;
  EXPECT_EQ(Ops().back(), kOpSum);
  EXPECT_EQ(result_.nodes.back()->index, 1);  // its start was given
  EXPECT_NE(header_.featureFlags & 0x200000, 0u);
  // Only D, S and G name an accumulator.
  header_.Clear();
  CExpr e(nullptr);
  e.SetCircuit(&circuit_);
  e.Init(0, nullptr, "1", &header_, 0x1, 0x800);
  int before = e.tokenIndex;
  EXPECT_EQ(e.EmitDevicePower(circuit_.parts["R1"], "PX", "R1"), 0);
  EXPECT_EQ(e.tokenIndex, before);
  e.Reset();
}

TEST_F(CircuitVariables, BadInputs) {
  struct Case {
    const char* text;
    int code;
    const char* inText;  // part of the message, when given
  } cases[] = {
      {"VTH(QM)", 808, "VTH|Mextram|MEX|"},  // a Mextram placed as a plain NPN has no thermal node
      {"VXY(Q1)", 0, nullptr},               // not a symbol at all
      {"L(R1)", 10416, nullptr},
      {"I(NOPE)", 10413, nullptr},
      {"I(A,C)", 10414, nullptr},
      {"I(A)", 10416, nullptr},
      {"B(L1)", 10460, "B|L1"},
      {"ID(M4)", 0, nullptr},
  };
  for (const Case& c : cases) {
    Compile(c.text);
    if (c.code) {
      EXPECT_EQ(result_.code, c.code) << c.text << " " << result_.error;
    }
    if (c.inText) {
      EXPECT_NE(result_.error.find(c.inText), std::string::npos) << result_.error;
    }
  }
  EXPECT_NE(Compile("VXY(Q1)").rc, 0);
  // Two resistors between the same nodes.
  circuit_.Add("R9", kPartResistor, 0x8001, ExprFamily::kOther, {2, 1});
  EXPECT_EQ(Compile("I(A,B)").code, 10415);
}

TEST_F(CircuitVariables, MenuProbingChangesNothing) {
  header_.Clear();
  CExpr e(nullptr);
  e.SetCircuit(&circuit_);
  e.Init(0, nullptr, "1", &header_, 0x1, 0x800);
  e.menuProbe = true;
  ExprDevice d;
  EXPECT_EQ(e.FindPartDevice("NOPE", 0x1, "I", true, &d), 15055);
  EXPECT_TRUE(header_.errorText.empty());
  int before = e.tokenIndex;
  EXPECT_EQ(e.EmitNodeDifference(1, 2), 0);
  EXPECT_EQ(e.tokenIndex, before);
  e.Reset();
}

}  // namespace
}  // namespace orvx
