// Measured curves as optimization targets: every data point of a
// comma-separated file becomes one Equates goal that reads the chosen
// plotted curve at the point's X with Y_Level and must equal the point's Y.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/documents/import_targets.h"
#include "tools/optimizer/optimization_problem.h"

namespace orvx {

struct MdlGraph;
class CG2DDoc;
class CThread;

inline constexpr int kMsgNoCurveChosen = 1310;
// Longest line the header scan and the import read; longer lines are cut.
inline constexpr std::size_t kCurveScanLineLimit = 200;
inline constexpr std::size_t kCurveImportLineLimit = 500;

struct CurveImportOptions {
  std::string curveName;  // the header field whose column is Y
  bool append = false;    // after the used goals instead of replacing them
  int analysisType = 0;   // 2 (DC): the field after Y picks an outer-sweep branch
  std::vector<double> outerValues;  // the DC sweep's outer-input values
};

// The header's fields, trimmed; a comma inside parentheses does not split.
std::vector<std::string> SplitCurveHeader(std::string_view line);
// The curve names of a file's text: the fields of the last non-empty line
// before the first data line.
std::vector<std::string> ScanCurveNames(std::string_view text);
// Makes the goals of every data line; returns how many. A table left with
// fewer than 4 goals is filled with None goals.
int ImportCurveGoals(std::string_view text, const CurveImportOptions& options, OptimizationProblem& problem);
// The index of the value nearest to v (the first of equally near ones); 0
// without values.
int NearestValueIndex(const std::vector<double>& values, double v);

// The model program's form: every data line becomes one row of the graph's
// data table (x, y and, for three columns, the third field); the table is
// emptied first unless append. Returns the rows made.
int ImportCurvePoints(std::string_view text, bool append, MdlGraph& graph);

// A ".csv" file: 0 and the goals made, kMsgNoCurveChosen without a curve
// name (nothing read), or the file's error code with its text in message
// (for a missing file the folders that were searched).
int ImportCurveFile(const std::string& name, const CurveImportOptions& options, OptimizationProblem& problem,
                    std::string* message = nullptr);
// The same for the model program's data table (no curve name needed).
int ImportCurveFile(const std::string& name, bool append, MdlGraph& graph, std::string* message = nullptr);

// The optimizer's goals from a file the plot document reads: each target
// an Equates goal after the used goals (a cleared list starts at row 0),
// its branch the block's temperature and title qualifiers.
class OptimizerImportTargets : public ImportTargetSink {
 public:
  explicit OptimizerImportTargets(OptimizationProblem& problem) : problem_(problem) {}
  void ClearTargets() override;
  int AddGoal(int kind, const std::string& formula, const std::string& target, int temperatureIndex,
              const std::vector<int>& qualifierPositions) override;
  void AddColumnName(const std::string& name) override { columns.push_back(name); }

  int made = 0;
  std::vector<std::string> columns;

 private:
  OptimizationProblem& problem_;
  int row_ = -1;
};

// True for a name with the ".csv" extension (any case): read here; every
// other file is read by the plot document.
bool IsCsvCurveFile(const std::string& name);

// The curve list of the import dialog: the header fields of a ".csv"
// file, else the header words the plot document finds in the file (none
// without a document).
std::vector<std::string> ScanCurveFitFile(const std::string& name, CG2DDoc* plot, CThread* context);

// The import dialog's OK: a ".csv" file as ImportCurveFile, any other file
// read by the plot document (a run of its circuit) as goals for the chosen
// curve; the table is then filled to 4 rows. 0, kMsgNoCurveChosen for a
// ".csv" file without a curve name, or the code (a plot document's
// failure is reported there); kErrInvalidArgument without a document.
int ImportCurveFitFile(const std::string& name, const CurveImportOptions& options, CG2DDoc* plot,
                       CThread* context, OptimizationProblem& problem, std::string* message = nullptr);

}  // namespace orvx
