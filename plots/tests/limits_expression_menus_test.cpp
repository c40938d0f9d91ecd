// The limits dialog's expression menus as item trees: what each analysis
// offers, where long lists become chooser items, what a chosen id writes
// into the focused cell or a whole column, and the zoomed editor's text.
#include "plots/limits/limits_expression_menus.h"

#include <gtest/gtest.h>

#include "catalog/model_types.h"
#include "core/commands/command_ids.h"
#include "engine/context/define_table.h"
#include "engine/spice/model_binding.h"
#include "plots/limits/limits_doc.h"
#include "plots/tests/limits_fixture.h"

namespace orvx {
namespace {

// Nodes are N1, N2 and so on (kind 0) and D1, D2 and so on (kind 1), all in section 0. The group
// callback captures nothing, so the returned facts can outlive this function.
LimitsCircuitFacts NodesFacts(int analog, int digital) {
  LimitsCircuitFacts facts;
  facts.sections = {{"", true}};
  for (int i = 0; i < analog; ++i) facts.nodeNames.push_back({"N" + std::to_string(i + 1), 0, 0, true});
  for (int i = 0; i < digital; ++i) facts.nodeNames.push_back({"D" + std::to_string(i + 1), 1, 0, true});
  // Groups 15 and 14 are long, 16 and 17 short, the rest empty.
  facts.componentGroups = [](int group, int* nextId, bool build) {
    ComponentGroupMenu m;
    // The count is filled in even when build is false, so a caller can learn a group's length
    // without using up ids; nextId advances only for items actually made.
    m.count = group == 15 || group == 14 ? 40 : group == 16 || group == 17 ? 2 : 0;
    if (build)
      for (int i = 0; i < m.count; ++i) m.items.emplace_back("G" + std::to_string(group), (*nextId)++);
    return m;
  };
  return facts;
}

// The variables popup is recognised by holding the first menu id, not by its caption. When there
// is none, an empty static node keeps the returned reference valid, and the caller's checks then
// fail on its contents.
const ExprMenuNode& Variables(const ExprMenuNode& menu) {
  for (const ExprMenuNode& child : menu.children)
    if (child.popup && child.Find(kExprMenuFirstId)) return child;
  static ExprMenuNode none;
  return none;
}

std::vector<std::string> Texts(const ExprMenuNode& popup) {
  std::vector<std::string> texts;
  for (const ExprMenuNode& child : popup.children) texts.push_back(child.text);
  return texts;
}

// Text and selection are recorded apart: ReplaceSelection does not touch text, so a test can tell
// an item put in at the selection from one that rewrites the whole cell.
struct RecordingTarget : IExpressionTarget {
  std::string text, selection;
  int focused = 0;
  std::string Text() const override { return text; }
  void ReplaceSelection(const std::string& t) override { selection = t; }
  void SetText(const std::string& t) override { text = t; }
  void Focus() override { ++focused; }
};

struct RecordingChooser : IExpressionChooser {
  std::vector<std::pair<char, int>> calls;  // 'L' list group, 'N' node kind
  std::optional<std::string> PickFromList(int group, int, const std::string&) override {
    calls.emplace_back('L', group);
    return "Q1.VBE";
  }
  std::optional<std::string> PickNode(int kind, int, const std::string&) override {
    calls.emplace_back('N', kind);
    return std::nullopt;  // cancelled
  }
};

// The cell text is trimmed and becomes the first argument, or ? when it is empty; further
// arguments that cannot be filled in, as in LIMIT, are ? as well. SUM takes the X variable as
// given, while CS, COH and CC get it in lower case. For the long text, 500 characters plus ABS(
// and the closing parenthesis make 505.
TEST(ExpressionMenus, WrapInFunctionForms) {
  struct Case {
    const char *function, *text, *x, *expected;
  } cases[] = {
      {"SUM", "y", "T", "SUM(y,T)"},        {"ABS", "", "T", "ABS(?)"},
      {"ABS", "  v(1) ", "T", "ABS(v(1))"}, {"LIMIT", "x", "T", "LIMIT(x,?,?)"},
      {"CS", "v(1)", "F", "CS(v(1),f)"},    {"COH", "a", "F", "COH(a,f)"},
      {"CC", "a", "T", "CC(a,t)"},
  };
  for (const Case& c : cases) {
    RecordingTarget target;
    target.text = c.text;
    WrapInFunction(c.x, target, c.function);
    EXPECT_EQ(target.text, c.expected) << c.function;
  }
  // A long text is cut to 500 characters before it is wrapped.
  EXPECT_EQ(WrappedExpression("T", std::string(600, 'a'), "ABS").size(), 505u);
}

TEST(ExpressionMenus, TransientMenuAndLongLists) {
  // The last argument is a set of bits with one bit for each analysis type, here 1 shifted by 0
  // for the transient, joined with the waveform flag. The shift binds tighter than the |, so the
  // flag itself is not shifted.
  ExprMenuNode menu = BuildExpressionMenu(NodesFacts(30, 10), true, true, 1 << 0 | kExprMenuWaveforms);
  ASSERT_GE(menu.children.size(), 3u);
  EXPECT_EQ(menu.children[0].id, kCmdZoomCell);
  EXPECT_EQ(menu.children[1].id, kCmdExpandCell);
  const ExprMenuNode& vars = Variables(menu);
  const std::vector<std::string> texts = Texts(vars);
  ASSERT_GE(texts.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5),
            (std::vector<std::string>{"T", "TIME", "TSTART", "TMAX", "F"}));
  // 30 analog names: one chooser item; 10 digital names: a submenu of ten.
  const ExprMenuNode* v = menu.Find(kChooserAnalogNodes);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->text.substr(v->text.size() - 3), "...");
  const ExprMenuNode* d = nullptr;
  for (const ExprMenuNode& child : vars.children)
    if (child.popup && !child.children.empty() && child.children[0].text == "D(D1)") d = &child;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->children.size(), 10u);
  // Long groups are chooser items, short ones submenus, empty ones absent;
  // the transient adds groups 17 (233) but AC's noise entries are absent.
  ASSERT_NE(menu.Find(224), nullptr);
  ASSERT_NE(menu.Find(241), nullptr);
  // Without the language library's texts the chooser items say what they list.
  EXPECT_EQ(menu.Find(224)->text, "Device Voltages...");
  EXPECT_EQ(menu.Find(241)->text, "Device Quantities...");
  // 225 belongs to group 16, which has two items and so becomes a submenu, and 227 to group 25,
  // which is empty. Neither may leave a chooser item behind.
  EXPECT_EQ(menu.Find(225), nullptr);
  EXPECT_EQ(menu.Find(227), nullptr);
  EXPECT_EQ(vars.Child("NOISE"), nullptr);
  // The bounds are not tied to a menu object: they describe the latest build, so they have to be
  // read before another menu is built.
  const ExpressionMenuBounds b = ExpressionMenuIds();
  EXPECT_LT(kExprMenuFirstId, b.b1);
  EXPECT_LT(b.b1, b.b2);
  EXPECT_EQ(b.b2, b.b3);  // no waveform sources, only the buffer command
  EXPECT_NE(menu.Find(kCmdBufferDialog), nullptr);
  // Operator words break into columns of nine and show "&" doubled.
  const ExprMenuNode* words = menu.Find(b.b1);
  ASSERT_NE(words, nullptr);
  const ExprMenuNode* popup = nullptr;
  for (const ExprMenuNode& child : menu.children)
    if (child.popup && child.Find(b.b1)) popup = &child;
  ASSERT_NE(popup, nullptr);
  for (std::size_t i = 0; i < popup->children.size(); ++i)
    EXPECT_EQ(popup->children[i].columnBreak, i > 0 && i % 9 == 0) << i;
  EXPECT_NE(popup->Child("&&"), nullptr);
}

