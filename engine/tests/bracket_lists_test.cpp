// Bracket lists and name wildcards: exact lists and codes for a table of
// texts, the bounds that keep a short text from standing for billions of
// items, and the wildcards over a small circuit.
#include "engine/names/bracket_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "core/errors/result_codes.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

struct Expansion {
  int code;
  std::vector<std::string> items;
};

Expansion Expand(const CThread* context, const std::string& text, bool expressionForm) {
  CachedStringList list;
  Expansion e;
  e.code = ExpandBracketText(context, text, list, expressionForm);
  e.items = list.items;
  return e;
}

using Items = std::vector<std::string>;

TEST(BracketListsTest, ExpressionAndListForms) {
  const std::string name99(99, 'n');
  struct Case {
    const char* text;
    bool expressionForm;
    int code;
    Items items;
  } cases[] = {
      {"V([1:3])", true, 0, {"V(1)", "V(2)", "V(3)"}},
      {"V([3:1])", true, 0, {"V(1)", "V(2)", "V(3)"}},
      {"V([ 2 : 4 ])", true, 0, {"V(2)", "V(3)", "V(4)"}},
      {"V([a,b,a])", true, 0, {"V(a)", "V(b)"}},
      {"V([A,a,b])", true, 0, {"V(A)", "V(b)"}},                // unique ignoring case, first spelling kept
      {"R[1:2][x,y]", false, 0, {"R1x", "R2x", "R1y", "R2y"}},  // the further group varies slowest
      {"I(R[1:2][x,y])", true, 0, {"I(R1x)", "I(R1y)", "I(R2x)", "I(R2y)"}},  // the first group does
      {"R[1:2]a[x,y] , b", false, 0, {"R1ax", "R2ax", "R1ay", "R2ay", "b"}},  // with a suffix name
      {"V([a,b])-V([c])", true, 0, {"V(a)-V(c)", "V(b)-V(c)"}},
      {"V([X[1:2]o,y])", true, 0, {"V(X1o)", "V(X2o)", "V(y)"}},  // a group inside a group
      {"V([n_1.$x,a.b])", true, 0, {"V(n_1.$x)", "V(a.b)"}},
      {"V([])", true, 0, {}},
      {"V(1)", true, 0, {}},  // no "[": nothing, the caller keeps the text
      {"V(@@)", true, 0, {}},
      {"a, b ,c", false, 0, {"a", "b", "c"}},
      {"", false, 0, {}},
      // Errors; what was made before stays.
      {"V([1,2,])", true, 5500, {}},
      {"a,b, ", false, 5500, {"a", "b"}},
      {"V([1 2])", true, 5501, {}},
      {"a b", false, 5501, {"a"}},
      {"R_1", false, 5501, {"R"}},    // "_" is no name character of a plain list
      {"V([a..b])", true, 5501, {}},  // nor ".." of an expression
      {"V([1:x])", true, 5501, {}},   // a colon without a second number
      {"V([a@@@])", true, 5501, {}},  // two "@" at the most
      {"V([1,2)", true, 5502, {}},
      {"R[1,2", false, 5502, {}},
  };
  for (const Case& c : cases) {
    const Expansion e = Expand(nullptr, c.text, c.expressionForm);
    EXPECT_EQ(e.code, c.code) << c.text;
    EXPECT_EQ(e.items, c.items) << c.text;
  }

  // Names end after 99 characters.
  EXPECT_EQ(Expand(nullptr, "[" + name99 + "]", false).items, Items{name99});
  EXPECT_EQ(Expand(nullptr, "[" + name99 + "n]", false).code, 5501);
}

TEST(BracketListsTest, NumberRanges) {
  struct Case {
    const char* text;
    int result;
    std::uint64_t first, last;
    std::size_t end;
  } cases[] = {
      {"3:1", 0, 1, 3, 3},
      {"12 :\t4,", 0, 4, 12, 6},
      {"5", 1, 0, 0, 0},
      {"5:", 1, 0, 0, 0},
      {"5 x", 1, 0, 0, 0},
      {"99999999999999999999999:0", 0, 0, UINT64_MAX, 25},  // too large for 64 bits: the largest value
  };
  for (const Case& c : cases) {
    std::size_t position = 0;
    std::uint64_t first = 0, last = 0;
    EXPECT_EQ(ParseNumberRange(c.text, &position, &first, &last), c.result) << c.text;
    EXPECT_EQ(position, c.end) << c.text;
    if (c.result == 0) {
      EXPECT_EQ(first, c.first) << c.text;
      EXPECT_EQ(last, c.last) << c.text;
    }
  }
}

