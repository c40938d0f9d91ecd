// A schematic that places a drawn macro twice: the macro's parts and texts
// are copied into one scope per placement, its parameters take each part's
// values, and the operating point matches the flat circuit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/component_library.h"
#include "circuit/sections.h"
#include "circuit/tests/schematic_builder.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/files/search_paths.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "core/tests/file_test_util.h"
#include "devices/sources/independent_sources.h"
#include "devices/tests/device_fixture.h"
#include "devices/tests/generated_operating_point.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/macro_process.h"
#include "engine/spice/localize_selection.h"
#include "engine/tests/reference_simulator.h"
#include "expr/tests/calculator_expressions.h"

namespace orvx::testing {
namespace {

using testing_support::SchematicBuilder;

class DrawnMacro : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty default model library, so that generation has nothing to
    // say about a missing one.
    char pattern[] = "/tmp/orvx_drawn_macro_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    libraryFolder = pattern;
    std::ofstream(libraryFolder / "NOM.LIB") << "* empty\n";
    SetPathSetting(kPathLibrary, libraryFolder.string());
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetExpressions(&expressions);
    InstallExpansionHandlers();
    InstallDeviceFamilies();
    InstallMacroProcessing();
    ASSERT_EQ(c->SetSectionCount(2), 0);
    for (int s = 0; s < 2; ++s) {
      ASSERT_EQ(c->SetPageCount(s, 1), 0);
      ASSERT_EQ(c->sections[s].pages[0].SetType(c->documentKind, kPageSchematic, "Main"), 0);
    }
    c->sections[0].Type = kSectionMain;
    c->sections[1].Type = kSectionMacro;
    str_free(&c->sections[1].Name);
    c->sections[1].Name = str_dup("DIV");
    c->generation.currentSection = 0;
    c->numbering.batchMode = 1;

    // The macro: A -RT- B -RB- ground, parameters with defaults.
    ComponentDef* ground = b.Def(kRowGround, {{0, 0}});
    SetAttribute(b.Resistor(50, 10, 0, 1, "RT"), kAttrIdResistance, "{RT}");
    SetAttribute(b.Resistor(54, 10, 0, 1, "RB"), kAttrIdResistance, "{RB}");
    b.Part(ground, 58, 10, 0, 1);
    b.Label("A", 50, 10, 0, 1);
    b.Label("B", 54, 10, 0, 1);
    b.Label(".PARAMETERS(RT=1k, RB=1k)", 60, 20, 0, 1);
    b.Label(".MODEL DX D", 60, 24, 0, 1);
  }
  // Records the scopes of the .MODEL texts read.
  struct ModelTexts : IGenerationServices {
    int ReadModelStatement(CThread&, std::string_view, const PlaceRecord& place) override {
      scopes.push_back(place.macroInstance);
      return 0;
    }
    std::vector<int> scopes;
  };
  void TearDown() override {
    SetMacroPartExpander(nullptr);
    c->FreeAllObjects();
    SetPathSetting(kPathLibrary, "");
    std::error_code ignored;
    std::filesystem::remove_all(libraryFolder, ignored);
  }
  std::filesystem::path libraryFolder;

  using OwnedThread = std::unique_ptr<CThread, void (*)(CThread*)>;
  // The circuit of a macro file: one main section with one schematic page
  // (null when it cannot be made).
  static OwnedThread MacroFileCircuit() {
    OwnedThread t{ConstructSchematicThread(), [](CThread* c) { delete c; }};
    if (t->SetSectionCount(1) || t->SetPageCount(0, 1) ||
        t->sections[0].pages[0].SetType(t->documentKind, kPageSchematic, "Main"))
      return OwnedThread{nullptr, [](CThread*) {}};
    t->sections[0].Type = kSectionMain;
    return t;
  }

