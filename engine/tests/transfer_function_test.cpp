// The transfer function's arithmetic over scripted operating-point passes:
// the three values of a 1k/1k divider (by hand), the cases that show "0",
// "NA", "inf" and the error word, the result text and the ".TF" line, and
// the reading of output expressions.
#include "engine/analysis/transfer_function.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// A divider R1 = R2 = 1k from a source of `volts` (kind 30 unless told):
// V(2) = v/2, I(V1) = -v/2000 (into the + terminal), and a test source
// forced on node 2 draws (value - v/2) / 500.
class DividerPasses : public TransferFunctionPasses {
 public:
  int kind = 30;
  double volts = 1;
  int failPass = -1;  // transfer pass that fails
  int failOutputPass = -1;
  bool heldByIdealSource = false;
  bool outputApplicable = true;
  bool inputMoves = true;
  int calls = 0;

  int TransferPass(int perturb, double* y, double* s, int* inputKind) override {
    ++calls;
    if (perturb == failPass) return 15055;
    const double v = volts + (perturb ? kTfPerturbation : 0);
    *y = v / 2;
    *s = inputMoves ? -v / 2000 : -volts / 2000;
    if (IsCurrentInputKind(kind)) *s = v * 500;  // a current source sees 500 ohms
    *inputKind = kind;
    return 0;
  }
  int OutputPass(int perturb, double nominal, double* s, bool* applicable, bool* zero) override {
    ++calls;
    if (perturb == failOutputPass) return 15055;
    if (!outputApplicable) {
      *applicable = false;
      return 0;
    }
    if (heldByIdealSource) {
      *zero = true;
      return 0;
    }
    const double forced = nominal + (perturb ? kTfPerturbation : 0);
    *s = -(forced - volts / 2) / 500;
    return 0;
  }
};

TEST(TransferFunction, DividerValues) {
  DividerPasses divider;
  const TransferFunctionResult r = CalculateTransferFunction(divider);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.transferText, "0.5");
  EXPECT_EQ(r.inputImpedanceText, "2000");  // a voltage source: 10^-6 / (S0 - S1)
  EXPECT_EQ(r.outputImpedanceText, "500");
  EXPECT_EQ(divider.calls, 4);

  const std::string text = TransferFunctionResultText(r, "V(2)", "V1");
  EXPECT_EQ(text.rfind("Output Expression =V(2)\r\nInput Source Name =V1\r\nTransfer Function =", 0), 0u);
  EXPECT_NE(text.find("\r\nInput Impedance ="), std::string::npos);
  EXPECT_NE(text.find("\r\nOutput Impedance ="), std::string::npos);
  EXPECT_EQ(TransferFunctionResultText(r, std::string(400, 'x'), "V1").size(), 299u);
  EXPECT_EQ(TransferFunctionCommandLine("V(2)", "V1"), ".TF V(2) V1");
}

TEST(TransferFunction, SpecialOutcomes) {
  struct Case {
    const char* what;
    void (*set)(DividerPasses&);
    const char* transfer;
    const char* input;
    const char* output;
    bool outputStored;
  } cases[] = {
      {"held by an ideal source", [](DividerPasses& p) { p.heldByIdealSource = true; }, nullptr, nullptr, "0",
       true},
      {"no test source", [](DividerPasses& p) { p.outputApplicable = false; }, nullptr, nullptr, "NA", false},
      {"input current unchanged", [](DividerPasses& p) { p.inputMoves = false; }, nullptr, "inf", nullptr,
       true},
      {"output pass fails", [](DividerPasses& p) { p.failOutputPass = 1; }, nullptr, nullptr, "Error", false},
      {"transfer pass fails", [](DividerPasses& p) { p.failPass = 1; }, "Error", "", "NA", false},
  };
  for (const Case& c : cases) {
    DividerPasses passes;
    c.set(passes);
    const TransferFunctionResult r = CalculateTransferFunction(passes);
    if (c.transfer) {
      EXPECT_EQ(r.transferText, c.transfer) << c.what;
    }
    if (c.input) {
      EXPECT_EQ(r.inputImpedanceText, c.input) << c.what;
    }
    if (c.output) {
      EXPECT_EQ(r.outputImpedanceText, c.output) << c.what;
    }
    EXPECT_EQ(r.outputStored, c.outputStored) << c.what;
  }
  // A failed transfer pass stores nothing for the result text.
  DividerPasses failing;
  failing.failPass = 0;
  const TransferFunctionResult r = CalculateTransferFunction(failing);
  EXPECT_EQ(r.code, 15055);
  EXPECT_EQ(TransferFunctionResultText(r, "V(2)", "V1"), "Output Expression =V(2)\r\nInput Source Name =V1");
}

TEST(TransferFunction, CurrentSourceInputAndMissingSource) {
  DividerPasses current;
  current.kind = 11;
  const TransferFunctionResult r = CalculateTransferFunction(current);
  // (S0 - S1) x 10^6 with S the source's voltage.
  EXPECT_EQ(r.inputImpedanceText, "-500");
  DividerPasses none;
  none.kind = 0;
  const TransferFunctionResult n = CalculateTransferFunction(none);
  EXPECT_TRUE(n.inputImpedanceText.empty());
  EXPECT_TRUE(n.outputImpedanceText.empty());
  EXPECT_EQ(none.calls, 2);
}

