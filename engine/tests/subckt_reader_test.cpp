#include "circuit/file/password_protection.h"
#include "engine/gen/subckt_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "catalog/spice_dispatch.h"
#include "circuit/attributes.h"
#include "circuit/circuit_services.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/node_numbering.h"
#include "circuit/sections.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/define_table.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/include_stack.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/node_table.h"
#include "engine/gen/node_ties.h"
#include "engine/gen/part_kinds.h"
#include "engine/gen/text_run.h"
#include "engine/spice/line_services.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/text_place.h"
#include "engine/tests/device_line_stand_ins.h"
#include "engine/tests/document_pages.h"
#include "engine/tests/text_contains.h"

namespace orvx {
namespace {

using testing_support::Contains;

// Stand-ins for the device-line readers: R lines make two-pin parts, X lines
// make calls whose last word before "PARAMS:" names the subcircuit.
class SubcktReader : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    host.errorBarShown = true;
    Services::SetReportHost(&host);
    Services::SetStatus(&status);
    RegisterSpiceReaders();
    lines.Register();
    ClearTextErrorPlace();
  }
  void TearDown() override {
    context.FreeAllObjects();
    CloseAllIncludes(context);
    ClearSpiceStatementReaders();
    SetSubcktSourceHooks({});
  }

  int ExpandCalls() { return lines.ExpandCalls(context); }
  // The model libraries hold one text, "lib.cir".
  static void UseLibraryText(const char* text) {
    SubcktSourceHooks hooks;
    hooks.findInLibraries = [library = std::make_shared<const std::string>(text)](
                                CThread&, DrawingItem&, std::string_view, SubcktSource& out) {
      out.name = "lib.cir";
      out.text = library;
      return true;
    };
    SetSubcktSourceHooks(hooks);
  }
  int NodeOf(const char* name) const { return context.nameTries.FindNode(name); }
  const ComponentItem* PartNamed(const char* name, int scope) const {
    for (const ComponentItem* p : parts)
      if (p->place.macroInstance == scope && EqualNoCase(GetAttributeText(p, kAttrIdPart), name)) return p;
    return nullptr;
  }
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }
  int Errors(const std::string& text) const {
    int n = 0;
    for (const auto& e : host.errorWindow) n += Contains(e.text, text);
    return n;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  doubles::RecordingStatus status;
  CThread context;
  stand_ins::DeviceLines lines;
  std::vector<ComponentItem*>& parts = lines.parts;
  std::vector<ComponentItem*>& calls = lines.calls;
};

TEST_F(SubcktReader, WholeTextWithNestedCallsIncludesAndEnd) {
  const testing::ScratchFolder scratch;
  const std::filesystem::path include = scratch.Dir() / "inc.cir";
  {
    std::ofstream out(include);
    out << "R5 N1 0 1\n.END\nR6 N1 0 1\n";
  }
  const std::string text =
      "R0 A B 1\n"  // the title line
      "R1 N1 0 1k\n"
      "X1 N1 OUT AMP PARAMS: GAIN=20\n"
      ".SUBCKT AMP IN OUT PARAMS: GAIN=10\n"
      "R1 IN MID {GAIN}\n"
      "X2 MID OUT INNER\n"
      ".SUBCKT INNER A B\n"
      "R1 A B 1\n"
      "R2 A $G_VDD 1\n"
      ".ENDS\n"
      ".ENDS\n"
      ".INC \"" +
      include.string() +
      "\"\n"
      "R7 $G_VDD 0 1\n"
      ".END\n"
      "R9 N1 0 1\n";
  ASSERT_EQ(ProcessSpiceText(context, text, "deck.cir"), 0) << LastError();
  EXPECT_EQ(PartNamed("R0", 1), nullptr);
  EXPECT_NE(PartNamed("R1", 1), nullptr);
  EXPECT_NE(PartNamed("R5", 1), nullptr);
  EXPECT_EQ(PartNamed("R6", 1), nullptr);  // after the include's .END
  EXPECT_NE(PartNamed("R7", 1), nullptr);  // the including text goes on
  EXPECT_EQ(PartNamed("R9", 1), nullptr);  // after the top-level .END
  EXPECT_EQ(parts.size(), 4u);
  EXPECT_EQ(context.includeDepth, -1);

  ASSERT_EQ(ExpandCalls(), 0) << LastError();
  ASSERT_EQ(calls.size(), 2u);
  const int x1 = 2, x2 = 3;
  EXPECT_STREQ(context.instances[x1].name, "X1");
  EXPECT_STREQ(context.instances[x2].name, "X1.X2");
  EXPECT_EQ(context.instances[x1].kind, kInstanceSpiceSubckt);
  const ComponentItem* inner = PartNamed("R1", x1);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->nodes[0], NodeOf("X1.IN"));
  EXPECT_NE(NodeOf("X1.N1"), NodeOf("N1"));
  // The formal pin IN shares the net group of the node N1 it is called with.
  const auto& nodes = context.generatedNodes.entries;
  EXPECT_EQ(nodes[NodeOf("X1.IN")].netGroup, nodes[NodeOf("N1")].netGroup);
  EXPECT_EQ(nodes[NodeOf("X1.X2.A")].netGroup, nodes[NodeOf("X1.MID")].netGroup);
  // The nested definition was found through the outer one's nested names.
  EXPECT_EQ(context.subcktReader.Instance(x1).nestedNames, std::vector<std::string>{"INNER"});
  const ComponentItem* r2 = PartNamed("R2", x2);
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r2->nodes[1], NodeOf("$G_VDD"));
  EXPECT_EQ(r2->nodes[1], PartNamed("R7", 1)->nodes[0]);

  // Instance parameters: the call's value, the header's default, the mark
  // that the default found the call's value.
  AttributeNode* given = FindAttribute(calls[0], AttrName("$XP GAIN"));
  AttributeNode* fallback = FindAttribute(calls[0], AttrName("$.P GAIN"));
  ASSERT_NE(given, nullptr);
  ASSERT_NE(fallback, nullptr);
  EXPECT_STREQ(given->value, "20");
  EXPECT_STREQ(fallback->value, "10");
  EXPECT_TRUE(given->displayFlags & kAttrDefaultUsed);
  EXPECT_TRUE(fallback->displayFlags & kAttrTransient);
  EXPECT_TRUE(host.errorWindow.empty()) << LastError();
}

