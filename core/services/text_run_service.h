// A netlist text file run as a text document's transient, with the curves
// its .PLOT lines made handed back as point lists: what a tool that lets the
// simulator solve a temporary circuit needs (the IBIS translator's switching
// coefficients). The program registers the real run; the headless default
// has no simulator behind it and says so.
#pragma once

#include <string>
#include <vector>

namespace orvx {

struct PlottedCurvePoints {
  std::vector<double> x, y;
};

struct TransientTextRunResult {
  double startTime = 0;                    // the run's start time
  std::vector<PlottedCurvePoints> curves;  // in the order of the plot lines
};

class ITransientTextRun {
 public:
  virtual ~ITransientTextRun() = default;
  // 0 with the curves, else the run's result code (15055 when it reported
  // its failure already). The default: 15972, no simulator registered.
  virtual int RunTransient(const std::string& /*path*/, TransientTextRunResult& /*out*/) { return 15972; }
};

}  // namespace orvx
