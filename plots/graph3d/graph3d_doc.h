// The 3D plot window's document without a window: its settings (as the
// circuit file's "Graph 3D" section keeps them), the rectangular grid it
// builds from the stepped runs of its analysis plot (one row per Z
// position, runs between rows interpolated), the parallel projection of the
// grid onto the screen, and the colour tables the painter takes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/profile/font_faces.h"
#include "core/profile/number_format.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/plot_curves.h"
#include "plots/performance/performance_rows.h"

namespace orvx {

class CG2DDoc;

inline constexpr char kGraph3DTitlePrefix[] = "Graph3D:";
inline constexpr char kGraph3DMissingCurve[] = "%s Can't find waveform  %s.";
inline constexpr char kGraph3DPreparing[] = "Preparing data points %d%% complete.";
inline constexpr int kGraph3DMaxPatches = 1000;  // intervals per direction
inline constexpr int kGraph3DReducedPatches = 100;
inline constexpr int kGraph3DProgressPoints = 100000;  // larger sources show the rows' progress
inline constexpr int kRainbowEntries = 1020;
inline constexpr int kRampEntries = 255;
// Axis variable codes of the X and Z axes.
inline constexpr int kAxisCodeTemperature = 1;
inline constexpr int kAxisCodeCurveX = 2;
inline constexpr int kAxisCodeMonteCarlo = 3;
inline constexpr int kAxisCodeRun = 5;
inline constexpr int kAxisCodeSecondSweep = 6;
inline constexpr int kAxisCodeStepRow = 1000;

// The settings a window keeps ("Graph 3D" keys).
struct Graph3DSettings {
  double xRot = 30, yRot = 30, zRot = 0;
  std::int32_t color = 1;  // 0 none, 1 rainbow, 2 grey, 3 blue, 4 red, 5 green, 6 two-colour ramp
  std::int32_t isolines = 1, axisBackground = 0, grid = 1, axes = 1, scales = 1;
  std::int32_t contour = 0, flashCursor = 0, minorLog25 = 0, minorLogGrids = 0;
  std::int32_t patchesX = 40, patchesZ = 40;
  std::int32_t performance = 0;
  std::string expression = "?";
  std::string expressionX;
  std::uint32_t gridColor = 0x808080, wireGridColor = 0x000000;
  std::uint32_t backGround[3] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF};  // X, value, Z walls
  std::uint32_t color1 = 0xFF0000, color2 = 0x0000FF;            // blue, red (COLORREF)
  std::uint32_t windowBackground = 0xFFFFFF, fontColor = 0xFF0000, selectColor = 0x0000FF,
                anchorColor = 0x000000, selectBoxColor = 0x800000;
  std::int32_t slopeCalculation = 0, flipZ = 0, alignZ = 0;
  FormatSpec formulaFormat;
  FormatSpec scaleFormat[3], valueFormat[3];  // X, value (Y), Z
  // The texts' font; its colour follows fontColor.
  FontDesc font;
  Graph3DSettings();
  // Rotations raised or lowered by 360 into 0..360.
  void NormalizeAngles();
};

// A "Patches" text: its whole number, or 0 when it is not a number or
// outside 1..kGraph3DMaxPatches (the sheet then keeps the old value).
int ParsePatches(const std::string& text);

// One run of the source: its Z value and its points (X ascending or not).
struct Graph3DRun {
  double z = 0;
  std::vector<double> x, y;
};

struct Graph3DGrid {
  int columns = 0, rows = 0;
  std::vector<double> xs, zs;
  std::vector<double> values;         // rows x columns
  std::vector<std::uint8_t> valid;    // rows x columns
  double range[3][2] = {};            // data ranges X, value, Z (Z swapped under FlipZ)
  double colourRange[2] = {0, 0};
  double Value(int row, int column) const {
    return values[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)];
  }
  // What the cursor machinery reads: column 0 the X position of point p,
  // 1 its value, 2 its Z position, anything else (or a point outside the
  // grid) a constant 0.
  const double* PointValue(int column, int point) const;
};

// Linear (1) or logarithmic (0) per axis X, value, Z.
struct Graph3DAxes {
  int linear[3] = {1, 1, 1};
};

// The grid of columns x rows points from the runs: X positions laid out
// over xRange, Z positions over zRange (the last one exact), each row's
// values interpolated between the two runs whose Z values enclose it (the
// runs sorted by Z first). A point outside a run's X extent is invalid.
// FlipZ reverses the rows. progress, when given, hears before each row
// how far the rows are, (row + 1) / rows * 100 truncated. Returns 0, or
// 15002 when the grid cannot be allocated.
int PrepareGraph3DGrid(const std::vector<Graph3DRun>& runs, int patchesX, int patchesZ, const double xRange[2],
                       const double zRange[2], const Graph3DAxes& axes, bool flipZ, Graph3DGrid& grid,
                       const std::function<void(int)>& progress = {});

