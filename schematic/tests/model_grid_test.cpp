#include "schematic/model_dialogs/model_grid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/errors/error_texts.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/tests/file_test_util.h"
#include "engine/context/define_table.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/spice/model_statement.h"
#include "expr/tests/calculator_expressions.h"
#include "schematic/model_dialogs/attribute_edit_session.h"
#include "schematic/model_dialogs/model_filter.h"
#include "schematic/model_dialogs/opamp_supplies.h"

namespace orvx {
namespace {

// A circuit with one section, a schematic page and a "Models" text page,
// whose model statements the context has read.
class ModelGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions);
    Services::SetReportHost(&host);
    InitModelTypeTable();
    PrepareModelTables();
    ASSERT_EQ(context.SetSectionCount(1), 0);
    ASSERT_GE(context.AddPage(0, kPageSchematic, "Page 1", false), 0);
    models = context.AddPage(0, kPageText, "Models", false);
    ASSERT_GE(models, 0);
  }
  void TearDown() override {
    context.FreeAllObjects();
    Services::SetReportHost(nullptr);
    Services::SetExpressions(nullptr);
  }
  void SetPage(const std::string& text) {
    ASSERT_EQ(CCirThread::SetPageText(context.sections[0].pages[models], text), 0);
  }
  std::string Page() { return CCirThread::GetPageText(context.sections[0].pages[models]); }
  // Reads a statement standing at a line of the Models page (kind 2) or
  // in a library file (kind 3).
  void Read(const char* statement, int kind, int line, int fileIndex) {
    SourcePos place;
    InitTextPlace(&place, kind, 1, line, 0, models, fileIndex);
    int index = -1;
    ASSERT_EQ(ReadModelStatement(context, context.definitionsRow, statement, place, 0, &index), 0);
  }
  int Param(int type, const char* name) { return ModelParamIndexExact(type, name); }
  // The first component type whose model is an NMOS model.
  static int NmosPartType() {
    for (int t = 1; t < 200; ++t)
      if (ComponentTypeRow(t).modelType == kModelNmos) return t;
    return -1;
  }
  // A part of the component type on a circuit, named and given a model.
  ComponentItem* Part(CCirThread& circuit, int type, const char* name, const char* model) {
    ComponentDef& def = definitions[type];
    def.type = type;
    def.name = ComponentTypeRow(type).name;
    ComponentItem* part = circuit.NewComponent();
    part->definition = &def;
    part->place.macroInstance = 1;
    SetAttribute(part, kAttrIdPart, name);
    SetAttribute(part, kAttrIdModel, model);
    return part;
  }
  std::map<int, ComponentDef> definitions;

  testing_doubles::CalculatorExpressions expressions;
  doubles::RecordingReportHost host;
  CThread context;
  int models = -1;
};

TEST_F(ModelGridTest, TheCircuitsOwnStatementIsRewrittenWhereItStands) {
  SetPage("* diodes\r\n.MODEL DRECT D(IS=2.5n N=1.75 RS=0.04)\r\nR1 1 0 1k\r\n");
  Read(".MODEL DRECT D(IS=2.5n N=1.75 RS=0.04)", kModelPlaceText, 1, context.fileNameIndex);
  ModelGrid grid = LoadModelGrid(context, kModelD, "drect");
  ASSERT_TRUE(grid.found);
  EXPECT_TRUE(grid.circuitOwn);
  EXPECT_EQ(grid.modelName, "DRECT");
  const int n = Param(kModelD, "N");
  ASSERT_GE(n, 0);
  EXPECT_EQ(grid.texts[static_cast<std::size_t>(n)], "1.75");
  EXPECT_EQ(grid.texts[static_cast<std::size_t>(Param(kModelD, "RS"))], "0.04");
  // Unchanged text is no change; a new value is.
  EXPECT_FALSE(grid.SetText(n, "1.75"));
  EXPECT_TRUE(grid.SetText(n, "1.9"));
  // "undefined" leaves RS out of the statement; the texts come back as
  // the reader keeps them (upper case), in the order of the type.
  EXPECT_TRUE(grid.SetText(Param(kModelD, "RS"), "Undefined"));
  EXPECT_TRUE(grid.modified);
  ASSERT_EQ(WriteModelGrid(context, 0, grid), 0);
  EXPECT_EQ(Page(), "* diodes\r\n.MODEL DRECT D (IS=2.5N N=1.9)\r\nR1 1 0 1k\r\n");
}

TEST_F(ModelGridTest, LibraryAndUnknownModelsBecomeNewStatementsOfTheModelsPage) {
  SetPage(".MODEL OTHER D(IS=1n)");
  const int library = AddSourceName("diodes.lib");
  Read(".MODEL 1N4148 D(IS=2.52n RS=0.568 N=1.752)", kModelPlaceLibrary, 4, library);
  ModelGrid grid = LoadModelGrid(context, kModelD, "1N4148");
  ASSERT_TRUE(grid.found);
  EXPECT_FALSE(grid.circuitOwn);
  ASSERT_TRUE(grid.SetText(Param(kModelD, "BV"), "75"));
  ASSERT_EQ(WriteModelGrid(context, 0, grid), 0);
  EXPECT_EQ(Page(),
            ".MODEL OTHER D(IS=1n)\r\n*** From file diodes.lib\r\n"
            ".MODEL 1N4148 D (IS=2.52N N=1.752 BV=75 RS=0.568)\r\n");

  // A name found nowhere: the type's defaults under that name.
  ModelGrid fresh = LoadModelGrid(context, kModelD, "MYDIODE");
  EXPECT_FALSE(fresh.found);
  EXPECT_EQ(fresh.Count(), ListedParamCount(kModelD));
  ASSERT_TRUE(fresh.SetText(Param(kModelD, "IS"), "1f"));
  ASSERT_EQ(WriteModelGrid(context, 0, fresh), 0);
  EXPECT_NE(Page().find("\r\n*** Using default model\r\n.MODEL MYDIODE D (IS=1f)\r\n"), std::string::npos)
      << Page();
}