TEST(ExpressionMenus, ACMenuNodesAndNoise) {
  LimitsCircuitFacts facts = NodesFacts(12, 0);
  // The twelfth node moves to a section that is switched off, which leaves 11 in the submenu: just
  // enough for one item, at index 10, to open a second column.
  facts.nodeNames[11].section = 1;
  facts.sections.push_back({"Sub", false});  // its names are left out
  ExprMenuNode menu = BuildExpressionMenu(facts, false, false, 1 << 1);
  const ExprMenuNode& vars = Variables(menu);
  const std::vector<std::string> texts = Texts(vars);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5),
            (std::vector<std::string>{"T", "TIME", "F", "FMIN", "FMAX"}));
  const ExprMenuNode* noise = vars.Child("NOISE");
  ASSERT_NE(noise, nullptr);
  EXPECT_EQ(Texts(*noise), (std::vector<std::string>{"INOISE", "ONOISE"}));
  EXPECT_EQ(menu.Find(233), nullptr);
  const ExprMenuNode* nodes = nullptr;
  for (const ExprMenuNode& child : vars.children)
    if (child.popup && !child.children.empty() && child.children[0].text == "V(N1)") nodes = &child;
  ASSERT_NE(nodes, nullptr);
  ASSERT_EQ(nodes->children.size(), 11u);
  EXPECT_TRUE(nodes->children[10].columnBreak);
  EXPECT_FALSE(nodes->children[9].columnBreak);
  const ExprMenuNode* constants = nullptr;
  for (const ExprMenuNode& child : menu.children)
    if (child.popup && child.Child("PI")) constants = &child;
  ASSERT_NE(constants, nullptr);
  EXPECT_EQ(Texts(*constants), (std::vector<std::string>{"E", "J", "PI", "TRUE", "FALSE"}));
}

