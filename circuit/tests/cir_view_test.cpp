#include "circuit/cir_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "circuit/drawing_item.h"
#include "circuit/file/circuit_file.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/services/test_doubles.h"
#include "core/source_names/source_names.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;

// Records what the view asks of its window while it changes levels.
struct LevelHost : ICircuitViewHost {
  std::vector<std::string> calls;
  std::string title;
  std::map<const CircuitPage*, bool> editorShown;
  CCirThread* textContext = nullptr;
  std::string reloadedText;
  void CancelTracking() override { calls.push_back("cancel"); }
  void FocusView() override { calls.push_back("focus"); }
  void SetViewTitle(const std::string& t) override { title = t; }
  void ReloadPictures() override { calls.push_back("pictures"); }
  CCirThread* NewInstanceTextDocument(int, const char* name) override {
    calls.push_back(std::string("text document ") + name);
    return textContext;
  }
  bool ReloadInstanceText(int, std::string* text) override {
    *text = reloadedText;
    return true;
  }
  void ShowPageEditor(CircuitPage& page, bool show) override { editorShown[&page] = show; }
  void RebuildDefinitionListing() override { calls.push_back("listing"); }
  void LayoutPanes() override { calls.push_back("layout"); }
};

class ShowLevelTest : public CircuitTest {
 protected:
  void SetUp() override {
    strings_.texts = {{kErrPasswordRefused, "Wrong password for %s"}};
    Services::SetStrings(&strings_);
    Services::SetReportHost(&report_);
    Services::SetPages(&pages_);
    report_.mainWindow = true;
    doc_ = NewCircuit();
    doc_->title = "amp.cir";
    view_.circuit = &c();
    c().view = &view_;
    view_.host = &host_;
    // Every pane is in use, so the focus pane is the current one.
    for (bool& used : view_.paneInUse) used = true;
    c().OpenAllTextPageWindows();
  }
  void TearDown() override {
    c().view = nullptr;
    CircuitTest::TearDown();
  }
  CCirThread& c() { return doc_->circuit; }

  // A subcircuit instance with its Text and Info pages, from `source`.
  int Subcircuit(const char* name, const std::string& source) {
    const int instance = c().AddMacroInstance(kInstanceInitialPage, name, nullptr);
    EXPECT_GE(instance, 2);
    EXPECT_EQ(c().BuildMacroInstanceSections(instance, 0), 0);
    c().instances[instance].sourceIndex = AddSourceName(source.c_str());
    return instance;
  }
  CircuitPage& InstancePage(int instance, int page) {
    const MacroInstance& m = c().instances[instance];
    return m.sections[m.shownSection].pages[page];
  }

  doubles::MapStrings strings_;
  doubles::RecordingReportHost report_;
  doubles::MapPages pages_;
  testing_support::DocPtr doc_;
  CCirView view_{nullptr};
  LevelHost host_;
};