TEST_F(SubcktReader, SecondCallStartsAtTheRememberedHeader) {
  const std::string text = "title\nX1 A B AMP\nX2 C D AMP\n.SUBCKT AMP IN OUT\nR1 IN OUT 1\n.ENDS\n.END\n";
  ASSERT_EQ(ProcessSpiceText(context, text, "deck.cir"), 0);
  ASSERT_EQ(ExpandCalls(), 0) << LastError();
  const auto& first = context.subcktReader.Instance(2);
  const auto& second = context.subcktReader.Instance(3);
  EXPECT_GT(first.headerPosition, 0);
  EXPECT_EQ(second.headerPosition, first.headerPosition);
  EXPECT_EQ(first.endPosition, second.endPosition);
  ASSERT_NE(PartNamed("R1", 3), nullptr);
  EXPECT_EQ(PartNamed("R1", 3)->nodes[0], NodeOf("X2.IN"));
}

// A definition nested in one the libraries gave is read from that library's
// text (its offsets count there), never from the deck's at the same place.
TEST_F(SubcktReader, ANestedDefinitionIsReadFromTheLibraryThatHoldsIt) {
  UseLibraryText(".SUBCKT TWO IN OUT\n.SUBCKT HALF A B\nR1 A B 1\n.ENDS HALF\nXA IN OUT HALF\n.ENDS TWO\n");
  ASSERT_EQ(ProcessSpiceText(context, "title\nX1 A B TWO\nR9 A 0 1\nR8 B 0 1\n", "deck.cir"), 0);
  ASSERT_EQ(ExpandCalls(), 0) << LastError();
  ASSERT_EQ(context.instanceCount, 4);
  EXPECT_STREQ(context.instances[3].name, "X1.XA");
  const ComponentItem* inner = PartNamed("R1", 3);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->nodes[0], NodeOf("X1.XA.A"));
  EXPECT_EQ(PartNamed("R9", 3), nullptr);
  EXPECT_TRUE(host.errorWindow.empty()) << LastError();
}

TEST_F(SubcktReader, CommentsAboveAHeaderBelongToIt) {
  // A marker comment can only begin a logical line at the start of a text.
  UseLibraryText(";$OVE note\n.SUBCKT AMP IN OUT\nR1 IN OUT 1\n.ENDS\n");
  ASSERT_EQ(ProcessSpiceText(context, "title\nX1 A B AMP\n", "deck.cir"), 0);
  ASSERT_EQ(ExpandCalls(), 0) << LastError();
  const auto& record = context.subcktReader.Instance(2);
  EXPECT_EQ(record.headerPosition, 0);
  EXPECT_EQ(record.positionLine, 0);
  EXPECT_EQ(record.firstLine, 1);
  EXPECT_NE(PartNamed("R1", 2), nullptr);
}

TEST_F(SubcktReader, ExceptionsNameTheCallOnTheirWayOut) {
  RegisterElementLineReader(ElementReader::kPassive,
                            [](SpiceStatementContext&, std::string_view, const ElementReaderArgs&) -> int {
                              throw CMathErrorStr("failed", 15159, 0);
                            });
  ASSERT_EQ(ProcessSpiceText(context, "t\nX1 A B AMP\n.SUBCKT AMP IN OUT\nR1 IN OUT 1\n.ENDS\n", "d.cir"), 0);
  try {
    ExpandCalls();
    ADD_FAILURE() << "no exception";
  } catch (const CMathErrorStr& e) {
    EXPECT_TRUE(Contains(e.what(), "CThread::genspice_processsubckt(X1,)")) << e.what();
  }
  EXPECT_EQ(context.includeDepth, -1);
  try {
    ProcessSpiceText(context, "t\nR1 A 0 1\n", "d.cir");
    ADD_FAILURE() << "no exception";
  } catch (const CMathErrorStr& e) {
    EXPECT_TRUE(Contains(e.what(), "CThread::genspice_processfile")) << e.what();
  }
  EXPECT_EQ(context.includeDepth, -1);
}