  // The supply V1 of `volts` at (10, 10) to ground, wired up to (10, 6) and
  // on to the placements' input at (12, 6) unless toInput is false.
  DrawingItem* Supply(const char* volts, bool toInput = true) {
    DrawingItem* v1 = b.Part(b.Def(1, {{0, 0}, {0, 4}}), 10, 10, 0, 0, 0, "V1");
    SetAttribute(v1, kAttrIdValue, volts);
    b.Ground(10, 14);
    b.Wire(10, 10, 10, 6);
    if (toInput) b.Wire(10, 6, 12, 6);
    return v1;
  }
  // A part of a two-pin macro at (x, 6) of the top level with its FILE.
  DrawingItem* Place(ComponentDef* macro, int x, const char* name, const char* file) {
    DrawingItem* part = b.Part(macro, x, 6, 0, 0, 0, name);
    SetAttribute(part, kAttrIdFile, file);
    return part;
  }
  static int Number(CThread& t) {
    t.renumberFlag = 1;
    return t.UpDateTheNodes(true, false, 1, -1);
  }
  // Generates the circuit; every message it reports is a failure.
  int GenerateCleanly(int flags = kGenFromWorker) {
    const int result = generate(*c, 0, flags);
    for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
    return result;
  }
  // A macro circuit file holding one resistor R of `resistance` from A to
  // B, with the statement text when one is given (null when it cannot be
  // made). Its parts' definitions live as long as the fixture.
  OwnedThread ResistorMacroFile(const char* resistance, const char* statement = nullptr) {
    OwnedThread file = MacroFileCircuit();
    if (!file) return file;
    fileBuilder = std::make_unique<SchematicBuilder>(*file);
    SetAttribute(fileBuilder->Resistor(50, 10, 0, 0, "R"), kAttrIdResistance, resistance);
    fileBuilder->Label("A", 50, 10);
    fileBuilder->Label("B", 54, 10);
    if (statement) fileBuilder->Label(statement, 60, 20);
    if (Number(*file)) return OwnedThread{nullptr, [](CThread*) {}};
    return file;
  }

  doubles::RecordingReportHost host;
  ScopedServicesReset reset;
  testing_doubles::CalculatorExpressions expressions;
  OwnedThread c{ConstructSchematicThread(), [](CThread* t) { delete t; }};
  SchematicBuilder b{*c};
  std::unique_ptr<SchematicBuilder> fileBuilder;
};

TEST_F(DrawnMacro, TwoPlacementsWithParametersMatchTheFlatCircuit) {
  ComponentDef* divider = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  Supply("2");
  DrawingItem* x1 = Place(divider, 12, "X1", "DIV");  // defaults: 1k, 1k
  DrawingItem* x2 = Place(divider, 16, "X2", "DIV");
  SetAttribute(x2, AttrName("Param:RT"), "2k");
  SetAttribute(x2, AttrName("Param:RB"), "2k");
  ASSERT_EQ(Number(*c), 0);

  ModelTexts models;
  SetGenerationServices(&models);
  const int result = generate(*c, 0, kGenFromWorker);
  SetGenerationServices(nullptr);
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  ASSERT_EQ(result, 0);
  EXPECT_EQ(models.scopes, (std::vector<int>{2, 3}));  // the macro's .MODEL, once per placement
  // Supply, X1's output (X2's input), X2's output; four copied resistors.
  EXPECT_EQ(c->nodeCount, 3);
  EXPECT_EQ(c->families[kFamResistor].count, 4);

  ASSERT_EQ(SolveGeneratedOperatingPoint(*c), 0);
  // By hand: X1's lower 1k is loaded by X2's 4k, 0.8k; 2 V * 0.8/1.8 at X1's
  // output, half of it at X2's.
  const int mid = x1->nodes[1], out = x2->nodes[1];
  ASSERT_GT(mid, 0);
  ASSERT_GT(out, 0);
  EXPECT_NEAR(c->solution[mid], 2.0 * 0.8 / 1.8, 1e-12);
  EXPECT_NEAR(c->solution[out], 2.0 * 0.8 / 1.8 / 2, 1e-12);
  if (!ReferenceSimulatorPresent()) return;
  const auto ref = RunReferenceSimulator(
      "dividers\nV1 1 0 2\n"
      ".subckt div a b rt=1k rb=1k\nR1 a b {rt}\nR2 b 0 {rb}\n.ends\n"
      "X1 1 2 div\nX2 2 3 div rt=2k rb=2k\n.op\n.end\n");
  ASSERT_TRUE(ref.count("v(2)"));
  EXPECT_NEAR(c->solution[mid], ref.at("v(2)"), 1e-9);
  EXPECT_NEAR(c->solution[out], ref.at("v(3)"), 1e-9);

  // A second generation copies the macro afresh instead of adding to the
  // first one's copies (two resistors and a ground per placement), and
  // loads each device once (a kept copy of V1 closed a loop with it).
  ASSERT_EQ(GenerateCleanly(), 0);
  EXPECT_EQ(c->families[kFamResistor].count, 4);
  int copies = 0;
  for (CNode* n = c->items.head; n; n = n->next)
    copies += static_cast<DrawingItem*>(n)->place.macroInstance >= 2;
  EXPECT_EQ(copies, 6);
  EXPECT_EQ(c->nodeCount, 3);
  EXPECT_GE(c->nameTries.FindNode("X1.B"), 0);

  // In raw-text mode each placement records its declared parameters and the
  // values it gave.
  ASSERT_NE(c->definitions, nullptr);
  c->definitions->rawText = 1;
  ASSERT_EQ(generate(*c, 0, kGenFromWorker), 0);
  c->definitions->rawText = 0;
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  const char* fallback = GetAttributeText(x2, AttrName("$.P RT"));
  const char* given = GetAttributeText(x2, AttrName("$XP RT"));
  EXPECT_STREQ(fallback ? fallback : "", "1K");
  EXPECT_STREQ(given ? given : "", "2k");
  const char* none = GetAttributeText(x1, AttrName("$XP RT"));
  EXPECT_STREQ(none ? none : "", "");  // X1 gave none

  // The caller's reset takes the copies, the generated nodes and the names.
  ResetGenerated(*c, 1);
  EXPECT_EQ(c->generatedNodes.used, 0);
  EXPECT_LT(c->nameTries.FindNode("X1.B"), 0);
  for (CNode* n = c->items.head; n; n = n->next)
    EXPECT_EQ(static_cast<DrawingItem*>(n)->place.macroInstance, 1);
}