TEST_F(ModelGridTest, LongStatementsOfTextContinueWithPlus) {
  SetPage(".MODEL Q1 NPN(BF=100)\r\n");
  Read(".MODEL Q1 NPN(BF=100)", kModelPlaceText, 0, context.fileNameIndex);
  ModelGrid grid = LoadModelGrid(context, kModelNpn, "Q1");
  for (const char* name : {"IS", "VAF", "IKF", "ISE", "NE", "BR", "RB", "RC", "CJE", "CJC", "TF", "TR"})
    ASSERT_TRUE(grid.SetText(Param(kModelNpn, name), "1.23456789e-12")) << name;
  ASSERT_EQ(WriteModelGrid(context, 0, grid), 0);
  const std::string page = Page();
  EXPECT_EQ(page.rfind(".MODEL Q1 NPN (", 0), 0u) << page;
  EXPECT_NE(page.find("\r\n+ "), std::string::npos) << page;
  EXPECT_EQ(page.find(".MODEL", 1), std::string::npos) << page;
}

// The dialog's session on a diode: New model skips the names taken, the
// grid shows the type's defaults, and OK puts the new statement on the
// schematic's Models page; Cancel after an edit writes nothing.
TEST_F(ModelGridTest, NewModelIsWrittenOnOkOnly) {
  Read(".MODEL NEWMODEL1 D(IS=1n)", kModelPlaceText, 0, context.fileNameIndex);
  Read(".MODEL NEWMODEL2 D(IS=1n)", kModelPlaceText, 1, context.fileNameIndex);
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  CCirThread& schematic = doc->circuit;
  const int page = schematic.FindModelsPage(0);
  ASSERT_GE(page, 0);
  const auto pageText = [&] { return CCirThread::GetPageText(*schematic.GetPage(0, page)); };
  const std::string before = pageText();
  ComponentItem* d1 = Part(schematic, kTypeDiode, "D1", "NEWMODEL1");
  const auto withContext = [&](int, const std::function<void(CThread&)>& step) { step(context); };
  for (const bool ok : {false, true}) {
    AttributeEditSession s(doc.get(), d1);
    s.withModelContext = withContext;
    s.LoadGrid();
    ASSERT_TRUE(s.Grid().found);
    const std::string name = s.ProposeNewModelName();
    EXPECT_EQ(name, "NewModel3");
    int row = -1;
    for (int r = 0; r < s.RowCount(); ++r)
      if (s.RowName(r) == "MODEL") row = r;
    ASSERT_GE(row, 0);
    s.CheckValueChoice(row, name, false);
    EXPECT_FALSE(s.Grid().found);
    EXPECT_EQ(s.Grid().modelName, "NewModel3");
    ASSERT_TRUE(s.SetGridText(Param(kModelD, "RS"), "2"));
    if (!ok) {
      s.Cancel();
      EXPECT_EQ(pageText(), before);
      continue;
    }
    ASSERT_EQ(s.ApplyChanges(kGoToNone, false), AttributeEditSession::Applied::Closed);
    EXPECT_EQ(pageText(), before + (before.empty() || before.back() == '\n' ? "" : "\r\n") +
                              "*** Using default model\r\n.MODEL NewModel3 D (RS=2)\r\n");
    EXPECT_STREQ(GetAttributeText(d1, kAttrIdModel), "NewModel3");
    EXPECT_TRUE(doc->modified);
  }
  schematic.FreeAllObjects();
}

