// Localize on a SPICE text that takes a model and a subcircuit from a
// library file: both are copied in before .END, once, and what the circuit
// already holds is kept or replaced by the mode.
#include "engine/spice_edits/localize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalog/spice_dispatch.h"
#include "circuit/attributes.h"
#include "circuit/circuit_services.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "core/files/spice_dialect.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/text_document_fixture.h"

namespace orvx {
namespace {

using testing_support::ModelReading;

// Each test gets a library file with a diode model and a subcircuit, and a deck that reaches both
// through .LIB. The services and readers set here are global, so TearDown takes back what it can
// reach before the members go.
class LocalizeText : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGenerationServices(&reading);
    Services::SetWindows(&windows);
    Services::SetMessages(&messages);
    host.mainWindow = true;
    Services::SetReportHost(&host);
    RegisterSpiceReaders();
    // The test name in the folder name keeps the tests of this fixture off each other's library.
    folder = std::filesystem::temp_directory_path() /
             ("orvx_localize_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    library = (folder / "parts.lib").string();
    // The stream is a temporary, so the file is complete and closed at the end of this statement.
    // Its lines end in LF, unlike the deck's.
    std::ofstream(library, std::ios::binary) << ".MODEL DLIB D(IS=2e-15)\n"
                                                ".SUBCKT BUF 1 2\nRB 1 2 1k\n.ENDS\n";
    doc = testing_support::NewTextDocument(&context, &editor);
    ASSERT_NE(doc, nullptr);
    context->spiceDialect = kPSpice;
  }
  void TearDown() override {
    SetGenerationServices(nullptr);
    context->FreeAllObjects();
    ClearSpiceStatementReaders();
    delete doc;
    // With an error code remove_all does not throw, so a file that cannot be deleted does not fail
    // the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  // BUF is called twice, so a copy for each call instead of each definition would show in the
  // counts. The own text stands after the calls and before .END.
  std::string Deck(const std::string& own) {
    return "* localize\r\n.LIB \"" + library + "\"\r\nV1 1 0 1\r\nD1 1 0 DLIB\r\nX1 1 2 BUF\r\nX2 2 0 BUF\r\n" +
           own + "R9 2 0 1\r\n.END\r\n";
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  ModelReading reading;
  ScopedServicesReset reset;
  doubles::RecordingWindows windows;
  doubles::RecordingMessages messages;
  doubles::RecordingReportHost host;
  std::filesystem::path folder;
  std::string library;
  CCTDoc* doc = nullptr;
  CThread* context = nullptr;
  CTxtEdit* editor = nullptr;
};

TEST_F(LocalizeText, ModelAndSubcircuitAreCopiedOnceBeforeEnd) {
  editor->SetText(Deck(""));
  ASSERT_EQ(Localize(*context, true, true), 0);
  const std::string text = editor->GetText();
  EXPECT_EQ(Count(text, ".MODEL DLIB D"), 1) << text;
  EXPECT_EQ(Count(text, ".SUBCKT BUF 1 2"), 1) << text;
  // The library's LF line ends are expected as CR LF in the copy, under a line that names the
  // source file.
  EXPECT_NE(text.find("***  From file " + library + "\r\n.SUBCKT BUF 1 2\r\nRB 1 2 1k\r\n.ENDS\r\n"),
            std::string::npos)
      << text;
  EXPECT_LT(text.find(".SUBCKT BUF"), text.find(".END\r\n", text.find(".ENDS") + 5)) << text;
  EXPECT_EQ(doc->UndoMenuText(), "&Undo Localize");
}

// This covers the keeping: the deck's BUF with 2k stays, and the library's 1k version is not added
// beside it. The replacing is tested next.
TEST_F(LocalizeText, AnOwnCopyIsKeptOrReplacedByTheMode) {
  const std::string own = ".SUBCKT BUF 1 2\r\nRB 1 2 2k\r\n.ENDS\r\n";
  editor->SetText(Deck(own));
  ASSERT_EQ(Localize(*context, true, false), 0);
  std::string text = editor->GetText();
  EXPECT_EQ(Count(text, ".SUBCKT BUF"), 1) << text;
  EXPECT_NE(text.find("RB 1 2 2k"), std::string::npos) << text;
}

TEST_F(LocalizeText, TheReplaceModeTakesTheLibrarysDefinition) {
  editor->SetText(Deck(".SUBCKT BUF 1 2\r\nRB 1 2 2k\r\n.ENDS\r\n"));
  // The hook stands in for the dialog: it sets the mode and returns true to go ahead.
  const LocalizeDialog old = SetLocalizeDialog([](CThread&, LocalizeOptions& options, bool, bool&) {
    options.LocalizeMode = kLocalizeReplaceExisting;
    return true;
  });
  ASSERT_EQ(Localize(*context, false, false), 0);
  SetLocalizeDialog(old);
  // The settings are shared, so they go back to their defaults; a replace mode left behind could
  // change what later tests see.
  LocalizeSettings() = LocalizeOptions{};
  const std::string text = editor->GetText();
  EXPECT_EQ(Count(text, ".SUBCKT BUF"), 1) << text;
  EXPECT_NE(text.find("RB 1 2 1k"), std::string::npos) << text;
  EXPECT_EQ(text.find("RB 1 2 2k"), std::string::npos) << text;
}

// One selected part stays in section 0 and the other is moved to section 1. The refusal is no
// error result: Localize returns 0, and the recorded message, the unchanged text and the empty
// undo text show that nothing was done.
TEST_F(LocalizeText, ASelectionOverTwoSectionsIsRefused) {
  editor->SetText(Deck(""));
  ASSERT_EQ(context->SetSectionCount(2), 0);
  ComponentItem* a = context->NewComponent();
  ComponentItem* b = context->NewComponent();
  a->style.flags |= kStyleSelected;
  b->style.flags |= kStyleSelected;
  b->place.section = 1;
  const LocalizeDialog old = SetLocalizeDialog([](CThread&, LocalizeOptions&, bool have, bool& selectedOnly) {
    selectedOnly = have;
    return true;
  });
  EXPECT_EQ(Localize(*context, false, true), 0);
  SetLocalizeDialog(old);
  // The message may arrive in any of the three recorders, so their sizes are added.
  EXPECT_GT(host.errorWindow.size() + host.dialogs.size() + messages.messages.size(), 0u);  // message 16609
  EXPECT_EQ(editor->GetText(), Deck(""));
  EXPECT_EQ(doc->UndoMenuText(), "");
}

// LocalizeMacro has to copy the macro's section into the calling circuit and make the part refer
// to it by name.
TEST(LocalizeMacroSections, AMacroCircuitBecomesSectionsOfTheCircuit) {
  ScopedServicesReset reset;
  CThread context;
  context.documentKind = kDocSchematic;
  ASSERT_EQ(context.SetSectionCount(1), 0);
  ASSERT_NE(str_pcpy(&context.sections[0].Name, "Main"), nullptr);
  // The macro's own circuit: one section with a page and a part.
  CCirThread macro;
  macro.documentKind = kDocSchematic;
  ASSERT_EQ(macro.SetSectionCount(1), 0);
  ASSERT_NE(str_pcpy(&macro.sections[0].Name, "Main"), nullptr);
  ASSERT_GE(macro.AddPage(0, kPageSchematic, "Page 1", false), 0);
  ComponentItem* inner = macro.NewComponent();
  inner->place.section = 0;
  macro.SetAttribute(inner, kAttrIdPart, "R1", false);

  ComponentItem* part = context.NewComponent();
  part->place.section = 0;
  // The new section is named after this path without folder and extension, amp, and the same name
  // then replaces the path in the part. The "$XP GAIN" value moves to "Param:GAIN".
  context.SetAttribute(part, kAttrIdFile, "/lib/amp.mac", false);
  context.SetAttribute(part, AttrName("$XP GAIN"), "10", false);
  ASSERT_GE(context.AddMacroInstance(22, "X1", &macro), 2);
  // The instance carries the macro's circuit, and its owner names the calling part; the two
  // together lead from the part to what is copied.
  context.instances[context.instanceCount - 1].owner = part;

  std::vector<int> copied;
  ASSERT_TRUE(LocalizeMacro(context, *part, false, copied));
  ASSERT_EQ(context.sectionCount, 2);
  EXPECT_STREQ(context.sections[1].Name, "amp");
  EXPECT_EQ(context.sections[1].pageCount, 1);
  EXPECT_STREQ(GetAttributeText(part, kAttrIdFile), "amp");
  EXPECT_STREQ(GetAttributeText(part, AttrName("Param:GAIN")), "10");
  int inSection = 0;
  // The items of all sections hang in one list, so the copy is counted by section number. The one
  // match is the macro's inner part; the calling part stays in section 0.
  for (CNode* n = context.items.head; n; n = n->next)
    if (static_cast<DrawingItem*>(n)->place.section == 1) ++inSection;
  EXPECT_EQ(inSection, 1);
  // A second part of the same file in this run copies nothing more.
  EXPECT_FALSE(LocalizeMacro(context, *part, false, copied));
  EXPECT_EQ(context.sectionCount, 2);
  context.FreeAllObjects();
  macro.FreeAllObjects();
}

}  // namespace
}  // namespace orvx