TEST(TransferFunction, TheCommandsStateAndItsReopeningLoop) {
  TransferFunctionCommandState s;
  s.topDocument = true;
  s.schematic = true;
  s.componentCount = 1;
  EXPECT_TRUE(TransferFunctionCommandEnabled(s));
  struct Case {
    const char* what;
    void (*change)(TransferFunctionCommandState&);
    bool enabled;
  } cases[] = {
      {"no document", [](TransferFunctionCommandState& t) { t.topDocument = false; }, false},
      {"an analysis runs", [](TransferFunctionCommandState& t) { t.analysisKind = 0; }, false},
      {"a batch runs", [](TransferFunctionCommandState& t) { t.autoRunActive = true; }, false},
      {"an empty schematic", [](TransferFunctionCommandState& t) { t.componentCount = 0; }, false},
      {"empty, dynamic run",
       [](TransferFunctionCommandState& t) { t.componentCount = 0, t.dynamicRun = true; }, true},
      {"a text document",
       [](TransferFunctionCommandState& t) {
         t.schematic = false, t.componentCount = 0, t.textDocument = true;
       },
       true},
  };
  for (const Case& c : cases) {
    TransferFunctionCommandState t = s;
    c.change(t);
    EXPECT_EQ(TransferFunctionCommandEnabled(t), c.enabled) << c.what;
  }
  int opened = 0;
  EXPECT_EQ(RunTransferFunctionCommand([&] { return ++opened < 3 ? kTfReopenCode : 2; }), 2);
  EXPECT_EQ(opened, 3);
}

// The schematic's result text: made at the default place, replaced, removed
// when the option is cleared, and made again at the stored place; a marker
// text with the flag is left alone.
TEST(TransferFunction, ResultTextInTheSchematic) {
  CThread t;
  ASSERT_EQ(t.SetSectionCount(1), 0);
  ASSERT_EQ(t.SetPageCount(0, 1), 0);
  t.sections[0].Type = kSectionMain;
  ASSERT_EQ(t.sections[0].pages[0].SetType(t.documentKind, kPageSchematic, "Main"), 0);
  GridTextItem* marker = t.NewGridText();
  marker->flags = kGridTextBannerTF | kGridTextFlagMarker;

  GridTextItem* text = PlaceTransferFunctionText(t, 0, 0, "first", false, -1, -1, 20);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text, marker);
  EXPECT_EQ(text->x, 16);
  EXPECT_EQ(text->y, 36);
  EXPECT_TRUE(text->flags & kGridTextBannerTF);
  EXPECT_EQ(PlaceTransferFunctionText(t, 0, 0, "second", false, 5, 5, 20), text);
  EXPECT_STREQ(text->block.text, "second");
  EXPECT_EQ(text->x, 16);  // an existing text keeps its place

  EXPECT_EQ(PlaceTransferFunctionText(t, 0, 0, "", true, -1, -1, 20), nullptr);
  int count = 0;
  for (CNode* n = t.gridTexts.head; n; n = n->next) ++count;
  EXPECT_EQ(count, 1);  // only the marker text is left
  GridTextItem* again = PlaceTransferFunctionText(t, 0, 0, "third", false, 40, 48, 20);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->x, 40);
  EXPECT_EQ(again->y, 48);
  EXPECT_STREQ(marker->block.text, nullptr);
  t.FreeAllObjects();
}

TEST(TransferFunction, InputKindsAndOutputExpressions) {
  for (int kind : {11, 13, 16, 17, 30, 35, 37, 154}) EXPECT_TRUE(IsTransferInputKind(kind)) << kind;
  for (int kind : {0, 2, 12, 31, 36}) EXPECT_FALSE(IsTransferInputKind(kind)) << kind;
  EXPECT_EQ(InputQuantityExpression(35, "I1"), "V(I1)");
  EXPECT_EQ(InputQuantityExpression(30, "V1"), "I(V1)");

  struct Case {
    const char* text;
    OutputProbe::Kind kind;
    const char* a;
    const char* b;
  } cases[] = {
      {"V(out)", OutputProbe::kVoltage, "out", "0"}, {"v( a , b )", OutputProbe::kVoltage, "a", "b"},
      {"I(R1)", OutputProbe::kCurrent, "R1", ""},    {"V(out)*2", OutputProbe::kOther, "", ""},
      {"VB(Q1)", OutputProbe::kOther, "", ""},       {"V(a,b,c)", OutputProbe::kOther, "", ""},
  };
  for (const Case& c : cases) {
    const OutputProbe p = ParseOutputProbe(c.text);
    EXPECT_EQ(p.kind, c.kind) << c.text;
    if (c.kind == OutputProbe::kVoltage) {
      EXPECT_EQ(p.nodeA, c.a) << c.text;
      EXPECT_EQ(p.nodeB, c.b) << c.text;
    } else if (c.kind == OutputProbe::kCurrent) {
      EXPECT_EQ(p.name, c.a) << c.text;
    }
  }
}

}  // namespace
}  // namespace orvx
