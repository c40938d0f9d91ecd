/*
 * Builds a circuit's analysis and result windows into one flat list of labels and numbers, then
 * picks entries from that list. The circuit holds bare pointers to documents on the test's stack.
 * One list, built with transient as the current analysis, serves both the label and the selection
 * checks.
 */
#include "desktop/windows/analysis/live_plot_pictures.h"

#include <gtest/gtest.h>

#include "catalog/analysis_kinds.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"

namespace orvx {
namespace {

// A result window of the kind and list, numbered and titled.
struct Window {
  CG2DDoc doc;
  Window(int analysis, int number, const char* title) : doc(analysis, kPlotNoPerformanceTexts) {
    doc.windowNumber = number;
    doc.title = title;
  }
};

TEST(LiveWindowList, ListsEachAnalysisMainWindowThenItsResultWindows) {
  CCTDoc circuit{2};
  Window transient(kAnalysisTransient, 1, "Transient Analysis"), ac(kAnalysisAC, 2, "AC Analysis");
  circuit.analysisDocs[kAnalysisTransient] = &transient.doc;
  circuit.analysisDocs[kAnalysisAC] = &ac.doc;
  // The label takes the title up to its colon, trimmed: " Surface : of v(out)" gives Surface and
  // "Rise:x" gives Rise. A colon in first place cuts nothing, so ":whole" ends up as
  // Fourier::whole.
  Window surface(kAnalysisTransient, 7, " Surface : of v(out)"), perf(kAnalysisAC, 8, "Rise:x"),
      histogram(kAnalysisAC, 9, "Gain"), fourier(kAnalysisTransient, 10, ":whole");
  circuit.resultDocs[kAnalysisTransient][0].push_back(&surface.doc);  // 3D plots
  circuit.resultDocs[kAnalysisAC][1].push_back(&histogram.doc);       // Monte Carlo
  circuit.resultDocs[kAnalysisAC][2].push_back(&perf.doc);            // performance
  circuit.resultDocs[kAnalysisTransient][3].push_back(&fourier.doc);  // Fourier

  const std::vector<LiveWindowEntry> list = LiveWindowList(circuit, kAnalysisTransient);
  std::vector<std::string> texts;
  for (const LiveWindowEntry& e : list) texts.push_back(e.text);
  // Performance precedes Monte Carlo within AC, although its list index, 2, is the higher.
  EXPECT_EQ(texts, (std::vector<std::string>{"Transient Analysis", "Transient Graph3D:Surface",
                                             "Transient Fourier::whole", "AC Analysis", "AC Performance:Rise",
                                             "AC Monte Carlo:Gain"}));
  EXPECT_EQ(list[1].windowNumber, 7);
  EXPECT_EQ(list[4].windowNumber, 8);
  // The performance prefix follows a current distortion analysis.
  EXPECT_EQ(LiveWindowList(circuit, kAnalysisHmDistortion)[4].text, "AC Harmonic Distortion Plot:Rise");
  EXPECT_EQ(LiveWindowList(circuit, kAnalysisImDistortion)[4].text,
            "AC Intermodulation Distortion Plot:Rise");

  // Selected by number first, else by name ignoring case.
  EXPECT_EQ(LiveWindowSelection(list, 9, "Transient Analysis"), 5);
  EXPECT_EQ(LiveWindowSelection(list, 0, "ac analysis"), 3);
  EXPECT_EQ(LiveWindowSelection(list, 0, ""), -1);
  // Locals are destroyed in reverse order, the windows before circuit, so their addresses are
  // dropped first.
  for (auto& kind : circuit.analysisDocs) kind = nullptr;
  for (auto& lists : circuit.resultDocs)
    for (auto& docs : lists) docs.clear();
}

}  // namespace
}  // namespace orvx
