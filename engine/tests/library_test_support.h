// Helpers of the model-library tests: whether a recorded message holds a
// text, and a context whose generation names one library.
#pragma once

#include <string>
#include <string_view>

#include "core/services/test_doubles.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/model_library_services.h"
#include "engine/spice/model_binding.h"

namespace orvx::testing_support {

// A dialog or error-window message holds the text.
inline bool Reported(const doubles::RecordingReportHost& host, std::string_view part) {
  for (const auto& m : host.dialogs)
    if (m.text.find(part) != std::string::npos || m.formattedText.find(part) != std::string::npos)
      return true;
  for (const auto& e : host.errorWindow)
    if (e.text.find(part) != std::string::npos) return true;
  return false;
}

// A context with a definitions table whose generation registered the
// library, and the library services installed; all of it undone at the end.
struct LibraryContext {
  CThread context;
  CDefineTable table;
  explicit LibraryContext(const std::string& library) {
    table.context = &context;
    context.definitions = &table;
    context.generation.libraries.push_back({library, 0, 1});
    InstallModelLibraryServices();
  }
  ~LibraryContext() {
    SetModelLibraryRegistrar(nullptr);
    FreeContextLibraries(context);
    FreeModelRecords(context);
    context.FreeAllObjects();
  }
  LibraryContext(const LibraryContext&) = delete;
  LibraryContext& operator=(const LibraryContext&) = delete;
};

}  // namespace orvx::testing_support
