#include "expr/variable_lister.h"

#include <atomic>

namespace orvx {

namespace {
IVariableLister g_default;
std::atomic<IVariableLister*> g_lister{nullptr};
}  // namespace

IVariableLister& VariableLister() {
  IVariableLister* lister = g_lister.load();
  return lister ? *lister : g_default;
}

void SetVariableLister(IVariableLister* lister) { g_lister = lister; }

}  // namespace orvx
