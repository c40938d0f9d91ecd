// Files read as fitting targets: the lines of a numeric output file become
// the optimizer's goals or the model program's data points. The plot layer
// reads the file against a plot document's run (its columns, temperatures
// and branch qualifiers) and registers that reader here, so the optimizer
// and the model program, which sit beside it, reach it through this seam.
#pragma once

#include <string>
#include <vector>

#include "engine/context/plot_waveform.h"

namespace orvx {

class CG2DDoc;
class CThread;

// What one position of a goal's qualifier positions stands for.
struct ImportQualifierKind {
  enum Kind { kSecondSweep, kStep, kCase, kRun };
  Kind kind = kRun;
  int step = 0;  // kStep: the stepped record's row
};

// Where the data lines of an import go when they are fitting targets
// instead of a record's points: the optimizer's goal list or the model
// program's data table.
class ImportTargetSink {
 public:
  virtual ~ImportTargetSink() = default;
  // Before the first target unless appending.
  virtual void ClearTargets() {}
  // One goal row: its kind (2), formula and target texts, and the branch
  // it belongs to (the position of the block's temperature in the run's
  // list, -1 without one, and the qualifier positions of its title).
  virtual int AddGoal(int /*kind*/, const std::string& /*formula*/, const std::string& /*target*/,
                      int /*temperatureIndex*/, const std::vector<int>& /*qualifierPositions*/) {
    return 0;
  }
  // One data-table point, its values times the columns' factors.
  virtual int AddPoint(double /*x*/, double /*y*/) { return 0; }
  // A header word, when the columns are listed instead of read.
  virtual void AddColumnName(const std::string& /*name*/) {}

  // Set by the reader before the first target: what each qualifier
  // position names, in order.
  std::vector<ImportQualifierKind> qualifierKinds;
};

// A goal's branch selection: the temperature's position and each matched
// qualifier's position in its field (a position below 0 counts as 0).
PlotRowExtra ImportGoalBranch(int temperatureIndex, const std::vector<int>& positions,
                              const std::vector<ImportQualifierKind>& kinds);

// Reads a file as targets against the plot document's run: goals (the
// optimizer) or points (the model program), after the present targets
// when appending; an empty expression lists the header's words. 0, or a
// code after the failure was reported.
using ImportTargetsReader = int (*)(CG2DDoc& document, CThread* context, const std::string& file,
                                    const std::string& expression, bool goals, bool append,
                                    ImportTargetSink& sink);
void SetImportTargetsReader(ImportTargetsReader reader);
// Headless (no reader registered): kErrInvalidArgument, nothing read.
int ImportDocumentTargets(CG2DDoc& document, CThread* context, const std::string& file,
                          const std::string& expression, bool goals, bool append, ImportTargetSink& sink);

}  // namespace orvx