TEST(ExpressionMenus, DefinitionsPerSection) {
  LimitsCircuitFacts facts;
  facts.sections = {{"", true}, {"Other", true}, {"Off", false}};
  // An entry reads name, argument names, function flag, a number, parameter flag and section
  // index. HID, the one entry whose number is not 0, is expected to be absent from its section's
  // popup.
  facts.definitions = {{"GAIN", {}, false, 0, true, 0},
                       {"F", {"a", "b"}, true, 0, false, 0},
                       {"HID", {}, false, 35, false, 0},
                       {"K", {}, false, 0, false, 1},
                       {"Z", {}, false, 0, false, 2}};
  ExprMenuNode menu = BuildExpressionMenu(facts, false, false, 1 << 2);
  const ExprMenuNode* outer = nullptr;
  for (const ExprMenuNode& child : menu.children)
    if (child.popup && child.Child("Other")) outer = &child;
  ASSERT_NE(outer, nullptr);
  // Two popups for three sections: the section that is off gets none, even though Z is defined in
  // it.
  ASSERT_EQ(outer->children.size(), 2u);
  EXPECT_EQ(Texts(outer->children[0]), (std::vector<std::string>{"GAIN", "F(a,b)"}));
  EXPECT_EQ(Texts(outer->children[1]), (std::vector<std::string>{"K"}));
  // DC: no time variables, its own three.
  EXPECT_EQ(Texts(Variables(menu))[0], "DCINPUT1");
}

