// The status bar's and the error window's answers from the desktop: the
// mode pane follows the active window, its tool and the run; an error line
// opens its text window at the line.
#include "desktop/windows/frame/desktop_window_facts.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <string>

#include "catalog/analysis_kinds.h"
#include "circuit/circuit_services.h"
#include "core/commands/command_ids.h"
#include "core/files/document_files.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/source_names/source_names.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tests/view_fakes.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "shell/documents/document_windows.h"
#include "shell/documents/io_document.h"
#include "desktop/windows/documents/text_view.h"

namespace orvx {
namespace {

struct OpeningHost : IDocumentWindowHost {
  CMDIView* view = nullptr;
  std::string path;
  int kind = 0;
  CMDIView* Open(const std::string& p, int k) override {
    path = p;
    kind = k;
    return view;
  }
};

class DesktopWindowFactsTest : public QtAppTest {
 protected:
  void SetUp() override {
    CircuitServices::SetTextEdits(&editors);
    SetViewHost(&viewHost);
    Services::SetReportHost(&reports);
    SetDocumentWindowHost(&opener);
    ASSERT_TRUE(doc.OnNewDocument());
    Editor()->SetText("* deck\r\nR1 1 0 1k\r\nC1 1 0 1u\r\n.end\r\n");
    frame = new CTxtFrame;
    view = new CTxtView(&doc);
    frame->AttachView(view);
    doc.view = view;
    area.addSubWindow(frame);
    area.resize(500, 300);
    area.show();
    viewHost.area = &area;
    frame->show();
    DocListAdd(&GetOpenDocumentList(), &doc);  // the active window is an open document's
    opener.view = view;
  }
  void TearDown() override {
    DocListRemove(&GetOpenDocumentList(), &doc);
    doc.view = nullptr;
    delete frame;
    doc.OnCloseDocument();
    SetDocumentWindowHost(nullptr);
    SetViewHost(nullptr);
  }
  TextPageEditor* Editor() { return dynamic_cast<TextPageEditor*>(doc.TextPage(0, 0)->textWindow); }
  std::pair<std::int64_t, std::int64_t> Selection() {
    std::int64_t start = 0, end = 0;
    Editor()->GetSelection(&start, &end);
    return {start, end};
  }

  ScopedServicesReset services;
  ScopedCircuitServicesReset circuitServices;
  doubles::RecordingReportHost reports;
  TextPageEditorFactory editors;
  testing_views::FakeHost viewHost;
  OpeningHost opener;
  CTxtDoc doc;
  QMdiArea area;
  CTxtFrame* frame = nullptr;
  CTxtView* view = nullptr;
};

TEST_F(DesktopWindowFactsTest, ModePaneFollowsTheActiveWindowAndTheRun) {
  doc.tool = kCmdGraphic;
  ModePaneFacts facts = CurrentModePaneFacts();
  EXPECT_EQ(facts.activeKind, doc.kind);
  EXPECT_EQ(facts.toolCommand, kCmdGraphic);
  EXPECT_FALSE(facts.plotActive);
  EXPECT_FALSE(facts.runActive);
  EXPECT_EQ(ChooseModePane(facts).text, "Graphic");

  viewHost.running = true;
  EXPECT_TRUE(CurrentModePaneFacts().runActive);
  viewHost.paused = true;  // a paused run is not running
  EXPECT_FALSE(CurrentModePaneFacts().runActive);
  viewHost.dynamic = true;
  viewHost.probe = true;
  facts = CurrentModePaneFacts();
  EXPECT_TRUE(facts.dynamicDisplay);
  EXPECT_TRUE(facts.probeMode);
  // The dynamic display names a dynamic DC analysis (an operating point
  // run of a dialog) as such.
  EXPECT_FALSE(facts.dynamicDc);
  CurrentAnalysis().dynamicMode = kAnalysisDynamicDC;
  EXPECT_EQ(ChooseModePane(CurrentModePaneFacts()).text, "DC Operating point");
  CurrentAnalysis().dynamicMode = kAnalysisDynamicAC;
  EXPECT_FALSE(CurrentModePaneFacts().dynamicDc);
  CurrentAnalysis().dynamicMode = -1;
  // No current circuit or run: no thread count.
  EXPECT_EQ(CountRunningThreads(), -1);
}

TEST_F(DesktopWindowFactsTest, ErrorLineOpensItsTextWindowAtTheLine) {
  const std::string path = "/nowhere/deck.cir";
  const int source = AddSourceName(path.c_str());
  MessageLocation place;
  place.kind = 3;
  place.sourceIndex = source;
  place.documentKind = 2;
  place.line = 2;  // from 0: "C1 1 0 1u"
  GoToErrorLine(place);
  EXPECT_EQ(opener.path, path);
  EXPECT_EQ(opener.kind, kDocKindText);
  const std::string text = Editor()->GetText();
  const auto [start, end] = Selection();
  EXPECT_EQ(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)), "C1 1 0 1u");

  // A line past the text selects nothing new; a place without a source
  // opens nothing.
  EXPECT_FALSE(SelectEditorLine(*Editor(), 40));
  EXPECT_EQ(Selection(), std::make_pair(start, end));
  opener.path.clear();
  place.sourceIndex = -1;
  GoToErrorLine(place);
  EXPECT_TRUE(opener.path.empty());
}

}  // namespace
}  // namespace orvx
