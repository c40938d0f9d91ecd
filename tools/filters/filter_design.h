// The filter designer's design record: the requirements the pages edit,
// the normalised prototype's pole tables, the per-stage arrays and the
// component values of every stage. Plain data; the design routines, the
// pages, the circuit generation and the plots all work on one `CFilter`.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "circuit/sections.h"
#include "core/profile/number_format.h"
#include "tools/filters/cell_library.h"

namespace orvx {

class CAPDoc;
class CCirDoc;
class CCirThread;
class CCTDoc;
class CThread;
struct ComponentDef;
struct ComponentItem;

// Slots of every per-stage table; stages 1 to 52 are used.
inline constexpr int kFilterSlots = 53;
// A component value that leaves the part out, and one that makes it a wire.
inline constexpr double kFilterOpen = 1e100;
inline constexpr double kFilterShort = 1e-100;
// Result of a design step that has already reported its error.
inline constexpr int kFilterFailed = 15055;

enum FilterType { kLowPass = 0, kHighPass = 1, kBandPass = 2, kNotch = 3, kDelay = 4 };
enum FilterResponse {
  kButterworth = 0,
  kChebyshev = 1,
  kElliptic = 2,
  kBessel = 3,
  kInverseChebyshev = 4,
};
enum StageTopology {
  kSallenKey = 0,
  kMultipleFeedback = 1,
  kTowThomas = 2,
  kFleischerTow = 3,
  kKHN = 4,
  kAckerMossberg = 5,
  kDABP = 6,
  kTowThomas2 = 7,
  kMixedTopology = 8,
};

// The dialog lists the responses in this order of codes.
inline constexpr int kResponseDialogOrder[5] = {kButterworth, kChebyshev, kBessel, kElliptic,
                                                kInverseChebyshev};
// Elliptic and inverse Chebyshev responses have finite transmission zeros.
inline bool ResponseHasZeros(int response) { return response == kElliptic || response == kInverseChebyshev; }

// 10·log10(2): the default pass-band attenuation, the -3 dB point.
extern const double kHalfPowerDb;

// A low-pass or high-pass specification by pass and stop edges.
struct EdgeSpec {
  double gain = 0, ripple = 0, passEdge = 0, stopAtten = 0, stopEdge = 0;
};
// A band-pass or notch specification by centre and band widths; the four
// edges are derived by the design run.
struct BandSpec {
  double center = 0, gain = 0, ripple = 0, passWidth = 0, stopAtten = 0, stopWidth = 0;
  double lowerPass = 0, upperPass = 0, lowerStop = 0, upperStop = 0;
};
struct ValueFitting {
  int method = 0;  // 0 exact, 1 combinations, 2 single part
  int componentType = 0;
};

struct FilterSpec {
  FilterSpec();
  void SetDefaults();

  int topology[5][5][kFilterSlots];  // [filter type][response][stage]
  int ladderForm;                    // 0 begins with a shunt element, 1 with a series one
  int filterType;
  int response;
  int mode[5];  // per filter type: 1 from specifications, 2 from the order
  int sameCircuit;
  // Low-pass and high-pass by order.
  double lhGain, lhCutoff, lhRipple;
  int lhOrder;
  double lhSteepness;  // stop-band edge over cut-off, for responses with zeros
  EdgeSpec lowPass, highPass;
  BandSpec bandPass, notch;
  // Band-pass and notch by order.
  double bnGain, bnCenter, bnRipple;
  int bnOrder;
  double bnSteepness, bnQ;
  // Delay by order.
  double delayGain;
  int delayOrder;
  double delaySeconds, delaySteepness;
  // Derived by the last design.
  double designFrequency, rippleUsed, linearGain;
  double impedanceScale, sourceLoadResistor;
  char opampModel[50];
  int oddLowPassStage, oddHighPassStage, gainAdjustStage;
  char typeLabel[50], responseLabel[50];
  ValueFitting fitting[3];  // resistors, inductors, capacitors
};

// Output options of the designer, kept in the design file.
struct FilterOptions {
  int autoScale = 1, viewCircuit = 1, plotOpen = 0;
  FormatSpec formatPoly, formatComp;
  int plotGain = 1, plotPhase = 0, plotGroupDelay = 0, separatePlots = 0;
  int saveTo = 1;  // 1 new circuit window, 2 current
  int saveAs = 2;  // 1 circuit, 2 macro
  int autoMacroName = 1;
  std::string macroName;
  int saveTitleText = 1, savePolynomialText = 1;
  int dataPoints = 500;
  void SetDefaults();  // every option but autoScale and viewCircuit
};

class CFilter {
 public:
  CFilter();
  virtual ~CFilter();
  CFilter(const CFilter&) = delete;
  CFilter& operator=(const CFilter&) = delete;

