// MDL_IMPORT: measured points read into the current user graph's data
// table, from a ".csv" file or from any file the test circuit's plot
// document reads (a numeric output file's column of the graph's curve).
#pragma once

#include <functional>
#include <string>

#include "engine/analysis/documents/import_targets.h"
#include "tools/model/user_part_runner.h"

namespace orvx {

// The data table of a graph filled from a file the plot document reads:
// emptied first unless appending, one row per point (a third column 0).
class MdlImportTargets : public ImportTargetSink {
 public:
  explicit MdlImportTargets(MdlGraph& graph) : graph_(graph) {}
  void ClearTargets() override;
  int AddPoint(double x, double y) override;

  int made = 0;

 private:
  MdlGraph& graph_;
};

// The import dialog's OK for the runner's current graph (its run
// prepared): 0 or the file's code (message: the file and the folders
// tried for a ".csv" file).
int ImportMdlCurveFile(MdlUserPartRunner& runner, MdlGraph& graph, const std::string& name, bool append,
                       std::string* message = nullptr);

// The import dialog: true on OK with the file name and the append switch.
using MdlImportDialog = std::function<bool(std::string* file, bool* append)>;

// MDL_IMPORT on the current graph of a user part with an analysis type:
// the run prepared and the limits widened around the dialog, the document
// marked modified and the window laid out again after OK; the run ended in
// every case. 0, 1 when the run could not be prepared or another fit runs,
// or the import's code.
int RunMdlImport(MdlUserPartRunner& runner, const MdlImportDialog& dialog);

}  // namespace orvx
