#include "engine/context/point_store.h"

#include <cstdio>
#include <cstring>

namespace orvx {

int CPointStore::Setup(CThread*, int columns) {
  columns_ = columns;
  return 0;
}

void CPointStore::SetStoreName(const char* circuitPath, const char* plotName, int threadIndex) {
  const char* path = circuitPath ? circuitPath : "";
  // Either separator ends the folder part: names from files may use both.
  const char* file = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') file = p + 1;
  const char* plot = plotName ? plotName : "";
  int n = std::snprintf(nullptr, 0, "%s_%s_%d", file, plot, threadIndex);
  std::string name(static_cast<std::size_t>(n), '\0');
  std::snprintf(name.data(), name.size() + 1, "%s_%s_%d", file, plot, threadIndex);
  storeName_ = std::move(name);
}

}  // namespace orvx
