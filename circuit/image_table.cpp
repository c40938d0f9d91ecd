#include "circuit/image_table.h"

#include <algorithm>
#include <mutex>

#include "core/services/picture_decoder.h"

namespace orvx {
namespace {

struct ImageRow {
  std::vector<unsigned char> bytes;  // empty: a free row
  std::string name;
  std::shared_ptr<DecodedPicture> picture;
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

bool Valid(int row) {
  return row >= 0 && row < static_cast<int>(Table().size()) && !Table()[row].bytes.empty();
}

int FindLocked(const unsigned char* bytes, std::size_t count, const std::string& name) {
  const auto& table = Table();
  for (std::size_t row = 0; row < table.size(); ++row) {
    const ImageRow& r = table[row];
    if (r.bytes.size() == count && r.name == name && std::equal(r.bytes.begin(), r.bytes.end(), bytes))
      return static_cast<int>(row);
  }
  return -1;
}

}  // namespace

int FindEmbeddedImage(const unsigned char* bytes, std::size_t count, const std::string& name) {
  if (!bytes || count == 0) return -1;
  std::lock_guard guard(TableLock());
  return FindLocked(bytes, count, name);
}

int AddEmbeddedImage(const unsigned char* bytes, std::size_t count, const std::string& name,
                     bool keepUndecodable) {
  if (!bytes || count == 0 || count > kMaxPictureBytes) return -1;
  {
    std::lock_guard guard(TableLock());
    const int found = FindLocked(bytes, count, name);
    if (found >= 0) return found;
  }
  PictureDecodeResult decoded = PictureDecoder().DecodeBytes(bytes, count, name);
  if (!decoded.ok && !keepUndecodable) return -1;
  std::lock_guard guard(TableLock());
  const int again = FindLocked(bytes, count, name);
  if (again >= 0) return again;
  auto& table = Table();
  std::size_t row = 0;
  while (row < table.size() && !table[row].bytes.empty()) ++row;
  if (row == table.size()) table.emplace_back();
  table[row].bytes.assign(bytes, bytes + count);
  table[row].name = name;
  table[row].picture = std::move(decoded.picture);
  table[row].uses = 0;
  return static_cast<int>(row);
}

int BindEmbeddedImage(const unsigned char* bytes, std::size_t count, const std::string& name,
                      bool keepUndecodable) {
  const int row = AddEmbeddedImage(bytes, count, name, keepUndecodable);
  return row >= 0 && AddImageUse(row) ? row : -1;
}

bool AddImageUse(int row) {
  std::lock_guard guard(TableLock());
  if (!Valid(row)) return false;
  ++Table()[row].uses;
  return true;
}

void ReleaseEmbeddedImage(int row) {
  std::lock_guard guard(TableLock());
  if (!Valid(row) || Table()[row].uses <= 0) return;
  ImageRow& r = Table()[row];
  if (--r.uses == 0) {
    r.bytes.clear();
    r.bytes.shrink_to_fit();
    r.name.clear();
    r.picture.reset();
  }
}

std::vector<unsigned char> ImageBytes(int row) {
  std::lock_guard guard(TableLock());
  return Valid(row) ? Table()[row].bytes : std::vector<unsigned char>{};
}

std::shared_ptr<DecodedPicture> EmbeddedImagePicture(int row) {
  std::lock_guard guard(TableLock());
  return Valid(row) ? Table()[row].picture : nullptr;
}

std::string EmbeddedImageName(int row) {
  std::lock_guard guard(TableLock());
  return Valid(row) ? Table()[row].name : std::string();
}

int ImageUseCount(int row) {
  std::lock_guard guard(TableLock());
  return Valid(row) ? Table()[row].uses : 0;
}

}  // namespace orvx