TEST(ExpressionMenus, InsertingChosenItems) {
  // Three analog nodes fit a submenu, but 30 digital ones call for the chooser item used further
  // down.
  LimitsCircuitFacts facts = NodesFacts(3, 30);
  facts.waveformSources = {"wave1.usr"};
  ExprMenuNode menu = BuildExpressionMenu(facts, true, false, 1 << 0 | kExprMenuWaveforms);
  const ExpressionMenuBounds b = ExpressionMenuIds();
  RecordingChooser chooser;
  RecordingTarget target;
  target.text = "v(1)";

  EXPECT_TRUE(InsertExpressionItem(kExprMenuFirstId, target, menu, "T", &chooser));
  EXPECT_EQ(target.selection, "T");
  // Operator words are put between spaces so that they do not run into the text around them.
  EXPECT_TRUE(InsertExpressionItem(b.b1, target, menu, "T", &chooser));
  EXPECT_EQ(target.selection.front(), ' ');
  EXPECT_EQ(target.selection.back(), ' ');
  EXPECT_TRUE(InsertExpressionItem(b.b2, target, menu, "T", &chooser));
  EXPECT_EQ(target.selection, "wave1.usr");
  // The count covers the three insertions so far: only one of them handed the focus back to the
  // target.
  EXPECT_EQ(target.focused, 1);
  const ExprMenuNode* abs = nullptr;
  for (int id = kExprFunctionFirstId; id <= kExprFunctionLastId && !abs; ++id)
    if (const ExprMenuNode* item = menu.Find(id); item && item->text == "SUM") abs = item;
  ASSERT_NE(abs, nullptr);
  // A function does not go in at the selection: it wraps the whole text v(1), with T as the X
  // variable.
  EXPECT_TRUE(InsertExpressionItem(abs->id, target, menu, "T", &chooser));
  EXPECT_EQ(target.text, "SUM(v(1),T)");

  // Choosers: the group of the id; the node list for 238 (cancelled).
  target.selection.clear();
  EXPECT_TRUE(InsertExpressionItem(224, target, menu, "T", &chooser));
  EXPECT_EQ(target.selection, "Q1.VBE");
  target.selection.clear();
  // A cancelled chooser still counts as handled, so the call returns true with nothing inserted.
  EXPECT_TRUE(InsertExpressionItem(kChooserDigitalNodes, target, menu, "T", &chooser));
  EXPECT_EQ(target.selection, "");
  EXPECT_EQ(chooser.calls, (std::vector<std::pair<char, int>>{{'L', 15}, {'N', 1}}));
  // Unknown ids change nothing.
  EXPECT_FALSE(InsertExpressionItem(b.b3 + 5, target, menu, "T", &chooser));
  EXPECT_FALSE(InsertExpressionItem(3, target, menu, "T", &chooser));
  EXPECT_EQ(target.text, "SUM(v(1),T)");
}

// The result -1 covers two cases: ids outside 224 to 241, and 237 and 238 inside that range, which
// have no list group. InsertExpressionItem therefore sends 238 to PickNode instead of
// PickFromList.
TEST(ExpressionMenus, ChooserGroupMap) {
  const std::pair<int, int> map[] = {{224, 15}, {225, 16}, {226, 23}, {227, 25}, {228, 24}, {229, 19},
                                     {230, 20}, {231, 21}, {232, 22}, {233, 17}, {234, 18}, {235, 40},
                                     {236, 41}, {237, -1}, {238, -1}, {239, 30}, {240, 26}, {241, 14}};
  for (auto [id, group] : map) EXPECT_EQ(ChooserGroup(id), group) << id;
  EXPECT_EQ(ChooserGroup(223), -1);
  EXPECT_EQ(ChooserGroup(242), -1);
}

TEST(ExpressionMenus, NodeNameMenuAndNodeChooser) {
  EXPECT_FALSE(BuildNodeNameMenu(NodesFacts(25, 0)).has_value());
  LimitsCircuitFacts facts = NodesFacts(3, 2);
  facts.nodeNames[1].numbered = false;
  std::optional<ExprMenuNode> menu = BuildNodeNameMenu(facts);
  ASSERT_TRUE(menu.has_value());
  // The menu runs from the last node to the first, the chooser lines below from the first to the
  // last. Digital nodes do not appear in the menu, nor does N2 without its numbered mark.
  EXPECT_EQ(Texts(*menu), (std::vector<std::string>{"N3", "N1"}));
  EXPECT_EQ(menu->children[0].id, kExprMenuFirstId);
  RecordingTarget output;
  EXPECT_TRUE(InsertNodeNameItem(kExprMenuFirstId + 1, output, *menu));
  EXPECT_EQ(output.selection, "N1");
  EXPECT_FALSE(InsertNodeNameItem(kExprMenuFirstId + 2, output, *menu));
  EXPECT_EQ(NodeChooserLines(facts, 0, false, kNOutputField, -1), (std::vector<std::string>{"N1", "N3"}));
  EXPECT_EQ(NodeChooserLines(facts, 1, true, kChooserDigitalNodes, -1),
            (std::vector<std::string>{"D(D1)", "D(D2)"}));
  EXPECT_EQ(NodeChooserLines(facts, 0, true, kChooserAnalogNodes, 1), std::vector<std::string>{});
}

