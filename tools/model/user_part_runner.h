// User parts: graphs measured by simulating a test circuit. The runner opens
// the graph's circuit, binds its parameter slots and measurement conditions
// to the circuit, widens the analysis limits so the run covers the graph's
// data, runs the analysis with every candidate at once and compares the
// plotted curve with the data points. The circuit documents, their analyses
// and plots live above this layer: they are reached through the test-circuit
// host, whose headless default has no simulator and opens nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/file/circuit_file.h"
#include "core/commands/command_ids.h"
#include "engine/analysis/documents/import_targets.h"
#include "tools/model/fit_runner.h"

namespace orvx {

// Messages of user parts.
inline constexpr int kMsgConditionConflict = 7404;
inline constexpr int kMsgCurveNotFound = 7405;
inline constexpr int kMsgTemplateNotFound = 7407;
inline constexpr int kMsgNotTestCircuit = 7408;
// The model program holds the circuit document.
inline constexpr std::uint32_t kDocMarkModelProgram = 0x2000;
// The document was opened only for a tool (closed when released).
inline constexpr std::uint32_t kDocMarkOpenedForTool = 0x3;

// The analysis limits the model program widens around a run.
struct MdlAnalysisLimits {
  std::string transientRange;
  std::string acRange;
  int acMethod = 0;
  std::string dcFirstRange;
  int dcFirstMethod = 0;  // 1 linear, 2 logarithmic
  std::string dcSecondRange;
  int dcSecondMethod = 0;  // 3 a list of values
};

// One run of a curve: its points (x rising or falling) and, for a DC run
// with a second sweep, that sweep's value.
struct MdlCurveCase {
  std::vector<double> x, y;
  double sweepValue = 0;
};

// A curve the analysis plots.
struct MdlPlotCurve {
  std::string xExpr, yExpr;
  bool hidden = false;
  bool logX = false, logY = false;
  double extents[4] = {};  // x min, y min, x max, y max
  std::vector<MdlCurveCase> cases;
};

// The plot document of one analysis of a circuit.
struct MdlPlotDocument {
  bool ownedByModelProgram = false;
  bool singlePass = false;
  const MdlPart* part = nullptr;
  std::string secondSweep;  // DC: the second sweep variable, empty when none
  int casesPerVector = 1;
  std::vector<MdlPlotCurve> curves;
};

// A circuit document as the model program sees it.
struct MdlCircuitDocument {
  std::string path;
  int windowKind = 1;  // 1 a circuit window
  std::uint32_t marks = 0;
  bool hasPlot[3] = {};
  MdlPlotDocument plots[3];
  MdlAnalysisLimits limits;
  bool generated = false;
};

// What a user part's runs need of the simulator and the documents above.
class MdlTestCircuitHost {
 public:
  virtual ~MdlTestCircuitHost() = default;
  // The open document of the file, or null (nothing open).
  virtual MdlCircuitDocument* FindOpenDocument(const std::string& /*path*/) { return nullptr; }
  // Opens the file hidden as a circuit: 0 with the document, else a code
  // (kErrUnknownVersion: not a circuit). The default: no documents headless.
  virtual int OpenCircuitDocument(const std::string& /*path*/, MdlCircuitDocument** out) {
    *out = nullptr;
    return kErrUnknownVersion;
  }
  virtual void CloseDocument(MdlCircuitDocument* /*document*/) {}
  // Prepares an analysis (0 transient, 1 AC, 2 DC) and makes it the
  // current analysis target: 0 or a code.
  virtual int PrepareAnalysis(MdlCircuitDocument& /*document*/, int /*analysis*/) { return 15972; }
  // The DC sweep lists of the plot: 0 or a code.
  virtual int PrepareDCSweeps(MdlCircuitDocument& /*document*/) { return 0; }
  // Binds a reference against the circuit (its present value set): 0 or a
  // code.
  virtual int BindReference(MdlCircuitDocument& /*document*/, ParamRef& /*ref*/, bool /*report*/) {
    return 15972;
  }
  // Writes bound references' value texts into the circuit.
  virtual int ApplyReferences(MdlCircuitDocument& /*document*/, int /*analysis*/) { return 0; }
  // Runs the analysis with the slots' value texts; the plot's curves hold
  // the results: 0 or the run's code.
  virtual int RunAnalysis(MdlCircuitDocument& /*document*/, int /*analysis*/, const MdlPart& /*part*/,
                          const MdlGraph& /*graph*/) {
    return 15972;
  }
  // Whether a plotted curve measures the expressions (after the circuit's
  // definitions are expanded). The default compares the texts with blanks
  // and case ignored.
  virtual bool MatchesCurve(MdlCircuitDocument& document, const MdlPlotCurve& curve, const std::string& x,
                            const std::string& y);
  // Reads a file as the graph's data points against the analysis's plot
  // document (the curve's expression names the column): 0 or a code
  // (reported). Headless there is no plot document.
  virtual int ImportTargets(MdlCircuitDocument& /*document*/, int /*analysis*/, const std::string& /*file*/,
                            const std::string& /*expression*/, bool /*append*/, ImportTargetSink& /*sink*/) {
    return 15972;
  }
  // The main frame's dynamic AC/DC mode: running and its mode.
  virtual bool DynamicModeRunning(int* /*mode*/) { return false; }
  virtual void StopDynamicMode() {}
  virtual void StartDynamicMode(int /*command*/) {}
  // The simulation context of a bound test circuit: the parts, models and
  // symbols the reference editor offers. Headless there is none.
  virtual CThread* ReferenceContext(MdlCircuitDocument& /*document*/) { return nullptr; }
  // The main frame's counter raised while the model program drives a run.
  int modelProgramRuns = 0;
};

MdlTestCircuitHost& GetMdlTestCircuitHost();
// Non-owning; null restores the headless host.
void SetMdlTestCircuitHost(MdlTestCircuitHost* host);

// Linear interpolation of a run's curve at x: false outside the run.
bool CurveValueAt(const MdlCurveCase& run, double x, double* y);

// Clears the model program's mark on the circuit document.
void ClearAnalysisMarks(MdlCircuitDocument& document);

// Releases the targets and flags of every graph's condition references.
void ClearMeasurementBindings(MdlPart& part);
void ClearBindingErrors(MdlGraph& graph, int fieldCount);

// The slot's position among the graph's active slots (user parts: those
// fitted and not fixed; every slot for other parts), -1 when not active.
int ActiveSlotPosition(const MdlGraph& graph, int partType, int slot);

// Makes a new user part of the document from a template's part (found by
// its exact name in the template's model program file): 0, or 7407
// reported with the file and the name when either is missing.
// The template is entry `index` of the program's template list.
int LoadTemplatePart(CMDLDoc& document, int index);

class MdlUserPartRunner : public MdlFitRunner {
 public:
  explicit MdlUserPartRunner(CMDLDoc& document);