// LEVEL 8 typed into an NMOS model's LEVEL field: No to the question keeps
// LEVEL 1; without the question the grid becomes the BSIM3 NMOS type with
// LEVEL 8, and OK writes the statement with it.
TEST_F(ModelGridTest, LevelEightMakesAnNmosModelBsim3) {
  Read(".MODEL MN NMOS(LEVEL=1 VTO=0.7)", kModelPlaceText, 0, context.fileNameIndex);
  SetPage(".MODEL MN NMOS(LEVEL=1 VTO=0.7)\r\n");
  const int nmosPart = NmosPartType();
  ASSERT_GT(nmosPart, 0);
  ComponentItem* m1 = Part(context, nmosPart, "M1", "MN");
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  host.mainWindow = true;
  host.dialogAnswer = 7;  // No
  const int saved = AskBeforeModelTypeChange();
  for (const int ask : {1, 0}) {
    AskBeforeModelTypeChange() = ask;
    AttributeEditSession s(doc.get(), m1);
    s.withModelContext = [&](int, const std::function<void(CThread&)>& step) { step(context); };
    s.LoadGrid();
    ASSERT_EQ(s.Grid().modelType, kModelNmos);
    // The LEVEL menu: the three fixed NMOS levels first, then one item per
    // further plain N-channel type (BSIM3 among them), never a PMOS one.
    const std::vector<AttributeEditSession::LevelItem> menu = s.LevelMenu();
    ASSERT_GT(menu.size(), 3u);
    EXPECT_LE(menu.size(), 40u);
    EXPECT_EQ(menu[0].text, "Level 1:Schichman-Hodges NMOS");
    EXPECT_EQ(menu[1].text, "Level 2:MOS2 Grove-Frohman model (SPICE 3F5) NMOS");
    EXPECT_EQ(menu[2].level, 3);
    bool bsim3 = false;
    for (const auto& item : menu) {
      EXPECT_EQ(item.text.rfind("Level " + std::to_string(item.level) + ":", 0), 0u) << item.text;
      EXPECT_EQ(item.text.find("PMOS"), std::string::npos) << item.text;
      bsim3 = bsim3 || item.level == 8;
    }
    EXPECT_TRUE(bsim3);
    host.dialogs.clear();
    s.SetGridText(0, "8");
    if (ask) {
      EXPECT_EQ(s.Grid().modelType, kModelNmos);
      EXPECT_EQ(s.Grid().texts[0], "1");
      // The question's "don't ask again" box is bound to the preference.
      ASSERT_EQ(host.dialogs.size(), 1u);
      EXPECT_EQ(host.dialogs[0].showAgain, &AskBeforeModelTypeChange());
      s.Cancel();
      continue;
    }
    EXPECT_EQ(s.Grid().modelType, 36);
    EXPECT_EQ(s.Grid().Count(), ListedParamCount(36));
    EXPECT_EQ(s.Grid().texts[0], "8");
    // The edit goes into the circuit's own statement: the context's pages
    // stand for the schematic here.
    ASSERT_EQ(WriteModelGrid(context, 0, s.Grid()), 0);
    EXPECT_EQ(Page().rfind(".MODEL MN NMOS (LEVEL=8", 0), 0u) << Page();
    s.Cancel();
  }
  AskBeforeModelTypeChange() = saved;
}