  // Restores the defaults of the design: order 2, the stage arrays zeroed,
  // the options and the current specification (the accepted one stays);
  // the designers add their own.
  virtual void Reset();
  // Name of the stage cell for (has zeros, topology, filter type); a name
  // beginning with "*" marks a cell that is not available.
  virtual std::string GetStageCellName(bool hasZeros, int topology, int filterType) const = 0;

  // Stages to show and build: the designed sections, plus the first-order
  // stage of an odd low-pass or high-pass design.
  int GetStageCount(bool* oddOrder = nullptr, bool* lowOrHighPass = nullptr) const;

  // Clears the pole tables, the stage arrays and the component groups.
  void ClearDesign();

  // ---- Prototype poles and zeros (prototypes.cpp): the normalised low-pass
  // prototype into T1, T2 (factors), T5, T6 (poles) and T7 (zeros squared).
  int PrototypePoles(int response, int n, double ripple, double steepness, double stopAtten);
  void ButterworthPoles(int n);
  void ChebyshevPoles(int n, double ripple);
  void InverseChebyshevPoles(int n, double stopAtten);
  void BesselPoles(int n);
  // 0, or kFilterFailed after reporting (a steepness not above 1, or a
  // factoring that does not converge).
  int EllipticPoles(double steepness, double ripple, int n);
  // Factors the polynomial of degree `degree` in polyWork (ascending) into
  // quadratics (J, K0 pairs into factors) and, for odd degree, the root of
  // the linear rest; 0 or kFilterFailed after reporting.
  int BairstowFactor(int degree, double* factors, double* linearRoot);
  // Lowest order 2..9 whose loss at ratio exceeds stopAtten, else 10; the
  // polynomial under test is left in besselCoefficients.
  int BesselOrder(double stopAtten, double ratio);
  // Loss in dB of the polynomial c (degree n, ascending) at w; *delay gets
  // its group delay.
  static double BesselLoss(const double* c, int n, double w, double* delay);

  // ---- Passive ladders (ladders.cpp): element values scaled to the design
  // frequency and to R, into the component groups.
  void ButterworthLadder(int n, double r, double f0, double bandwidth);
  void ChebyshevLadder(int n, double ripple, double r, double f0, double bandwidth);
  // Odd orders only (an even order takes the next odd one): the shunt
  // elements and the parallel tanks of the series arms, for low-pass,
  // high-pass, band-pass and notch. 0, or kFilterFailed after reporting.
  int EllipticLadder(int n, double ripple, double r, double f0, double bandwidth, double stopEdge,
                     double stopAtten);
  struct LadderSection {
    // The shunt capacitor (low-pass) or inductor (high-pass), and the
    // parallel tank of the series arm that follows (0 in the last section).
    double shunt = 0, tankC = 0, tankL = 0;
  };
  // The elliptic ladder of odd order n (an even one takes the next) between
  // terminations r, for pass and stop edges in Hz, with the ripple in dB;
  // mode 0 low-pass, 1 high-pass: one section per transmission zero plus
  // the last shunt element. 0, or kFilterFailed after reporting.
  static int EllipticLadderPrototype(double passEdge, double stopEdge, int n, double ripple, double r,
                                     int mode, std::vector<LadderSection>* sections);