// ---- distortion surfaces -----------------------------------------------------
// The axis code of a distortion run's sweep for the distortion X flags: the
// input level (step row 51), or the frequency (row 50) when bit 0 is set.
inline constexpr int kAxisCodeDistortionF = kAxisCodeStepRow + 50;
inline constexpr int kAxisCodeDistortionVin = kAxisCodeStepRow + 51;
int DistortionSweepCode(int flags);
// The name and unit a distortion quantity is listed under (with harmonic
// number n), and whether its unit suits it.
std::string DistortionQuantityName(int analysis, std::uint32_t flags, int n);
bool DistortionQuantityValid(std::uint32_t flags);

// The value at x of the points (xs[i], ys[i]), i = 0..last, searched from
// segment `hint` on: the first segment holding x (either order of its
// ends; on the first and last segment also an x within 1e-6 relative of
// the data's end, same sign), else the end point nearer to x (the last
// one when the search did not start at 0). Step mode takes the
// segment's first ordinate (its second where x equals that abscissa).
// logFlags bit 0: log10 of the abscissas, bit 1: of the ordinates (0 counts
// as -50). *valid is cleared when a point used is invalid in validIn.
// Returns the segment used, the next search's hint.
int InterpolateAt(double x, bool step, const double* xs, const double* ys, int last, int hint, int logFlags,
                  double* out, bool* valid = nullptr, const std::uint8_t* validIn = nullptr);

// What a distortion run gives a surface: for each value i of its sweep
// and each of the N runs n that differ only in the Z variable, the X
// quantity (first), the value (second) and the Z value.
struct DistortionTriple {
  double first = 0, second = 0, z = 0;
};
struct DistortionTable {
  int sweeps = 0, runs = 0;  // D and N
  std::vector<DistortionTriple> cells;  // sweeps x runs
  DistortionTriple& At(int i, int n) {
    return cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(runs) + static_cast<std::size_t>(n)];
  }
  const DistortionTriple& At(int i, int n) const {
    return cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(runs) + static_cast<std::size_t>(n)];
  }
};

// The table of a distortion analysis for the selection: its distortion X
// and Y quantities (with its harmonic number) of the branches matching
// the selection at each value of the sweep in everything but zCode. False
// when there are no data (no sweep, no matching branch, no memory).
bool LoadDistortionData(CG2DDoc& source, const PerformanceSelection& selection, int zCode,
                        DistortionTable& table);

// The grid's values from the table in two passes: each run's values and
// Z values at every X position (along the sweep), then each X position's
// values at every Z position (along the runs). The first pass takes the
// X and value axes' log flags, the second the Z and value axes'. Every
// point is valid.
void ResampleScattered(const DistortionTable& table, bool step, const Graph3DAxes& axes, Graph3DGrid& grid);

// The whole grid of a distortion surface: positions as PrepareGraph3DGrid
// lays them out, values by ResampleScattered, FlipZ and the value range
// the same way. 0 or 15002.
int PrepareDistortionGrid(const DistortionTable& table, int patchesX, int patchesZ, const double xRange[2],
                          const double zRange[2], const Graph3DAxes& axes, bool flipZ, bool step,
                          Graph3DGrid& grid);

// ---- projection ------------------------------------------------------------
struct Graph3DTransform {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  double sx = 1, sy = 1, ox = 0, oy = 0;
  // Identity times the scale of the displayed box onto the plot width and
  // height (value and Z scales negative).
  void Reset(const double ranges[3][2], const Graph3DAxes& axes, int width, int top, int bottom);
  void Rotate(double degrees, int axis);  // 0 X, 1 value, 2 Z
  void Multiply(const double b[4][4]);
  // Screen position of axis-space coordinates (a, b, c).
  void Project(double a, double b, double c, int* x, int* y) const;
};
// A value in axis space: itself on a linear axis, log10 |v| (-50 for 0)
// on a log axis.
double AxisSpace(double v, bool linear);

// Cell order of the painter, back to front.
struct CellOrder {
  bool columnsDescending = false;
  bool rowsAscending = true;
};
CellOrder SurfaceCellOrder(double xRot, double yRot);

// The three walls of the box: the X wall at the lowest X (spanned by value
// and Z), the floor at the lowest value and the Z wall at the lowest Z. A
// wall lies behind the surface (drawn before it) or in front of it (drawn
// after it) by the rotations about X and the value axis.
enum Graph3DWall { kWallX = 0, kWallFloor = 1, kWallZ = 2 };
bool WallBehindSurface(int wall, double xRot, double yRot);

// The direction of a screen vector (y pointing down) in whole degrees 0 to
// 359, counter-clockwise: 90 points up, 270 down; 0 for a null vector.
int EdgeAngle(double dx, double dy);

// The marked positions of a log axis from lower to upper (values, not
// logs): stepping through 1, 2, ..., 9 times each power of ten, a position
// is marked where the step changes (each decade's first, so the first
// position always) or at the last position in range; every one with
// minorGrids; with minor25 also 2 and 5 of each decade. Labels walk up to
// upper x 1.000001, the wall grid up to upper.
std::vector<double> LogAxisPositions(double lower, double upper, bool minorGrids, bool minor25, bool labels);

