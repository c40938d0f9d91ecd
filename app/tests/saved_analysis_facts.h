// What a circuit file read back holds of one analysis window's settings
// records, for tests whose own headers cannot see the settings records.
#pragma once

#include <vector>

#include "circuit/file/plot_objects.h"

namespace orvx {

class CCirDoc;

namespace testing {

struct SavedAnalysisFacts {
  bool present = false;
  int sweepType = -1, runOption = -1, stateVariables = -1, operatingPoint = -1, autoScale = -1;
  int xGrids = -1, yGrids = -1, minorLogGrids = -1, sameYScales = -1;
  std::vector<PlotObject> objects;
};
SavedAnalysisFacts SavedAnalysis(const CCirDoc& document, int kind);

}  // namespace testing
}  // namespace orvx