TEST_F(ModelGridTest, TheFilterListsTheModelsWhoseParametersSatisfyIt) {
  const int library = AddSourceName("bipolar.lib");
  Read(".MODEL Q50 NPN(BF=50 IS=1f)", kModelPlaceLibrary, 1, library);
  Read(".MODEL Q150 NPN(BF=150)", kModelPlaceLibrary, 2, library);
  Read(".MODEL Q400 NPN(BF=400 VAF=80)", kModelPlaceLibrary, 3, library);
  const std::vector<std::string> names = {"Q50", "Q150", "Q400", "NOWHERE"};
  using Names = std::vector<std::string>;
  const struct {
    const char* condition;
    Names listed;
  } cases[] = {
      {"BF>100", {"Q150", "Q400"}},
      {"bf>100 AND VAF>50", {"Q400"}},
      // The type's defaults stand for parameters a model does not give.
      {"BF<200 AND IS<1e-15", {"Q150"}},
      {"BF>1000", {}},
      // A condition that does not compile lists nothing, and says nothing.
      {"BF>>", {}},
      {"NOSUCHPARAM>1", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FilterModelNames(context, kModelNpn, names, c.condition), c.listed) << c.condition;
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_TRUE(host.errorWindow.empty());
  EXPECT_TRUE(host.systemBoxes.empty());
}

// A stimulus whose text area holds a .define: COMMAND follows the name
// typed there, and a COMMAND typed as "1abc" becomes "_1ABC" (a name
// starts with a letter or "_"), the .define renamed with it. A new STIM
// shows an empty .define, to go on the Models page.
TEST_F(ModelGridTest, StimulusCommandBecomesADefinitionName) {
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  ComponentItem* stim = Part(doc->circuit, kRowStim, "U1", "");
  SetAttribute(stim, kAttrIdCommand, "");
  AttributeEditSession s(doc.get(), stim);
  s.withModelContext = [&](int, const std::function<void(CThread&)>& step) { step(context); };
  s.LoadDefinitions();
  ASSERT_TRUE(s.HasStatementText());
  EXPECT_EQ(s.StatementText(), ".define ");
  EXPECT_EQ(s.SourceLine(), "Source: Local page 'Models'");
  int row = -1;
  for (int r = 0; r < s.RowCount(); ++r)
    if (s.RowName(r) == "COMMAND") row = r;
  ASSERT_GE(row, 0);
  s.EditStatementText(".define Clk\r\n+0ns 1\r\n+10ns 0");
  EXPECT_STREQ(GetAttributeText(&s.Work(), kAttrIdCommand), "Clk");
  EXPECT_EQ(s.CheckValueChoice(row, "1abc", false), "_1ABC");
  EXPECT_EQ(s.StatementText(), ".define _1ABC\r\n+0ns 1\r\n+10ns 0");
  // A stimulus whose COMMAND names a .define of the circuit's pages shows
  // that statement as it stands.
  ASSERT_EQ(CCirThread::SetPageText(*doc->circuit.GetPage(0, doc->circuit.FindModelsPage(0)),
                                    "* clocks\r\n.define CLK2 0ns 1\r\n+5ns 0\r\n"),
            0);
  CDefineTable table;
  context.definitions = &table;
  SourcePos place;
  InitTextPlace(&place, kModelPlaceText, 1, 1, 0, models, context.fileNameIndex);
  EXPECT_EQ(table.AddDefinition("CLK2", nullptr, "0ns 1 5ns 0", place, kDefineKind, nullptr), 0);
  SetAttribute(stim, kAttrIdCommand, "CLK2");
  AttributeEditSession shown(doc.get(), stim);
  shown.withModelContext = s.withModelContext;
  shown.LoadDefinitions();
  EXPECT_EQ(shown.StatementText(), ".define CLK2 0ns 1\n+5ns 0");
  EXPECT_EQ(shown.SourceLine(), "Source: Local page 'Models'");
  context.definitions = nullptr;
  context.definitions = nullptr;
  // Without a .define an expression is an inline stimulus, shown as it is.
  s.EditStatementText("");
  EXPECT_EQ(s.CheckValueChoice(row, "0ns (1)", false), "0ns (1)");
  EXPECT_EQ(s.StatementText(), "0ns (1)");
  doc->circuit.FreeAllObjects();
}

// A switch model gives VT and VH: its second parameter set is in use, the
// VON / VOFF fields greyed; choosing the first set writes VT and VH
// "undefined" (left out) and takes VON and VOFF.
TEST_F(ModelGridTest, SwitchesAndLinesWriteOnlyTheParameterSetInUse) {
  Read(".MODEL S1 VSWITCH(RON=1 ROFF=1MEG VT=2 VH=0.5)", kModelPlaceText, 0, context.fileNameIndex);
  ModelGrid grid = LoadModelGrid(context, 10, "S1");
  ASSERT_TRUE(grid.found);
  grid.ReadParameterSet();
  EXPECT_TRUE(grid.secondSet);
  const bool live[] = {true, true, false, false, true, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(grid.InParameterSetInUse(i), live[i]) << i;
  grid.secondSet = false;
  ASSERT_TRUE(grid.SetText(Param(10, "VON"), "3"));
  grid.ClearUnusedParameterSet();
  // (RON=1 is the default, which the statement leaves out.)
  EXPECT_EQ(ModelGridStatement(grid), ".MODEL S1 VSWITCH (ROFF=1MEG VON=3)");
  // A line without a second-set parameter uses Z0, TD, F and NL.
  ModelGrid line = LoadModelGrid(context, 7, "T1");
  line.ReadParameterSet();
  EXPECT_FALSE(line.secondSet);
  EXPECT_TRUE(line.InParameterSetInUse(1));
  EXPECT_FALSE(line.InParameterSetInUse(Param(7, "R")));
}

// OK on an op-amp of LEVEL 3 whose supply pins are open: two batteries
// with the model's VCC and VEE, two grounds and "VC"/"VE" labels on the
// "Power Supplies" page, and the same labels on the op-amp's supply pins.
// Another part on a supply pin's node means the supplies are there.
TEST_F(ModelGridTest, AnOpampOfLevelThreeGetsItsSupplies) {
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  CCirThread& circuit = doc->circuit;
  ASSERT_GE(circuit.AddPage(0, kPageSchematic, "Page 1", false), 0);
  // Numbered as a window would number it.
  circuit.numbering.batchMode |= kNumberingBatchBits;
  const auto define = [&](int type, int pins) {
    ComponentDef& def = definitions[type];
    def.type = type;
    def.name = ComponentTypeRow(type).name;
    def.pins.resize(static_cast<std::size_t>(pins));
    for (int p = 0; p < pins; ++p) def.pins[static_cast<std::size_t>(p)].x = 2 * p;
    return &def;
  };
  const ComponentDef* battery = define(1, 2);
  const ComponentDef* ground = define(kRowGround, 1);
  ComponentItem* opamp = Part(circuit, kTypeOpamp, "X1", "OA");
  opamp->definition = define(kTypeOpamp, 5);
  opamp->x = 400, opamp->y = 400;
  ModelGrid grid = LoadModelGrid(context, 0, "OA");
  ASSERT_GT(grid.Count(), kOpampVccText);
  grid.texts[0] = "3";
  grid.texts[kOpampVccText] = "12";
  grid.texts[kOpampVeeText] = "-12";
  int warned = 0;
  OpampSupplyServices services;
  services.findDefinition = [&](const char* name) {
    return std::string(name) == "Battery" ? battery : ground;
  };
  services.warn = [&] { ++warned; };
  // The device plot's test circuit goes before the nodes are numbered.
  int cleared = 0;
  services.clearDevicePlot = [&] { ++cleared; };
  EXPECT_EQ(AddOpampSupplies(circuit, *opamp, grid, services), 8);
  EXPECT_EQ(warned, 1);
  EXPECT_EQ(cleared, 1);
  std::vector<std::string> parts, labels;
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* item = static_cast<ComponentItem*>(n);
    if (item == opamp) continue;
    parts.push_back(std::to_string(item->definition->type) + "@" + std::to_string(item->x) + "," +
                    std::to_string(item->y) + "r" + std::to_string(item->rotation) + " " +
                    GetAttributeText(item, kAttrIdValue));
  }
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    labels.push_back(std::string(text->block.text) + "@" + std::to_string(text->x) + "," +
                     std::to_string(text->y) + (text->place.page == opamp->place.page ? " own" : ""));
  }
  EXPECT_EQ(parts,
            (std::vector<std::string>{"1@48,80r3 12", "18@48,80r7 ", "1@112,80r3 -12", "18@112,80r7 "}));
  EXPECT_EQ(labels, (std::vector<std::string>{"VC@48,32", "VE@112,32", "VC@464,400 own", "VE@432,400 own"}));
  // Not LEVEL 3: nothing.
  grid.texts[0] = "1";
  EXPECT_EQ(AddOpampSupplies(circuit, *opamp, grid, services), 0);
  // A resistor on the VCC pin: nothing either.
  grid.texts[0] = "3";
  ComponentItem* r = Part(circuit, kRowResistor, "R1", "");
  r->definition = define(kRowResistor, 2);
  r->x = 464 - 16, r->y = 400;
  EXPECT_EQ(AddOpampSupplies(circuit, *opamp, grid, services), 0);
  circuit.FreeAllObjects();
}

