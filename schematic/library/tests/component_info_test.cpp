// The information window's texts: over stand-in sources for each kind of
// definition, the text window of a library file, and end to end over a
// macro file and a model library on disk.
#include "schematic/library/component_info.h"

#include <gtest/gtest.h>

#include <string>

#include "catalog/component_type.h"
#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "core/files/search_paths.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "core/tests/file_test_util.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/model_library_services.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

// The default flags of 0 matter for model parts: ComputeComponentInfo shows a model only when
// kMaskFromBuiltin is passed, as the last D1 case in the table below checks.
ComponentDef Def(const char* name, int type, std::uint32_t flags = 0) {
  ComponentDef def;
  def.name = name;
  def.type = type;
  def.flags = flags;
  return def;
}

// Lines of ten bytes: "L0000000\r\n", "L0000010\r\n", ... (the number is the
// line's byte offset).
std::string NumberedLines(int bytes) {
  std::string out;
  // Each pass writes one whole line, so 50000 bytes give 5000 lines and the last one is L0049990.
  // A size that is no multiple of ten is rounded up to a full line.
  for (int at = 0; at < bytes; at += 10) {
    char line[16];
    std::snprintf(line, sizeof line, "L%07d\r\n", at);
    out += line;
  }
  return out;
}

// selectStart and selectEnd are offsets into info.text, not into the file, and the end is
// exclusive. The expected values have no line end, so a selection that took in the \r\n would fail
// the comparison.
std::string SelectedLine(const ComponentInfo& info) {
  return info.text.substr(static_cast<std::size_t>(info.selectStart),
                          static_cast<std::size_t>(info.selectEnd - info.selectStart));
}

