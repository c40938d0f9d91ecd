// User parts written into a part library: classification by where the
// fitted slots lie, the model statement of a single-model part, the
// subcircuit and the macro file of a single-macro part, their component
// entries and the master library line. Circuit documents are doubles.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "core/files/search_paths.h"
#include "core/files/spice_dialect.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/user_part_files.h"

namespace orvx {
namespace {

// Text files are written with CR LF line ends.
std::string ReadAll(const std::string& path) {
  std::string text = testing::ReadBytes(path);
  // Dropping each CR lets the tests search with plain \n; a needle that spans two lines would not
  // match otherwise.
  std::erase(text, '\r');
  return text;
}

// One test circuit "t.cir" with a transient plot; every reference binds.
class Circuits : public MdlTestCircuitHost {
 public:
  // The path equals the circuitFile that UserPart gives its graph, and plot 0 is the analysisIndex
  // set there, so the three must change together.
  Circuits() {
    circuit.path = "t.cir";
    circuit.hasPlot[0] = true;
  }
  // Any other path gives null and an error, which the classification test uses with "missing.cir".
  // The document handed out is a member of this double, so callers must not delete it.
  int OpenCircuitDocument(const std::string& path, MdlCircuitDocument** out) override {
    *out = path == "t.cir" ? &circuit : nullptr;
    return *out ? 0 : kErrUnknownVersion;
  }
  int PrepareAnalysis(MdlCircuitDocument&, int) override { return 0; }
  int BindReference(MdlCircuitDocument&, ParamRef&, bool) override { return 0; }
  MdlCircuitDocument circuit;
};

// Slot places by slot name; the copy and the export are recorded.
class PartCircuits : public MdlPartCircuitHost {
 public:
  // Looks up by slot name alone. A name with no entry returns false and leaves *place untouched,
  // so a test must fill places before it runs the code.
  bool SlotPlace(MdlCircuitDocument&, const MdlSlot& slot, MdlSlotPlace* place) override {
    const auto found = places.find(slot.name);
    if (found == places.end()) return false;
    *place = found->second;
    return true;
  }
  // Reports the model with all values zero and all texts "undefined", sized from the type's row. A
  // nonzero parameter found in a written file therefore comes from the part's fitted values, not
  // from the circuit.
  bool ReadCircuitModel(MdlCircuitDocument&, int type, const std::string& name, std::vector<double>* values,
                        std::vector<std::string>* texts) override {
    readModel = name;
    values->assign(static_cast<std::size_t>(ModelTypeRow(type).ValueCount), 0.0);
    texts->assign(values->size(), "undefined");
    return true;
  }
  // The copy path is filled in even when the call fails; only the return code tells the two cases
  // apart.
  int CopyTestCircuit(const std::string&, std::string* copyPath) override {
    *copyPath = "t.cir1";
    return copyFails ? 15952 : 0;
  }
  int OpenAndGenerateCopy(const std::string&, const MdlGraph&, MdlCircuitDocument** out) override {
    *out = &copy;
    return generateFails ? 15310 : 0;
  }
  // Keeps target and text in call order, so a test can compare the whole vector, as in
  // "AMP1.R1=2.2K".
  int BackAnnotate(MdlCircuitDocument&, const std::string& target, const std::string& text) override {
    annotated.push_back(target + "=" + text);
    return 0;
  }
  // Only records the path and creates no file on disk. A test that needs an existing macro file
  // has to write one itself.
  int WriteMacroFile(MdlCircuitDocument&, int macro, const std::string& path, bool,
                     const ComponentDef** d) override {
    macroFiles.push_back(path);
    macroIndex = macro;
    *d = &macroDef;
    return 0;
  }
  // A failure returns before the lines, the macro index and the dialect are touched. The nested
  // INNER block is there to show that renaming reaches the outer .SUBCKT and .ENDS lines but not
  // the inner ones or the X1 call.
  int ExportMacroSubckt(MdlCircuitDocument&, int macro, int dialect, std::vector<std::string>* lines,
                        const ComponentDef** d) override {
    if (exportFails) return 15963;
    macroIndex = macro;
    exportDialect = dialect;
    *lines = {".SUBCKT AMP1 IN OUT", ".SUBCKT INNER A B", "R1 A B 1k",
              ".ENDS INNER",         "X1 IN OUT INNER",   ".ENDS AMP1"};
    *d = &macroDef;
    return 0;
  }
  void DiscardCopy(MdlCircuitDocument*, const std::string& path) override { discarded.push_back(path); }
  // Leaves the "all" answer false, so a reply covers one file, and counts how often it was asked.
  bool AskOverwriteMacro(const std::string&, bool* all) override {
    ++asked;
    *all = false;
    return overwrite;
  }

