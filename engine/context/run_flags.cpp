/*
 * Keeps one process-wide flag set, all zero initially, shared by reference.
 */
#include "engine/context/run_flags.h"

namespace orvx {
namespace {

GlobalRunFlags g_runFlags;

}  // namespace

GlobalRunFlags& RunFlags() { return g_runFlags; }

}  // namespace orvx
