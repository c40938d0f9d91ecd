// The record buffer of a simulation-state file and the exchange through
// which the families move their own state words into and out of it. The
// buffer belongs to one plot document, so two runs never share it; the
// exchange in progress is bound to the calling thread for the duration of
// one record. The file itself is engine/state's; a device record's shared
// form is ExchangeDeviceRecordStates (engine/devices/device.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/files/bin_file.h"

namespace orvx {

// Directions of an exchange.
inline constexpr int kExchangeRestore = 0;
inline constexpr int kExchangeSave = 1;
inline constexpr int kExchangeCount = 2;

struct SimStateBuffer {
  std::vector<double> values;  // capacity of the buffer in doubles
  std::size_t recordDoubles = 0;
  std::size_t cursor = 0;
  int direction = kExchangeCount;
  int acType = 0;  // analysis kinds 1 and 5 keep a complex half
  CBinFile file;
  std::string path;
  int open = 0;
  int recordKind = 2;  // 2 full, 1 short
  // The last accepted point not yet written (saved at the end of the run).
  int pending = 0;
  double pendingTime = 0;
  std::vector<double> pendingSolution;

  // Contexts of one run that save or read points take whole records in turn.
  std::recursive_mutex lock;

  SimStateBuffer() = default;
  ~SimStateBuffer() {
    if (file.stream) file.Close();
  }
  SimStateBuffer(const SimStateBuffer&) = delete;
  SimStateBuffer& operator=(const SimStateBuffer&) = delete;
  std::size_t RecordBytes() const { return recordDoubles * sizeof(double); }
};

// The exchange the calling thread is doing, or null outside ExchangeSimRecord.
SimStateBuffer* ActiveStateExchange();

// Binds a buffer to the calling thread for one record.
class StateExchangeScope {
 public:
  explicit StateExchangeScope(SimStateBuffer* buffer);
  ~StateExchangeScope();
  StateExchangeScope(const StateExchangeScope&) = delete;
  StateExchangeScope& operator=(const StateExchangeScope&) = delete;

 private:
  SimStateBuffer* previous_;
};

// One value at the cursor in the present direction (save: slot to buffer,
// restore: buffer to slot, count: nothing); the cursor always advances.
// Nothing happens without an active exchange.
void ExchangeStateValue(double& slot);
// Raw bytes packed into whole doubles (zero padded); the cursor advances by
// the doubles they take.
void ExchangeStateBytes(void* bytes, std::size_t size);

}  // namespace orvx