  std::map<std::string, MdlSlotPlace> places;
  MdlCircuitDocument copy;
  ComponentDef macroDef;
  // Switches a test flips between runs; they stay set until the test resets them.
  bool copyFails = false, generateFails = false, exportFails = false, overwrite = false;
  int macroIndex = -1, exportDialect = 0, asked = 0;
  std::string readModel;
  std::vector<std::string> annotated, macroFiles, discarded;
};

// A place inside model `model`, used by one component. An index above 1 also puts it in the macro
// named AMP1: ModelSlot("DMOD", 2) gives index 2 and "AMP1", while the default gives index 1 and
// an empty macro name.
MdlSlotPlace ModelSlot(const char* model, int macro = 1) {
  MdlSlotPlace p;
  p.kind = MdlSlotPlace::kModelParameter;
  p.modelName = model;
  p.modelType = ModelTypeOfPart(kMdlDiode, 1);
  p.macroIndex = macro;
  p.macroName = macro > 1 ? "AMP1" : "";
  p.macroComponentType = kComponentTypeMacro;
  p.componentsWithModel = 1;
  return p;
}

// Wires the doubles into process-wide hosts, points the library path at a scratch folder and
// builds user parts in doc. GoogleTest makes a new fixture for each test, so the recorded vectors
// start empty, but they accumulate over several Run calls within one test.
class MdlUserPartFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
  void SetUp() override {
    Services::SetMessages(&messages);
    Services::SetReportHost(&reports);
    ASSERT_EQ(AllocateLimitTables(dir.Path("MDL.DAT")), 0);
    SetMdlTestCircuitHost(&circuits);
    SetMdlPartCircuitHost(&parts);
    // Saved before it is overwritten so that TearDown can restore it. With the scratch folder as
    // library path, nom.lib is written there and not into a real library.
    savedLibraryPath = PathSetting(kPathLibrary);
    SetPathSetting(kPathLibrary, dir.Path(""));
  }
  // The hosts hold pointers to members of this fixture, so they are cleared before the fixture is
  // destroyed. The libraries and the add-to-library flag are global too; left alone, the entries
  // made by the macro test would be visible to later tests.
  void TearDown() override {
    SetPathSetting(kPathLibrary, savedLibraryPath);
    SetMdlPartCircuitHost(nullptr);
    SetMdlTestCircuitHost(nullptr);
    FreeLimitTables();
    RemoveAllLibraries();
    MdlAddPartsToLibrary() = false;
    Services::SetReportHost(nullptr);
    Services::SetMessages(nullptr);
  }
  // A user part on "t.cir" fitting the named slots with the given values.
  MdlPart* UserPart(const std::string& name, const std::vector<std::string>& slots,
                    const std::vector<double>& values) {
    MdlPart* p = doc.AddPart();
    p->type = kMdlUser;
    p->name = name;
    p->graphCount = 1;
    p->graphs.resize(1);
    MdlGraph& g = p->graphs[0];
    g.InitSlots(true);
    g.circuitFile = "t.cir";
    g.analysisIndex = 0;
    g.columnKind = 2;
    g.paramCount = static_cast<int>(slots.size());
    // Every named slot counts as fitted, so all of them take part in the classification.
    g.fittedCount = g.paramCount;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      g.slots[i].name = slots[i];
      g.slots[i].ref.SetText(slots[i]);
    }
    // Built once the slots have their names and before the values go in. The loop below stops at
    // the shorter of the two lists, so an empty `values` leaves the part's values as they are.
    p->BuildSharedParameterIndex();
    for (std::size_t i = 0; i < values.size() && i < p->values.size(); ++i) p->values[i] = values[i];
    return p;
  }
  // Runs the file creation for doc as if it were saved as fits.mdl; a null `only` means all parts.
  // The chooser records the title and the proposed path, then accepts with `path`, so the proposal
  // never decides where the file goes.
  int Run(MdlPart* only, bool toSpice, bool addToLibrary, const std::string& path) {
    MdlPartFileHooks hooks;
    hooks.errorBar = [this](const std::string& s) { bar.push_back(s); };
    return CreatePartFiles(
        doc, dir.Path("fits.mdl"), only, toSpice, kSpice3,
        [&](int title, const std::string& proposed, MdlPartFileChoice* choice) {
          titles.push_back(title);
          proposals.push_back(proposed);
          choice->path = path;
          choice->addToLibrary = addToLibrary;
          return true;
        },
        hooks);
  }