TEST(ComponentInfoWindow, LibraryTextWindowKeepsTheDefinitionInView) {
  const std::string file = NumberedLines(50000);
  struct Case {
    std::int64_t position;
    const char* firstLine;  // of the text shown
    const char* selected;
    // The selected line is expected three lines below the top. For position 100 the text starts at
    // byte 10, so the line has index (100 - 10) / 10 = 9 and topLine is 6. For 49960 the text
    // starts at 40010, giving index 995 and topLine 992. For 30 the index is 2, and the result
    // stops at 0 instead of going negative.
    int topLine;
    bool toEnd;  // the window ends at the file's end
  } cases[] = {
      // 100 bytes in: read from the start, the cut first line dropped.
      {100, "L0000010", "L0000100", 6, false},
      // 40 bytes before the end: the last 10000 bytes.
      {49960, "L0040010", "L0049960", 992, true},
      // A stale offset past the end stands for the end.
      {70000, "L0040010", "", 996, true},
      // At the start nothing is dropped.
      {0, "L0000000", "L0000000", 0, false},
      {30, "L0000010", "L0000030", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    ComponentInfo info;
    LibraryTextWindow(file, c.position, info);
    // For 49960 the last 10000 bytes begin at 40000, exactly on a line start. That line is still
    // dropped as possibly cut, which is why the text starts with L0040010 and not L0040000.
    EXPECT_EQ(info.text.substr(0, 8), c.firstLine);
    EXPECT_EQ(SelectedLine(info), c.selected);
    EXPECT_EQ(info.topLine, c.topLine);
    EXPECT_EQ(file.ends_with(info.text), c.toEnd);
    EXPECT_LE(info.text.size(), 10000u);
  }
  // A window beginning with a line end loses only that line end.
  ComponentInfo info;
  // Offset 2 is the start of .SUBCKT in the file. Once the leading line end is dropped, the same
  // line starts at 0 in the text, so the selection has to move back by the two bytes removed.
  LibraryTextWindow("\r\n.SUBCKT X 1 2\r\n.ENDS\r\n", 2, info);
  EXPECT_EQ(info.text, ".SUBCKT X 1 2\r\n.ENDS\r\n");
  EXPECT_EQ(SelectedLine(info), ".SUBCKT X 1 2");
}

class ComponentInfoTest : public ::testing::Test {
 protected:
  // The sources are installed for the whole program, and the lambdas set below hold the path of a
  // file in this test's folder. Emptying them here keeps them from reaching the next test.
  void TearDown() override { SetComponentInfoSources({}); }
  ScopedServicesReset reset_;
  testing::ScratchFolder dir_;
};

TEST_F(ComponentInfoTest, TextsOfEachKindOfDefinition) {
  const std::string library = dir_.Write("parts.lib", "* parts\r\n.SUBCKT AMP 1 2\r\nR1 1 2 1k\r\n.ENDS\r\n");
  ComponentInfoSources sources;
  // An empty result means that there is no such macro file. Amp gets one, so its kRowMacro case
  // has to go on to the library search and ends with the same text as the kRowSubckt case.
  sources.findMacroFile = [](const std::string& given) {
    const std::string name = str_upper_copy(given);
    return name == "OWN" || name == "BROKEN" || name == "GRIDONLY" ? "/mac/" + name + ".MAC" : std::string();
  };
  sources.readMacroFile = [](const std::string& path, MacroFileTexts& out) {
    // A false result stands for a file that was found but could not be read, which differs from
    // not found: the Broken check at the end expects the text to stay unset.
    if (path == "/mac/BROKEN.MAC") return false;
    // The expected text for Own joins the continuation line into ".PARAMETERS(A=1, B=2)" and has
    // neither C=3 nor the grid's G=1. The first statement in the text pages wins, and the grid is
    // the source only when the pages have none, as for GridOnly.
    if (path == "/mac/OWN.MAC") out.textPages = {"* notes\r\n.PARAMETERS(A=1,\r\n+ B=2)\r\n.PARAMETERS(C=3)"};
    // Only an entry with both marks true is listed as a possible pin: HIDDEN fails on the first
    // and the .PARAMETERS text on the second, leaving IN and OUT.
    out.gridTexts = {
        {".PARAMETERS(G=1)", true, false}, {"IN", true, true}, {"HIDDEN", false, true}, {"OUT", true, true}};
    return true;
  };
  sources.search = [library](const std::string& name, int kind, int, LibraryFind& out) {
    if (name == "AMP" && (kind == kInfoSearchSubckt || kind == kInfoSearchMacro)) {
      out.fileName = library;
      // The comment line "* parts" and its line end take 7 + 2 = 9 bytes, so offset 9 is the first
      // byte of .SUBCKT. The window drops everything before it.
      out.offset = 9;
      return true;
    }
    if (kind != kInfoSearchModel) return false;
    out.isModel = true;
    out.fileName = "/lib/NOM.LIB";
    if (name == "D1") out.statement = ".MODEL D1 D IS=1E-14 ", out.memo = "fast";
    if (name == "D2") out.statement = ".MODEL D2 D ";
    // The memo is filled in on purpose: the expected text for D3 has just the word Protected, so a
    // memo leaking from a protected source would fail the case.
    if (name == "D3") out.protectedSource = true, out.memo = "secret";
    // D4 is reported as found but has no statement, memo or protection, which leads to the text
    // "(unnamed)".
    return name == "D1" || name == "D2" || name == "D3" || name == "D4";
  };
  SetComponentInfoSources(sources);
  const int diode = FindDefinitionByName("Diode");
  ASSERT_GT(diode, 0);
  struct Case {
    ComponentDef def;
    // Null stands for "Info: " followed by the path of parts.lib, which is known only at run time.
    const char* caption;
    const char* text;
  } cases[] = {
      {Def("Own", kRowMacro), "Info",
       "File: /mac/OWN.MAC\r\n\r\n.PARAMETERS(A=1, B=2)\r\n"
       "\r\nPossible Pins (Grid text):\r\n  IN\r\n  OUT\r\n"},
      {Def("GridOnly", kRowMacro), "Info",
       "File: /mac/GRIDONLY.MAC\r\n\r\n.PARAMETERS(G=1)\r\n\r\nPossible Pins (Grid text):\r\n  IN\r\n  "
       "OUT\r\n"},
      {Def("Amp", kRowMacro), nullptr, ".SUBCKT AMP 1 2\r\nR1 1 2 1k\r\n.ENDS\r\n"},
      {Def("Amp", kRowSubckt), nullptr, ".SUBCKT AMP 1 2\r\nR1 1 2 1k\r\n.ENDS\r\n"},
      {Def("Other", kRowSubckt), "Info", "The Other has no associated model."},
      {Def("D1", diode, kMaskFromBuiltin), "Info: /lib/NOM.LIB",
       "File:/lib/NOM.LIB\r\n\r\nMemo:fast\r\n\r\n.MODEL D1 D IS=1E-14 "},
      {Def("D2", diode, kMaskFromBuiltin), "Info: /lib/NOM.LIB", "File:/lib/NOM.LIB\r\n\r\n.MODEL D2 D "},
      {Def("D3", diode, kMaskFromBuiltin), "Info: /lib/NOM.LIB", "File:/lib/NOM.LIB\r\n\r\nProtected"},
      {Def("D4", diode, kMaskFromBuiltin), "Info: /lib/NOM.LIB", "File:/lib/NOM.LIB\r\n\r\n(unnamed)"},
      // Without the model flag the definition has no model to show.
      {Def("D1", diode), "Info", "The D1 has no associated model."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.def.name);
    const ComponentInfo info = ComputeComponentInfo(&c.def);
    EXPECT_TRUE(info.textSet);
    EXPECT_EQ(info.caption, c.caption ? std::string(c.caption) : "Info: " + library);
    EXPECT_EQ(info.text, c.text);
  }
  // Without a definition there is no name to put in the message, so the word Component takes its
  // place.
  const ComponentInfo none = ComputeComponentInfo(nullptr);
  EXPECT_EQ(none.text, "The Component has no associated model.");
  // A macro file that cannot be read leaves the window's text alone.
  const ComponentDef broken = Def("Broken", kRowMacro);
  const ComponentInfo kept = ComputeComponentInfo(&broken);
  EXPECT_FALSE(kept.textSet);
  EXPECT_EQ(kept.caption, "Info");
}

TEST_F(ComponentInfoTest, ProgramSourcesReadMacroFilesAndLibraries) {
  // The program's library services, as start-up installs them, for this test.
  const ModelLibraryHooks hooks = SetModelLibraryHooks({});
  InstallModelLibraryServices();
  // The destructor puts the earlier hooks back and clears the registrar even when an ASSERT leaves
  // the test early.
  struct Restore {
    ModelLibraryHooks hooks;
    ~Restore() {
      SetModelLibraryHooks(hooks);
      SetModelLibraryRegistrar(nullptr);
    }
  } restore{hooks};
  SetComponentInfoSources(DefaultComponentInfoSources());
  SetPathSetting(kPathLibrary, dir_.Path(""));
  const std::string nom = dir_.Write(
      "NOM.LIB", "* the library\r\n.MODEL DMOD D(IS=2e-14)\r\n.SUBCKT AMP 1 2\r\nR1 1 2 1k\r\n.ENDS\r\n");
  {
    // The inner block ends the document's life before the macro file is read back, so the text
    // checked further down can come only from the saved file.
    std::unique_ptr<CCirDoc> doc(NewCircuitDocument());
    ASSERT_TRUE(doc);
    for (auto [text, pin] : {std::pair{".PARAMETERS(GAIN=10)", false}, std::pair{"IN", true}}) {
      GridTextItem* item = doc->circuit.NewGridText();
      item->block.text = str_dup(text);
      item->pinIt = pin ? 1 : 0;
    }
    // The definition is named MyMac while the file is saved as MYMAC.MAC, and the expected text
    // shows the upper-case path. The lookup must therefore not depend on the case of the name.
    ASSERT_EQ(SaveCircuitFileCurrent(doc.get(), dir_.Path("MYMAC.MAC").c_str(), 0), 0);
  }
  const ComponentDef macro = Def("MyMac", kRowMacro);
  ComponentInfo info = ComputeComponentInfo(&macro);
  EXPECT_EQ(info.text, "File: " + dir_.Path("MYMAC.MAC") +
                           "\r\n\r\n.PARAMETERS(GAIN=10)\r\n\r\nPossible Pins (Grid text):\r\n  IN\r\n");

  const ComponentDef amp = Def("amp", kRowSubckt);
  info = ComputeComponentInfo(&amp);
  EXPECT_EQ(info.caption, "Info: " + nom);
  EXPECT_EQ(SelectedLine(info), ".SUBCKT AMP 1 2");

  const ComponentDef model = Def("dmod", FindDefinitionByName("Diode"), kMaskFromBuiltin);
  info = ComputeComponentInfo(&model);
  EXPECT_EQ(info.caption, "Info: " + nom);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(info.text.rfind("File:" + nom + "\r\n\r\n.MODEL DMOD D", 0), 0u) << info.text;
  // The file has 2e-14 and the window 2E-14: the statement shown is not a byte-for-byte copy of
  // the library's line.
  EXPECT_NE(info.text.find("IS=2E-14"), std::string::npos) << info.text;
}

}  // namespace
}  // namespace orvx