TEST_F(DrawnMacro, NodeRecordsAndBusLinesTakeTheGeneratedNumbers) {
  ComponentDef* divider = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  DrawingItem* v1 = Supply("2");
  DrawingItem* x1 = Place(divider, 12, "X1", "DIV");
  DrawingItem* x2 = Place(divider, 16, "X2", "DIV");
  // X2's output reaches a bus line through a wire.
  auto* bus = static_cast<BusItem*>(b.Bus(24, 5, {"S"}));  // line S at (24, 6)
  b.Wire(20, 6, 24, 6);
  ASSERT_EQ(Number(*c), 0);
  const int supplyEntry = v1->nodes[0], outEntry = x2->nodes[1];
  ASSERT_GT(supplyEntry, 0);
  ASSERT_EQ(bus->nodes[0], outEntry);

  ASSERT_EQ(GenerateCleanly(), 0);
  const int supply = v1->nodes[0], mid = x1->nodes[1], out = x2->nodes[1];
  ASSERT_EQ(std::set<int>({supply, mid, out}).size(), 3u);
  EXPECT_EQ(bus->nodes[0], out);
  EXPECT_EQ(bus->lineClasses[0], 0);
  const CircuitSection& top = c->sections[0];
  EXPECT_EQ(top.nodeTable[supplyEntry].sequence, supply);
  EXPECT_EQ(top.nodeTable[outEntry].sequence, out);
  // Each placement's records: its two pins' nets (the macro's ground is
  // ground), each the node of the generated circuit.
  auto instanceNumbers = [&](int scope) {
    std::set<int> numbers;
    int count = 0;
    CircuitSection* sections = c->GetSectionsOf(scope, &count);
    const int index = c->GetActiveSectionIndexOf(scope);
    if (!sections || count <= 0) return numbers;
    const CircuitSection& s = sections[index >= 0 ? index : 0];
    for (int e = 1; e <= s.nodeCount && e < s.nodeCapacity; ++e)
      if (s.nodeTable[e].kind != kNodeNotMade) {
        EXPECT_EQ(s.nodeTable[e].kind, kNodeAnalog);
        numbers.insert(s.nodeTable[e].sequence);
      }
    return numbers;
  };
  EXPECT_EQ(instanceNumbers(2), (std::set<int>{supply, mid}));
  EXPECT_EQ(instanceNumbers(3), (std::set<int>{mid, out}));
}

