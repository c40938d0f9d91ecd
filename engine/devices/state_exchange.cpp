// The exchange of state words in progress, one per thread.
#include "engine/devices/state_exchange.h"

#include <cstring>

namespace orvx {
namespace {

thread_local SimStateBuffer* g_activeExchange = nullptr;

}  // namespace

SimStateBuffer* ActiveStateExchange() { return g_activeExchange; }

// Keeps the binding it replaces, so scopes can nest: when the inner one ends, the outer buffer is
// active again.
StateExchangeScope::StateExchangeScope(SimStateBuffer* buffer) : previous_(g_activeExchange) {
  g_activeExchange = buffer;
}
StateExchangeScope::~StateExchangeScope() { g_activeExchange = previous_; }

void ExchangeStateValue(double& slot) {
  SimStateBuffer* buffer = g_activeExchange;
  if (!buffer) return;
  const std::size_t at = buffer->cursor++;
  // The cursor has already moved, so a count pass, or one running past the end, still measures the
  // doubles needed.
  if (buffer->direction == kExchangeCount || at >= buffer->values.size()) return;
  if (buffer->direction == kExchangeSave)
    buffer->values[at] = slot;
  else
    slot = buffer->values[at];
}

void ExchangeStateBytes(void* bytes, std::size_t size) {
  SimStateBuffer* buffer = g_activeExchange;
  if (!buffer) return;
  // Rounds up to whole 8-byte doubles: 12 bytes give (12 + 7) / 8 = 2.
  const std::size_t doubles = (size + sizeof(double) - 1) / sizeof(double);
  const std::size_t at = buffer->cursor;
  buffer->cursor += doubles;
  // A block that does not fit whole is skipped, not split.
  if (buffer->direction == kExchangeCount || at + doubles > buffer->values.size()) return;
  auto* area = reinterpret_cast<unsigned char*>(buffer->values.data() + at);
  if (buffer->direction == kExchangeSave) {
    // Clears the padding too, which the copy of size bytes would leave with old contents.
    std::memset(area, 0, doubles * sizeof(double));
    std::memcpy(area, bytes, size);
  } else {
    std::memcpy(bytes, area, size);
  }
}

}  // namespace orvx
