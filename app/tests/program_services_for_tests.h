// The program's services as the batch program installs them, for the tests
// that run whole circuits through them: the error texts, the message
// reporter, the report host and the expression evaluator, then the rest.
#pragma once

#include <string>

#include "app/program_batch_host.h"
#include "app/program_expressions.h"
#include "app/program_report_host.h"
#include "app/program_startup.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"

namespace orvx::testing {

inline void InstallProgramServicesForTests() {
  InitError();
  LoadErrorWords();
  InstallMessageReporter();
  static ProgramReportHost report;
  Services::SetReportHost(&report);
  static ContextExpressions expressions;
  Services::SetExpressions(&expressions);
  InstallProgramServices();
}

// Writes the deck into the folder, opens it through the batch host (the
// document in *circuit) and runs the analysis once: its plot document, or
// null when it could not be opened, started or run.
inline CG2DDoc* RunDeckOnce(ProgramBatchHost& batch, ScratchFolder& folder, const std::string& name,
                            const std::string& text, int analysis, CDoc** circuit) {
  *circuit = batch.OpenCircuitFile(folder.Write(name, text), kKindSpiceText);
  if (!*circuit) return nullptr;
  batch.StartAnalysis(*circuit, analysis, false);
  if (!batch.AnalysisCurrent(*circuit)) return nullptr;
  if (batch.RunCurrentAnalysis(*circuit, 0) != 0) return nullptr;
  return static_cast<CCTDoc*>(*circuit)->currentAnalysisDoc;
}

}  // namespace orvx::testing