TEST_F(SubcktReader, TextErrors) {
  struct Case {
    const char* text;
    bool expand;
    const char* message;
  } cases[] = {
      {"t\nR1 A 0 1\n.ENDS\nR2 A 0 1\n", false, "cannot be read"},
      {"t\nX1 A B NOPE\n", true, "NOPE is not found"},
      {"t\nX1 A B AMP\n.SUBCKT AMP IN OUT\nR1 IN OUT 1\n", true, "AMP has no .ENDS"},
      {"t\nX1 A B AMP PARAMS: G=1 G=2\n.SUBCKT AMP IN OUT PARAMS: G=3\n.ENDS\n", true, "G is given twice"},
      {"t\nX1 A B AMP PARAMS: Q=1\n.SUBCKT AMP IN OUT PARAMS: G=3\n.ENDS\n", true, "no parameter Q"},
      {"t\nX1 A B C AMP\n.SUBCKT AMP IN OUT\n.ENDS\n", true, "do not match the pins"},
      {"t\nX1 A AMP\n.SUBCKT AMP IN OUT\n.ENDS\n", true, "do not match the pins"},
      {"t\nX1 A LOOP\n.SUBCKT LOOP IN\nX2 IN LOOP\n.ENDS\n", true, "call of itself"},
      {"t\n$ENCRYPTED_START\nABCD\n", false, "no $ENCRYPTED_END"},
      {"t\nX1 A B AMP\n.SUBCKT AMP IN OUT PARAMS: G\n.ENDS\n", true, "Missing <value>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    host.errorWindow.clear();
    context.FreeAllObjects();  // the expansion walks every call of the circuit
    calls.clear();
    parts.clear();
    int r = ProcessSpiceText(context, c.text, "deck.cir");
    if (c.expand && r == 0) r = ExpandCalls();
    EXPECT_EQ(r, kErrAlreadyReported);
    EXPECT_EQ(Errors(c.message), 1) << LastError();
    if (!c.expand) {
      EXPECT_EQ(PartNamed("R2", 1), nullptr);
    }  // a stray .ENDS stops the run
  }
}

TEST_F(SubcktReader, MissingPinsNameTheMacroFile) {
  ASSERT_EQ(ProcessSpiceText(context, "t\nX1 A B C AMP\n.SUBCKT AMP IN OUT\n.ENDS\n", "deck.cir"), 0);
  EXPECT_EQ(ExpandCalls(), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "Macro File:")) << LastError();
  EXPECT_TRUE(Contains(LastError(), "deck.cir"));
}

TEST_F(SubcktReader, BracedFieldsAndBrackets) {
  ASSERT_EQ(context.tokenLine.Split("{A {B} C} X [P Q] [R", 0), 0);
  int field = 0;
  EXPECT_EQ(ReadBracedField(context, nullptr, field, '{', '}').value_or("?"), "{A(B)C}");
  EXPECT_EQ(ReadBracedField(context, nullptr, field, '{', '}').value_or("?"), "X");
  EXPECT_EQ(ReadBracedField(context, nullptr, field, '[', ']').value_or("?"), "[PQ]");
  EXPECT_FALSE(ReadBracedField(context, nullptr, field, '[', ']').has_value());
  EXPECT_TRUE(Contains(LastError(), "Missing ]."));
}

TEST_F(SubcktReader, ProtectedBlockGoesToTheDecipherRoutine) {
  std::string seen;
  SubcktSourceHooks hooks;
  hooks.decipher = [&seen](CThread&, std::string_view block, std::string& plain, std::string& mask) {
    seen = block;
    plain = "R3 A 0 1\n";
    mask = std::string(plain.size(), '\0');
    return 0;
  };
  SetSubcktSourceHooks(hooks);
  ASSERT_EQ(ProcessSpiceText(context, "t\n$ENCRYPTED_START\nAB CD\nEF\n$ENCRYPTED_END\nR4 A 0 1\n", "d.cir"),
            0)
      << LastError();
  EXPECT_EQ(seen, "ABCDEF");
  EXPECT_NE(PartNamed("R4", 1), nullptr);
}

TEST_F(SubcktReader, ProtectedBlockIsReadWithoutThePassword) {
  SetSubcktSourceHooks({});
  const std::string cipher = EncipherTextBlock("R3 A 0 1\n", "pw");
  ASSERT_FALSE(cipher.empty());
  std::string text = "t\n$ENCRYPTED_START\n";
  for (std::size_t k = 0; k < cipher.size(); k += 40) text += cipher.substr(k, 40) + "\n";
  text += "$ENCRYPTED_END\nR4 A 0 1\n";
  ASSERT_EQ(ProcessSpiceText(context, text, "d.cir"), 0) << LastError();
  EXPECT_NE(PartNamed("R3", 1), nullptr);
  EXPECT_NE(PartNamed("R4", 1), nullptr);
  // A damaged block is told, not read.
  text[text.find("$ENCRYPTED_START") + 20] ^= 0x01;
  EXPECT_EQ(ProcessSpiceText(context, text, "d.cir"), kErrAlreadyReported);
}

