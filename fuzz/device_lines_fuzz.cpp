// Any bytes as device lines of SPICE text: the first byte picks the text's
// dialect, every further line is dispatched by its letter to the device-line
// readers (elements, controlled and behavioural sources, two-port A lines,
// digital primitives, N and O lines, subcircuit calls) and becomes items.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/include_stack.h"
#include "engine/spice/line_services.h"
#include "engine/spice/text_place.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  static const bool registered = [] {
    RegisterSpiceReaders();
    return true;
  }();
  (void)registered;
  if (size == 0) return 0;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  host.errorBarShown = (data[0] & 0x80) != 0;
  Services::SetReportHost(&host);
  ClearTextErrorPlace();
  {
    CThread context;
    CTextFile main;
    main.OpenMemoryText("* lines\n");
    ResetIncludeStackTo(context, main);
    main.spiceType = kSpice2G + (data[0] & 0x7) % 6;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t start = 0;
    for (int lines = 0; lines < 2000 && start < text.size(); ++lines) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      DispatchSpiceLine(context, text.substr(start, end - start));
      start = end + 1;
    }
    context.FreeAllObjects();
    CloseAllIncludes(context);
    main.Close();
  }
  Services::SetReportHost(nullptr);
  return 0;
}
