// The characteristic plots of the attribute dialog, headless: for the edited
// part's family and the chosen plot kind, the small test circuit around a
// copy of the part, the analysis limits, sweep methods, options and plot rows
// that make its curves (a diode's I-V, a transistor's output family, a
// source's waveform). The plot frame builds the test circuit from the parts
// listed and runs it; FixtureNetlist prints the same circuit as netlist
// lines. Also: the time span that shows a source's waveform, the limits
// dialog's edits by analysis kind, and where a plot dialog goes beside its
// parent.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/profile/value_records.h"

namespace orvx {

class CThread;
class CDoc;
class CAPDoc;

class CAnalysisLimitsDoc;

// Analysis kinds of the plot documents.
inline constexpr int kDevicePlotTransient = 0, kDevicePlotAC = 1, kDevicePlotDC = 2;
// Messages: no model text for a family with a model; a minus sign in the
// diode's forward range.
inline constexpr int kMsgDevicePlotNoModel = 14061, kMsgDiodeForwardMinus = 5490;

// What a set-up reads of the edited part and its circuit.
struct DevicePlotPart {
  int componentType = 0;
  std::string part;       // PART name
  std::string value;      // VALUE with definitions substituted
  std::string modelName;  // the model shown in the dialog
  std::string modelText;  // the model statement built from the grid; empty: none
  std::string levelText;  // the model's first parameter (MOSFET LEVEL)
  // The compiled diode model (reverse plot).
  double bv = 0, rs = 0, ibv = 0;
  int outputCount = 1;         // digital sources: one row per output
  double sourceTimeRange = 0;  // SourceTimeRange of the test source
  bool sourceFileFailed = false;  // a user or WAV source's file could not be read
  double pulsePeriod = 0;      // a pulse model's P5
  double sineFrequency = 0;    // a sine model's F
  std::string circuitTRange, circuitTStep;  // the edited circuit's transient limits
  bool circuitOperPoint = false;            // its transient run starts at the operating point
  int viewWidthPx = 0;                      // the plot view's client width
  // The part's own component definition and its attributes as
  // CopyPartAttributes gives them (by attribute name, definitions
  // substituted): what a family without a netlist line copies onto its test
  // part.
  std::string definitionName;
  std::vector<std::pair<std::string, std::string>> copiedAttributes;
  // CopyCircuitDefines: the circuit's definitions as ".define NAME TEXT"
  // lines, so the test part sees the symbols the real one does.
  std::vector<std::string> circuitDefines;
};

// A part of the test circuit: its component, PART, value and the nodes its
// pins meet, in pin order ("0" is ground).
struct DevicePlotTestPart {
  std::string component, part, value;
  std::vector<std::string> nodes;
  bool isDevice = false;  // the copy of the edited part
  // The model a semiconductor names (its netlist line gives it before the
  // value's area or geometry); empty for parts without one.
  std::string model;
  // Attributes set on the test part after its value (copied ones, or such
  // as a core's INDUCTORS), by attribute name.
  std::vector<std::pair<std::string, std::string>> attributes;
};

struct DevicePlotRowSpec {
  std::string xExp, yExp, xRng, yRng;
  bool linearX = false, linearY = false;
  int style = 0, group = 1;
};

struct DevicePlotSetup {
  int analysisKind = -1;  // -1: no plot for the type
  bool needsModel = false;
  bool resetRunMarkers = false;
  bool lockRangeEdits = false;  // the limits dialog disables its first two edits
  std::vector<DevicePlotTestPart> parts;
  std::vector<std::string> gridTexts;
  std::string textPage;  // the test circuit's text page
  // The edited circuit's definitions, read by the test circuit before its parts.
  std::vector<std::string> defineLines;
  // Limit texts by field name (written when fresh, and the fields a set-up
  // writes on every build).
  std::vector<std::pair<std::string, std::string>> limits;
  int sweep1 = -1, sweep2 = -1, acSweep = -1;  // -1 left as it is
  std::vector<std::pair<std::string, bool>> options;  // OperPoint, XAxisGrids, YAxisGrids, DataPoints
  std::string titleSuffix;
  std::vector<DevicePlotRowSpec> rows;
  int message = 0;  // reported before the run (5490)
  // Built for a plot slot that wanted its default limits: the plot
  // document's own limit texts are cleared before the set-up's go in.
  bool fresh = true;
  bool noRun = false;  // the empty test circuit is run (no model text)
};

// The plot list of the attribute dialog for a component type (first entry
// the default); empty: the type has no plot.
std::vector<std::string> DevicePlotKinds(int componentType);
// The set-up of the type for plot kind `kind`. `fresh`: the plot slot wants
// its default limits. `shownI1Range`: the diode's current forward range when
// not fresh (a minus sign is refused: 5490 and the signs removed).
DevicePlotSetup BuildDevicePlotSetup(const DevicePlotPart& part, int kind, bool fresh,
                                     const std::string& shownI1Range = "");
// The test circuit can be built as a schematic page: every part names a
// component and a copied part has its attributes. The desktop checks that
// the components are in its libraries (set at start-up; none: any name).
bool DevicePlotSchematicBuildable(const DevicePlotSetup& setup);
void SetDevicePlotComponentCheck(std::function<bool(const std::string& component)> check);
// Plot can act for the kind: its test circuit makes a deck or a schematic
// page, or the part lacks the model text its family needs (the plot then
// says so and is cleared).
bool DevicePlotCanRun(const DevicePlotPart& part, int kind);
// The test circuit as netlist lines (one part a line: PART, nodes, value),
// then the grid and text-page texts; the limits, sweeps and rows after.
std::string FixtureNetlist(const DevicePlotSetup& setup);
std::string DescribeDevicePlotSetup(const DevicePlotSetup& setup);
// The test circuit of a DC set-up as a SPICE deck: the fixture's parts as
// element lines, the model statement, a .DC over the limits' first (and
// second) sweep, read linearly, and a .PRINT of the rows' Y expressions
// given in `print`. Empty when a part has no element line.
std::string DevicePlotDeck(const DevicePlotSetup& setup, const std::string& title, const std::string& print);
// A part's name in the deck: its element letter put before a name that
// does not start with it (a GaAsFET "GF1" is "BGF1"). The set-up as the
// deck runs it: its parts so named, and its rows' "(name)" with them.
std::string DevicePlotDeckName(const DevicePlotTestPart& part);
DevicePlotSetup DevicePlotDeckSetup(const DevicePlotSetup& setup);
// A plotted curve of a run, one point list (x, y) per branch (a second
// sweep gives one branch per value).
struct DevicePlotCurve {
  std::string xExpr, yExpr;
  // The set-up's title suffix with its macros ($Temperature, $DCSource2)
  // as the run expanded them over all its branches.
  std::string titleSuffix;
  std::vector<std::vector<std::pair<double, double>>> branches;
};
// A run's test circuit "AttPlot" kept open with its plot document (window
// kind 10), so that the plot frame's view shows the run's own document:
// scales, cursors and zoom work on what the run gave. Dropping the last
// reference closes the test circuit with its analysis documents (the view
// over the document lets go of it first).
struct DevicePlotKept {
  DevicePlotKept() = default;
  DevicePlotKept(const DevicePlotKept&) = delete;
  DevicePlotKept& operator=(const DevicePlotKept&) = delete;
  ~DevicePlotKept() {
    if (close) close();
  }
  CDoc* circuit = nullptr;
  CAPDoc* document = nullptr;
  int analysisKind = -1;
  // The thread whose columns the document's points are read through.
  CThread* context = nullptr;
  std::function<void()> close;
};
// The plot frame's three plot documents (transient, AC, DC), kept for the
// frame's life. A test circuit lives for one run only (every run opens a
// new one), so a run moves its kind's document into the new circuit, in
// place of the one the circuit made, and takes it out again, its run data
// freed, before that circuit closes: the document outlives every circuit
// it ran in, and what the user set on it stays. Null slots are made on
// the kind's first run; `close` (set by the runner) closes each at the end.
struct DevicePlotDocuments {
  DevicePlotDocuments() = default;
  DevicePlotDocuments(const DevicePlotDocuments&) = delete;
  DevicePlotDocuments& operator=(const DevicePlotDocuments&) = delete;
  ~DevicePlotDocuments() {
    for (CAPDoc*& document : documents)
      if (document && close) close(document);
  }
  std::array<CAPDoc*, 3> documents{};
  std::function<void(CAPDoc*)> close;
};
// What runs a set-up's test circuit: the program registers it at start-up
// (it opens documents); none headless, and the dialogs then offer no plot.
// With `kept` the test circuit stays open for the frame's view; with
// `documents` the run plots into the frame's document of its kind.
using DevicePlotRunner = std::function<int(const DevicePlotSetup&, std::vector<DevicePlotCurve>*,
                                           std::shared_ptr<DevicePlotKept>* kept, DevicePlotDocuments* documents)>;
void SetDevicePlotRunner(DevicePlotRunner runner);
const DevicePlotRunner& GetDevicePlotRunner();

// Writes limits, sweeps, plot options and rows into the plot document of
// the kind; an option the set-up does not name stays as the document has it.
void ApplyDevicePlotSetup(const DevicePlotSetup& setup, CAnalysisLimitsDoc& document);

// What the plot frame keeps per entry of the plot list (at most four): does
// the entry want its default limits, the analysis kind it last ran, and the
// limit texts of that run, so that going back to an entry shows the limits
// the user gave it.
struct DevicePlotSlots {
  static constexpr int kSlots = 4, kTexts = 10;
  std::array<bool, kSlots> needsDefaults{true, true, true, true};
  std::array<std::array<std::string, kTexts>, kSlots> limits;
  std::array<int, kSlots> kinds{-1, -1, -1, -1};
  // A plot is selected for the entry: with the limits dialog closed the
  // entry wants its defaults again.
  void Selected(int entry, bool limitsDialogOpen);
  bool Fresh(int entry) const;
  // A run of the entry made curves: its kind and limit texts are kept and
  // its defaults are written.
  void Ran(int entry, int kind, const std::string* limitStrings, int count);
  // The entry's kept limit texts into a document's strings (the non-empty
  // ones); the kind they belong to, -1 when the entry has not run.
  int Restore(int entry, std::string* limitStrings, int count) const;
};

// The eight curve styles of the device plot, shared by every frame: a new
// frame resets them from the default plot styles, a run gives them to the
// plot's first curves, and selecting a plot takes them back from its
// curves, so colours the user chose survive refreshes.
inline constexpr int kDevicePlotStyles = 8;
std::array<CurveStyle, kDevicePlotStyles>& DevicePlotCurveStyles();
void ResetDevicePlotCurveStyles(const CurveStyle* defaults, int count);
void DevicePlotStylesIntoCurves(CurveStyle* curves, int count);
void DevicePlotStylesFromCurves(const CurveStyle* curves, int count);

// Waveform kinds of a test source and the span that shows it (seconds):
// parameters p[0..] are the source's parameter values (1-based in the
// text: p[2] is parameter 3); `points` the built point table's times
// (nullptr: the table could not be built).
// The component types of the two sources that play files.
inline constexpr int kDevicePlotUserSource = 16, kDevicePlotWavSource = 154;
// The span a user source's (16) or a WAV source's (154) file plays, read as
// a transient run reads it: the part's FILE and EXPRESSION, or FILE,
// CHANNEL, SCALE and REPEAT, among its attributes (name, text). A user
// file's last time; a WAV file's last sample time times REPEAT (once when
// REPEAT is 0 or -1). False when the file cannot be read (reported).
bool SourceFileTimeRange(CThread& context, int componentType,
                         const std::vector<std::pair<std::string, std::string>>& attributes, double* range);

enum class SourceWave { kNone, kPulse, kSine, kExp, kSffm, kGauss, kTable };
double SourceTimeRange(SourceWave kind, const std::vector<double>& p, const std::vector<double>* points);

// The limit string an edit of the limits dialog shows (17131 to 17134) for
// an analysis kind; -1 when the edit has none.
int DevicePlotLimitIndex(int analysisKind, int control);
// The plot document's limit strings (by field index of the set-up's
// analysis kind) and the set-up's limits by name: a set-up built with its
// defaults kept gets the document's texts for every field it does not write
// itself; the texts the run used are read back by index.
void KeepDevicePlotLimits(DevicePlotSetup& setup, const std::string* limitStrings, int count);
void DevicePlotLimitStrings(const DevicePlotSetup& setup, std::string* limitStrings, int count);
// The limits dialog's template by analysis kind.
int DevicePlotLimitsTemplate(int analysisKind);

// Placement of a plot dialog beside its parent window (integer pixels):
// a square as tall as the parent, on the right unless the left has more
// room. A stored rectangle of positive size is kept as it is.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};
PixelRect PlacePlotDialog(const PixelRect& parent, const PixelRect& workArea, const PixelRect* stored);

}  // namespace orvx