// BSIM3 and BSIM4 grids leave the rarely set parameters out unless every
// parameter is shown; other types always show all of theirs.
// A MOSFET whose MODEL names a binned model shows the bin its L and W
// fall in; its VALUE's hint is that of the model's kind.
TEST_F(ModelGridTest, AMosfetShowsTheBinOfItsLengthAndWidth) {
  Read(".MODEL NCH.1 NMOS(LEVEL=8 LMIN=0.1u LMAX=1u WMIN=1u WMAX=100u VTH0=0.4)", kModelPlaceText, 0,
       context.fileNameIndex);
  Read(".MODEL NCH.2 NMOS(LEVEL=8 LMIN=1u LMAX=10u WMIN=1u WMAX=100u VTH0=0.6)", kModelPlaceText, 1,
       context.fileNameIndex);
  const int nmosPart = NmosPartType();
  ASSERT_GT(nmosPart, 0);
  ComponentItem* m1 = Part(context, nmosPart, "M1", "NCH");
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  for (const auto& [value, bin] : {std::pair{"L=2u W=10u", "NCH.2"}, std::pair{"L=0.5u W=10u", "NCH.1"}}) {
    SetAttribute(m1, kAttrIdValue, value);
    AttributeEditSession s(doc.get(), m1);
    s.withModelContext = [&](int, const std::function<void(CThread&)>& step) { step(context); };
    s.LoadGrid();
    ASSERT_TRUE(s.Grid().found) << value;
    EXPECT_EQ(s.Grid().modelName, bin);
    int row = -1;
    for (int r = 0; r < s.RowCount(); ++r)
      if (s.RowName(r) == "VALUE") row = r;
    // Its VALUE's hint names the BSIM3 instance parameters.
    EXPECT_EQ(s.AttributeHelp(row), LoadStringAlloc(19077));
  }
}

// A PNP model read for a four-pin LPNP part becomes an LPNP model with
// the same parameters, written as a new statement.
TEST_F(ModelGridTest, APnpModelReadAsLpnpKeepsItsParameters) {
  Read(".MODEL QP PNP(BF=80 VAF=50)", kModelPlaceText, 0, context.fileNameIndex);
  ModelGrid grid = LoadModelGrid(context, 15, "QP");
  ASSERT_TRUE(grid.found);
  ASSERT_TRUE(grid.circuitOwn);
  grid.ConvertTo(kModelLpnp);
  EXPECT_EQ(grid.modelType, kModelLpnp);
  EXPECT_FALSE(grid.circuitOwn);
  EXPECT_EQ(grid.texts[static_cast<std::size_t>(Param(kModelLpnp, "BF"))], "80");
  EXPECT_EQ(ModelGridStatement(grid), ".MODEL QP LPNP (BF=80 VAF=50)");
}

