// Program-wide run-size figures: after each netlist generation the sizes of
// the generated circuit are folded into averages and maxima, which the
// usage file reports at exit. The usage-file writer takes the figures as
// key lines from RunSizeKeysText.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

struct RunSizeFigures {
  std::int32_t runs = 0;
  std::int32_t maxAnalogNode = 0;
  std::int32_t maxDigitalNode = 0;
  double avgAnalogNode = 0;
  double avgDigitalNode = 0;
  std::int32_t compRuns = 0;
  std::int32_t maxComponentLevel = 0;
  double avgComponentLevel = 0;
};

// Folds the node counts of the current circuit document's circuit and the
// component level into the figures. Nothing changes while the batch runner
// or the demonstration player drives the program, or without a current
// circuit document. Safe from any thread.
void NoteRunSizes(int componentLevel);

RunSizeFigures GetRunSizeFigures();
// Back to zero, as at program start.
void ResetRunSizeFigures();

// The figures' lines of the usage file, in its order, each ending in "\n":
// "Runs=%d", "MaxAnalogNode=%d", "AvgAnalogNode=%g", "MaxDigitalNode=%d",
// "AvgDigitalNode=%g", "CompRuns=%d", "MaxComponentLevel0=%d",
// "AvgComponentLevel0=%g".
std::string RunSizeKeysText(const RunSizeFigures& figures);

}  // namespace orvx