// ---- contours ---------------------------------------------------------------
// The iso-value levels: from low + 0.2 (high - low) in steps of 0.2 (high -
// low) while not above high (five levels).
std::vector<double> ContourLevels(double low, double high);
// The crossings of one level with a cell's edges, in the order bottom,
// right, top, left, as (x, z) pairs; onRight marks a crossing on the right
// edge (where the level's label goes).
struct ContourCrossings {
  int count = 0;
  double x[4] = {}, z[4] = {};
  bool onRight[4] = {};
};
ContourCrossings CellContour(const Graph3DGrid& grid, int row, int column, double level);
inline constexpr char kContourLabelFormat[] = "%6.6g";

// ---- colours ---------------------------------------------------------------
// The rainbow, entry 0 for the highest values: red to yellow, green, cyan
// and blue (COLORREF 0x00BBGGRR).
const std::vector<std::uint32_t>& RainbowPalette();
// The two-colour ramp from c1 (entry 0) to c2 (entry 254).
std::vector<std::uint32_t> ColourRamp(std::uint32_t c1, std::uint32_t c2);
// Colour levels of a mode on a raster display.
int ColourLevels(int mode);
// The colour of value v in a mode, 0x00BBGGRR; the index is kept inside
// the palette (a value beyond the colour range takes the nearest end).
std::uint32_t SurfaceColour(int mode, double v, const double colourRange[2], const std::vector<std::uint32_t>& ramp);

// ---- the document ----------------------------------------------------------
class CG3DDoc : public CANDoc {
 public:
  CG3DDoc();

  Graph3DSettings settings;
  Graph3DGrid grid;
  Graph3DAxes axes;
  int xCode = kAxisCodeCurveX, zCode = kAxisCodeTemperature;
  // The run-case choices, the X and Z variable codes (xVariable,
  // secondVariable; 0 lets the runs decide) and the performance expression
  // of "Performance" mode.
  PerformanceSelection selection;
  double displayed[3][2] = {};
  int sourceCurve = -1;
  std::string axisTitle[3];  // X, value, Z
  std::string messageText;   // the last preparation's message, empty when none
  bool generatedTitle = true;
  bool cursorReady = false;
  int dataReady = 0;  // 1 after a successful preparation
  // Cursors: grid row and column of each.
  int cursorRow[2] = {0, 0}, cursorColumn[2] = {0, 0};
  // One branch record per grid row, as every plot document keeps them: the
  // values of the source branch that matches the selection, and that
  // branch's index (-1 when none matches). The title's run-selection label
  // reads them.
  std::vector<BranchRecord> rowBranches;
  std::vector<int> rowSourceBranches;

  // The source curve whose Y (and X) texts equal the settings, ignoring
  // case; a curve matching only the Y text when no exact match: -1 none.
  int FindCurve() const;
  // Builds the grid from the source plot: 0, 15055 (message set) or 15002.
  int UpdateResults();
  // The axis titles of a distortion surface: the selection's X and Y
  // quantities with their units in parentheses, and the Z variable's name
  // ("VIN_RMS" for the input level shown as RMS).
  void MakeDistortionTitles(CG2DDoc& source, int zVariable);
  void ResetView();
  // The typed title, or with generated true (or a generated title) the
  // "vs" title of the axes followed by the run-selection label of the
  // quantities that span neither axis.
  std::string TitleText(bool generated = false) const;
  std::string WindowTitle() const { return kGraph3DTitlePrefix + TitleText(); }
  std::optional<std::string> GetTitleText(int a, int b, int c) override;
  // The cursor table: the header (Left, Right, Delta, Slope) and the
  // value, X and Z rows, each its axis title, both cursors' coordinates,
  // their difference and the difference over the X difference.
  std::vector<std::vector<std::string>> CursorTable() const;
  // The table as text: header "\t%s" cells, lines "\r\n", a final "\r\n".
  std::string CursorTableText() const;

 private:
  CG2DDoc* Source() const;
  // A harmonic or intermodulation run's surface: its distortion Y quantity
  // over its X quantity along the sweep and the Z variable.
  int UpdateDistortionResults(CG2DDoc& source, const CaseDimensions& dims);
  // The row records of a grid just built.
  void FillRowBranches(const CG2DDoc& source);
};

// Every run of the source curve with its Z value for the axis code; with a
// branch list, only the listed branches.
std::vector<Graph3DRun> CollectRuns(CG2DDoc& source, int curve, int zCode,
                                    const std::vector<std::int32_t>* branches = nullptr);

// A performance surface's runs: the listed branches grouped by their Z
// value (one run per distinct Z, in list order), each run's points the
// branches' X values and the values `value` gives, ordered by X. A branch
// whose value fails (non-zero code) is left out; the first such code is
// kept in *error.
struct PerformancePoint {
  double x = 0, z = 0;
};
std::vector<Graph3DRun> GroupPerformanceRuns(const std::vector<std::int32_t>& branches,
                                             const std::function<PerformancePoint(int)>& position,
                                             const std::function<int(int, double*)>& value, int* error);

}  // namespace orvx
