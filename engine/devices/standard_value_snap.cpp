/*
 * Holds one loader for the whole process and forwards snap requests to it; the function-local
 * static is built on first use, whatever the initialisation order.
 */
#include "engine/devices/standard_value_snap.h"

namespace orvx {

namespace {

StandardValueSnapLoader& Loader() {
  static StandardValueSnapLoader loader;
  return loader;
}

}  // namespace

void SetStandardValueSnapLoader(StandardValueSnapLoader loader) { Loader() = std::move(loader); }

int LoadStandardValueSnap(CThread& context, int kind, const std::string& file,
                          std::shared_ptr<const StandardValueSnap>* out) {
  // Cleared first, so an earlier result cannot survive a call without a loader.
  out->reset();
  if (!Loader()) return 0;
  return Loader()(context, kind, file, out);
}

}  // namespace orvx
