#include "core/files/spice_dialect.h"
#include "core/str/str.h"


#include <atomic>

namespace orvx {
namespace {
constexpr const char* kNames[] = {"SPICE2G", "PSPICE", "SPICE3", "HSPICE", "ORVXSPICE", "AMBIGUOUS"};
std::atomic<int> g_defaultSpiceType{kSpiceTypeNotStated};
}  // namespace

int DefaultSpiceType() { return g_defaultSpiceType.load(); }

void SetDefaultSpiceType(int id) {
  g_defaultSpiceType.store(id >= kSpice2G && id <= kAmbiguousSpice ? id : kSpiceTypeNotStated);
}

int SpiceTypeFromName(const char* name) {
  if (!name) return kSpiceTypeNotStated;
  for (int i = 0; i < 6; ++i)
    if (str_equal_nocase(name, kNames[i])) return kSpice2G + i;
  return kSpiceTypeNotStated;
}

const char* SpiceTypeName(int id) {
  if (id < kSpice2G || id > kAmbiguousSpice) return nullptr;
  return kNames[id - kSpice2G];
}

}  // namespace orvx