  testing::ScratchFolder dir;
  doubles::RecordingMessages messages;
  doubles::RecordingReportHost reports;
  Circuits circuits;
  PartCircuits parts;
  CMDLDoc doc;
  std::string savedLibraryPath;
  std::vector<std::string> bar, proposals;
  std::vector<int> titles;
};

TEST_F(MdlUserPartFilesTest, ClassificationFollowsWhereTheFittedSlotsLie) {
  struct Case {
    std::vector<MdlSlotPlace> places;
    bool singleMacro, singleModel;
  };
  MdlSlotPlace attribute;
  attribute.kind = MdlSlotPlace::kAttribute;
  attribute.partName = "D1";
  attribute.modelName = "DMOD";
  attribute.modelType = ModelTypeOfPart(kMdlDiode, 1);
  // Same model name as the slots in AMP1 but another macro, so this pairing fails the single-macro
  // test and still passes the single-model one.
  MdlSlotPlace otherMacro = ModelSlot("DMOD", 3);
  otherMacro.macroName = "AMP2";
  MdlSlotPlace twoUsers = ModelSlot("DMOD");
  twoUsers.componentsWithModel = 2;
  // The first case shares macro index 1 with an empty macro name and still must not count as a
  // single macro. In the third, index 2 is shared, so two different models do no harm.
  const Case cases[] = {
      {{ModelSlot("DMOD"), ModelSlot("DMOD")}, false, true},
      {{ModelSlot("DMOD"), ModelSlot("DX")}, false, false},       // two models
      {{ModelSlot("DMOD", 2), ModelSlot("DX", 2)}, true, false},  // one macro instance
      {{ModelSlot("DMOD", 2), otherMacro}, false, true},          // two macro names
      {{attribute, attribute}, false, true},                      // one part's attributes
      {{ModelSlot("DMOD"), attribute}, false, true},              // the part uses the model
      {{twoUsers, attribute}, false, false},                      // ... shared by two parts
      {{ModelSlot("DMOD"), MdlSlotPlace{}}, false, false},        // an unknown slot
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.places.size(); ++i) {
      names.push_back("S" + std::to_string(i));
      // S0 and S1 are reused, so each case overwrites the places of the one before.
      parts.places[names.back()] = c.places[i];
    }
    MdlPart* part = UserPart("P", names, {});
    MdlUserPartClass found;
    ASSERT_TRUE(ClassifyUserPart(doc, *part, &found));
    // The pointer difference prints the index of the failing case.
    EXPECT_EQ(found.singleMacro, c.singleMacro) << &c - cases;
    EXPECT_EQ(found.singleModel, c.singleModel) << &c - cases;
  }
  // A graph that cannot be bound gives neither finding.
  MdlPart* unbound = UserPart("U", {"S0"}, {});
  // S0 still has a valid place from the last case, so the false result comes from the circuit that
  // fails to open.
  unbound->graphs[0].circuitFile = "missing.cir";
  MdlUserPartClass found;
  EXPECT_FALSE(ClassifyUserPart(doc, *unbound, &found));
}

