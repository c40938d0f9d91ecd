// Any bytes as a SPICE deck: logical lines (continuations, comments,
// conditional text) read from memory, each dispatched by its letter or dot
// keyword to the registered readers (.INC and .LIB open files relative to a
// scratch folder, .PATH adds folders); included files are read in turn.
// The analysis, stepping and plot statements write into recorded plot
// documents (the input's length picks the current analysis), which are
// then given the stored plot lines and written back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/spice_dispatch.h"
#include "core/files/search_paths.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/if_block_state.h"
#include "engine/context/thread.h"
#include "engine/gen/analysis_statements.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/include_stack.h"
#include "engine/gen/text_run.h"
#include "engine/spice/line_services.h"
#include "engine/spice/spice_line_reader.h"
#include "engine/spice/text_place.h"
#include "fuzz/fuzz_root.h"

namespace {
class RecordedDocuments : public orvx::ISpiceTextRunDocuments {
 public:
  int SelectedAnalysis(orvx::CThread&) override { return analysis; }
  orvx::AnalysisStatementTarget* StatementTarget(orvx::CThread&) override { return &target; }
  int analysis = 0;
  orvx::AnalysisStatementTarget target;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  static const bool registered = [] {
    RegisterSpiceReaders();
    // Relative include names resolve in the scratch folder.
    return ::chdir(RootFolderPath("").c_str()) == 0;
  }();
  (void)registered;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  ClearTextErrorPlace();
  static RecordedDocuments documents;
  documents.target = AnalysisStatementTarget{};
  documents.analysis = static_cast<int>(size % 3);
  SetSpiceTextRunDocuments(&documents);
  {
    CThread context;
    CTextFile main;
    main.OpenMemoryText(std::string_view(reinterpret_cast<const char*>(data), size));
    ResetIncludeStackTo(context, main);
    IfBlockState conditions;
    conditions.Reset(&context, 1, true, 0);
    std::optional<std::string> line;
    for (int lines = 0; lines < 20000; ++lines) {
      CTextFile* source = context.CurrentSource();
      if (!source) break;
      if (!HasMoreLines(*source) && !PopFinishedIncludes(*source, context)) break;
      source = context.CurrentSource();
      const int rc = ReadNextSpiceLine(*source, line, &conditions);
      if (rc && rc != 15055) break;
      if (line) DispatchSpiceLine(context, *line);
    }
    ApplyPlotCommands(context);
    for (int type = 0; type < 3; ++type) {
      AnalysisStatementLimits& limits = documents.target.analyses[type];
      for (int record = 0; record < kStepFileRecords; ++record) FormatStepCommand(limits, record, type);
      FormatMcCommand(limits, type, kPSpice);
      ApplyNumericDigits(limits, 5);
    }
    context.FreeAllObjects();
    CloseAllIncludes(context);
    main.Close();
  }
  ClearDotPathAdditions();
  SetSpiceTextRunDocuments(nullptr);
  Services::SetReportHost(nullptr);
  return 0;
}
