// Expressions compiled for a simulation context read the context's run
// values and evaluate on the context's own stack; records bound to no
// context still evaluate on the calling thread's standalone context.
#include "engine/context/expr_binding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "engine/devices/expansion_records.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/eval_context.h"

namespace orvx {
namespace {

// The generated circuit is not part of these tests: nodes "1" to "9" stand
// for node numbers 1 to 9.
class NumberedNodes : public CThreadExprCircuit {
 public:
  using CThreadExprCircuit::CThreadExprCircuit;
  int FindNodeNumber(std::string_view name, bool digital, int) override {
    return (!digital && name.size() == 1 && name[0] >= '1' && name[0] <= '9') ? name[0] - '0' : -1;
  }
  int NodeCount(bool digital) override { return digital ? 0 : 10; }
};

// Compiles a text for the context (AC form: node voltages by index).
// mode: the analysis bits the text is compiled for (0: transient, or AC).
std::unique_ptr<CRPNHeader> Compile(CThread* thread, const std::string& text, bool ac = false, int mode = 0) {
  auto header = std::make_unique<CRPNHeader>();
  CExpr e(thread);
  std::unique_ptr<NumberedNodes> circuit;
  if (thread) {
    circuit = std::make_unique<NumberedNodes>(*thread);
    e.SetCircuit(circuit.get());
  }
  e.Init(0, nullptr, text, header.get(), mode ? mode : ac ? 0x2 : 0x1, 0x800);
  e.quiet = true;
  e.acType = ac;
  int rc = e.setuprpn();
  e.Reset();
  EXPECT_EQ(rc, 0) << text << ": " << header->errorText;
  return header;
}

ComplexValue Evaluate(CRPNHeader& header) {
  ComplexValue result{-99, -99};
  EXPECT_EQ(header.gettotal(nullptr, &result), 0);
  return result;
}

struct AnalysisScope {
  explicit AnalysisScope(int type) { SetCurrentAnalysisType(type); }
  ~AnalysisScope() { SetCurrentAnalysisType(kAnalysisKindNone); }
};

// A compile that names only the context, as production compiles do, reads
// the context's own fields: the engine registers the context's circuit.
TEST(engine_expr_binding, CompileForAContextBindsItsVariablesWithoutBeingTold) {
  AnalysisScope transient(0);
  CThread t;
  auto header = std::make_unique<CRPNHeader>();
  CExpr e(&t);
  e.Init(0, nullptr, "T*2", header.get(), 0x1, 0x800);
  e.quiet = true;
  ASSERT_EQ(e.setuprpn(), 0) << header->errorText;
  e.Reset();
  t.time = 1.5e-3;
  EXPECT_DOUBLE_EQ(Evaluate(*header).re, 3e-3);
  t.time = 4e-3;
  EXPECT_DOUBLE_EQ(Evaluate(*header).re, 8e-3);
}

TEST(engine_expr_binding, RunVariablesAreReadFromTheContextAtEveryEvaluation) {
  AnalysisScope transient(0);
  CThread t;
  struct Row {
    const char* text;
    double before, after;
  } rows[] = {
      {"T", 1e-3, 3e-3},        {"TMAX", 5e-3, 7e-3},
      {"TSTART", 0.5e-3, 1e-3}, {"CASE", 2, 4},
      {"F", 1000, 50},          {"STP(2m)", 0, 1},                   // STP reads the evaluator's T
      {"ITER", 3, 8},           {"SERIES(k,1,3,k*T)", 6e-3, 18e-3},  // a branch evaluated inside the walk
      {"RELTOL", 1e-3, 1e-2},
  };
  std::unique_ptr<CRPNHeader> headers[std::size(rows)];
  for (std::size_t i = 0; i < std::size(rows); ++i) headers[i] = Compile(&t, rows[i].text);

  t.time = 1e-3;
  t.stopTime = 5e-3;
  t.TMAX = 1e-6;  // the largest step, not the variable TMAX
  t.startTime = 0.5e-3;
  t.caseValue = 2;
  t.caseIndex = 1;
  t.expression.F = 1000;
  t.iteration = 3;
  t.options.RELTOL = 1e-3;
  for (std::size_t i = 0; i < std::size(rows); ++i)
    EXPECT_DOUBLE_EQ(Evaluate(*headers[i]).re, rows[i].before) << rows[i].text;

  t.time = 3e-3;
  t.stopTime = 7e-3;
  t.startTime = 1e-3;
  t.caseValue = 4;
  t.caseIndex = 3;
  t.expression.F = 50;
  t.iteration = 8;
  t.options.RELTOL = 1e-2;
  for (std::size_t i = 0; i < std::size(rows); ++i)
    EXPECT_DOUBLE_EQ(Evaluate(*headers[i]).re, rows[i].after) << rows[i].text;

  // The evaluator's context is the context's own, holding its values.
  ExprContext& c = ExprContextOf(*headers[0]);
  EXPECT_EQ(&c, &t.expression);
  EXPECT_EQ(c.thread, &t);
  EXPECT_EQ(c.T, 3e-3);
  EXPECT_EQ(c.TMAX, 7e-3);
  EXPECT_EQ(c.TSTART, 1e-3);
  EXPECT_EQ(c.CASE, 4);
  EXPECT_EQ(c.currentCase, 3);

  // A value written into the evaluator's copy does not survive: the
  // context's field is the one that counts.
  auto step = Compile(&t, "STP(2m)");
  t.expression.T = 0;
  EXPECT_EQ(Evaluate(*step).re, 1);
}

// DCMIN and DCMAX are program-wide: every context reads the same values,
// as the DC run or the optimizer left them.
TEST(engine_expr_binding, DcLimitsAreTheProgramsSweepRange) {
  AnalysisScope dc(2);
  CThread t;
  auto span = Compile(&t, "DCMAX-DCMIN", false, 0x4);
  auto low = Compile(&t, "DCMIN", false, 0x4);
  DcSweepMinimum() = -2;
  DcSweepMaximum() = 3;
  EXPECT_DOUBLE_EQ(Evaluate(*span).re, 5);
  EXPECT_DOUBLE_EQ(Evaluate(*low).re, -2);
  DcSweepMinimum() = DcSweepMaximum() = 4;
  EqualizeDcSweepLimits();
  EXPECT_DOUBLE_EQ(Evaluate(*span).re, 1);
  EXPECT_DOUBLE_EQ(Evaluate(*low).re, 0);
  DcSweepMaximum() = 2;
  EqualizeDcSweepLimits();  // unequal: kept
  EXPECT_DOUBLE_EQ(Evaluate(*span).re, 2);
  DcSweepMinimum() = DcSweepMaximum() = 0;
}

TEST(engine_expr_binding, FrequencyOfSIsTheContextsF) {
  AnalysisScope ac(1);
  CThread t;
  auto s = Compile(&t, "S", true);
  t.expression.F = 1 / (2 * M_PI);
  EXPECT_DOUBLE_EQ(Evaluate(*s).im, 1);
  t.expression.F = 10 / (2 * M_PI);
  EXPECT_DOUBLE_EQ(Evaluate(*s).im, 10);
}

TEST(engine_expr_binding, NodeVoltagesComeFromTheContextsSolutionVectors) {
  AnalysisScope ac(1);
  CThread t;
  t.threadIndex = 3;
  auto v2 = Compile(&t, "V(2)", true);
  auto v5 = Compile(&t, "V(5)+1", true);
  t.solution = {0, 1.5, 2.5};
  t.smallSignal = {0, 0, 1, 2, 3, 4};
  ComplexValue z = Evaluate(*v2);
  EXPECT_EQ(z.re, 3);
  EXPECT_EQ(z.im, 4);
  EXPECT_EQ(Evaluate(*v5).re, 1);  // past the vectors: 0, never memory beyond them
  EXPECT_EQ(ExprContextOf(*v2).threadIndex, 3);

  t.expression.runStateFlags[0] = 1;  // the real vector is wanted
  z = Evaluate(*v2);
  EXPECT_EQ(z.re, 2.5);
  EXPECT_EQ(z.im, 0);
  // Vectors grown (and moved) between evaluations are followed.
  t.solution.assign(64, 0.0);
  t.solution[2] = 8;
  t.solution[5] = 9;
  t.smallSignal.clear();
  t.expression.runStateFlags[0] = 0;
  EXPECT_EQ(Evaluate(*v2).re, 8);
  EXPECT_EQ(Evaluate(*v5).re, 10);
  t.solution.clear();  // no run data: nothing to read
  EXPECT_EQ(Evaluate(*v2).re, 0);
}

TEST(engine_expr_binding, TwoContextsOnTwoThreadsUseTheirOwnStacks) {
  AnalysisScope transient(0);
  CThread a, b;
  a.threadIndex = 1;
  b.threadIndex = 2;
  const std::string text = "((T+1)*(T+2)+(T+3)*(T+4))/(T+5)+SIN(T)*COS(T)";
  auto ha = Compile(&a, text);
  auto hb = Compile(&b, text);
  a.time = 1;
  b.time = 2;
  auto expected = [](double x) {
    return ((x + 1) * (x + 2) + (x + 3) * (x + 4)) / (x + 5) + std::sin(x) * std::cos(x);
  };
  EXPECT_EQ(&ExprContextOf(*ha), &a.expression);
  EXPECT_EQ(&ExprContextOf(*hb), &b.expression);

  std::atomic<int> ready{0};
  auto run = [&ready](CRPNHeader* h, double want, int* wrong) {
    ready.fetch_add(1);
    while (ready.load() < 2) std::this_thread::yield();
    for (int i = 0; i < 20000; ++i) {
      ComplexValue r{};
      if (h->gettotal(nullptr, &r) != 0 || r.re != want) ++*wrong;
    }
  };
  int wrongA = 0, wrongB = 0;
  std::thread ta(run, ha.get(), expected(1), &wrongA);
  std::thread tb(run, hb.get(), expected(2), &wrongB);
  ta.join();
  tb.join();
  EXPECT_EQ(wrongA, 0);
  EXPECT_EQ(wrongB, 0);
  // Each walk left its result in slot 1 of its own context's stack.
  for (CThread* t : {&a, &b}) {
    EXPECT_EQ(t->expression.stackTop, 0);
    EXPECT_EQ(t->expression.depth, 0);
  }
  EXPECT_EQ(a.expression.stack[1].value.re, expected(1));
  EXPECT_EQ(b.expression.stack[1].value.re, expected(2));
}

TEST(engine_expr_binding, RecordsOfNoContextEvaluateStandalone) {
  CThread t;  // the lookup is in place
  t.time = 5;
  auto plain = Compile(nullptr, "2*3+1+T");  // no circuit: T reads a shared zero
  EXPECT_EQ(plain->thread, nullptr);
  EXPECT_EQ(&ExprContextOf(*plain), &StandaloneExprContext());
  EXPECT_EQ(Evaluate(*plain).re, 7);

  // Another thread has a standalone context of its own.
  const ExprContext* mine = &StandaloneExprContext();
  const ExprContext* theirs = nullptr;
  double value = 0;
  std::thread other([&] {
    theirs = &ExprContextOf(*plain);
    ComplexValue r{};
    plain->gettotal(nullptr, &r);
    value = r.re;
  });
  other.join();
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(value, 7);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The top-level parts in list order, each with its main device: the first
// of its records, in family order, that no other record owns. A part in a
// macro instance is not listed; a part without a record is listed without
// a device. A walk from the first part again sees the circuit as it is then.
TEST(ExprBindingParts, TopLevelPartsComeInListOrderWithTheirMainDevices) {
  CThread t;
  ComponentDef resistorType;
  resistorType.type = 2;
  auto part = [&t, &resistorType](const char* name, int instance) {
    ComponentItem* p = t.NewComponent();
    SetAttribute(p, kAttrIdPart, name);
    p->place.macroInstance = instance;
    p->definition = &resistorType;
    return p;
  };
  ComponentItem* r1 = part("R1", 1);
  ComponentItem* inner = part("R2", 2);
  ComponentItem* bare = part("R3", 1);
  ComponentItem* r4 = part("R4", 1);
  r4->style.disabled = 1;
  // R4's first record in family order is a resistor its capacitor owns.
  auto* owner = NewDeviceRecord<CCapacitorRecord>(t.families[1]);
  owner->part = r4;
  auto* owned = NewDeviceRecord<CResistorRecord>(t.families[0]);
  owned->part = r4;
  owned->owner = owner;
  auto* main1 = NewDeviceRecord<CResistorRecord>(t.families[0]);
  main1->part = r1;
  NewDeviceRecord<CResistorRecord>(t.families[0])->part = inner;
  NumberedNodes circuit(t);
  struct Seen {
    std::string name;
    bool active;
    void* device;
    bool operator==(const Seen&) const = default;
  };
  auto walk = [&circuit] {
    std::vector<Seen> seen;
    ExprPartEntry entry;
    for (int i = 0; circuit.TopLevelPart(i, &entry); ++i)
      seen.push_back({entry.name, entry.active, entry.device.handle});
    return seen;
  };
  EXPECT_EQ(walk(), (std::vector<Seen>{{"R1", true, main1}, {"R3", true, nullptr}, {"R4", false, owner}}));
  ExprPartEntry entry;
  EXPECT_FALSE(circuit.TopLevelPart(3, &entry));
  EXPECT_FALSE(circuit.TopLevelPart(-1, &entry));
  (void)bare;
  ComponentItem* r5 = part("R5", 1);
  auto* main5 = NewDeviceRecord<CResistorRecord>(t.families[0]);
  main5->part = r5;
  EXPECT_EQ(walk(),
            (std::vector<Seen>{
                {"R1", true, main1}, {"R3", true, nullptr}, {"R4", false, owner}, {"R5", true, main5}}));
  t.FreeAllObjects();
}

// Parts of the generated circuit seen by the compiler: a resistor with a
// parasitic capacitor between nodes 1 and 2.
TEST(ExprBindingParts, PartsResolveToTheirRecords) {
  CThread t;
  ComponentDef resistorType;
  resistorType.type = 2;
  ComponentItem* part = t.NewComponent();
  SetAttribute(part, kAttrIdPart, "R1");
  part->place.macroInstance = 1;
  part->definition = &resistorType;
  auto* r = NewDeviceRecord<CResistorRecord>(t.families[0]);
  ASSERT_NE(r, nullptr);
  r->part = part;
  r->node1 = 1;
  r->node2 = 2;
  r->resistance = 1500;
  auto* c = NewDeviceRecord<CCapacitorRecord>(t.families[1]);
  ASSERT_NE(c, nullptr);
  c->part = part;
  c->owner = r;
  c->capacitance = 2e-12;
  t.solution = {0, 5, 2};

  NumberedNodes circuit(t);
  ExprDevice d;
  ASSERT_TRUE(circuit.FindPart("r1", 1, &d));
  EXPECT_EQ(d.handle, r);
  EXPECT_EQ(d.componentType, 2);
  EXPECT_EQ(d.familyName, "Resistor");
  EXPECT_FALSE(circuit.FindPart("R1", 2, &d));
  ExprPartEntry entry;
  ASSERT_TRUE(circuit.TopLevelPart(0, &entry));
  EXPECT_EQ(entry.name, "R1");
  EXPECT_TRUE(entry.active);
  EXPECT_EQ(entry.device.handle, r);
  EXPECT_FALSE(circuit.TopLevelPart(1, &entry));

  auto compile = [&](const char* text) {
    auto header = std::make_unique<CRPNHeader>();
    CExpr e(&t);
    e.SetCircuit(&circuit);
    e.Init(0, nullptr, text, header.get(), 0x1, 0x800);
    e.quiet = true;
    EXPECT_EQ(e.setuprpn(), 0) << text << ": " << header->errorText;
    e.Reset();
    return header;
  };
  EXPECT_EQ(Evaluate(*compile("V(R1)")).re, 3);
  EXPECT_EQ(Evaluate(*compile("R(R1)")).re, 1500);
  EXPECT_EQ(Evaluate(*compile("C(R1)")).re, 2e-12);
  // The analysis variable that lives at an address of the context.
  EXPECT_EQ(FindVariableByAddress(circuit, &t.time), "T");
  EXPECT_EQ(FindVariableByAddress(circuit, &resistorType), "");
  t.FreeAllObjects();
}

}  // namespace
}  // namespace orvx
