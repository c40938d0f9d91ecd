#include "plots/numeric_output/final_rewrite.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "plots/numeric_output/monte_carlo_report.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/numeric_output/resource_text.h"
#include "plots/numeric_output/waveform_values.h"

namespace orvx {

int FinalMarkBranch(const std::string& line, int branches) {
  const std::size_t n = std::strlen(kFinalExprMark);
  if (line.compare(0, n, kFinalExprMark) != 0) return -1;
  const char* digits = line.c_str() + n;
  if (*digits < '0' || *digits > '9') return -1;
  errno = 0;
  char* end = nullptr;
  const long branch = std::strtol(digits, &end, 10);
  while (*end == '\r' || *end == ' ') ++end;
  if (errno || *end || branch >= branches) return -1;
  return static_cast<int>(branch);
}

void RewriteNumericOutput(CG2DDoc& plot) {
  if (!plot.NeedsFinalRewrite()) return;
  CThread* context = GetDocThread(plot.ownerDoc);
  if (!context) return;
  const std::string path = GetNumericOutputPath(plot);
  // The run's text is read from the file itself while the new text goes to
  // a temporary beside it, which replaces the file only when complete: a
  // failure on the way keeps the run's output with its marks.
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) return;  // the run wrote no file
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ReportNumericOutputFailure(kFileErrorBase + (errno ? errno : ENOENT), path);
    return;
  }
  Services::Status().SetPrompt(ResourceText(kPromptWritingNumericOutput));
  // Every stream of the run is closed by now.
  context->outputFile = nullptr;
  const int savedBranch = context->currentBranch;
  if (OpenNumericOutput(plot, *context, 1) == 0 && context->outputFile) {
    const int branches = static_cast<int>(plot.branches.size());
    std::string line;
    while (std::getline(in, line)) {
      const int branch = FinalMarkBranch(line, branches);
      if (branch >= 0) {
        context->currentBranch = branch;
        TestMonteCarloReport(plot, *context, branch);
        WriteBranchValues(plot, *context);
        continue;
      }
      // A mark naming no branch of the run stays, as any other line.
      std::fputs(line.c_str(), context->outputFile);
      std::fputc('\n', context->outputFile);
    }
  }
  in.close();
  context->currentBranch = savedBranch;
  CloseDocumentOutput(plot);
  context->outputFile = nullptr;
  Services::Status().ClearPrompt();
}

}  // namespace orvx