TEST_F(DrawnMacro, NodeLabelNamesOfEachPlacementAreChecked) {
  ComponentDef* divider = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  Supply("2");
  Place(divider, 12, "X1", "DIV");
  ASSERT_EQ(Number(*c), 0);
  // The checker of the document layer: records what it is asked and
  // refuses "B" (as a name taken by an expression variable would be).
  struct Names : IGenerationServices {
    int CheckSymbolName(CThread& context, std::string_view name, int) override {
      checked.emplace_back(name);
      if (name != "B") return 0;
      ReportMessage(&context, 0, "E", 10889);
      return 1;
    }
    std::vector<std::string> checked;
  } names;
  SetGenerationServices(&names);
  const int result = generate(*c, 0, kGenFromWorker);
  SetGenerationServices(nullptr);
  EXPECT_EQ(result, kErrAlreadyReported);
  EXPECT_NE(std::find(names.checked.begin(), names.checked.end(), "A"), names.checked.end());
  EXPECT_NE(std::find(names.checked.begin(), names.checked.end(), "B"), names.checked.end());
}

TEST_F(DrawnMacro, MissingMacroIsReportedWithItsName) {
  ComponentDef* divider = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  Place(divider, 12, "X1", "NOSUCH");
  b.Ground(16, 6);
  ASSERT_EQ(Number(*c), 0);
  EXPECT_NE(generate(*c, 0, kGenFromWorker), 0);
  ASSERT_FALSE(host.errorWindow.empty());
  EXPECT_NE(host.errorWindow.front().text.find("NOSUCH"), std::string::npos) << host.errorWindow.front().text;
}

// The FILE attribute is read with the definitions of the part's scope
// expanded (never evaluated) and reduced to its quoted text.
TEST_F(DrawnMacro, FileAttributeTakesTheScopesDefinitions) {
  ComponentDef* divider = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  Supply("2");
  Place(divider, 12, "X1", "WHICH");
  Place(divider, 16, "X2", "see \"DIV\" here");
  b.Label(".DEFINE WHICH DIV", 10, 30);
  ASSERT_EQ(Number(*c), 0);
  ASSERT_EQ(GenerateCleanly(), 0);
  EXPECT_EQ(c->families[kFamResistor].count, 4);
  EXPECT_GE(c->nameTries.FindNode("X1.B"), 0);
  EXPECT_GE(c->nameTries.FindNode("X2.B"), 0);
}

// A macro named by its full path is opened as a circuit file of its own
// (open flags 0x61A2); a failure inside the expansion carries the part, its
// FILE and the stage reached in the error's stack text.
TEST_F(DrawnMacro, MacroFileByFullPathAndTheStackOfAFailure) {
  ScratchFolder folder;
  const std::string file = folder.Write("STAGE.CIR", "");
  OwnedThread amp = ResistorMacroFile("3k");
  ASSERT_NE(amp, nullptr);
  bool fail = false;
  std::vector<std::pair<std::string, std::uint32_t>> opened;
  const MacroCircuitOpener old =
      SetMacroCircuitOpener([&](const std::string& path, std::uint32_t flags, int&) {
        opened.emplace_back(path, flags);
        if (fail) throw CMathErrorStr("#EAccess violation", kErrAccessViolation, 0);
        return static_cast<CCirThread*>(amp.get());
      });

  ComponentDef* macro = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  Supply("1");
  Place(macro, 12, "X1", file.c_str());
  b.Ground(16, 6);
  ASSERT_EQ(Number(*c), 0);
  ASSERT_EQ(GenerateCleanly(), 0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, file);
  EXPECT_EQ(opened[0].second, kOpenMacroFile);
  EXPECT_EQ(c->families[kFamResistor].count, 1);
  ResetGenerated(*c, 1);

  fail = true;
  host.errorWindow.clear();
  host.dialogs.clear();
  EXPECT_EQ(generate(*c, 0, kGenFromWorker), kErrAlreadyReported);
  std::string said;
  for (const auto& e : host.errorWindow) said += e.text + "\n";
  for (const auto& e : host.dialogs) said += e.text + "\n";
  EXPECT_NE(said.find("CThread::processmacro(X1," + file + ",30)"), std::string::npos) << said;
  EXPECT_NE(said.find("CThread::ExpandMacros"), std::string::npos) << said;
  SetMacroCircuitOpener(old);
  ResetGenerated(*c, 1);
  amp->FreeAllObjects();
}