  // ---- Stage transforms (transforms.cpp).
  void BandPassPairTransform(int n, int i, double q, double fc, double sigma, double omega, double realPole,
                             double zeroFrequency, bool hasZeros);
  void NotchPairTransform(int n, int i, double q, double fc, double sigma, double omega, double realPole,
                          double zeroFrequency, bool hasZeros);
  int PolesFromFactor(int n, int i);
  int StageTableToPoles(int filterType, double centre, int n, int i);
  // Product of (x + rootWork[k]) over k < m into polyWork, ascending.
  void ExpandRootPolynomial(int m);

  // ---- Stage realisation (realise.cpp, band_pass.cpp, delay.cpp): the
  // normalised component values of every stage, the ideal-response texts and
  // the stage texts. Arguments: order, band Q (delay: seconds), ripple (dB),
  // linear gain, steepness factor, stop-band attenuation (dB). 0, the
  // prototype's failure, or kFilterFailed after reporting.
  int GetStageTopology(int stage) const;
  int RealiseLowPass(int n, double q, double ripple, double gain, double steepness, double stopAtten);
  int RealiseHighPass(int n, double q, double ripple, double gain, double steepness, double stopAtten);
  int RealiseNotch(int n, double q, double ripple, double gain, double steepness, double stopAtten);
  int RealiseBandPass(int n, double q, double ripple, double gain, double steepness, double stopAtten);
  int RealiseDelay(int n, double delay, double ripple, double gain, double steepness, double stopAtten);
  // |(U² + z)/(U² + b·U + c)| at U = 2π·j·f, through the expression evaluator.
  double NotchStageGainAt(double f, double z, double b, double c);
  // |H| at f of the Sallen-Key band-pass stage with zeros, from the stage's
  // R1, R3, R4, C1, C3, R6 and R7 (an R6 of 0 is taken and stored as 1), and
  // R8 when it divides the drive of a gain below one.
  double SallenKeyZeroStageGainAt(double f, int stage);

  // ---- The design run (design_run.cpp). makeCircuit 1 asks for the circuit.
  int ProcessFilter2(int makeCircuit);
  // Hands a finished design to the circuit generation; the default places
  // nothing and returns 0. secondTarget: the plot windows' circuit.
  virtual int GenerateCircuit(int stages, int order, int makeCircuit, bool secondTarget);
  bool secondTargetExists = false;

  // ---- Analysis set-up of the generated circuit (analysis_setup.cpp).
  // The AC frequency range from the design frequency; returns fmax.
  double GetPlotRange(double* fmax, double* fmin) const;
  struct PlotRow {
    std::string x, y, xRange, yRange;
    int group = 1;
  };
  // The AC plot rows the options ask for, in order.
  std::vector<PlotRow> AcPlotRows() const;
  // The AC range "fmax,fmin" and the number of points.
  std::string AcRangeText() const;
  std::string AcPointsText() const;
  // Transient plot rows (input and output) and the time range and largest
  // step: ten periods of the design frequency, a thousandth of that.
  std::vector<PlotRow> TransientPlotRows() const;
  std::string TransientRangeText() const;
  std::string TransientStepText() const;
  // Plot-row option bits of the generated analyses.
  static constexpr unsigned kAcRowOptions = 0x80, kTransientRowOptions = 0xC0;
  // The requirement mask of a design from its requirements: 9 points
  // (low-pass, high-pass) or 13 (band-pass, notch), else none.
  struct MaskPoint {
    double x = 0, y = 0;
    int xWord = 0, yWord = 0;
  };
  std::vector<MaskPoint> SpecificationMask() const;
  // The mask's outline as a polygon object without fill over a plot
  // (nothing for an empty mask); 0 or kErrOutOfMemory.
  static int AddSpecificationMask(CAPDoc& plot, const std::vector<MaskPoint>& mask);
  // What was designed, as the circuit's title text.
  std::string BuildDescription() const;
  // The analyses of a generated circuit: the AC window (logarithmic sweep,
  // the option's rows, the requirement mask when the plot shows the gain of
  // a design by specification) and the transient window.
  struct AnalysisSetup {
    std::string acRange, acPoints;
    int acSweepType = 2;  // Log: ".AC DEC"
    std::vector<PlotRow> acRows;
    std::vector<MaskPoint> mask;
    std::string transientRange, transientStep;
    std::vector<PlotRow> transientRows;
  };
  AnalysisSetup MakeAnalysisSetup() const;