TEST_F(SubcktReader, ErrorBudgetAndErrorWindow) {
  std::string text = "t\n";
  for (int i = 0; i < 150; ++i) text += "1R A 0 1\n";
  text += "R1 A 0 1\n";
  EXPECT_EQ(ProcessSpiceText(context, text, "d.cir"), kErrAlreadyReported);
  EXPECT_EQ(Errors("Unknown statement"), 101);
  EXPECT_EQ(PartNamed("R1", 1), nullptr);

  host.errorWindow.clear();
  host.errorBarShown = false;  // without the error window the first error stops the run
  EXPECT_EQ(ProcessSpiceText(context, text, "d.cir"), kErrAlreadyReported);
  EXPECT_EQ(Errors("Unknown statement"), 1);

  host.errorWindow.clear();
  host.errorBarShown = true;
  EXPECT_EQ(ProcessSpiceText(context, "t\n1R A 0 1\nR2 A 0 1\n", "d.cir"), kErrAlreadyReported);
  EXPECT_NE(PartNamed("R2", 1), nullptr);  // the run goes on after a reported error
}

TEST_F(SubcktReader, ProgressPromptsOnLongTexts) {
  auto run = [this](int lines) {
    status.prompts.clear();
    std::string text = "t\n";
    for (int i = 1; i < lines; ++i) text += "R" + std::to_string(i) + " A 0 1\n";
    EXPECT_EQ(ProcessSpiceText(context, text, "d.cir"), 0);
    int shown = 0;
    for (const std::string& p : status.prompts) shown += p.starts_with("Processing SPICE Line ");
    return shown;
  };
  EXPECT_EQ(run(1000), 0);
  const int shown = run(5000);
  EXPECT_EQ(shown, 100);
  EXPECT_TRUE(std::find(status.prompts.begin(), status.prompts.end(),
                        "Processing SPICE Line 2500 of 5000 (50%)") != status.prompts.end());
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(SubcktReader, TextOfTheCalledSubcircuitForEditors) {
  const std::string text =
      "t\nX1 A B AMP\n.SUBCKT AMP IN OUT PARAMS: G=1 H=2 TEXT: T=\"X\"\nR1 IN OUT {G}\n"
      ".SUBCKT INNER A B\n$ENCRYPTED_START\nXX\n$ENCRYPTED_END\n.ENDS\n.ENDS AMP\nR2 A 0 1\n";
  SubcktSourceHooks hooks;
  hooks.decipher = [](CThread&, std::string_view, std::string& plain, std::string& mask) {
    plain = "R3 A B 1\n";
    mask.assign(plain.size(), '\0');
    return 0;
  };
  SetSubcktSourceHooks(hooks);
  ASSERT_EQ(ProcessSpiceText(context, text, "deck.cir"), 0);
  const int instances = context.instanceCount;
  ComponentItem& call = *calls[0];
  EXPECT_EQ(GetSubcktText(context, call, kAttrIdParams, nullptr).value_or("?"), "G=1 H=2");
  EXPECT_EQ(GetSubcktText(context, call, kAttrIdText, nullptr).value_or("?"), "T=\"X\"");
  EXPECT_EQ(GetSubcktText(context, call, kAttrIdFile, nullptr).value_or("?"), "deck.cir");
  EXPECT_EQ(context.instanceCount, std::max(instances, 2));  // every look-up leaves its instance again
  bool enciphered = false;
  const std::optional<std::string> definition = GetSubcktDefinitionText(context, call, enciphered);
  ASSERT_TRUE(definition.has_value());
  EXPECT_TRUE(definition->starts_with(".SUBCKT AMP IN OUT"));
  EXPECT_TRUE(definition->ends_with(".ENDS AMP")) << *definition;
  EXPECT_TRUE(enciphered);
  EXPECT_TRUE(host.errorWindow.empty()) << LastError();

  SetAttribute(&call, kAttrIdName, "NONE");
  EXPECT_FALSE(GetSubcktText(context, call, 0, nullptr).has_value());
  EXPECT_TRUE(host.errorWindow.empty());  // a look-up reports nothing
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(SubcktReader, KindsFollowModelsOnceTheTextIsRead) {
  InitModelTypeTable();
  PrepareModelTables();
  SourcePos place{};
  place.placeKind = kModelPlaceText;
  place.macroInstance = 1;
  ASSERT_EQ(ReadModelStatement(context, 0, ".MODEL QP PNP(BF=50)", place, 0, nullptr), 0);
  std::vector<ComponentItem*> transistors;
  RegisterElementLineReader(ElementReader::kDevice,
                            [&](SpiceStatementContext& c, std::string_view line, const ElementReaderArgs&) {
                              CThread& thread = static_cast<SpiceReadContext&>(c).Thread();
                              const std::vector<std::string> words = stand_ins::Words(line);
                              ComponentItem* q = NewDevicePart(thread, thread.macroInstanceIndex, false);
                              q->place.placeKind = kPlaceTextLine;
                              SetPartType(thread, *q, kTypeNpn);
                              SetAttribute(q, kAttrIdPart, words[0].c_str());
                              SetAttribute(q, kAttrIdModel, words.back().c_str());
                              NoteModelDependentPart(thread, kTypeNpn);
                              transistors.push_back(q);
                              return 0;
                            });
  ASSERT_EQ(ProcessSpiceText(context, "t\nQ1 C B E QP\nQ2 C B E QN\n", "d.cir"), 0) << LastError();
  ASSERT_EQ(transistors.size(), 2u);
  EXPECT_EQ(transistors[0]->definition->type, kTypePnp);
  EXPECT_EQ(transistors[1]->definition->type, kTypeNpn);  // no such model: the kind stays
  FreeModelRecords(context);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The analysis document's steps through a recorder.
class RunDocuments final : public ISpiceTextRunDocuments {
 public:
  int SelectedAnalysis(CThread&) override { return analysis; }
  void ClearTextList(CThread&, int a) override { Log("text list", a); }
  void ClearSteppingRecords(CThread&, int a) override { Log("stepping", a); }
  void ResetAnalysisLimits(CThread&, int a) override { Log("limits", a); }
  void SetPssDefaults(CThread&, int a) override { Log("pss", a); }
  void ResetRunCounter(CThread&, int a) override { Log("counter", a); }
  void SetOperatingPointOnly(CThread&) override { log.push_back("op only"); }
  void SetOperatingPointRead(CThread&, int a, int op) override { Log("op read " + std::to_string(op), a); }
  std::vector<AnalysisPlotRowText> PlotRows(CThread&, int) override { return rows; }
  void Log(const std::string& what, int a) { log.push_back(what + " " + std::to_string(a)); }
  int analysis = -1;
  std::vector<std::string> log;
  std::vector<AnalysisPlotRowText> rows;
};

class DocumentRun : public SubcktReader {
 protected:
  void SetUp() override {
    SubcktReader::SetUp();
    Services::SetPages(&page);
    SetSpiceTextRunDocuments(&documents);
  }
  void TearDown() override {
    SetSpiceTextRunDocuments(nullptr);
    SubcktReader::TearDown();
  }
  int Run(const std::string& text) {
    page.text = text;
    documents.log.clear();
    return GenerationServices().ProcessSpiceText(context);
  }
  testing_support::DocumentPages page;
  RunDocuments documents;
};

TEST_F(DocumentRun, ReadsTheDocumentPageAndSetsTheAnalysisDocumentBack) {
  documents.analysis = 0;
  ASSERT_EQ(Run("title\r\nR1 A 0 1\r\nX1 A B AMP\r\n.OP\r\n.SUBCKT AMP IN OUT\r\nR1 IN OUT 1\r\n.ENDS\r\n"),
            0)
      << LastError();
  EXPECT_EQ(documents.log, (std::vector<std::string>{"text list -1", "text list 0", "stepping 0", "limits 0",
                                                     "pss 0", "counter 0", "op only", "op read 1 0"}));
  ASSERT_EQ(ExpandCalls(), 0) << LastError();
  ASSERT_NE(PartNamed("R1", 2), nullptr);  // the definition was read from the document's page
  EXPECT_EQ(context.includeDepth, -1);

  // Regenerating keeps the stepping records, limits and PSS settings; a
  // .TRAN means the text asks for more than an operating point.
  context.regeneratingSections = 1;
  ASSERT_EQ(Run("title\nR1 A 0 1\n.TRAN 1n 1u\n.OP\n"), 0);
  EXPECT_EQ(documents.log, (std::vector<std::string>{"text list -1", "text list 0", "op read 1 0"}));
  context.regeneratingSections = 0;

  documents.analysis = -1;  // no analysis: only the document's own list
  ASSERT_EQ(Run("title\nR1 A 0 1\n.OP\n"), 0);
  EXPECT_EQ(documents.log, std::vector<std::string>{"text list -1"});

  // An error keeps the operating-point-only flag clear; the message names
  // the document's page and line.
  documents.analysis = 1;
  EXPECT_EQ(Run("title\nR1 A 0 1\n.OP\n.ENDS\n"), kErrAlreadyReported);
  EXPECT_EQ(documents.log.back(), "op read 1 1");
  EXPECT_TRUE(Contains(LastError(), "Page:")) << LastError();
  EXPECT_TRUE(Contains(LastError(), "Line:\t4")) << LastError();
}

TEST_F(DocumentRun, EditorsReplaceOrEmptyDefinitions) {
  ASSERT_EQ(context.SetSectionCount(1), 0);
  ASSERT_EQ(context.AddPage(0, kPageText, "Text", false), 0);
  CTxtEdit* editor = context.GetPage(0, 0)->textWindow;
  ASSERT_NE(editor, nullptr);
  editor->SetText(
      "title\r\nX1 A B AMP\r\n.SUBCKT OLD A\r\nR9 A 0 1\r\n.ENDS\r\n.SUBCKT AMP IN OUT\r\nR1 IN OUT 1\r\n"
      ".ENDS\r\nR2 A 0 1\r\n");
  ASSERT_EQ(GenerationServices().ProcessSpiceText(context), 0) << LastError();
  ASSERT_EQ(calls.size(), 1u);

  int forgotten = 0;
  SubcktSourceHooks emptied;
  emptied.forgetLibraryIndex = [&forgotten](CThread&) { ++forgotten; };
  SetSubcktSourceHooks(emptied);
  SubcktTextRequest request;
  request.replacement = ".SUBCKT AMP IN OUT\nR1 IN OUT 2\n.ENDS";
  request.modelNames = {"OLD"};
  request.oldText = "R2 A 0 1\n";
  EXPECT_EQ(GetSubcktText(context, *calls[0], 0, &request).value_or("?"), ".SUBCKT AMP IN OUT");
  EXPECT_EQ(editor->GetText(), "title\r\nX1 A B AMP\r\n.SUBCKT AMP IN OUT\r\nR1 IN OUT 2\r\n.ENDS\r\n");
  EXPECT_EQ(request.section, 0);
  EXPECT_EQ(request.page, 0);
  EXPECT_EQ(forgotten, 1);

  // A definition found elsewhere: the replacement goes to the end of the
  // section's "Models" page, which a schematic gets when it has none.
  UseLibraryText(".SUBCKT LIBAMP A B\n.ENDS\n");
  context.documentKind = kDocSchematic;
  SetAttribute(calls[0], kAttrIdName, "LIBAMP");
  request = SubcktTextRequest();
  request.replacement = ".SUBCKT LIBAMP A B\nR1 A B 5\n.ENDS";
  EXPECT_EQ(GetSubcktText(context, *calls[0], 0, &request).value_or("?"), ".SUBCKT LIBAMP A B");
  const int models = context.FindOrAddPage(0, kPageText, "Models");
  ASSERT_GT(models, 0);
  EXPECT_EQ(request.page, models);
  EXPECT_EQ(context.GetPage(0, models)->textWindow->GetText(), ".SUBCKT LIBAMP A B\r\nR1 A B 5\r\n.ENDS\r\n");
  EXPECT_TRUE(host.errorWindow.empty()) << LastError();
}

// A reference deck of nested subcircuits as a text document: every call
// expands, the ground stays node 0 in every instance, .TRAN is noted.
TEST_F(DocumentRun, FourBitAdderDeckExpandsEveryCall) {
  std::ifstream in(std::string(ORVX_TEST_DATA) + "/fourbitadder.cir", std::ios::binary);
  ASSERT_TRUE(in) << "deck missing";
  std::stringstream deck;
  deck << in.rdbuf();
  ASSERT_EQ(context.SetSectionCount(1), 0);
  ASSERT_EQ(context.AddPage(0, kPageText, "Text", false), 0);
  context.GetPage(0, 0)->textWindow->SetText(deck.str());
  documents.analysis = 0;
  // The numbering below counts the nets of the resistors alone: the
  // transistor, diode and source lines are read without making parts.
  RegisterElementLineReader(ElementReader::kDevice, [](SpiceStatementContext&, std::string_view,
                                                       const ElementReaderArgs&) { return 0; });
  ASSERT_EQ(Run(""), 0) << LastError();
  EXPECT_EQ(documents.log.back(), "op read 0 0");  // .TRAN and no .OP
  ASSERT_EQ(ExpandCalls(), 0) << LastError();
  // FOURBIT, 2 TWOBIT, 4 ONEBIT and 9 NAND in each ONEBIT.
  EXPECT_EQ(calls.size(), 1u + 2u + 4u + 36u);
  EXPECT_EQ(context.instanceCount, 2 + 43);
  int resistors = 0;
  for (const ComponentItem* p : parts) {
    const char* name = GetAttributeText(p, kAttrIdPart);
    if (name && (name[0] == 'R' || name[0] == 'r')) ++resistors;
  }
  EXPECT_EQ(resistors, 5 + 36 * 4);
  const ComponentItem* r2 = PartNamed("R2", context.instanceCount - 1);  // "r2 8 0 1k" of the last NAND
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r2->nodes[1], 0);
  EXPECT_NE(NodeOf("X1.X2.X2.X9.8"), -1);
  EXPECT_TRUE(host.errorWindow.empty()) << LastError();

  // Numbering: only the R lines make parts here, so the nets a resistor
  // reaches are the 4 inner nodes of each NAND (5, 6, 7, 8), the supply 99
  // and the 5 output nets; nets that join only calls become ground.
  ASSERT_EQ(NumberAnalogDigitalNodes(context, false), 0);
  EXPECT_EQ(context.generatedNodes.digitalCount, 0);
  EXPECT_EQ(context.generatedNodes.analogCount, 36 * 4 + 1 + 5);
  const int firstNand = context.instanceCount - 36;  // calls expand level by level
  const ComponentItem* rbFirst = PartNamed("RB", firstNand);
  const ComponentItem* rbLast = PartNamed("RB", context.instanceCount - 1);
  const ComponentItem* r1Last = PartNamed("R1", context.instanceCount - 1);
  ASSERT_TRUE(rbFirst && rbLast && r1Last);
  // The supply reaches every NAND through four levels of pins.
  EXPECT_EQ(rbFirst->nodes[0], rbLast->nodes[0]);
  EXPECT_EQ(r1Last->nodes[0], rbLast->nodes[0]);
  EXPECT_NE(rbFirst->nodes[1], rbLast->nodes[1]);  // node 5 of two NANDs
  EXPECT_EQ(r2->nodes[1], 0);
  std::vector<bool> used(static_cast<std::size_t>(context.generatedNodes.analogCount) + 1);
  for (const ComponentItem* p : parts)
    for (int pin = 0; pin < p->nodeCount; ++pin) {
      const int node = p->nodes[pin];
      ASSERT_TRUE(node >= 0 && node <= context.generatedNodes.analogCount) << node;
      used[static_cast<std::size_t>(node)] = true;
    }
  EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);  // 1..N all taken
}

// A definition that puts a pin on its ground, or names one pin twice, ties
// the caller's nets.
TEST_F(SubcktReader, HeaderGroundAndRepeatedPinsTieTheCallersNets) {
  ASSERT_EQ(ProcessSpiceText(context,
                             "t\nX1 N1 N2 N3 N4 S\nR1 N1 Z 1\nR2 N2 Z 1\nR3 N3 Z 1\nR4 N4 Z 1\n"
                             ".SUBCKT S A A 0 B\nR9 A B 1\n.ENDS\n",
                             "d.cir"),
            0)
      << LastError();
  ASSERT_EQ(ExpandMacros(context, kExpandCalls | kExpandFinish, nullptr), 0) << LastError();
  const ComponentItem* r1 = PartNamed("R1", 1);
  const ComponentItem* r2 = PartNamed("R2", 1);
  const ComponentItem* r3 = PartNamed("R3", 1);
  const ComponentItem* r4 = PartNamed("R4", 1);
  const ComponentItem* r9 = PartNamed("R9", 2);
  ASSERT_TRUE(r1 && r2 && r3 && r4 && r9);
  EXPECT_EQ(r1->nodes[0], r2->nodes[0]);
  EXPECT_GT(r1->nodes[0], 0);
  EXPECT_EQ(r3->nodes[0], 0);
  EXPECT_EQ(r9->nodes[0], r1->nodes[0]);
  EXPECT_EQ(r9->nodes[1], r4->nodes[0]);
  EXPECT_EQ(context.generatedNodes.analogCount, 3);  // N1-N2, N4, Z
  // The numbered nodes are known by the deck's names (the first of a tied
  // pair names the net), as the output tables and expressions ask for them.
  EXPECT_STREQ(context.GetNodeNameByNumber(r1->nodes[0], 1, kNodeClassAnalog, true), "N1");
  EXPECT_STREQ(context.GetNodeNameByNumber(r4->nodes[0], 1, kNodeClassAnalog, true), "N4");
  EXPECT_EQ(context.FindNodeNumber("n2", 1, kNodeClassAnalog), r1->nodes[0]);
  EXPECT_EQ(context.FindNodeNumber("z", 1, kNodeClassAnalog), r1->nodes[1]);
}

// The status bar names each call as it is expanded, then the pass over the
// digital nodes and the numbering.
TEST_F(SubcktReader, ExpansionPromptsInTheStatusBar) {
  struct Shown : IRunHost {
    bool StatusBarShown() override { return true; }
  } shown;
  ASSERT_EQ(ProcessSpiceText(context, "t\nX1 A B AMP\n.SUBCKT AMP IN OUT\nR1 IN OUT 1\n.ENDS\n", "d.cir"), 0);
  status.prompts.clear();
  SetRunHost(&shown);
  const int result = ExpandMacros(context, kExpandCalls | kExpandFinish, nullptr);
  SetRunHost(nullptr);
  ASSERT_EQ(result, 0) << LastError();
  EXPECT_EQ(status.prompts,
            (std::vector<std::string>{"Expanding X1 (AMP)...", "Processing the digital and global nodes...",
                                      "Numbering the analog and digital nodes..."}));
}

TEST_F(SubcktReader, CallsThroughAnotherSubcircuitAreRefused) {
  ASSERT_EQ(ProcessSpiceText(
                context, "t\nX1 A P\n.SUBCKT P IN\nX2 IN Q\n.ENDS\n.SUBCKT Q IN\nX3 IN P\n.ENDS\n", "d.cir"),
            0);
  EXPECT_EQ(ExpandCalls(), kErrAlreadyReported);
  EXPECT_EQ(Errors("P contains a call of itself"), 1) << LastError();
  EXPECT_EQ(context.instanceCount, 2 + 3);  // the refused instance stays until the next reset
}

TEST_F(SubcktReader, FreedInstancesAndTiesAreMadeAgain) {
  ASSERT_EQ(ProcessSpiceText(context, "t\nX1 A B S\n.SUBCKT S P 0\nR1 P 0 1\n.ENDS\n", "d.cir"), 0);
  ASSERT_EQ(ExpandCalls(), 0) << LastError();
  EXPECT_EQ(context.instanceCount, 3);
  EXPECT_EQ(context.generatedNodes.ties.size(), 1u);  // B to ground
  FreeMacroInstances(context);
  EXPECT_EQ(context.instanceCount, 0);
  EXPECT_TRUE(context.generatedNodes.ties.empty());
  ASSERT_EQ(ExpandCalls(), 0) << LastError();
  EXPECT_EQ(context.instanceCount, 3);
  EXPECT_NE(PartNamed("R1", 2), nullptr);
}

TEST_F(SubcktReader, EscapeStopsTheExpansion) {
  doubles::ScriptedKeys keys;
  keys.keys = {27};
  Services::SetKeys(&keys);
  ASSERT_EQ(ProcessSpiceText(context, "t\nX1 A B AMP\n.SUBCKT AMP IN OUT\nR1 IN OUT 1\n.ENDS\n", "d.cir"), 0);
  EXPECT_EQ(ExpandCalls(), kErrUserStop);
  EXPECT_EQ(PartNamed("R1", 2), nullptr);
  Services::SetKeys(nullptr);
  EXPECT_EQ(ExpandCalls(), 0);
  EXPECT_NE(PartNamed("R1", 2), nullptr);
}

TEST_F(DocumentRun, WithoutAnOpenPageTheContextsOwnPageIsRead) {
  Services::SetPages(nullptr);
  ASSERT_EQ(context.SetSectionCount(1), 0);
  ASSERT_EQ(context.AddPage(0, kPageText, "Text", false), 0);
  context.GetPage(0, 0)->textWindow->SetText(
      "title\r\nX1 A B AMP\r\n.SUBCKT AMP IN OUT\r\nR1 IN OUT 1\r\n.ENDS\r\nR2 A 0 1\r\n.ENDS\r\n");
  EXPECT_EQ(Run(""), kErrAlreadyReported);  // the stray .ENDS
  EXPECT_TRUE(Contains(LastError(), "Page:")) << LastError();
  EXPECT_TRUE(Contains(LastError(), "Line:\t7")) << LastError();
  ASSERT_EQ(ExpandCalls(), 0) << LastError();
  EXPECT_NE(PartNamed("R1", 2), nullptr);
}

// The page's editor lends its text: the run reads it where it stands and
// keeps that one block (a deck of a million lines was held twice to the
// end of the run), and an edit made after the run leaves the text the run
// read as it was.
TEST_F(DocumentRun, TheContextsOwnPageIsReadWhereItStands) {
  Services::SetPages(nullptr);
  ASSERT_EQ(context.SetSectionCount(1), 0);
  ASSERT_EQ(context.AddPage(0, kPageText, "Text", false), 0);
  CTxtEdit* editor = context.GetPage(0, 0)->textWindow;
  const std::string deck = "title\r\nX1 A 0 AMP\r\n.SUBCKT AMP IN OUT\r\nR1 IN OUT 1\r\n.ENDS\r\n.OP\r\n";
  editor->SetText(deck);
  const std::shared_ptr<const std::string> lent = editor->SharedText();
  ASSERT_NE(lent, nullptr);
  ASSERT_EQ(Run(""), 0) << LastError();
  EXPECT_EQ(context.subcktReader.topLevelText, lent);
  ASSERT_EQ(ExpandCalls(), 0) << LastError();
  EXPECT_NE(PartNamed("R1", 2), nullptr);
  editor->SetText("title\r\n.OP\r\n");
  EXPECT_EQ(*context.subcktReader.topLevelText, deck);
  EXPECT_EQ(editor->GetText(), "title\r\n.OP\r\n");
}

TEST_F(DocumentRun, NoiseRowsOfAnACAnalysis) {
  struct Case {
    const char* group;
    const char* y;
    int kind;
    bool noise;
  } cases[] = {
      {"1", "ONOISE", 1, true},   {"1", "(INOISE)", 1, true}, {"2", "V(OUT)", 1, false},
      {"", "ONOISE", 1, false},   {"1", "ONOISE", 0, false},  {"1", "DB(INOISE)", 1, false},
      {"1", "onoise*2", 1, true}, {"1", "", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    documents.rows = {{c.group, c.y}};
    EXPECT_EQ(PlotRowsUseNoise(context, c.kind, 19601), c.noise);
  }
  // In the dialects that expand definitions the expression is expanded first.
  CDefineTable table;
  table.context = &context;
  context.definitions = &table;
  SourcePos place;
  place.placeKind = 2;
  place.macroInstance = 1;
  ASSERT_EQ(table.ReadDefinitionLine(".define NOISEOUT ONOISE", place, 3), 0);
  documents.rows = {{"1", "NOISEOUT"}};
  EXPECT_TRUE(PlotRowsUseNoise(context, 1, 19602));
  EXPECT_FALSE(PlotRowsUseNoise(context, 1, 19601));
  EXPECT_FALSE(PlotRowsUseNoise(context, 1, 19606));
  context.definitions = nullptr;
}

TEST_F(DocumentRun, InitialConditionGridText) {
  GridTextItem* text = AddStatementText(context, ".IC V(A)=1 V(B)=2");
  ASSERT_NE(text, nullptr);
  text->place.macroInstance = 1;
  EXPECT_EQ(ReadInitialConditionText(context, *text).value_or("?"), ".IC V(A)=1 V(B)=2");
  ASSERT_EQ(context.nodeConditions.statements.size(), 1u);
  EXPECT_STREQ(context.tokenLine.Token(0), ".IC");
}

}  // namespace
}  // namespace orvx