// A macro circuit file read by the circuit-file reader; saved again with
// another value, the next generation reads it afresh.
TEST_F(DrawnMacro, MacroFileSavedAgainIsReadAgain) {
  ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary("macro_file_test.cmp"));
  ASSERT_NE(library, nullptr);
  ComponentDef* resistor = library->AddDef();
  resistor->name = "Resistor";
  resistor->type = kRowResistor;
  resistor->pins = {PinDef{"1", "", 0, 0, 'a'}, PinDef{"2", "", 4, 0, 'a'}};
  ScratchFolder folder;
  auto write = [&](const char* value) {
    return folder.Write("LOAD.CIR",
                        std::string("[Main]\nFileType=CIR\nVersion=11.01\n\n"
                                    "[Comp]\nName=Resistor\nPx=400,80\n\n"
                                    "[Attr]\nON=24,-8,PART\nV=R\n\n"
                                    "[Attr]\nON=24,8,RESISTANCE\nV=") +
                            value +
                            "\n\n[Grid Text]\nText=\"A\"\nPx=400,80\nGridSnap=True\n\n"
                            "[Grid Text]\nText=\"B\"\nPx=432,80\nGridSnap=True\n\n"
                            "[Section]\nIndex=0\nName=\"Main\"\nType=Main\nEnable=True\n\n"
                            "[Page]\nIndex=0\nSection=0\nPrint=True\nEnable=True\nName=\"Main\"\n");
  };
  const std::string file = write("3k");
  ComponentDef* load = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  Supply("1");
  SetAttribute(b.Resistor(12, 6, 0, 0, "R0"), kAttrIdResistance, "1k");
  DrawingItem* x1 = Place(load, 16, "X1", file.c_str());
  b.Ground(20, 6);
  ASSERT_EQ(Number(*c), 0);
  for (const auto& [value, expected] : {std::pair{"3k", 0.75}, std::pair{"1000", 0.5}}) {
    SCOPED_TRACE(value);
    write(value);
    ASSERT_EQ(GenerateCleanly(), 0);
    ASSERT_EQ(SolveGeneratedOperatingPoint(*c), 0);
    ASSERT_GT(x1->nodes[0], 0);
    EXPECT_NEAR(c->solution[x1->nodes[0]], expected, 1e-12);
    ResetGenerated(*c, 1);
  }
  // Named without folder and extension, NAME.MAC of the library folders
  // comes before NAME.CIR.
  const std::string text = write("2k");
  std::filesystem::rename(text, folder.Path("LOAD.MAC"));
  write("1000");
  SetPathSetting(kPathLibrary, folder.Dir().string());
  SetAttribute(x1, kAttrIdFile, "LOAD");
  EXPECT_EQ(generate(*c, 0, kGenFromWorker), 0);
  SetPathSetting(kPathLibrary, "");
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  ASSERT_EQ(SolveGeneratedOperatingPoint(*c), 0);
  EXPECT_NEAR(c->solution[x1->nodes[0]], 2.0 / 3.0, 1e-12);
  ResetGenerated(*c, 1);
  RemoveAllLibraries();
}

// Faults inside the macro circuit: a macro that places itself, and a node
// label named like a built-in variable.
TEST_F(DrawnMacro, SelfPlacingMacroAndBuiltinLabelAreRefused) {
  ComponentDef* divider = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  for (const char* fault : {"recursive", "built-in"}) {
    SCOPED_TRACE(fault);
    const bool recursive = fault[0] == 'r';
    DrawingItem* inner = recursive ? b.Part(divider, 50, 30, 0, 1, 0, "XR") : nullptr;
    if (inner) SetAttribute(inner, kAttrIdFile, "DIV");
    GridTextItem* label = recursive ? nullptr : b.Label("TIME", 54, 10, 0, 1);
    DrawingItem* x1 = b.Part(divider, 12, 6, 0, 0, 0, "X1");
    SetAttribute(x1, kAttrIdFile, "DIV");
    b.Ground(16, 6);
    ASSERT_EQ(Number(*c), 0);
    host.errorWindow.clear();
    EXPECT_EQ(generate(*c, 0, kGenFromWorker), kErrAlreadyReported);
    ASSERT_FALSE(host.errorWindow.empty());
    const std::string& text = host.errorWindow.front().text;
    EXPECT_NE(text.find(recursive ? "DIV" : "TIME"), std::string::npos) << text;
    EXPECT_NE(text.find(recursive ? "itself" : "built-in"), std::string::npos) << text;
    ResetGenerated(*c, 1);
    if (inner) c->DeleteItem(inner);
    if (label) c->DeleteGridText(label);
  }
}