  // Reads FILTER.BIN from the program folder into `cells`; the results of
  // FilterCellLibrary::Load. Called at the start of every generation.
  int LoadCellLibrary();
  FilterCellLibrary cells;

  // ---- Circuit generation (circuit_generation.cpp).
  // A new circuit document holding the named cell, every part and wire
  // shifted right so that nothing lies left of 96 drawing units; null when
  // no cell has the name or no document could be made. The caller owns it.
  CCTDoc* DrawCell(const std::string& cellName);
  // DrawCell, then the cell's extent (left, top, right, bottom of every pin
  // and wire end, drawing units) and its "In" and "Out" points (a missing
  // one leaves its output untouched).
  CCTDoc* LoadCell(const std::string& cellName, int box[4], int in[2], int out[2]);
  // The parts a cell's element kinds stand for: the first definition of each
  // kind in the loaded component libraries, looked up before generating.
  const ComponentDef* CellDefinition(int kind) const;
  void LookUpDefinitions();
  // The circuit the last generation made (a new document without a window);
  // the caller takes it over. Null before a generation or after a failure.
  CCTDoc* TakeGeneratedCircuit();
  // Puts the generated document where the window layer wants it; the
  // headless default keeps it for TakeGeneratedCircuit.
  virtual void ShowGeneratedCircuit(CCTDoc* document);
  // The circuit that Save To Current adds to: the window layer's active
  // circuit window (the caller keeps it); the headless default has none,
  // so a new circuit is made.
  virtual CCTDoc* ActiveCircuitDocument();
  // The generation into the circuit ActiveCircuitDocument gave has ended,
  // whether it added the design or not: the window layer takes the drawing
  // back. The headless default does nothing.
  virtual void CurrentCircuitDone(CCTDoc& document);
  // Set by the sheet around a live preview run: the output goes into the
  // preview circuit, made by the first preview and kept until closed.
  bool previewMode = false;
  CCTDoc* previewDocument = nullptr;  // owned
  void ClosePreviewCircuit();
  // The circuit of the designer's plot windows (theirs): the second
  // generation call of a run, with secondTarget, draws into it.
  CCTDoc* dialogCircuit = nullptr;
  bool buildingDialogCircuit = false;  // set during that call
  // The test switch of a generated circuit: up feeds the impulse source to
  // the filter's input, down the step.
  static void SetTestSwitch(CCTDoc& circuit, bool up);
  // The document that receives the stages while a generation runs (the
  // macro's, or the circuit's); null outside one.
  CCTDoc* targetDocument = nullptr;
  CCTDoc* GetTargetDocument() const { return buildingDialogCircuit ? dialogCircuit : targetDocument; }
  // Writes the analysis set-up into the circuit's analysis limits. The
  // limits belong to the plot documents: that layer registers the writer
  // (SetFilterAnalysisWriter); without one the set-up is kept in
  // generatedAnalyses for the caller.
  int SetupAnalyses(CCTDoc* document);
  // ---- Macro generation (macro_generation.cpp).
  // The macro file of a name: "MAC" added when it has no extension, a bare
  // name placed in the first library folder; 12517 when its folder does not
  // exist, 13657 without a name (reported; 15055).
  int MakeMacroPath(const std::string& macroName, std::string* path);
  // 0 when the file does not exist or the user answers Yes to replacing it
  // (13655); else 15055.
  int ConfirmMacroOverwrite(const std::string& path);
  // Places the macro of the file at (120, y) in the outer circuit with the
  // definition of its name in "Filter.cmp": an existing one must be a macro
  // with the pins "IN" and "OUT" (13652-13654), a new one is added and the
  // library saved.
  int PlaceMacroComponent(CCirThread& outer, const std::string& macroPath, int y);
  // The standard-value pass over a generated circuit: resistors,
  // capacitors and (passive designs) inductors by their methods, then the
  // report in the "Standard Values" text page when anything was fitted.
  int GenerateStandardValues(CCTDoc* document, int mode);
  AnalysisSetup generatedAnalyses;