// A stimulus's .define in a grid text of the schematic: shown from it,
// written back into it; a .define of a new name becomes a grid text like
// it, 160 units to the right.
TEST_F(ModelGridTest, StimulusDefineInAGridTextIsShownAndWrittenThere) {
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  CCirThread& circuit = doc->circuit;
  ComponentItem* stim = Part(circuit, kRowStim, "U1", "");
  SetAttribute(stim, kAttrIdCommand, "CLK3");
  GridTextItem* grid = circuit.NewGridText();
  ASSERT_NE(grid, nullptr);
  grid->block.text = str_dup(".define CLK3 0ns 1\r\n+5ns 0");
  grid->x = 203, grid->y = 99;  // grid units 25 and 12
  grid->font.height = 14;
  grid->place.section = 0, grid->place.page = 0;
  CDefineTable table;
  context.definitions = &table;
  SourcePos place;
  InitTextPlace(&place, kModelPlaceText, 1, 1, 0, models, context.fileNameIndex);
  ASSERT_EQ(table.AddDefinition("CLK3", nullptr, "0ns 1 5ns 0", place, kDefineKind, nullptr), 0);
  const std::string pages = CCirThread::GetPageText(*circuit.GetPage(0, circuit.FindModelsPage(0)));
  {
    AttributeEditSession s(doc.get(), stim);
    s.withModelContext = [&](int, const std::function<void(CThread&)>& step) { step(context); };
    s.LoadDefinitions();
    EXPECT_EQ(s.StatementText(), ".define CLK3 0ns 1\n+5ns 0");
    const char* pageName = circuit.GetPage(0, 0)->Name;
    EXPECT_EQ(s.SourceLine(), std::string("Source: Local page '") + (pageName ? pageName : "") + "'");
    s.EditStatementText(".define CLK3 0ns 0\n+5ns 1");
    ASSERT_EQ(s.ApplyChanges(kGoToNone, false), AttributeEditSession::Applied::Closed);
    EXPECT_STREQ(grid->block.text, ".define CLK3 0ns 0\r\n+5ns 1");
  }
  {
    AttributeEditSession s(doc.get(), stim);
    s.withModelContext = [&](int, const std::function<void(CThread&)>& step) { step(context); };
    s.LoadDefinitions();
    s.EditStatementText(".define CLK4 0ns 1");
    ASSERT_EQ(s.ApplyChanges(kGoToNone, false), AttributeEditSession::Applied::Closed);
  }
  EXPECT_STREQ(GetAttributeText(stim, kAttrIdCommand), "CLK4");
  EXPECT_STREQ(grid->block.text, ".define CLK3 0ns 0\r\n+5ns 1");
  const GridTextItem* made = nullptr;
  for (CNode* n = circuit.gridTexts.head; n; n = n->next)
    if (n != grid) made = static_cast<const GridTextItem*>(n);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->block.text, ".define CLK4 0ns 1");
  EXPECT_EQ(made->x, 8 * 25 + 160);
  EXPECT_EQ(made->y, 8 * 12);
  EXPECT_EQ(made->font.height, 14);
  EXPECT_EQ(CCirThread::GetPageText(*circuit.GetPage(0, circuit.FindModelsPage(0))), pages);
  context.definitions = nullptr;
  circuit.FreeAllObjects();
}

// U1's COMMAND CLK5 is defined inside a subcircuit of a library file:
// the text area shows the statement as the file holds it, the source line
// names the file, and an edit goes onto the circuit's text page, never
// into the file. A protected file's statement is not shown.
TEST_F(ModelGridTest, StimulusDefineOfASubcircuitFileIsShownFromItAndNeverWritten) {
  testing::ScratchFolder folder;
  const std::string library =
      "* clocks\r\n.SUBCKT CLKGEN OUT\r\n.define CLK5 0ns 1\r\n+10ns 0\r\n"
      "R1 OUT 0 1k\r\n.ENDS CLKGEN\r\n";
  const std::string file = folder.Write("clocks.lib", library);
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  CCirThread& circuit = doc->circuit;
  ComponentItem* stim = Part(circuit, kRowStim, "U1", "");
  SetAttribute(stim, kAttrIdCommand, "CLK5");
  // The definition as generation leaves it: in the scope of the
  // subcircuit instance (row 2), placed at its file's line 2.
  MacroInstance instances[3]{};
  instances[2].kind = kScopeSpiceSubcircuit;
  MacroInstance* const savedInstances = context.instances;
  const int savedCount = context.instanceCount;
  context.instances = instances;
  context.instanceCount = 3;
  SourcePos place;
  place.placeKind = 2;
  place.macroInstance = 2;
  place.fileIndex = AddSourceName(file.c_str());
  place.object = PlaceItemWord(2);
  ASSERT_EQ(context.DefinitionTableOf(0)->AddDefinition("CLK5", nullptr, "0ns 1 10ns 0", place, kDefineKind,
                                                        nullptr),
            0);
  const auto withContext = [&](int, const std::function<void(CThread&)>& step) { step(context); };
  const int textPage = circuit.FindTextPage(0);
  ASSERT_GE(textPage, 0);
  const std::string before = CCirThread::GetPageText(*circuit.GetPage(0, textPage));
  {
    AttributeEditSession s(doc.get(), stim);
    s.withModelContext = withContext;
    s.LoadDefinitions();
    EXPECT_EQ(s.StatementText(), ".define CLK5 0ns 1\n+10ns 0");
    EXPECT_EQ(s.SourceLine(), "Source: Global library located at " + file);
    s.EditStatementText(".define CLK5 0ns 0\n+10ns 1");
    ASSERT_EQ(s.ApplyChanges(kGoToNone, false), AttributeEditSession::Applied::Closed);
  }
  std::ifstream stream(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()), library);
  const std::string after = CCirThread::GetPageText(*circuit.GetPage(0, textPage));
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_NE(after.find("\r\n.define CLK5 0ns 0\r\n+10ns 1", before.size()), std::string::npos) << after;
  // Without the circuit's own .define again, a protected file's statement
  // stays hidden.
  ASSERT_EQ(CCirThread::SetPageText(*circuit.GetPage(0, textPage), before), 0);
  SetSourceFlag(place.fileIndex, 1);
  {
    AttributeEditSession s(doc.get(), stim);
    s.withModelContext = withContext;
    s.LoadDefinitions();
    EXPECT_EQ(s.StatementText(), "Protected");
    EXPECT_EQ(s.SourceLine(), "Source: Global library located at " + file + " is Protected");
  }
  SetSourceFlag(place.fileIndex, 0);
  context.DefinitionTableOf(0)->Clear();
  context.instances = savedInstances;
  context.instanceCount = savedCount;
  circuit.FreeAllObjects();
}