  int PrepareGraphRun(MdlPart& part, int graph, bool checkBindings) override;
  void EndUserRun(MdlPart& part) override;
  int UserPartError(const double* rows, int count, double* results) override;

  MdlCircuitDocument* OpenTestCircuit(const std::string& path);
  void ReleaseTestCircuit(MdlCircuitDocument* document);
  int BindGraphToCircuit(MdlCircuitDocument* document, MdlPart& part, int graph, bool report);
  int BindConditions(MdlCircuitDocument& document, MdlPart& part, bool report);
  const MdlPlotCurve* FindMeasuredCurve(MdlPart& part, int graph);
  // The curves an analysis (0 to 2) of an opened test circuit plots, its
  // run prepared first when it has a plot; null when it has none.
  const std::vector<MdlPlotCurve>* PlottedCurves(MdlCircuitDocument& document, int analysis);
  void SetUpAnalysisLimits();
  void RestoreAnalysisLimits();
  void ChooseMeasuredCurve();
  // The condition rows: labels and field texts of rows 0 to 2.
  void ShowConditionFields(std::string labels[3], std::string fields[3]) const;
  // The text a parameter field shows for a slot of the current graph; the
  // work vector position advances past each value shown. value (when
  // given) is the number shown, else 0.
  std::string SlotValueText(int slot, int* position, double* value = nullptr) const;
  // Removes slot i of the current graph: later slots move up, the work
  // vector closes the gap when the slot was fitted, and the shared index is
  // rebuilt.
  void DeleteParameterSlot(int slot);
  // Removes condition i of the current graph (the later ones move up).
  void DeleteMeasurementCondition(int index);
  // The reference editor's OK on slot i of the current graph, with the
  // edited reference's description and flags (0x10 fitted, 0x200 fixed).
  // `saved` holds the 20 slot values read before the editor opened (active
  // slots in order). Nothing changes when neither the description nor the
  // flags did: false. Otherwise the graph is bound again (its test circuit
  // gives the slot's starting value) and released. Called after the
  // editor's own binding was released.
  bool ApplySlotEdit(int slot, const std::string& description, std::uint32_t flags, const double* saved);
  // The editor's OK on condition i: a changed name is bound again with
  // reports and put back when the circuit refuses it; the condition's
  // value becomes the circuit's present value. False when nothing changed.
  bool ApplyConditionEdit(int index, const std::string& description);

  // The current analysis target (set by a prepared analysis).
  MdlCircuitDocument* target = nullptr;
  int targetAnalysis = -1;
  int limitNesting = 0;
  MdlAnalysisLimits savedLimits;
  bool dynamicStopped = false;
  int dynamicMode = 0;
  int lastRunCode = 0;
  std::string conditionFieldTexts[3];

 private:
  MdlPlotDocument* TargetPlot();
};

}  // namespace orvx