TEST_F(MdlUserPartFilesTest, SingleModelPartWritesItsModelStatement) {
  parts.places["DMOD.IS"] = ModelSlot("DMOD");
  parts.places["DMOD.N"] = ModelSlot("DMOD");
  parts.places["DA.IS"] = ModelSlot("DA");
  parts.places["DB.IS"] = ModelSlot("DB");
  MdlPart* unnamed = UserPart("", {"DMOD.IS", "DMOD.N"}, {2e-14, 1.5});
  unnamed->memo = "fitted diode";
  // Two models outside a macro fit neither form. The part gets a message in place of code, and the
  // run still returns 0.
  UserPart("Mixed", {"DA.IS", "DB.IS"}, {});
  const std::string path = dir.Path("fits.LIB");
  ASSERT_EQ(Run(nullptr, false, false, path), 0);
  EXPECT_EQ(titles, std::vector<int>{2905});
  EXPECT_EQ(proposals[0], dir.Path("fits.LIB"));
  EXPECT_EQ(parts.readModel, "DMOD");
  EXPECT_EQ(unnamed->name, "DMOD");  // an unnamed part takes the model's name
  EXPECT_TRUE(doc.modified);
  const std::string text = ReadAll(path);
  EXPECT_NE(text.find("*** fitted diode\n.MODEL DMOD D"), std::string::npos) << text;
  // N and IS are searched for separately, so the test does not depend on their order in the
  // statement.
  EXPECT_NE(text.find("N=1.5"), std::string::npos) << text;
  EXPECT_NE(text.find("IS=2e-14"), std::string::npos) << text;
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_EQ(bar[0],
            "For part 'Mixed' number 2 no spice code was generated.\n"
            "*This part is not a subckt or is not all of the same model.");
  // The message's second line already begins with an asterisk, so with the one put before the
  // first, both lines are SPICE comments.
  EXPECT_NE(text.find("\n*" + bar[0] + "\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with(";$SpiceType=SPICE3\n"));
}

TEST_F(MdlUserPartFilesTest, ToSpiceWritesTheRenamedSubcircuit) {
  parts.places["AMP1.R1"] = ModelSlot("DMOD", 2);
  parts.places["AMP1.C1"] = ModelSlot("DMOD", 2);
  // One slot is a model parameter and the other an attribute; sharing macro 2 is enough to make
  // this a single-macro part.
  parts.places["AMP1.C1"].kind = MdlSlotPlace::kAttribute;
  MdlPart* part = UserPart("My Amp", {"AMP1.R1", "AMP1.C1"}, {2200, 4.7e-9});
  part->memo = "fitted amplifier";
  // Fixed text wins over the fitted value and is trimmed: " {CVAL} " is annotated as {CVAL}, not
  // as 4.7e-9, while the plain 2200 becomes 2.2K.
  part->graphs[0].slots[1].hasFixedText = true;
  part->graphs[0].slots[1].fixedText = " {CVAL} ";
  const std::string path = dir.Path("amp.LIB");
  ASSERT_EQ(Run(nullptr, true, false, path), 0);
  EXPECT_EQ(titles, std::vector<int>{2904});
  EXPECT_EQ(parts.macroIndex, 2);
  EXPECT_EQ(parts.exportDialect, kSpice3);
  EXPECT_EQ(parts.annotated, (std::vector<std::string>{"AMP1.R1=2.2K", "AMP1.C1={CVAL}"}));
  EXPECT_EQ(parts.discarded, std::vector<std::string>{"t.cir1"});
  // The part keeps the very pointer the host handed out, not a copy, so the definition has to
  // outlive its use through the part.
  EXPECT_EQ(part->macroDef, &parts.macroDef);
  const std::string text = ReadAll(path);
  EXPECT_NE(text.find("\n*\n\n*fitted amplifier\n.SUBCKT My_Amp IN OUT\n.SUBCKT INNER A B\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(".ENDS INNER\nX1 IN OUT INNER\n.ENDS My_Amp \n"), std::string::npos) << text;

  // An unnamed part is written as Blank.
  part->name.clear();
  // Reset so that the check after the run shows that naming the part marks the document as
  // modified.
  doc.modified = false;
  ASSERT_EQ(Run(nullptr, true, false, path), 0);
  EXPECT_EQ(part->name, "Blank");
  EXPECT_TRUE(doc.modified);
  EXPECT_NE(ReadAll(path).find(".SUBCKT Blank IN OUT\n"), std::string::npos);
  EXPECT_FALSE(MdlPartFileCommandsEnabled(doc, false, false, false));  // no current part
  doc.currentPart = part;
  EXPECT_TRUE(MdlPartFileCommandsEnabled(doc, false, false, false));
  EXPECT_FALSE(MdlPartFileCommandsEnabled(doc, false, false, true));

  // A subcircuit that cannot be exported is reported, not passed over, and
  // its copy is still discarded.
  parts.exportFails = true;
  // The two successful runs above each recorded a discarded copy; clearing leaves only the one
  // from the failing export.
  parts.discarded.clear();
  ASSERT_EQ(Run(nullptr, true, false, path), 0);
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_EQ(bar[0], "Error in creating part Blank number 1 no spice code was generated.");
  EXPECT_EQ(parts.discarded, std::vector<std::string>{"t.cir1"});
  // The same path held a subcircuit after the previous run, so finding none shows that the file is
  // replaced, not appended to.
  EXPECT_EQ(ReadAll(path).find(".SUBCKT"), std::string::npos);
  parts.exportFails = false;
  bar.clear();

  // A generation failure is reported and written; a copy failure ends the run.
  parts.generateFails = true;
  ASSERT_EQ(Run(nullptr, true, false, path), 0);
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_EQ(bar[0], "Error in creating part Blank number 1 no spice code was generated.");
  EXPECT_NE(ReadAll(path).find("\n*" + bar[0] + "\n"), std::string::npos);
  // generateFails is still set and would add a message if generation were reached. The empty bar
  // shows that the copy comes first and its failure stops the run without a message for the part,
  // though the result is still 0.
  parts.copyFails = true;
  bar.clear();
  ASSERT_EQ(Run(nullptr, true, false, path), 0);
  EXPECT_TRUE(bar.empty());
}

TEST_F(MdlUserPartFilesTest, MacroFilesAskBeforeReplacingAndGetComponents) {
  // A reference to the definition the host returns, so what is set here should reappear in the
  // library entries checked below.
  ComponentDef& macro = parts.macroDef;
  macro.type = kComponentTypeMacro;
  macro.shapeName = "AutoMacro";
  macro.pins.resize(3);
  parts.places["AMP1.R1"] = ModelSlot("DMOD", 2);
  // The colon cannot stay in the file name, which becomes Amp_1.mac, but the component entry keeps
  // the name Amp:1.
  MdlPart* part = UserPart("Amp:1", {"AMP1.R1"}, {1000});
  part->memo = "macro part";
  const std::string path = dir.Path("amp.LIB");

  // One part: the proposal and the macro follow the part's name.
  ASSERT_EQ(Run(part, false, true, dir.Path("chosen.LIB")), 0);
  EXPECT_EQ(proposals.back(), dir.Path("Amp_1.mac"));
  ASSERT_EQ(parts.macroFiles.size(), 1u);
  // The chosen name wins over the proposal, with .LIB replaced by .mac; the component is then
  // called "chosen" after that file.
  EXPECT_EQ(parts.macroFiles[0], dir.Path("chosen.mac"));
  const ComponentDef* made = FindComponentDef("chosen");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->shapeName, "AutoMacro");
  EXPECT_EQ(made->pins.size(), 3u);
  EXPECT_EQ(made->memo, "macro part");
  EXPECT_TRUE(made->flags & kMaskModelProgramPart);
  EXPECT_NE(FindComponentDef("Amp:1"), nullptr);  // the part's own entry from its macro
  EXPECT_TRUE(MdlAddPartsToLibrary());
  EXPECT_NE(ReadAll(dir.Path("nom.lib")).find(".lib \"chosen.LIB\""), std::string::npos);

  // All parts: an existing macro file is asked about; No skips it.
  std::ofstream(dir.Path("Amp_1.mac")) << "old";
  ASSERT_EQ(Run(nullptr, false, false, path), 0);
  EXPECT_EQ(parts.asked, 1);
  // Still the single entry from the first run, so the refused file was not written.
  EXPECT_EQ(parts.macroFiles.size(), 1u);
  parts.overwrite = true;
  ASSERT_EQ(Run(nullptr, false, false, path), 0);
  ASSERT_EQ(parts.macroFiles.size(), 2u);
  EXPECT_EQ(parts.macroFiles[1], dir.Path("Amp_1.mac"));
}

}  // namespace
}  // namespace orvx