// A few bytes may stand for more items than memory holds: the expansion
// stops at its bounds with the items made so far.
TEST(BracketListsTest, HugeExpansionsStop) {
  const Expansion range = Expand(nullptr, "0:4000000000", false);
  EXPECT_EQ(range.code, kErrOutOfMemory);
  EXPECT_EQ(range.items.size(), static_cast<std::size_t>(kMaxBracketListItems));
  EXPECT_EQ(range.items.back(), std::to_string(kMaxBracketListItems - 1));
  EXPECT_EQ(Expand(nullptr, "V([0:4000000000])", true).code, kErrOutOfMemory);

  // Each group is small, their product is not: 100^4 items.
  EXPECT_EQ(Expand(nullptr, "V([a[0:99]][0:99][0:99][0:99])", true).code, kErrOutOfMemory);
  EXPECT_EQ(Expand(nullptr, "[0:9][0:9][0:9][0:9][0:9][0:9]", false).code, kErrOutOfMemory);
  EXPECT_EQ(Expand(nullptr, "V(" + std::string(100, '[') + "1" + std::string(100, ']') + ")", true).code,
            kErrOutOfMemory);

  // Within the bounds the whole list is made.
  EXPECT_EQ(Expand(nullptr, "1:4096", false).items.size(), 4096u);
}

class WildcardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(context.SetSectionCount(1), 0);
    ASSERT_GE(context.AddPage(0, kPageSchematic, "Page 1", false), 0);
    ASSERT_GE(context.AddPage(0, kPageSchematic, "Page 2", false), 0);
    context.sections[0].pages[1].Enable = 0;
    macro = context.AddMacroInstance(1, "X1", nullptr);
    hidden = context.AddMacroInstance(1, "X2", nullptr);
    ASSERT_GE(hidden, 2);
    context.instances[hidden].protectedMark = 1;  // its inside stays hidden

    context.nodeCount = 4;
    context.digitalNodeCount = 2;
    auto& names = context.nodeNames.entries;
    names.push_back({"0", 0, 1, 0, kNodeClassAnalog});
    names.push_back({"OUT", 2, 1, 0, kNodeClassAnalog});
    names.push_back({"IN", 1, 1, 0, kNodeClassAnalog});
    names.push_back({"X2.N1", 3, hidden, 0, kNodeClassAnalog});  // node 4 has no name
    names.push_back({"CLK", 2, 1, 0, kNodeClassDigital});
    names.push_back({"X1.D", 1, macro, 0, kNodeClassDigital});
    names.push_back({"ORPHAN", 9, 1, 0, kNodeClassAnalog});  // beyond the node count

    Part("R1", 1, 0);
    Part("C1", 1, 0);
    Part("r2", 1, 0);
    Part("R3", 1, 1);  // on a page that does not take part
    Part("R4", 1, 0)->style.disabled = 1;
    Part("R5", 1, 0)->style.flags |= kStyleExcluded;
    Part("", 1, 0);
    Part("R6", macro, 0);
    Part("R7", hidden, 0);
  }
  void TearDown() override { context.FreeAllObjects(); }

  ComponentItem* Part(const char* name, int instance, int page) {
    ComponentItem* part = context.NewComponent();
    part->place.macroInstance = instance;
    part->place.section = 0;
    part->place.page = page;
    if (*name) SetAttribute(part, kAttrIdPart, name);
    return part;
  }

  CThread context;
  int macro = -1, hidden = -1;
};

TEST_F(WildcardTest, NodesAndParts) {
  struct Case {
    const char* text;
    Items items;
  } cases[] = {
      {"V([@@])", {"V(IN)", "V(OUT)", "V(X1.D)", "V(CLK)"}},  // analog, then digital, by number
      {"V([o@@])", {"V(OUT)", "V(ORPHAN)"}},                  // the name table as it stands
      {"V([x@@])", {"V(X2.N1)", "V(X1.D)"}},
      {"I([R@])", {"I(R1)", "I(r2)", "I(R6)"}},
      {"I([@])", {"I(R1)", "I(C1)", "I(r2)", "I(R6)"}},
      {"I([Q@])", {}},
      {"I([C@,R1,R@])", {"I(C1)", "I(R1)", "I(r2)", "I(R6)"}},
  };
  for (const Case& c : cases) {
    const Expansion e = Expand(&context, c.text, true);
    EXPECT_EQ(e.code, 0) << c.text;
    EXPECT_EQ(e.items, c.items) << c.text;
  }
  // A plain list takes no "@"; without a circuit a wildcard stands for nothing.
  EXPECT_EQ(Expand(&context, "[R@]", false).code, 5501);
  EXPECT_EQ(Expand(nullptr, "V([@@])", true).items, Items{});

  CachedStringList list;
  EXPECT_EQ(ExpandNameWildcard(&context, list, "c@"), 0);
  EXPECT_EQ(list.items, Items{"C1"});
}

// Each wildcard walks a table of the circuit: a thousand of them over a
// large one is more work than an expansion may take.
TEST_F(WildcardTest, ManyWildcardsOverALargeTableStop) {
  for (int i = 0; i < 40000; ++i)
    context.nodeNames.entries.push_back({"N" + std::to_string(i), 5 + i, 1, 0, kNodeClassAnalog});
  EXPECT_EQ(Expand(&context, "V([N3999@@])", true).items,
            (Items{"V(N3999)", "V(N39990)", "V(N39991)", "V(N39992)", "V(N39993)", "V(N39994)", "V(N39995)",
                   "V(N39996)", "V(N39997)", "V(N39998)", "V(N39999)"}));
  EXPECT_EQ(Expand(&context, "V([a[0:999]@@])", true).code, kErrOutOfMemory);
}

}  // namespace
}  // namespace orvx
