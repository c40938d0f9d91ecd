// Circuit file tool: reads a circuit file with the program's standard
// libraries, as the program opens it, and writes it again through the
// circuit writer. A hand-written file comes out in the writer's own form; a
// file the writer made comes back byte for byte.
//   cirsave <circuit> <output>
#include <cstdio>
#include <string>

#include "app/program_batch_host.h"
#include "app/program_report_host.h"
#include "app/program_startup.h"
#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "schematic/library/library_startup.h"
#include "shell/documents/document_factory.h"
#include "shell/prefs/default_records.h"
#include "shell/services/autorun/autorun.h"

using namespace orvx;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cirsave <circuit> <output>\n");
    return 2;
  }
  std::string noSwitches;
  SetProgramFolders(&noSwitches);
  InitError();
  LoadErrorWords();
  InstallMessageReporter();
  ProgramReportHost reports;
  Services::SetReportHost(&reports);
  InstallProgramServices();
  // The factory preferences, as the program has them without a settings
  // file: plot rows made while reading take their curve styles and formats.
  SetDefaultPreferences();
  int status = 1;
  {
    ProgramBatchHost host;  // the plot documents a schematic's limits go to
    SetBatchHost(&host);
    if (LoadStartupLibraries() != 0) {
      std::fprintf(stderr, "cirsave: the component libraries cannot be loaded\n");
    } else {
      int code = 0;
      CCirDoc* doc = OpenCircuitDocument(argv[1], 0, &code);
      if (!doc) {
        std::fprintf(stderr, "cirsave: %s cannot be read (%d)\n", argv[1], code);
      } else {
        code = SaveCircuitFileCurrent(doc, argv[2], 0);
        if (code) std::fprintf(stderr, "cirsave: %s cannot be written (%d)\n", argv[2], code);
        status = code ? 1 : 0;
        CloseAndDeleteDocument(doc);
      }
    }
    SetBatchHost(nullptr);
  }
  Services::SetReportHost(nullptr);
  return status;
}
