// Probing by clicking into SPICE text, and showing the place of the first
// error: which lines may be probed, what a click probes (the clicked word
// with the statement's first token as the part, a blank taken and nothing
// probed, a .MEASURE statement replaced by its measurement text), and the
// error place of a part (its page shown, the part alone selected) or of a
// text line (the whole statement selected; an offset scrolled to).
#include "engine/analysis/documents/probe_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/documents/error_place.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// A circuit document whose view shows a chosen macro level.
class LevelDoc : public CCTDoc {
 public:
  LevelDoc() : CCTDoc(1) {}
  int ShownMacroLevel() const override { return level; }
  int level = 1;
};

const char* const kText =
    "* probe test\n"          // 0
    ".SPICE\n"                // 1
    "R1 in  mid 1k\n"         // 2
    "* a comment inside\n"    // 3
    "+ out 2k\n"              // 4
    ".SUBCKT AMP 1 2\n"       // 5
    "R9 1 2 1k\n"             // 6
    ".ENDS\n"                 // 7
    ".MEAS TRAN m1 AVG V(out)\n"  // 8
    ".ENDSPICE\n"             // 9
    "V1 in 0 1\n"             // 10
    ".TRAN 1m\n";             // 11

class ProbeText : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host);
    zero = GetDocThread(&doc);
    ASSERT_NE(zero, nullptr);
    ASSERT_EQ(zero->SetSectionCount(1), 0);
    ASSERT_EQ(zero->SetPageCount(0, 2), 0);
    zero->sections[0].Type = kSectionMain;
    ASSERT_EQ(zero->sections[0].pages[0].SetType(zero->documentKind, kPageSchematic, "Main"), 0);
    ASSERT_EQ(zero->sections[0].pages[1].SetType(zero->documentKind, kPageText, "Text"), 0);
    CCirThread::SetPageText(zero->sections[0].pages[1], kText);
    plot.probeMode = 1;
    CurrentAnalysis().plotDocument = &plot;
    probes.clear();
    ProbeHooks().caret = [](CCTDoc&, int, int, int* line, int* column) {
      *line = caretLine;
      *column = caretColumn;
      return true;
    };
    ProbeHooks().addProbe = [](CG2DDoc&, const std::string& head, const std::string& word, int isHead, int,
                               const std::string& statement) { probes.push_back({head, word, isHead, statement}); };
    ProbeHooks().measurementText = [](CCTDoc&, const std::string& statement) { return "MEASURED " + statement; };
  }
  void TearDown() override {
    ProbeHooks() = ProbeTextHooks{};
    CurrentAnalysis() = CurrentAnalysisState{};
    Services::SetReportHost(nullptr);
  }
  int Click(int line, int column) {
    caretLine = line;
    caretColumn = column;
    return ProbeSpiceText(&doc, 0, 0, 1);
  }
  struct Probe {
    std::string head, word;
    int isHead;
    std::string statement;
  };
  static inline std::vector<Probe> probes;
  static inline int caretLine = 0, caretColumn = 0;
  doubles::RecordingReportHost host;
  LevelDoc doc;
  CThread* zero = nullptr;
  CG2DDoc plot{0};
};

TEST_F(ProbeText, ProbeableLines) {
  struct Case {
    int line, allowDots, expected;
  } cases[] = {
      {0, 1, 0},  {2, 0, 1}, {3, 0, 1}, {4, 0, 1}, {6, 0, 0}, {8, 0, 1},
      {10, 0, 0}, {11, 0, 0}, {11, 1, 1}, {40, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(doc.IsProbeableLine(0, 1, c.line, c.allowDots, nullptr), c.expected) << c.line;
  std::string text;
  EXPECT_EQ(doc.IsProbeableLine(0, 1, 4, 0, &text), 1);
  EXPECT_EQ(text, "R1 in  mid 1k  out 2k");
  EXPECT_EQ(doc.IsProbeableLine(0, 0, 1, 1, nullptr), 0) << "a schematic page";

  // Shown as the SPICE instance of AMP: only the subcircuit's own lines.
  ASSERT_EQ(zero->AddMacroInstance(kInstanceInitialPage, "amp", nullptr), 2);
  doc.level = 2;
  EXPECT_EQ(doc.IsProbeableLine(0, 1, 6, 0, nullptr), 1);
  EXPECT_EQ(doc.IsProbeableLine(0, 1, 2, 0, nullptr), 0);
}

TEST_F(ProbeText, AClickProbesTheWordWithTheStatementsPart) {
  // The second line of a continued statement: its first token is the part.
  EXPECT_EQ(Click(4, 3), 1);
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0].head, "R1");
  EXPECT_EQ(probes[0].word, "out");
  EXPECT_EQ(probes[0].isHead, 0);
  EXPECT_EQ(probes[0].statement, "R1 in  mid 1k  out 2k");
  // Just after a word takes that word; the part's own name probes the part.
  EXPECT_EQ(Click(2, 2), 1);
  EXPECT_EQ(probes.back().word, "R1");
  EXPECT_EQ(probes.back().isHead, 1);
  // A blank between blanks is taken and probes nothing.
  EXPECT_EQ(Click(2, 6), 1);
  EXPECT_EQ(probes.size(), 2u);
  // A measurement statement hands over its measurement text.
  EXPECT_EQ(Click(8, 20), 1);
  EXPECT_EQ(probes.back().word, "V(out)");
  EXPECT_EQ(probes.back().statement, "MEASURED .MEAS TRAN m1 AVG V(out)");
  // Outside the .SPICE block, while a run goes, or without probe mode the
  // editor keeps the click.
  EXPECT_EQ(Click(10, 1), 0);
  RunFlags().runActive = 1;
  EXPECT_EQ(Click(2, 0), 0);
  RunFlags().runActive = 0;
  plot.probeMode = 0;
  EXPECT_EQ(Click(2, 0), 0);
  EXPECT_EQ(probes.size(), 3u);
}