  std::string idealComment, normalisation, lowPassDefinition, transformedDefinition;
  std::string stageTexts[kFilterSlots];

  FilterSpec spec;          // the one the pages edit
  FilterSpec acceptedSpec;  // taken after every design run without error
  int setArrays = 1;
  int generatedStages = 0;
  int designedSections = 0;
  int order = 0;
  int active = 1;

  // Per-stage arrays: FN, F0, Q0 by stage - 1; Gain by stage.
  double FN[kFilterSlots], F0[kFilterSlots], Q0[kFilterSlots], Gain[kFilterSlots];

  int gainMismatch = 0;
  double resistorScale = 0, angularFrequency = 0, inverseResistorScale = 0;
  double baseCapacitance = 1e-8, stageGainProduct = 1;
  int quiet = 0;

  // Component groups by stage 1 to 52: R1..R12 start open, C1..C5 and
  // L1..L5 start at 1.
  double R[12][kFilterSlots], C[5][kFilterSlots], L[5][kFilterSlots];
  double* groups[22];

  FilterOptions options;

  // Working state of a generation.
  const ComponentDef* definitions[8] = {};  // by kind: see CellDefinition
  CCTDoc* generatedCircuit = nullptr;

  // Pole data: the normalised prototype and its transforms, by slot.
  double besselCoefficients[34];
  double designFrequency = 0;
  double T0[kFilterSlots], T1[kFilterSlots], T2[kFilterSlots], T3[kFilterSlots], T4[kFilterSlots];
  double T5[kFilterSlots], T6[kFilterSlots], T7[kFilterSlots], T8[kFilterSlots];
  // Work areas of the elliptic prototype: the real roots a polynomial is
  // expanded from and its ascending coefficients.
  double rootWork[100];
  double polyWork[200];
};

// The writer of a generated circuit's analysis limits; null restores the
// default (the set-up stays with the design). 0 or a result code.
using FilterAnalysisWriter = int (*)(CCTDoc& document, const CFilter::AnalysisSetup& setup);
void SetFilterAnalysisWriter(FilterAnalysisWriter writer);
// What SaveFilterCircuit hands to the circuit file besides the sections
// and the drawing: the analyses the generated document's plot documents
// hold, put into the file's document. Registered with the writer; without
// one the file keeps no analyses. 0 or a result code.
using FilterCircuitFileAnalyses = int (*)(CCTDoc& generated, CCirDoc& file);
void SetFilterCircuitFileAnalyses(FilterCircuitFileAnalyses copy);
// The path of a new circuit window the generation makes: the next unused
// default name ("circuit%i.cir") for a circuit that was asked for,
// "circuit.cir" in the document folder for a preview. The program
// registers the namer that shares the NEW command's numbering; without one
// the new circuit stays untitled.
using FilterCircuitNamer = std::string (*)(bool makeCircuit);
void SetFilterCircuitNamer(FilterCircuitNamer namer);

// A plot window's own circuit (each step or impulse window has one, which
// the design draws into while the window prepares its plot): an empty
// schematic document without a window, null when none could be made; and
// its close.
CCTDoc* NewFilterPlotCircuit();
void CloseFilterPlotCircuit(CCTDoc* circuit);

// What runs the transient analysis of the plot windows' circuit (the step
// and impulse plots): the program registers the run of a circuit document
// without a window, whose transient document keeps the curves; without one
// nothing runs and 15972 says so. 0 or the run's result code.
using FilterTransientRunner = int (*)(CCTDoc& circuit);
void SetFilterTransientRunner(FilterTransientRunner runner);
int RunFilterTransient(CCTDoc& circuit);

// Order of an elliptic response for the attenuations Ap and As (dB) at the
// pass and stop values (edges or band widths).
int EllipticOrder(double passAtten, double passValue, double stopAtten, double stopValue);

// Reports a message number with up to two integer arguments as an error.
void ReportFilterError(int message, int a = 0, int b = 0);
// The same with one number argument.
void ReportFilterValueError(int message, double value);
// The same with a file's path as its argument.
void ReportFilterFileError(int message, const std::string& path);
// Number of the last message reported by the designer on this thread (0
// when none since the last reset); the pages show it beside a refused run.
int LastFilterMessage();
void ResetLastFilterMessage();

// The two band edges of the last design run (both the design frequency
// except for band-pass and notch designs); the designer's AC sweeps take
// finer steps around them.
const double* FilterDesignBandEdges();
// Writes a generated circuit as a circuit file in the current version
// (through a temporary file); 0 or the writer's result code.
int SaveFilterCircuit(CCTDoc* document, const char* path);
// Moves a generated circuit into a new circuit document without a drawing
// (its sections, its drawing and its analyses): the window layer
// shows the document. 0 or a result code; the generated one keeps no drawing.
int MoveFilterCircuitInto(CCTDoc* document, CCirDoc& into);

// ---- Value texts (value_text.cpp).
// A value in the design's polynomial or component format, trailing blanks
// removed.
std::string FormatPolyValue(const CFilter& design, double value);
std::string FormatComponentValue(const CFilter& design, double value);
// The component text of a value, or its five-digit engineering text when
// the component format would write a text that reads as 0.
std::string ComponentValueText(const CFilter& design, double value);
// Writes that text into the part's value attribute (resistance, inductance,
// capacitance, else VALUE).
void SetComponentValueText(const CFilter& design, CCirThread* circuit, ComponentItem* part, double value);
// What the standard-value pass fitted, for the circuit's "Standard Values"
// text. Methods: 0 not fitted, 1 combinations, 2 a single part.
struct StandardValueSummary {
  int active = 1;
  int resistorMethod = 0, capacitorMethod = 0, inductorMethod = 0;
  int matched = 0, unmatched = 0, total = 0;
  double largestErrorPercent = 0;
  std::string notes;  // the fitting's own text
  struct KindCount {
    std::string kind;  // "Resistor", ...
    std::vector<std::pair<std::string, int>> values;
  };
  std::vector<KindCount> counts;  // resistors, capacitors, inductors
};
inline constexpr const char* kStandardValuesProgress = "Generating Standard Values";
// The report text, lines ending in CR LF.
std::string StandardValuesReport(const StandardValueSummary& summary);

// What fitting one kind of part to standard values did.
struct StandardValueKindFit {
  int matched = 0, unmatched = 0, total = 0;
  double largestErrorPercent = 0;
  std::string notes;
  std::vector<std::pair<std::string, int>> values;  // standard value texts and their counts
};
// Fits every part of a kind (2 resistors, 3 inductors, 4 capacitors) of the
// circuit to the kind's standard values, with combinations or single parts;
// 0 or a result code. The fitting lives with the attribute dialogs, whose
// layer registers it; without one the parts keep their exact values.
using FilterValueFitter = std::function<int(CThread& circuit, int kind, bool combinations, int mode,
                                            StandardValueKindFit* fit)>;
void SetFilterValueFitter(FilterValueFitter fitter);

// m·10^k for the leading digit m of a positive x, or (m + 1)·10^k with up.
double RoundToOneDigit(double x, int up);

}  // namespace orvx