// Three rows with different X expressions show which row's X goes into a wrapped function. Row 0
// is the fixed one, as fixedRowCount is 1.
class ColumnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(doc.SetPlotRowCount(3), 0);
    const char* xs[] = {"F", "T", "TIME"};
    for (int i = 0; i < 3; ++i) {
      doc.rows[i].xExp = xs[i];
      doc.rows[i].yExp = "y" + std::to_string(i);
    }
    doc.fixedRowCount = 1;
    menu = BuildExpressionMenu(LimitsCircuitFacts{}, false, false, 1);
  }
  int FunctionId(const std::string& name) {
    for (int id = kExprFunctionFirstId; id <= kExprFunctionLastId; ++id)
      if (const ExprMenuNode* item = menu.Find(id); item && item->text == name) return id;
    return -1;
  }
  CAnalysisLimitsDoc doc{0};
  ExprMenuNode menu;
};

TEST_F(ColumnTest, ChoicesSkipTheFixedRows) {
  ASSERT_TRUE(ApplyChoiceToColumn(doc, kColumnYExp, FunctionId("SUM"), menu, nullptr));
  EXPECT_EQ(doc.rows[0].yExp, "y0");
  EXPECT_EQ(doc.rows[1].yExp, "SUM(y1,T)");
  EXPECT_EQ(doc.rows[2].yExp, "SUM(y2,TIME)");
  ASSERT_TRUE(ApplyChoiceToColumn(doc, kColumnXRng, kExprMenuFirstId + 1, menu, nullptr));  // "TIME"
  EXPECT_EQ(doc.rows[0].xRng, "");
  EXPECT_EQ(doc.rows[1].xRng, "TIME");
  EXPECT_EQ(doc.rows[2].xRng, "TIME");
  // Two successful column changes give two marks: one for each change, not one for each cell
  // written.
  EXPECT_EQ(doc.modifiedMarks, 2);
  EXPECT_FALSE(ApplyChoiceToColumn(doc, kColumnYExp, 3, menu, nullptr));
}

TEST_F(ColumnTest, ChoiceGoesWhereTheFocusIs) {
  const int sum = FunctionId("SUM");
  RecordingTarget cell;
  cell.text = "v(2)";
  MenuChoiceTarget where;
  where.focused = &cell;
  where.focusedRowX = "TIME";
  ASSERT_TRUE(ApplyMenuChoice(doc, sum, menu, where, nullptr));
  EXPECT_EQ(cell.text, "SUM(v(2),TIME)");
  // The focused cell alone is changed, with the X taken from focusedRowX; the rows of doc stay as
  // they were.
  EXPECT_EQ(doc.rows[1].yExp, "y1");
  where.selectedColumn = kColumnYExp;
  // Now a column is selected, and it goes ahead of the focused cell: the rows change, and the X is
  // T from row 1 itself.
  ASSERT_TRUE(ApplyMenuChoice(doc, sum, menu, where, nullptr));
  EXPECT_EQ(doc.rows[1].yExp, "SUM(y1,T)");
  // The output field takes the node-name menu's names.
  LimitsCircuitFacts facts;
  facts.nodeNames = {{"OUT", 0, 0, true}};
  // where.nodeMenu will point into this optional, so it has to stay alive until the last choice is
  // applied.
  const std::optional<ExprMenuNode> nodes = BuildNodeNameMenu(facts);
  where.outputFieldFocused = true;
  where.nodeMenu = &*nodes;
  // The first menu id exists in both menus. With the output field focused it is looked up in
  // nodeMenu, giving OUT rather than T, and the column that is still selected is passed over.
  ASSERT_TRUE(ApplyMenuChoice(doc, kExprMenuFirstId, menu, where, nullptr));
  EXPECT_EQ(cell.selection, "OUT");
}