// The macro's .PARAMETERS and a .PARAM written on a text page of the macro
// circuit are read into each placement's scope.
TEST_F(DrawnMacro, StatementsOnTheMacrosTextPage) {
  for (CNode* n = c->gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->block.text && std::string_view(text->block.text).starts_with(".PARAMETERS")) {
      c->DeleteGridText(text);
      break;
    }
  }
  ASSERT_EQ(c->SetPageCount(1, 2), 0);
  ASSERT_EQ(c->sections[1].pages[1].SetType(c->documentKind, kPageText, "Text"), 0);
  ASSERT_EQ(
      CCirThread::SetPageText(c->sections[1].pages[1], ".PARAMETERS(RT=1k, RB=1k)\n.PARAM RTWICE={2*RT}\n"),
      0);
  for (CNode* n = c->items.head; n; n = n->next)
    if (const char* value = GetAttributeText(static_cast<DrawingItem*>(n), kAttrIdResistance);
        value && std::string_view(value) == "{RB}")
      SetAttribute(static_cast<DrawingItem*>(n), kAttrIdResistance, "{RTWICE}");

  // The top level's own text page gives the supply.
  ASSERT_EQ(c->SetPageCount(0, 2), 0);
  ASSERT_EQ(c->sections[0].pages[1].SetType(c->documentKind, kPageText, "Text"), 0);
  ASSERT_EQ(CCirThread::SetPageText(c->sections[0].pages[1], ".PARAM VS=3\n"), 0);
  ComponentDef* divider = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  Supply("{VS}");
  DrawingItem* x1 = Place(divider, 12, "X1", "DIV");
  SetAttribute(x1, AttrName("Param:RT"), "2k");
  ASSERT_EQ(Number(*c), 0);
  ASSERT_EQ(GenerateCleanly(), 0);
  ASSERT_EQ(SolveGeneratedOperatingPoint(*c), 0);
  // 2k over 4k (RTWICE made from the passed RT): 2 V of 3 V.
  ASSERT_GT(x1->nodes[1], 0);
  EXPECT_NEAR(c->solution[x1->nodes[1]], 2.0, 1e-12);
}

// A macro placed inside a macro: its scope path joins both part names, and
// a Localize run that lists the outer part gets every copy made for it.
TEST_F(DrawnMacro, NestedMacroScopesAndTheLocalizeList) {
  ASSERT_EQ(c->SetSectionCount(3), 0);
  ASSERT_EQ(c->SetPageCount(2, 1), 0);
  ASSERT_EQ(c->sections[2].pages[0].SetType(c->documentKind, kPageSchematic, "Main"), 0);
  c->sections[2].Type = kSectionMacro;
  str_free(&c->sections[2].Name);
  c->sections[2].Name = str_dup("OUTER");
  ComponentDef* divider = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  SetAttribute(b.Part(divider, 70, 10, 0, 2, 0, "X2"), kAttrIdFile, "DIV");
  b.Label("A", 70, 10, 0, 2);
  b.Label("B", 74, 10, 0, 2);

  Supply("2");
  DrawingItem* x1 = Place(divider, 12, "X1", "OUTER");
  ASSERT_EQ(Number(*c), 0);

  SetLocalizeCollecting(true);
  AddToLocalizeSelection(x1);
  const int result = generate(*c, 0, kGenFromWorker);
  int copies = 0, listed = 0;
  for (CNode* n = c->items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->place.macroInstance < 2) continue;
    ++copies;
    listed += IsInLocalizeSelection(item);
  }
  SetLocalizeCollecting(false);
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  ASSERT_EQ(result, 0);
  EXPECT_EQ(copies, 4);  // X2, and in it two resistors and a ground
  EXPECT_EQ(listed, copies);
  EXPECT_GE(c->nameTries.FindNode("X1.X2.B"), 0);
  ASSERT_EQ(SolveGeneratedOperatingPoint(*c), 0);
  EXPECT_NEAR(c->solution[x1->nodes[1]], 1.0, 1e-12);
  // The generation set up the top-level scopes itself.
  EXPECT_STREQ(c->instances[0].name, "'GLOBAL'");
  EXPECT_EQ(c->instances[1].sourceIndex, c->fileNameIndex);
}

