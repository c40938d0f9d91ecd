#include "circuit/image_table.h"

#include <mutex>

namespace orvx {
namespace {

struct ImageRow {
  std::vector<unsigned char> bytes;
  std::string sourceName;
  int uses = 0;
};

// Hidden macro loads may read circuit files off the user-interface thread.
std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}
std::vector<ImageRow>& Table() {
  static std::vector<ImageRow> table;
  return table;
}

}  // namespace

int AddImage(const unsigned char* bytes, std::size_t count, const std::string& sourceName) {
  if (!bytes || count == 0) return -1;
  std::lock_guard guard(TableLock());
  auto& table = Table();
  std::size_t row = 0;
  while (row < table.size() && table[row].uses > 0) ++row;
  if (row == table.size()) table.emplace_back();
  table[row].bytes.assign(bytes, bytes + count);
  table[row].sourceName = sourceName;
  table[row].uses = 1;
  return static_cast<int>(row);
}

bool AddImageUse(int row) {
  std::lock_guard guard(TableLock());
  auto& table = Table();
  if (row < 0 || row >= static_cast<int>(table.size()) || table[row].uses <= 0) return false;
  ++table[row].uses;
  return true;
}

void ReleaseImage(int row) {
  std::lock_guard guard(TableLock());
  auto& table = Table();
  if (row < 0 || row >= static_cast<int>(table.size()) || table[row].uses <= 0) return;
  if (--table[row].uses == 0) {
    table[row].bytes.clear();
    table[row].bytes.shrink_to_fit();
    table[row].sourceName.clear();
  }
}

std::vector<unsigned char> ImageBytes(int row) {
  std::lock_guard guard(TableLock());
  auto& table = Table();
  if (row < 0 || row >= static_cast<int>(table.size()) || table[row].uses <= 0) return {};
  return table[row].bytes;
}

int ImageUseCount(int row) {
  std::lock_guard guard(TableLock());
  auto& table = Table();
  if (row < 0 || row >= static_cast<int>(table.size())) return 0;
  return table[row].uses;
}

}  // namespace orvx
