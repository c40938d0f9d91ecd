// The calculator's logic, without its window: the value, 2D graph, 3D
// surface and derivative pages with their range texts and results, the
// recent list of calculations kept in the settings file, and the sixteen
// samples. The window (CCalcDlg) shows these records and hands user input
// back; everything it computes is computed here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/profile/number_format.h"

namespace orvx {

class CCTDoc;
class CDoc;
class CProfileFile;
class CThread;
struct ExprNameTable;

inline constexpr const char* kCalcCommandName = "CALC";
inline constexpr int kCalcResultSize = 550;
inline constexpr int kCalcExpressionSize = 1000;
inline constexpr int kCalcVariableSize = 100;
inline constexpr int kCalcMaxPoints2D = 1000;
inline constexpr int kCalcMaxPoints3D = 200;
inline constexpr int kCalcMinPoints = 10;
inline constexpr const char* kCalcRecentSection = "Last Used Calculator Expressions";

enum CalcPageKind : int { kCalcValue = 0, kCalcGraph2D = 1, kCalcGraph3D = 2, kCalcDifferentiate = 3 };

// The six range texts of a calculation, in the order XLOW, XHIGH, YLOW,
// YHIGH, ZLOW, ZHIGH.
inline constexpr int kCalcRangeCount = 6;

struct CalcSample {
  int page;
  const char* name;
  const char* expression;
  const char* variable;                 // null: none
  const char* ranges[kCalcRangeCount];  // null: the sample has no text
  int points;
};
inline constexpr int kCalcSampleCount = 16;
std::span<const CalcSample> CalcSamples();
const CalcSample& CalcSampleAt(int index);
// "name: expression", as the sample list shows it.
std::string CalcSampleLabel(int index);

struct CalcRecentEntry {
  std::string expression, derivative;
  int kind = -1;  // CalcPageKind; -1 free
  std::string ranges[kCalcRangeCount];
  int points = 0;
};

class CCalcRecentList {
 public:
  static constexpr int kInitialCount = 10;
  static constexpr int kMaximum = 50;
  static constexpr const char* kKeyPrefix = "EXPRESSION_";

  int count = kInitialCount;
  CalcRecentEntry entries[kMaximum];