const void* partForHook = nullptr;
CCTDoc* docForHook = nullptr;

// The window side of the error place, recorded.
class RecordingWindows : public IErrorPlaceWindows {
 public:
  void ShowItem(CCTDoc&, int section, int page, const void* item, bool) override {
    shown.push_back({section, page});
    shownItem = item;
  }
  void SelectTextPage(CCTDoc&, int section, int page) override { shown.push_back({section, page}); }
  void SelectTextLines(CCTDoc&, int first, int last) override { lines = {first, last}; }
  void ScrollText(CCTDoc&, int firstLine, std::int64_t caret) override { scroll = {firstLine, static_cast<int>(caret)}; }
  std::vector<std::pair<int, int>> shown;
  const void* shownItem = nullptr;
  std::pair<int, int> lines{-1, -1}, scroll{-1, -1};
};

TEST_F(ProbeText, TheErrorPlaceOfAPartOrALineIsShown) {
  RecordingWindows windows;
  SetErrorPlaceWindows(&windows);
  DocListAdd(&GetOpenDocumentList(), &doc);
  ComponentItem* other = zero->NewComponent();
  ComponentItem* part = zero->NewComponent();
  other->style.flags |= kStyleSelected;
  part->place.section = 0;
  part->place.page = 0;

  // A failed start whose first error names the part: its page is shown
  // and the part alone is selected.
  doc.view = reinterpret_cast<CMDIView*>(0x1000);
  doc.analysisDocs[0] = new CG2DDoc(0);
  LifecycleHooks().generate = [](CThread&, int, int) {
    ErrorPlace& place = ErrorPlace::Current();
    place.kind = kErrorPlaceItem;
    place.item = partForHook;
    place.document = docForHook;
    return 10401;
  };
  partForHook = part;
  docForHook = &doc;
  EXPECT_EQ(doc.RunAnalysis(kAnalysisTransient, 0), 10401);
  ASSERT_EQ(windows.shown.size(), 1u);
  EXPECT_EQ(windows.shownItem, part);
  EXPECT_TRUE(part->style.flags & kStyleSelected);
  EXPECT_FALSE(other->style.flags & kStyleSelected);
  EXPECT_FALSE(ErrorPlace::Current().Filled()) << "a shown place is cleared";

  // A text line: the whole statement it belongs to is selected.
  ErrorPlace& place = ErrorPlace::Current();
  place.kind = kErrorPlaceText;
  place.document = &doc;
  place.section = 0;
  place.page = 1;
  place.position = 4;
  place.Show();
  EXPECT_EQ(windows.shown.back(), (std::pair<int, int>{0, 1}));
  EXPECT_EQ(windows.lines, (std::pair<int, int>{2, 4}));
  // An offset: six lines above its line stay in view.
  const int offset = static_cast<int>(std::string(kText).find("V1 in"));
  place.kind = kErrorPlaceText;
  place.document = &doc;
  place.page = 1;
  place.offsetFlag = 1;
  place.position = offset;
  place.Show();
  EXPECT_EQ(windows.scroll, (std::pair<int, int>{4, offset}));

  LifecycleHooks() = RunLifecycleHooks{};
  delete doc.analysisDocs[0];
  doc.analysisDocs[0] = nullptr;
  SetErrorPlaceWindows(nullptr);
  doc.view = nullptr;
  DocListRemove(&GetOpenDocumentList(), &doc);
}

}  // namespace
}  // namespace orvx
