#include "core/report/quiet_sections.h"

#include <atomic>

namespace orvx {
namespace {
// Raised by the user-interface thread and read by messages from any
// thread.
std::atomic<int> g_sections[2];
}  // namespace

int QuietSectionCount(int which) { return g_sections[which & 1].load(); }

QuietSection::QuietSection(int which) : which_(which & 1) { ++g_sections[which_]; }

QuietSection::~QuietSection() { --g_sections[which_]; }

}  // namespace orvx
