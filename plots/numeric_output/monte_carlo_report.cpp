#include "plots/numeric_output/monte_carlo_report.h"

#include <cstdio>
#include <exception>
#include <string>

#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "expr/compiler/rpn_header.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/numeric_output/waveform_values.h"

namespace orvx {

int TestMonteCarloReport(CG2DDoc& plot, CThread& context, int branch) {
  if (!ReportWhenInForce(plot) || !context.outputFile || branch < 0) return 0;
  ComplexValue value{};
  try {
    CRPNHeader condition;
    std::string error;
    if (condition.CompileText(&context, plot.reportWhenText, nullptr, nullptr, branch, -1, -1, &error, 0) ||
        !error.empty())
      return 0;
    if (condition.gettotal(&context.threadRecord, &value)) return 0;
  } catch (const std::exception&) {
    return 0;
  }
  if (value.re == 0 && value.im == 0) return 0;
  const std::string title = BuildBranchTitle(plot, context, 1, branch);
  std::fputs(title.c_str(), context.outputFile);
  std::fprintf(context.outputFile, "%s %s:\n", plot.reportWhenText.c_str(), "occurred for the following parameters");
  if (static_cast<std::size_t>(branch) < plot.monteCarloCaseTexts.size()) {
    // The list was kept with the line ends of a text window.
    std::string text = plot.monteCarloCaseTexts[static_cast<std::size_t>(branch)];
    for (std::size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos;) text.erase(p, 1);
    std::fprintf(context.outputFile, "%s\n", text.c_str());
  }
  return 1;
}

}  // namespace orvx