  // The new calculation goes to the front; an entry with the same
  // expression (any case), or else the last one, makes room.
  void Add(std::string_view expression, int kind, std::string_view derivative,
           const std::string* ranges /* six or null */, int points);
  // The settings-file section: written or read as the file's mode says.
  int ReadWrite(CProfileFile& file);
  void Clear();
};
CCalcRecentList& CalcRecentList();

// The text with every free occurrence of letter (any case; neighbours that
// are no letters, digits or underscores) replaced by "(%.16g)" of value.
std::string SubstituteVariable(std::string_view text, char letter, double value);
// Whether the text has a free x and a free y.
struct FreeLetters {
  bool x = false, y = false;
};
FreeLetters FindFreeLetters(std::string_view text);

// "%s %s\nin %s" (word, error without a leading copy of the word, title),
// or "%s in %s" when the error is empty.
std::string CalcErrorText(std::string_view word, std::string_view error, std::string_view title);

// Where a calculation is evaluated: the document chosen, its context and
// scope; what the window's services are. The document layer registers the
// real host; the headless default has no documents (texts compile with no
// circuit) and no symbolic derivative.
struct CalcDocument {
  CDoc* document = nullptr;
  CThread* context = nullptr;
  int scope = 1;
  int section = 0;
  bool temporary = false;
  bool madeCurrent = false;
  CCTDoc* previousCurrent = nullptr;  // the current circuit before one made current
  std::string title;
  int exprMode = 19606;
  int previousSeed = 0;  // the generator's state before the evaluation
  bool seeded = false;   // the host seeded the context's generator
};
class ICalculatorHost {
 public:
  virtual ~ICalculatorHost() = default;
  // Chooses (and seeds) the document of one evaluation; false when a
  // temporary document cannot be made.
  virtual bool ChooseDocument(CalcDocument* /*out*/) { return true; }
  // Restores the seed, ends a temporary currency, closes a temporary document.
  virtual void ReleaseDocument(CalcDocument& /*document*/) {}
  virtual int Differentiate(CalcDocument& document, std::string_view text, std::string_view variable,
                            std::string* out);
  // The context's error text to report after a failure; empty when none.
  virtual std::string ContextErrorText(CalcDocument& /*document*/) { return {}; }
  // Rows of Z values: null when the memory is not there.
  virtual double* AllocateRow(int n);
  virtual void FreeRow(double* row);
};
ICalculatorHost& CalculatorHost();
void SetCalculatorHost(ICalculatorHost* host);

// The document of the window the user works in, which a calculation takes
// as its circuit when no circuit is current. The window layer registers it;
// without one there is no such document.
using CalcActiveDocumentSource = CDoc* (*)();
void SetCalculatorActiveDocument(CalcActiveDocumentSource source);
CDoc* CalculatorActiveDocument();

// The symbolic derivative of text with respect to the named variable, as
// text, in the context (null: none) with the expression mode; names are
// extra variables (the calculator's X and Y). The device layer registers
// it; the host's default Differentiate uses it when there is one.
using CalcDerivativeRoutine = int (*)(CThread* context, std::string_view text, std::string_view variable,
                                      int exprMode, ExprNameTable* names, std::string* out);
void SetCalculatorDerivative(CalcDerivativeRoutine routine);

struct CalcValuePage {
  std::string result;
  bool shown = false;
};

struct CalcGraphPage {
  std::string xlow, xhigh, points;
  int n = 0;
  std::vector<double> x, y;
  std::string error;
  bool shown = false;
};

// What the 3D document is handed to draw (data by pointer, not copied).
struct CalcSurface {
  bool present = false;
  const double* x = nullptr;
  const double* y = nullptr;
  const double* const* z = nullptr;
  const std::vector<std::vector<std::uint8_t>>* valid = nullptr;
  int gridX = 0, gridY = 0;  // n - 1
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
  std::string title;
  std::string axisNames[3] = {"X", "Z", "Y"};
  bool option = false;
};

struct CalcSurfacePage {
  std::string ranges[kCalcRangeCount];
  std::string points;
  int n = 0;
  std::vector<double> x, y;
  std::vector<double*> rows;  // Z rows of n values each
  int rowsAllocated = 0;
  std::vector<std::vector<std::uint8_t>> valid;  // cell (j, i)
  bool option = false;
  bool zlowGiven = false, zhighGiven = false;
  double zlow = 0, zhigh = 0;
  std::string error;
  bool shown = false;
  CalcSurface surface;
  ~CalcSurfacePage();
  void FreeRows();
};

struct CalcDiffPage {
  std::string variable, result;
  bool shown = false;
};

class CalculatorLogic {
 public:
  explicit CalculatorLogic(FormatSpec* format) : format_(format) {}

  std::string expression;
  int tab = kCalcValue;
  bool failed = true;  // busy/failed flag
  CalcValuePage value;
  CalcGraphPage graph;
  CalcSurfacePage surface;
  CalcDiffPage diff;

  // Calculates the expression on the selected tab (which may change with
  // its free letters); 0 or the first failure's code.
  int Calculate();
  // Loads a sample or recent entry into the pages, then calculates.
  int LoadSample(int index);
  int LoadRecent(int index);
  // The expression box's list: the recent list's non-empty expressions.
  std::vector<std::string> RecentExpressions() const;
  // Evaluates one text (with a derivative variable: its derivative) into
  // *result (at most kCalcResultSize - 1 characters); 0 on success.
  int Evaluate(std::string* result, double* value, std::string_view text, std::string_view derivative,
               ExprNameTable* names);
  // The surface the 3D view shows (ZLOW/ZHIGH limits applied).
  void ShowSurface(std::string_view title);

  FormatSpec* Format() const { return format_; }

 private:
  int CalculateValue();
  int CalculateGraph();
  int CalculateSurface();
  int CalculateDerivative();
  void ClearShownFlags();
  FormatSpec* format_;
};

// Screen points of the 2D curve in the rectangle (left, top, right,
// bottom): x0 at the left edge, x(n-1) at the right, the Y maximum at the
// top; equal extremes widened as the graph page does.
struct GraphPoint {
  int x, y;
};
std::vector<GraphPoint> GraphPolyline(const CalcGraphPage& page, int left, int top, int right, int bottom);

}  // namespace orvx
