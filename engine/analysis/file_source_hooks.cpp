/*
 * Hands out one process-wide hook table, built empty on first use.
 */
#include "engine/analysis/file_source_hooks.h"

namespace orvx {

FileSourceHooks& FileSources() {
  static FileSourceHooks hooks;
  return hooks;
}

}  // namespace orvx
