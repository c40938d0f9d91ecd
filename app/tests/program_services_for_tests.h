// The program's services as the batch program installs them, for the tests
// that run whole circuits through them: the error texts, the message
// reporter, the report host and the expression evaluator, then the rest.
#pragma once

#include "app/program_expressions.h"
#include "app/program_report_host.h"
#include "app/program_startup.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/report/report_message.h"
#include "core/services/services.h"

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

}  // namespace orvx::testing
