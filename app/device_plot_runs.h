// A device plot's test circuit run without a window: the set-up's deck
// opened through the program's batch host, its analysis (DC, AC or
// transient, as the set-up's kind) started, the
// set-up's limits and rows written into the analysis's plot document and
// run, and the plotted curves read back, one point list per branch (a
// second sweep gives one branch per value).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plots/device_plot/device_plot_setup.h"

namespace orvx {

class CCirDoc;
class ProgramBatchHost;
struct ComponentItem;
struct GridTextItem;
struct WireItem;

// The building routines of the test circuit "AttPlot" (a schematic page):
// coordinates are grid steps, stored in drawing units (times 8).
// AddTestPart finds the component by name (else by the type the name
// stands for), gives it the type's default attributes and, when given,
// PART and the value (in the type's value attribute); null when the
// component is not in the libraries.
ComponentItem* AddTestPart(CCirDoc& circuit, const std::string& component, const std::string& part,
                           const std::string& value, int x, int y, int rotation);
ComponentItem* AddTestGround(CCirDoc& circuit, int x, int y, int rotation);
GridTextItem* AddTestText(CCirDoc& circuit, const std::string& text, int x, int y);
WireItem* AddTestWire(CCirDoc& circuit, int x1, int y1, int x2, int y2);
// Whether AddTestPart finds the component.
bool DevicePlotComponentKnown(const std::string& component);
// The set-up's test circuit as a schematic titled "AttPlot": each part on
// a column of its own, its pins joined by node names written on them
// ("0" a ground), the set-up's statement grid texts beside, its text page
// on the Text page. Null (and *code) when a part cannot be made.
CCirDoc* BuildDevicePlotCircuit(const DevicePlotSetup& setup, int* code);

// 0, or the code of the step that failed (the deck could not be made or
// read, the analysis could not be prepared or run). With `kept`, a run
// that gave its document leaves the test circuit open in *kept (closed
// when the last reference goes); without, the circuit closes at once.
// With `documents`, the run plots into the frame's document of its kind
// (moved into the test circuit for the run and out before it closes).
int RunDevicePlotDeck(ProgramBatchHost& host, const std::string& folder, const DevicePlotSetup& setup,
                      std::vector<DevicePlotCurve>* curves, std::shared_ptr<DevicePlotKept>* kept = nullptr,
                      DevicePlotDocuments* documents = nullptr);
// The plotted curves of a plot document, one point list per branch, read
// through the thread's columns.
std::vector<DevicePlotCurve> DevicePlotCurvesOf(CAPDoc& document, CThread* context);

// The folder of this program's test circuits: a fresh private one inside
// the temporary folder, made on first use, so that two programs plotting at
// once never read each other's test circuit; "" when none can be made.
// RemoveDevicePlotFolder deletes it with what the runs left there.
std::string DevicePlotFolder();
void RemoveDevicePlotFolder();

}  // namespace orvx