// OK writes only a model name the model reader takes: "-", "+" and "."
// inside pass; a built-in name (10889) or a character names may not hold
// (10897) keeps the dialog open and writes nothing.
TEST_F(ModelGridTest, OkRefusesModelNamesTheReaderRefuses) {
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  const std::pair<const char*, const char*> cases[] = {
      {"Q-2+A.X", ""}, {"PI", "PI"}, {"D#1", "D#1"}, {".D1", ".D1"}};
  host.mainWindow = true;
  for (const auto& [name, refused] : cases) {
    ComponentItem* d1 = Part(doc->circuit, kTypeDiode, "D1", "OLD");
    AttributeEditSession s(doc.get(), d1);
    s.withModelContext = [&](int, const std::function<void(CThread&)>& step) { step(context); };
    ASSERT_NE(SetAttribute(&s.Work(), kAttrIdModel, name), nullptr);
    host.errorWindow.clear();
    host.dialogs.clear();
    const auto applied = s.ApplyChanges(kGoToNone, false);
    if (!*refused) {
      EXPECT_EQ(applied, AttributeEditSession::Applied::Closed) << name;
      EXPECT_STREQ(GetAttributeText(d1, kAttrIdModel), name);
      continue;
    }
    EXPECT_EQ(applied, AttributeEditSession::Applied::Blocked) << name;
    EXPECT_STREQ(GetAttributeText(d1, kAttrIdModel), "OLD");
    std::string shown;
    for (const auto& e : host.errorWindow) shown += e.text + "|";
    for (const auto& d : host.dialogs) shown += d.text + "|";
    EXPECT_NE(shown.find(refused), std::string::npos) << name << ": " << shown;
    s.Cancel();
  }
  doc->circuit.FreeAllObjects();
}

// A value typed into the grid is read as the circuit reads it: the part in
// braces (else the first field) expanded and evaluated, then checked; a
// refused value is reported and the field keeps what it had. A name only
// the run can give a value stays as typed. A model from a protected source
// shows "Protected" in every field and takes nothing.
TEST_F(ModelGridTest, TypedValuesAreCheckedAsTheCircuitReadsThemAndProtectedModelsShowNone) {
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  const int library = AddSourceName("secret.lib");
  Read(".MODEL DSECRET D(IS=2.52n RS=0.568)", kModelPlaceLibrary, 4, library);
  Read(".MODEL DOPEN D(IS=1n)", kModelPlaceText, 0, context.fileNameIndex);
  const int is = Param(kModelD, "IS"), rs = Param(kModelD, "RS");
  host.mainWindow = true;
  {
    ComponentItem* d1 = Part(doc->circuit, kTypeDiode, "D1", "DOPEN");
    AttributeEditSession s(doc.get(), d1);
    s.withModelContext = [&](int, const std::function<void(CThread&)>& step) { step(context); };
    s.LoadGrid();
    ASSERT_TRUE(s.Grid().found);
    const struct {
      const char* typed;
      bool stored;
      const char* shown;
    } cases[] = {
        {"-1", false, "1N"},        {"{1-2}", false, "1N"},       {"2n", true, "2n"},
        {"{2*3}n", true, "{2*3}n"}, {"{ISVAL}", true, "{ISVAL}"}, {"undefined", true, "undefined"},
    };
    for (const auto& c : cases) {
      host.errorWindow.clear();
      host.dialogs.clear();
      EXPECT_EQ(s.SetGridText(is, c.typed), c.stored) << c.typed;
      EXPECT_EQ(s.GridText(is), c.shown) << c.typed;
      EXPECT_EQ(host.errorWindow.size() + host.dialogs.size() > 0, !c.stored) << c.typed;
    }
    s.Cancel();
  }
  SetSourceFlag(library, 1);
  ComponentItem* d2 = Part(doc->circuit, kTypeDiode, "D2", "DSECRET");
  AttributeEditSession s(doc.get(), d2);
  s.withModelContext = [&](int, const std::function<void(CThread&)>& step) { step(context); };
  s.LoadGrid();
  ASSERT_TRUE(s.Grid().isProtected);
  EXPECT_EQ(s.GridText(is), "Protected");
  EXPECT_EQ(s.GridText(rs), "Protected");
  EXPECT_FALSE(s.SetGridText(rs, "1"));
  s.Cancel();
  SetSourceFlag(library, 0);
  doc->circuit.FreeAllObjects();
}

