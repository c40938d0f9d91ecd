// Values written back into a SPICE text: part values and their items,
// definitions, and model parameters in place or in a copy for one part.
#include "engine/analysis/stepping/back_annotation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/spice_dispatch.h"
#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/files/spice_dialect.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/text_run.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/text_document_fixture.h"
#include <cstdio>
#include <sstream>
#include "engine/context/run_messages.h"

namespace orvx {
namespace {

using testing_support::ModelReading;

// Runs BackAnnotate on a SPICE deck held in a text editor and compares the text that results. Load
// must come first: it generates the circuit and fills the model list, from which targets are
// resolved to places in the text. Annotate then applies a batch of changes, keeps the targets as
// BackAnnotate left them and returns the whole edited text. A test may feed that text to Load
// again to annotate it a second time.
class BackAnnotation : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGenerationServices(&reading);
    Services::SetWindows(&windows);
    Services::SetMessages(&messages);
    Services::SetReportHost(&host);
    RegisterSpiceReaders();
    doc = testing_support::NewTextDocument(&context, &editor);
    ASSERT_NE(doc, nullptr);
  }
  // The context's objects are freed while the document still exists; doc is deleted last.
  void TearDown() override {
    SetGenerationServices(nullptr);
    context->FreeAllObjects();
    ClearSpiceStatementReaders();
    delete doc;
  }
  // Reads the deck as the program does before a back-annotation.
  void Load(const std::string& deck) {
    context->FreeAllObjects();
    // A second Load in one test would otherwise still find the models of the previous deck.
    CurrentModelList(*context).FreeEntries();
    editor->SetText(deck);
    context->spiceDialect = kPSpice;
    ASSERT_EQ(generate(*context, 0, kGenFromWorker), 0) << deck;
    // The text's .MODEL statements in the model list, with their lines, as
    // a run leaves them.
    std::istringstream lines(deck);
    int number = 0;
    // Lines count from 0, and the counter advances for skipped lines too, so each model gets its
    // true line in the text. The decks end lines with CR LF and getline removes only the LF, hence
    // the pop_back.
    for (std::string line; std::getline(lines, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // This matches capitals at the start of a line only, so a test deck has to write .MODEL that
      // way to get its model listed.
      if (line.rfind(".MODEL", 0) != 0) continue;
      SourcePos place;
      InitTextPlace(&place, kModelPlaceText, 1, number, 0, 0, context->fileNameIndex);
      ASSERT_EQ(ReadModelStatement(*context, context->definitionsRow, line, place, 0, nullptr), 0) << line;
    }
  }
  // The list points into the vector's storage, so changes must outlive the call. Targets are read
  // back afterwards because BackAnnotate can rewrite them into their normal form.
  std::string Annotate(std::vector<ValueChange> changes) {
    ValueChangeList list;
    list.Entries = changes.data();
    list.Count = static_cast<int>(changes.size());
    BackAnnotate(*context, list);
    targets.clear();
    for (const ValueChange& c : changes) targets.push_back(c.Target);
    list.Free();
    return editor->GetText();
  }
  static ValueChange Change(const char* target, const char* value) {
    ValueChange c;
    c.Target = target;
    c.NewValue = value;
    return c;
  }

  ScopedServicesReset reset;
  ModelReading reading;
  doubles::RecordingWindows windows;
  doubles::RecordingMessages messages;
  doubles::RecordingReportHost host;
  CCTDoc* doc = nullptr;
  CThread* context = nullptr;
  CTxtEdit* editor = nullptr;
  std::vector<std::string> targets;
};

TEST_F(BackAnnotation, PartValuesAndTheirItems) {
  const std::string deck =
      "* parts\r\n"
      "V1 IN 0 DC 1\r\n"
      "V2 A 0 DC 2 AC 1\r\n"
      "R1 IN OUT 1k\r\n"
      "C1 OUT 0 1n\r\n"
      "C2 A 0 1n IC=2\r\n"
      ".END\r\n";
  Load(deck);
  // All seven changes go in as one batch, so several of them edit the same V1 line. The last one
  // has an empty value and must leave the 2.2k written by the first.
  std::string text = Annotate({Change("R1", "2.2k"), Change("C1(value.ic)", "1.5"), Change("C2(value.ic)", "3"),
                               Change("V1(ac.phaseval)", "90"), Change("V2(ac.phaseval)", "45"),
                               Change("V1(dc.value)", "5"), Change("R1", "")});
  EXPECT_NE(text.find("\r\nR1 IN OUT 2.2k\r\n"), std::string::npos) << text;
  // C1 has no IC item, so one is appended; C2 has one, so its value is replaced.
  EXPECT_NE(text.find("\r\nC1 OUT 0 1n IC=1.5\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nC2 A 0 1n IC=3\r\n"), std::string::npos) << text;
  // V1 has no AC part. The phase is the second value after AC, so a magnitude of 0 is written
  // before it; V2 keeps its magnitude of 1.
  EXPECT_NE(text.find("\r\nV1 IN 0 DC 5 AC 0 90\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nV2 A 0 DC 2 AC 1 45\r\n"), std::string::npos) << text;
}

TEST_F(BackAnnotation, SourceFunctionParameters) {
  Load("* fn\r\nV1 1 0 PULSE(0 5 1u)\r\nV2 2 0 SIN(0 1 1k)\r\nR1 1 2 1k\r\nR2 2 0 1k\r\n.END\r\n");
  const std::string text = Annotate({Change("V1(pulse.v2)", "3.3"), Change("V1(pulse.pw)", "10u"),
                                     Change("V2(sin.freq)", "2k")});
  // The pulse width is the sixth parameter and the deck gives three, so the fourth and fifth are
  // filled with 0 to keep 10u in its position.
  EXPECT_NE(text.find("V1 1 0 PULSE(0 3.3 1u 0 0 10u)"), std::string::npos) << text;
  EXPECT_NE(text.find("V2 2 0 SIN(0 1 2k)"), std::string::npos) << text;
}

TEST_F(BackAnnotation, Definitions) {
  Load("* defs\r\n.param GAIN=5, OFFS=1\r\n.define SCALE 3\r\nR1 1 0 {GAIN*SCALE}\r\nV1 1 0 1\r\n.END\r\n");
  // PARAM reaches names from .param and .define alike. The empty value leaves OFFS at 1, and
  // changing GAIN must not disturb its neighbour on the same line.
  const std::string text = Annotate({Change("PARAM GAIN", "10"), Change("PARAM SCALE", "4"), Change("PARAM OFFS", "")});
  EXPECT_NE(text.find(".param GAIN=10, OFFS=1\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(".define SCALE 4\r\n"), std::string::npos) << text;
}

TEST_F(BackAnnotation, AModelOfOnePartChangesInPlace) {
  Load("* one\r\nV1 1 0 1\r\nR1 1 0 RMOD 1k\r\n.MODEL RMOD RES(R=1)\r\n.END\r\n");
  const std::string text = Annotate({Change("DEC R1(R)", "2")});
  EXPECT_NE(text.find(".MODEL RMOD RES"), std::string::npos) << text;
  EXPECT_NE(text.find("R=2"), std::string::npos) << text;
  // R1 is the only user of RMOD, so no copy is needed.
  EXPECT_EQ(text.find("RMOD_OPT"), std::string::npos) << text;
  EXPECT_EQ(targets[0], "DEC R1(R)");
}

TEST_F(BackAnnotation, ASharedModelIsCopiedForThePart) {
  const std::string deck = "* shared\r\nV1 1 0 1\r\nR1 1 2 RMOD 1k\r\nR2 2 0 RMOD 1k\r\n.MODEL RMOD RES(R=1)\r\n.END\r\n";
  Load(deck);
  // R2 also uses RMOD, so changing it in place would alter R2 as well. The first change gives R1
  // its own copy, and the second must find that copy instead of making another.
  std::string text = Annotate({Change("R1(R)", "2"), Change("R1(TC1)", "0.01")});
  EXPECT_NE(text.find("R1 1 2 RMOD_OPT1 1k"), std::string::npos) << text;
  EXPECT_NE(text.find("R2 2 0 RMOD 1k"), std::string::npos) << text;
  EXPECT_NE(text.find(".MODEL RMOD RES(R=1)"), std::string::npos) << text;
  // Both parameters went into one copy.
  const std::size_t copy = text.find(".MODEL RMOD_OPT1 RES");
  ASSERT_NE(copy, std::string::npos) << text;
  // Cuts out the copy's own line, so the two parameters can't be matched elsewhere in the text.
  const std::string line = text.substr(copy, text.find('\n', copy) - copy);
  EXPECT_NE(line.find("R=2"), std::string::npos) << line;
  EXPECT_NE(line.find("TC1=0.01"), std::string::npos) << line;
  EXPECT_EQ(text.find("RMOD_OPT2"), std::string::npos) << text;

  // The copy goes above .END, where it is read.
  EXPECT_LT(copy, text.find(".END")) << text;
  // Now R2 alone uses RMOD: it changes in place.
  Load(text);
  text = Annotate({Change("R2(R)", "3")});
  EXPECT_NE(text.find("R2 2 0 RMOD 1k"), std::string::npos) << text;
  // The rewritten statement carries its parameters without parentheses, unlike the original
  // RES(R=1).
  EXPECT_NE(text.find(".MODEL RMOD RES R=3"), std::string::npos) << text;
}

TEST_F(BackAnnotation, ACopyOfACopyTakesTheNextFreeNumber) {
  const char* deck =
      "* again\r\nV1 1 0 1\r\nR1 1 2 RMOD_OPT1 1k\r\nR2 2 0 RMOD_OPT1 1k\r\nR3 2 0 RMOD_OPT1 1k\r\n"
      ".MODEL RMOD_OPT1 RES(R=1)\r\n.MODEL RMOD_OPT2 RES(R=4)\r\n.END\r\n";
  Load(deck);
  const std::string text = Annotate({Change("R1(R)", "2")});
  // The existing _OPT1 ending is replaced, not extended to RMOD_OPT1_OPT1. Numbers 1 and 2 are
  // taken by models in the deck, so the copy gets 3.
  EXPECT_NE(text.find("R1 1 2 RMOD_OPT3 1k"), std::string::npos) << text;
  EXPECT_NE(text.find(".MODEL RMOD_OPT3 RES R=2"), std::string::npos) << text;
}

TEST_F(BackAnnotation, ModelByKeywordAndTheTargetsNormalForm) {
  Load("* kw\r\nV1 1 0 1\r\nR1 1 0 RMOD 1k\r\nR2 1 0 RMOD 2k\r\n.MODEL RMOD RES(R=1)\r\n.END\r\n");
  const std::string text = Annotate({Change("DEC res  RMOD ( R )", "5")});
  // The keyword and model name are put in upper case, and surplus blanks are dropped, including
  // those around the parentheses.
  EXPECT_EQ(targets[0], "DEC RES RMOD(R)");
  // Named by its keyword the model itself changes, shared or not.
  EXPECT_EQ(text.find("RMOD_OPT"), std::string::npos) << text;
  EXPECT_NE(text.find("R=5"), std::string::npos) << text;
}

TEST_F(BackAnnotation, ADefinitionInASharedMacroIsRefusedWithAWarning) {
  // G is defined once, inside the subcircuit's text. With X1 and X2 both using AMP, writing 5 for
  // X1 would change X2 too, so the text must stay as it was.
  const std::string body = ".SUBCKT AMP 1 2\r\n.param G=2\r\nR1 1 2 {G}\r\n.ENDS\r\nV1 1 0 1\r\nR9 2 0 1\r\n";
  Load("* twice\r\n" + body + "X1 1 0 AMP\r\nX2 2 0 AMP\r\n.END\r\n");
  std::string text = Annotate({Change("PARAM X1.G", "5")});
  EXPECT_NE(text.find(".param G=2\r\n"), std::string::npos) << text;
  ASSERT_FALSE(host.errorWindow.empty());
  EXPECT_EQ(host.errorWindow.back().text,
            "Warning...Can not update the values for PARAM X1.G.  If the subcircuit/macro is not local or there is "
            "more than one instance being used in the circuit, the values can not be updated.");

  // Without this the warning from the first deck would make the final emptiness check fail.
  host.errorWindow.clear();
  Load("* once\r\n" + body + "X1 1 0 AMP\r\n.END\r\n");
  text = Annotate({Change("PARAM X1.G", "5")});
  // With X1 as the single instance, the definition inside the macro can be changed.
  EXPECT_NE(text.find(".param G=5\r\n"), std::string::npos) << text;
  EXPECT_TRUE(host.errorWindow.empty());
}

// These helpers work on plain strings and numbers, so no deck or fixture is needed.
TEST(BackAnnotationRules, ValueItemsAndIcNames) {
  std::string text = "QMOD 2";
  // The area is the bare number after the model name, so it is replaced without a keyword.
  SetValueItem(text, "area", "3");
  EXPECT_EQ(text, "QMOD 3");
  SetValueListItem(text, "IC", IcIndexOf(6, "vce"), "0.7");
  // vce has index 1 here, so place 0 is filled with 0; setting place 0 afterwards keeps the 0.7.
  EXPECT_EQ(text, "QMOD 3 IC=0,0.7");
  SetValueListItem(text, "IC", 0, "0.2");
  EXPECT_EQ(text, "QMOD 3 IC=0.2,0.7");
  text = "1k LOT=5% TC=0.01";
  RemoveLotItem(text);
  EXPECT_EQ(text, "1k TC=0.01");
  text = "1k LOT/2=10%";
  // The form with a slash and number after LOT is removed as well, with no trailing blank left.
  RemoveLotItem(text);
  EXPECT_EQ(text, "1k");
  // Names match in either case. The index depends on the first argument too: vbs gives 2 for 8 but
  // -1 for 24, where that name isn't known.
  EXPECT_EQ(IcIndexOf(147, "VAE"), 1);
  EXPECT_EQ(IcIndexOf(8, "vbs"), 2);
  EXPECT_EQ(IcIndexOf(24, "vbs"), -1);
  EXPECT_EQ(IcIndexOf(2, "vds"), -1);
}

}  // namespace
}  // namespace orvx
