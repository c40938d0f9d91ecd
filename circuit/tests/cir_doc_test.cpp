/*
 * Checks the state a new circuit document starts in and what DocumentChanged does after an edit.
 * The table of cases sets flags on one document, reports one change for each case and compares the
 * refresh hints that reach a recording view host. Those hints pass from the document through its
 * circuit's view to the host, so all three must be linked first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "circuit/cir_view.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/commands/command_ids.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;

class RefreshRecorder : public ICircuitViewHost {
 public:
  std::vector<int> hints;
  void RefreshView(int h) override { hints.push_back(h); }
};

class CircuitDocumentTest : public CircuitTest {};

TEST_F(CircuitDocumentTest, NewCircuitStartsWithTheDocumentDefaults) {
  auto doc = NewCircuit();
  EXPECT_EQ(doc->fileVersion, 0xb0001u);
  EXPECT_EQ(doc->fileSettings.layout.shareScales, 1);
  EXPECT_DOUBLE_EQ(doc->zoom, 1.0);
  EXPECT_EQ(doc->fileSettings.layout.gridType, kCmdGridNone);
  EXPECT_EQ(doc->fileSettings.show[8], 1);  // component texts
  EXPECT_EQ(doc->fileSettings.show[9], 1);  // grid texts
  for (std::int64_t marker : doc->markerPositions) EXPECT_EQ(marker, -1);
  EXPECT_EQ(doc->tool, kCmdComponent);
  testing_support::DocPtr text(NewSpiceTextDocument());
  EXPECT_NE(text->tool, kCmdComponent);
}

TEST_F(CircuitDocumentTest, AnEditDropsRunValuesAndRefreshesTheRunDisplay) {
  auto doc = NewCircuit();
  CCirView view(&doc->circuit);
  RefreshRecorder host;
  view.host = &host;
  doc->circuit.view = &view;
  struct Case {
    const char* name;
    int firstFlag, thirdFlag, tracking, runDisplay;
    bool running;
    // The second hint is the first with one more bit: 56 + 16384 = 16440, sent while tracking is
    // 1.
    std::vector<int> hints;
    bool cleared;
  } cases[] = {
      {"node values shown, idle mouse", 1, 0, 0, 2, false, {56}, true},
      {"third flag, mouse operation under way", 0, 1, 1, 3, false, {16440}, true},
      {"right-button drag repaints itself", 1, 0, 2, 2, false, {}, true},
      {"no run display on", 1, 0, 0, 0, false, {}, true},
      {"no values shown", 0, 0, 0, 2, false, {}, false},
      {"during a run the values stay", 1, 0, 0, 2, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.hints.clear();
    doc->modified = false;
    doc->circuit.renumberFlag = 0;
    doc->runValuesShown[0] = c.firstFlag;
    // This middle flag is the probe: it starts at 1 and reads 0 if the values were dropped. Alone
    // it does not count as values shown, as the case with both other flags at 0 proves.
    doc->runValuesShown[1] = 1;
    doc->runValuesShown[2] = c.thirdFlag;
    doc->tracking = c.tracking;
    // At most one run display is on; 0 turns all four off.
    for (int i = 1; i <= 4; ++i) doc->fileSettings.show[i] = i == c.runDisplay;
    CircuitServices::Environment().analysisRunning = c.running;
    doc->DocumentChanged();
    EXPECT_TRUE(doc->modified);
    EXPECT_EQ(doc->circuit.renumberFlag, 1);
    EXPECT_EQ(host.hints, c.hints);
    EXPECT_EQ(doc->runValuesShown[1] == 0, c.cleared);
  }
  // The view and its host are locals that go before the document does, so the pointer must not
  // outlive them.
  doc->circuit.view = nullptr;
}

}  // namespace
}  // namespace orvx