// An LPNP statement whose LEVEL made it a PNP type stays LPNP when LEVEL 1
// comes back, and LEVEL 500 makes it the Modella LPNP.
TEST_F(ModelGridTest, AModelReadAsLpnpKeepsItsKindThroughLevels) {
  int lpnpPart = -1;
  for (int t = 1; t < 200 && lpnpPart < 0; ++t)
    if (ComponentTypeRow(t).modelType == kModelLpnp) lpnpPart = t;
  ASSERT_GE(lpnpPart, 0);
  SetPage(".MODEL QL LPNP(LEVEL=2 BF=80)\r\n");
  Read(".MODEL QL LPNP(LEVEL=2 BF=80)", kModelPlaceText, 0, context.fileNameIndex);
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  ComponentItem* q1 = Part(doc->circuit, lpnpPart, "Q1", "QL");
  AttributeEditSession s(doc.get(), q1);
  s.withModelContext = [&](int, const std::function<void(CThread&)>& step) { step(context); };
  s.LoadGrid();
  ASSERT_TRUE(s.Grid().found);
  ASSERT_EQ(s.Grid().modelType, ModelTypeForLevel(kModelLpnp, 2, true));
  AskBeforeModelTypeChange() = 0;
  // The device plot is told of every change, with the grid as changed.
  std::vector<int> plotted;
  s.refreshDevicePlot = [&](const ModelGrid& grid) { plotted.push_back(grid.modelType); };
  const std::pair<const char*, int> steps[] = {{"1", kModelLpnp}, {"500", 48}, {"2", 45}, {"1", kModelLpnp}};
  for (const auto& [level, type] : steps) {
    s.SetGridText(0, level);
    EXPECT_EQ(s.Grid().modelType, type) << "LEVEL " << level;
  }
  EXPECT_EQ(plotted, (std::vector<int>{kModelLpnp, 48, 45, kModelLpnp}));
  s.SetGridText(0, "1");  // no change, no redraw
  EXPECT_EQ(plotted.size(), 4u);
  AskBeforeModelTypeChange() = 1;
  doc->circuit.FreeAllObjects();
}

// A LEVEL typed for one model goes with a new name that names a model
// found nowhere: its statement starts from that LEVEL.
TEST_F(ModelGridTest, ATypedLevelStaysWithANewModelName) {
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  ComponentItem* d1 = Part(doc->circuit, kTypeDiode, "D1", "FIRST");
  AttributeEditSession s(doc.get(), d1);
  s.withModelContext = [&](int, const std::function<void(CThread&)>& step) { step(context); };
  s.LoadGrid();
  ASSERT_FALSE(s.Grid().found);
  AskBeforeModelTypeChange() = 0;
  s.SetGridText(0, "2");
  const std::string level = s.Grid().texts.front();
  int row = -1;
  for (int r = 0; r < s.RowCount(); ++r)
    if (s.RowName(r) == "MODEL") row = r;
  ASSERT_GE(row, 0);
  s.CheckValueChoice(row, "SECOND", false);
  AskBeforeModelTypeChange() = 1;
  EXPECT_EQ(s.Grid().modelName, "SECOND");
  EXPECT_EQ(s.Grid().texts.front(), level);
  EXPECT_EQ(ModelGridStatement(s.Grid()).rfind(".MODEL SECOND D (LEVEL=2", 0), 0u)
      << ModelGridStatement(s.Grid());
  doc->circuit.FreeAllObjects();
}

TEST(ModelGridLines, RarelySetParametersAreLeftOutOfBsimGrids) {
  InitModelTypeTable();
  PrepareModelTables();
  for (const int type : {36, 37, 39, 40}) {
    const std::vector<int> some = GridParameterLines(type, false);
    const std::vector<int> all = GridParameterLines(type, true);
    EXPECT_EQ(static_cast<int>(all.size()), ListedParamCount(type));
    EXPECT_LT(some.size(), all.size());
    ASSERT_FALSE(some.empty());
    EXPECT_EQ(some.front(), 0) << "LEVEL stays in the first field";
    for (const int i : some) EXPECT_EQ(ModelParamRecord(type, i)->Flags & 0x40, 0u) << type << " " << i;
  }
  EXPECT_EQ(static_cast<int>(GridParameterLines(kModelD, false).size()), ListedParamCount(kModelD));
}

TEST(ModelGridLevel, LevelTextsAndThermalTypes) {
  EXPECT_EQ(GridLevel("undefined"), 1);
  EXPECT_EQ(GridLevel("UNDEFINED"), 1);
  EXPECT_EQ(GridLevel("8"), 8);
  EXPECT_EQ(GridLevel("3.9"), 3);
  const std::pair<int, int> thermal[] = {{2, 46}, {15, 47}, {3, 72}, {16, 73}, {1, 1}, {38, 38}};
  for (const auto& [type, mapped] : thermal) EXPECT_EQ(ThermalModelType(type), mapped) << type;
}

TEST(ModelSourceLine, NamesTheLibraryOrTheLocalPage) {
  const struct {
    const char* file;
    const char* page;
    bool isProtected;
    const char* line;
  } cases[] = {
      {"/lib/diodes.lib", "", false, "Source: Global library located at /lib/diodes.lib"},
      {"", "Models", false, "Source: Local page 'Models'"},
      // The circuit's own path in another letter case is the circuit.
      {"/c/AMP.CIR", "Text", false, "Source: Local page 'Text'"},
      {"/lib/secret.lib", "", true, "Source: Global library located at /lib/secret.lib is Protected"},
  };
  for (const auto& c : cases) EXPECT_EQ(SourceLineText(c.file, c.page, "/c/amp.cir", c.isProtected), c.line);
  EXPECT_EQ(SourceLineText(std::string(500, 'x'), "", "", true).size(), 360u);
}

}  // namespace
}  // namespace orvx