// A pin of the macro circuit that found no node is the macro section's
// message: the placement reports it instead of expanding.
TEST_F(DrawnMacro, SectionMessageOfTheMacroIsReported) {
  ComponentDef* divider = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  Place(divider, 12, "X1", "DIV");
  b.Ground(16, 6);
  b.Ground(12, 6);
  ASSERT_EQ(Number(*c), 0);
  DrawingItem* inner = nullptr;
  for (CNode* n = c->items.head; n && !inner; n = n->next)
    if (static_cast<DrawingItem*>(n)->place.section == 1) inner = static_cast<DrawingItem*>(n);
  ASSERT_NE(inner, nullptr);
  c->sections[1].unresolvedPinName = "VCC";
  c->sections[1].unresolvedPinPart = inner;
  EXPECT_EQ(generate(*c, 0, kGenFromWorker), kErrAlreadyReported);
  ASSERT_EQ(host.errorWindow.size(), 1u);
  const std::string& text = host.errorWindow.front().text;
  EXPECT_NE(text.find("VCC"), std::string::npos) << text;
  EXPECT_NE(text.find("X1.RT"), std::string::npos) << text;  // the copy in the new scope
}

// A macro reached through a ".MACRO name file(values)" text, in the
// circuit or in a model library: values are taken by position.
TEST_F(DrawnMacro, MacroStatementsGiveValuesByPosition) {
  ScratchFolder folder;
  const std::string file = folder.Write("AMPFILE.CIR", "");
  OwnedThread amp = ResistorMacroFile("{P*Q}", ".PARAMETERS(P=1,Q)");
  ASSERT_NE(amp, nullptr);
  std::vector<std::pair<std::string, std::uint32_t>> opened;
  const MacroCircuitOpener old =
      SetMacroCircuitOpener([&](const std::string& path, std::uint32_t flags, int&) {
        opened.emplace_back(path, flags);
        return static_cast<CCirThread*>(amp.get());
      });

  ComponentDef* macro = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  Supply("1");
  Place(macro, 12, "X1", "AMP");
  b.Ground(16, 6);
  GridTextItem* statement = b.Label(".MACRO AMP x", 10, 30);
  ASSERT_EQ(Number(*c), 0);
  const std::string base = (folder.Dir() / "AMPFILE").string();
  const struct {
    const char* values;
    const char* message;  // expected in the report; null: expands
  } cases[] = {{"(5)", "Q has no value"}, {"(5,6,7)", "Parameters supplied"}, {"(5,6)", nullptr}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.values);
    str_free(&statement->block.text);
    statement->block.text = str_dup((".MACRO AMP " + base + k.values).c_str());
    host.errorWindow.clear();
    opened.clear();
    const int result = generate(*c, 0, kGenFromWorker);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, file);
    EXPECT_EQ(opened[0].second, kOpenMacroStatementFile);
    if (k.message) {
      EXPECT_EQ(result, kErrAlreadyReported);
      ASSERT_FALSE(host.errorWindow.empty());
      EXPECT_NE(host.errorWindow.front().text.find(k.message), std::string::npos)
          << host.errorWindow.front().text;
    } else {
      for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
      EXPECT_EQ(result, 0);
    }
    ResetGenerated(*c, 1);
  }

  // The same text found in a model library.
  str_free(&statement->block.text);
  const std::string library = folder.Write("AMP.LIB", ".MACRO AMP " + base + "(5,6)\n");
  statement->block.text = str_dup((".LIB " + library).c_str());
  host.errorWindow.clear();
  opened.clear();
  EXPECT_EQ(GenerateCleanly(), 0);
  EXPECT_EQ(opened.size(), 1u);
  ResetGenerated(*c, 1);

  // With a library text and the circuit's own .MACRO, searching (the
  // default) takes the circuit's text; with searching off (expansion flag
  // 0x10) the library comes first.
  str_free(&statement->block.text);
  statement->block.text =
      str_dup((".LIB " + folder.Write("AMP5.LIB", ".MACRO AMP " + base + "(5)\n")).c_str());
  b.Label((".MACRO AMP " + base + "(5,6)").c_str(), 10, 34);
  host.errorWindow.clear();
  EXPECT_EQ(GenerateCleanly(), 0);
  ResetGenerated(*c, 1);
  host.errorWindow.clear();
  EXPECT_EQ(generate(*c, 0, kGenFromWorker | kExpandNoSearch), kErrAlreadyReported);
  ASSERT_FALSE(host.errorWindow.empty());
  EXPECT_NE(host.errorWindow.front().text.find("Q has no value"), std::string::npos)
      << host.errorWindow.front().text;
  ResetGenerated(*c, 1);
  SetMacroCircuitOpener(old);
  amp->FreeAllObjects();
}

}  // namespace
}  // namespace orvx::testing
