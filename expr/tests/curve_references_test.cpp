// Curve references in compiled lists: the longest curve expression that
// matches a part of a list becomes one reference node, a single-node curve
// matches any node of its kind and operand, the restricted page pass comes
// first, and a list without curves only gets the run-time variable check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/expr_plot.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

constexpr int kOpDbNode = 96;
constexpr int kOpPeakY = 523;

double g_out = 0, g_in = 0;  // the addresses of two node voltages

struct NodeSpec {
  int op;
  double value = 0;
  double* address = nullptr;
  const char* text = "";
};

void Build(CRPNHeader& h, std::initializer_list<NodeSpec> nodes) {
  for (const NodeSpec& s : nodes) {
    RPNNode* n = h.NewNode(kNodeTagCompiled);
    n->op = s.op;
    n->value = {s.value, 0};
    n->address = s.address;
    n->text = s.text;
    h.LinkNode(n);
  }
}

NodeSpec VOut() { return {kOpRealAddress, 0, &g_out, "V(OUT)"}; }
NodeSpec VIn() { return {kOpRealAddress, 0, &g_in, "V(IN)"}; }
NodeSpec Constant(double v) { return {kOpConstant, v, nullptr, ""}; }

// Curves: their texts, pages and compiled Y lists (X lists null).
class Curves final : public IExprPlot {
 public:
  int CurveCount() override { return static_cast<int>(texts.size()); }
  ExprCurveText Curve(int index) override { return texts[static_cast<std::size_t>(index)]; }
  CRPNHeader* CurveExpression(int index, int which) override {
    return which == 1 ? compiled[static_cast<std::size_t>(index)] : nullptr;
  }
  std::vector<ExprCurveText> texts;
  std::vector<CRPNHeader*> compiled;
};

struct Shape {
  int op;
  std::int64_t index;
  std::string text;
};
std::vector<Shape> ShapeOf(const CRPNHeader& h) {
  std::vector<Shape> out;
  for (const RPNNode* n : h.Nodes()) out.push_back({n->op, n->index, n->text});
  return out;
}

TEST(CurveReferences, TheLongestCurveExpressionBecomesOneReference) {
  CRPNHeader vout, dbvout;
  Build(vout, {VOut()});
  Build(dbvout, {VOut(), {kOpDbNode}});
  Curves plot;
  plot.texts = {{"T", "V(OUT)"}, {"T", "DB(V(OUT))"}};
  plot.compiled = {&vout, &dbvout};

  // PEAK_Y(DB(V(OUT)),1,1)
  CRPNHeader peak;
  Build(peak, {VOut(), {kOpDbNode}, Constant(1), Constant(1), {kOpPeakY}});
  std::string name;
  ASSERT_EQ(peak.ReplaceCurveReferences(plot, kOpWaveformRef, &name, -1, -1), 0);
  const std::vector<Shape> got = ShapeOf(peak);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].op, kOpWaveformRef);
  EXPECT_EQ(got[0].index, 1 * 2 + 1) << "the Y column of the second curve";
  EXPECT_EQ(got[0].text, "DB(V(OUT))");
  EXPECT_EQ(got[1].op, kOpConstant);
  EXPECT_EQ(got[3].op, kOpPeakY);
  EXPECT_EQ(peak.nodeCount, 4);

  // A single-node curve matches any node of its kind and operand: V(OUT)
  // twice, V(IN) not.
  CRPNHeader sum;
  Build(sum, {VOut(), VIn(), {kOpAdd}, VOut(), {kOpMultiply}});
  EXPECT_EQ(sum.ReplaceCurveReferences(plot, kOpCurveRef, &name, -1, -1), 13781) << "V(IN) stays";
  EXPECT_EQ(name, "V(IN)");
  const std::vector<Shape> refs = ShapeOf(sum);
  ASSERT_EQ(refs.size(), 5u);
  EXPECT_EQ(refs[0].op, kOpCurveRef);
  EXPECT_EQ(refs[0].index, 1);
  EXPECT_EQ(refs[1].op, kOpRealAddress);
  EXPECT_EQ(refs[3].op, kOpCurveRef);
}

TEST(CurveReferences, PagePassComesFirstAndNoCurvesChangeNothing) {
  CRPNHeader a, b;
  Build(a, {VOut()});
  Build(b, {VOut()});
  Curves plot;
  plot.texts = {{"T", "V(OUT)", 0, 0}, {"T", "V(OUT)", 0, 2}};
  plot.compiled = {&a, &b};
  CRPNHeader e;
  Build(e, {VOut(), Constant(2), {kOpMultiply}});
  std::string name;
  ASSERT_EQ(e.ReplaceCurveReferences(plot, kOpCurveRef, &name, 2, -1), 0);
  EXPECT_EQ(ShapeOf(e)[0].index, 1 * 2 + 1) << "the curve of page 2";

  Curves none;
  CRPNHeader f;
  Build(f, {VOut(), Constant(2), {kOpMultiply}});
  EXPECT_EQ(f.ReplaceCurveReferences(none, kOpCurveRef, &name, -1, -1), 13781);
  EXPECT_EQ(name, "V(OUT)");
  EXPECT_EQ(ShapeOf(f).size(), 3u);
}

TEST(CurveReferences, EqualsCurveExpressionComparesNodes) {
  CRPNHeader curve, same, other;
  Build(curve, {VOut(), {kOpDbNode}});
  Build(same, {VOut(), {kOpDbNode}});
  Build(other, {VIn(), {kOpDbNode}});
  Curves plot;
  plot.texts = {{"T", "DB(V(OUT))"}};
  plot.compiled = {&curve};
  EXPECT_TRUE(same.EqualsCurveExpression(plot, 0, 1));
  EXPECT_FALSE(other.EqualsCurveExpression(plot, 0, 1));
  EXPECT_FALSE(same.EqualsCurveExpression(plot, 0, 0)) << "no X expression";
}

}  // namespace
}  // namespace orvx