TEST_F(ShowLevelTest, ProtectedInstanceAsksForItsFilesPassword) {
  const int x1 = Subcircuit("X1", "locked.lib");
  SetSourceFlag(c().instances[x1].sourceIndex, 1);
  SetSourcePassword(c().instances[x1].sourceIndex, ScrambledText("secret"));
  struct Answer {
    int confirmed;
    const char* typed;
  } answer{0, ""};
  std::vector<std::string> asked;
  CircuitServices::Environment().promptFilePassword = [&](const char* file, std::string* password) {
    asked.push_back(file);
    *password = answer.typed;
    return answer.confirmed;
  };
  struct Case {
    int confirmed;
    const char* typed;
    bool shown;
    bool reported;
  } cases[] = {
      {0, "secret", false, false},  // cancelled: quietly refused, even with the right text
      {1, "wrong", false, true},
      {1, "", false, true},
      {1, "secret", true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    report_.dialogs.clear();
    answer = {k.confirmed, k.typed};
    EXPECT_EQ(view_.ShowLevel(x1, 1), k.shown);
    EXPECT_EQ(view_.level, k.shown ? x1 : 1);
    ASSERT_EQ(report_.dialogs.size(), k.reported ? 1u : 0u);
    if (k.reported) {
      EXPECT_NE(report_.dialogs[0].text.find("Wrong password for locked.lib"), std::string::npos);
    }
  }
  EXPECT_EQ(asked, std::vector<std::string>(std::size(cases), "locked.lib"));
  // Unlocked once, the instance opens again without a question.
  ASSERT_TRUE(view_.ShowLevel(1, 1));
  ASSERT_TRUE(view_.ShowLevel(x1, 1));
  EXPECT_EQ(asked.size(), std::size(cases));
}

TEST_F(ShowLevelTest, SubcircuitLevelGetsItsEditorsAndTheCircuitsHide) {
  const int x1 = Subcircuit("X1", "memory:nand");  // not a file on disk
  c().instances[x1].firstLine = 3;
  CCirDoc textDoc(kDocSpiceText);
  host_.textContext = &textDoc.circuit;
  host_.reloadedText = "* quad 2-input NAND gate\r\n.subckt nand a b y\r\n.ends\r\n";
  view_.currentPane = 2;
  CircuitPage& circuitText = c().sections[0].pages[c().FindTextPageIndex(0)];
  ASSERT_NE(circuitText.textWindow, nullptr);

  ASSERT_TRUE(view_.ShowLevel(x1, 0));
  EXPECT_EQ(host_.title, "amp.cir [X1] (memory:nand)");
  EXPECT_EQ(host_.calls.front(), "cancel");
  EXPECT_EQ(host_.calls.back(), "layout");
  for (const char* step : {"focus", "pictures", "text document memory:nand", "listing"})
    EXPECT_NE(std::find(host_.calls.begin(), host_.calls.end(), step), host_.calls.end()) << step;
  EXPECT_EQ(c().instances[x1].textContext, &textDoc.circuit);
  EXPECT_EQ(view_.currentPane, 0);  // a subcircuit shows in pane 0
  CircuitPage& text = InstancePage(x1, 0);
  CircuitPage& info = InstancePage(x1, 1);
  ASSERT_NE(text.textWindow, nullptr);
  ASSERT_NE(info.textWindow, nullptr);
  EXPECT_TRUE(text.textWindow->IsCreated());
  EXPECT_EQ(text.textWindow->GetText(), host_.reloadedText);
  EXPECT_EQ(text.textWindow->FirstVisibleLine(), 3);
  EXPECT_TRUE(host_.editorShown[&text]);
  EXPECT_TRUE(host_.editorShown[&info]);
  EXPECT_FALSE(host_.editorShown[&circuitText]);

  // Back at the top: the instance's editors go, the circuit's show again;
  // the instance keeps its text document.
  host_.calls.clear();
  ASSERT_TRUE(view_.ShowLevel(1, 1));
  EXPECT_EQ(host_.title, "amp.cir");
  EXPECT_FALSE(text.textWindow->IsCreated());
  EXPECT_FALSE(host_.editorShown[&text]);
  EXPECT_TRUE(host_.editorShown[&circuitText]);
  EXPECT_EQ(std::find(host_.calls.begin(), host_.calls.end(), "pictures"), host_.calls.end());
  // The same level again, a negative one and a missing one change nothing.
  host_.calls.clear();
  EXPECT_FALSE(view_.ShowLevel(1, 0));
  EXPECT_FALSE(view_.ShowLevel(-1, 0));
  EXPECT_FALSE(view_.ShowLevel(c().instanceCount, 0));
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(ShowLevelTest, SubcircuitFromAFileShowsItsOpenDocumentsText) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "orvx_show_level_nand.lib";
  std::FILE* out = std::fopen(file.string().c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fputs(".subckt nand a b y\n.ends\n", out);
  std::fclose(out);
  const int open = Subcircuit("X1", file.string());
  const int closed = Subcircuit("X2", file.string());
  pages_.pages[file.string()] = "edited, not saved";
  ASSERT_TRUE(view_.ShowLevel(open, 1));
  EXPECT_EQ(InstancePage(open, 0).textWindow->GetText(), "edited, not saved");
  pages_.pages.clear();
  host_.reloadedText = ".subckt nand a b y\n.ends\n";
  ASSERT_TRUE(view_.ShowLevel(closed, 1));
  // No document holds the file: its text is read again.
  EXPECT_EQ(InstancePage(closed, 0).textWindow->GetText(), ".subckt nand a b y\n.ends\n");
  // A file on disk gets no text document of its own.
  EXPECT_EQ(c().instances[closed].textContext, nullptr);
  EXPECT_EQ(std::count_if(host_.calls.begin(), host_.calls.end(),
                          [](const std::string& s) { return s.rfind("text document", 0) == 0; }),
            0);
  std::filesystem::remove(file);
}

TEST_F(ShowLevelTest, RepairsTheRememberedPagesOfTheFocusSection) {
  const int x1 = Subcircuit("X1", "memory:x1");
  ASSERT_TRUE(view_.ShowLevel(x1, 1));
  CircuitSection& main = c().sections[0];
  main.textPage = 99;
  main.schematicPage = -4;
  ASSERT_TRUE(view_.ShowLevel(1, 1));
  EXPECT_EQ(main.textPage, c().FindTextPageIndex(0));
  EXPECT_EQ(main.schematicPage, c().FindFirstSchematicPage(0));
}

// While a run is on, its macro instances live in the run's context: the
// window borrows that table while it shows one of them and gives it back at
// the top level, when the run clears what it generated, or when the run's
// context goes.
TEST_F(ShowLevelTest, ARunsLevelsAreBorrowedAndGivenBack) {
  MacroInstance* const own = c().instances;
  const int ownCount = c().instanceCount;
  auto run = std::make_unique<CCirThread>();
  const int x1 = run->AddMacroInstance(kInstanceCircuitTextDefaults, "X1", nullptr);
  const int x2 = run->AddMacroInstance(kInstanceCircuitTextDefaults, "X1.X2", nullptr);
  ASSERT_GE(x1, 2);
  ASSERT_EQ(run->BuildMacroInstanceSections(x1, 0), 0);
  ASSERT_EQ(run->BuildMacroInstanceSections(x2, 0), 0);
  ComponentItem* outer = run->NewComponent();
  ComponentItem* inner = run->NewComponent();
  outer->place.macroInstance = 1;
  inner->place.macroInstance = x1;
  run->instances[x1].owner = outer;
  run->instances[x2].owner = inner;
  EXPECT_EQ(FindInstanceOwnedBy(*run, inner), x2);
  EXPECT_EQ(FindInstanceOwnedBy(*run, nullptr), 0);
  EXPECT_EQ(FindInstanceOwnedBy(c(), inner), 0);

  ASSERT_TRUE(view_.ShowSourceLevel(run.get(), x2));
  EXPECT_EQ(view_.level, x2);
  EXPECT_EQ(view_.LevelSource(), run.get());
  EXPECT_EQ(c().instances, run->instances);
  EXPECT_NE(host_.title.find("[X1.X2]"), std::string::npos) << host_.title;
  // Up a level: the part's own level, then the top, where the table goes back.
  EXPECT_EQ(view_.ParentLevel(), x1);
  ASSERT_TRUE(view_.ShowSourceLevel(run.get(), view_.ParentLevel()));
  EXPECT_EQ(view_.ParentLevel(), 1);
  ASSERT_TRUE(view_.ShowSourceLevel(run.get(), view_.ParentLevel()));
  EXPECT_EQ(view_.level, 1);
  EXPECT_EQ(view_.ParentLevel(), 0);
  EXPECT_EQ(view_.LevelSource(), nullptr);
  EXPECT_EQ(c().instances, own);
  EXPECT_EQ(c().instanceCount, ownCount);
  EXPECT_EQ(host_.title, "amp.cir");

  // A level the run does not have lends nothing.
  EXPECT_FALSE(view_.ShowSourceLevel(run.get(), run->instanceCount));
  EXPECT_EQ(view_.LevelSource(), nullptr);
  EXPECT_EQ(c().instances, own);

  // The run clearing its instances takes the window back to the top.
  ASSERT_TRUE(view_.ShowSourceLevel(run.get(), x1));
  ReleaseLentLevels(*run);
  EXPECT_EQ(view_.level, 1);
  EXPECT_EQ(view_.LevelSource(), nullptr);
  EXPECT_EQ(c().instances, own);
  EXPECT_EQ(host_.title, "amp.cir");

  // So does the run's context going while a level is shown.
  ASSERT_TRUE(view_.ShowSourceLevel(run.get(), x2));
  run.reset();
  EXPECT_EQ(view_.level, 1);
  EXPECT_EQ(c().instances, own);
  EXPECT_EQ(c().instanceCount, ownCount);
}

}  // namespace
}  // namespace orvx