TEST_F(ColumnTest, ZoomedEditorKeepsTheFixedRowsExpressions) {
  // Each line-break character becomes one space, so a carriage return with a line feed leaves two
  // and a lone line feed leaves one.
  EXPECT_EQ(ZoomEditorResult("a\r\nb\nc"), "a  b c");
  doc.runCounter = 4;
  ASSERT_TRUE(StoreZoomTextInColumn(doc, kColumnYExp, "v(1)\r\n+v(2)"));
  EXPECT_EQ(doc.rows[0].yExp, "y0");
  EXPECT_EQ(doc.rows[1].yExp, "v(1)  +v(2)");
  EXPECT_EQ(doc.rows[2].yExp, "v(1)  +v(2)");
  ASSERT_TRUE(StoreZoomTextInColumn(doc, kColumnYRng, "5,0"));
  // Unlike a Y expression, a zoomed Y range is stored in the fixed row as well.
  EXPECT_EQ(doc.rows[0].yRng, "5,0");
  EXPECT_EQ(doc.runCounter, 0);
  EXPECT_FALSE(StoreZoomTextInColumn(doc, kColumnPlot, "1"));
}

class ContextFactsTest : public plots_test::LimitsFixture {};

TEST_F(ContextFactsTest, NodesPartsModelsAndDefinitionsComeFromTheCircuit) {
  SmallCircuit();
  AddPart("R1");
  AddPart("V1");
  CDefineTable* table = context->SelectDefinitionTable(0);
  ASSERT_NE(table, nullptr);
  table->context = context;
  SourcePos place{};
  place.macroInstance = 1;
  ASSERT_EQ(table->AddDefinition("GAIN", nullptr, "10", place, kParamKind, nullptr), 0);
  ASSERT_EQ(table->AddDefinition("F", "(a,b)", "a+b", place, kFuncKind, nullptr), 0);
  // A model the last generation bound.
  InitModelTypeTable();
  const int npn = ModelTypeIndex("NPN");
  ASSERT_GE(npn, 0);
  // The model list is set up by hand. nodeSize has to be set before NewNode, which provides the
  // room in which a ModelRecord is then constructed in place. Because of that placement new,
  // freeCallback must call the destructor explicitly, or whatever the record's members own would
  // leak when the node is freed.
  CNodeList& models = context->modelLists[npn];
  models.nodeSize = static_cast<std::int32_t>(sizeof(ModelRecord));
  models.freeCallback = [](CNode* n) { static_cast<ModelRecord*>(n)->~ModelRecord(); };
  auto* model = new (models.NewNode(0)) ModelRecord();
  model->next = model->prev = nullptr;
  model->scopedName = "QMOD";
  models.AddTail(model);
  CAnalysisLimitsDoc doc(0);
  AttachDocument(doc);
  const LimitsCircuitFacts facts = CircuitFactsOf(doc);
  ASSERT_EQ(facts.models.size(), 1u);
  EXPECT_EQ(facts.models[0].typeKeyword + " " + facts.models[0].name, "NPN QMOD");
  ASSERT_EQ(facts.parts.size(), 2u);
  EXPECT_EQ(facts.parts[0].name, "R1");
  EXPECT_EQ(facts.parts[1].name, "V1");
  EXPECT_FALSE(facts.parts[0].hasValueOrModel);
  ASSERT_EQ(facts.definitions.size(), 2u);
  EXPECT_EQ(facts.definitions[0].name, "GAIN");
  EXPECT_TRUE(facts.definitions[0].parameter);
  EXPECT_TRUE(facts.definitions[1].isFunction);
  // The argument text (a,b) is split at the comma, without its parentheses, and comes out in upper
  // case.
  EXPECT_EQ(facts.definitions[1].arguments, (std::vector<std::string>{"A", "B"}));
  std::vector<std::string> digital;
  for (const LimitsNodeFact& n : facts.nodeNames)
    if (n.kind == 1) digital.push_back(n.name);
  EXPECT_EQ(digital, (std::vector<std::string>{"6", "DOUT"}));
  // This overload gathers the facts from the document itself, so the circuit's node OUT has to
  // turn up as V(OUT).
  const ExprMenuNode menu = BuildExpressionMenu(doc, false, false, 1);
  bool out = false;
  for (int id = kExprMenuFirstId; id < ExpressionMenuIds().b1; ++id)
    if (const ExprMenuNode* item = menu.Find(id)) out = out || item->text == "V(OUT)";
  EXPECT_TRUE(out);
}

}  // namespace
}  // namespace orvx
