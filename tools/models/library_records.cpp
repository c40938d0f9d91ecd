/*
 * Reads the value blocks of binary model libraries into a model's value array and writes the
 * parameter dictionary that goes with current files. A dictionary is first read into a
 * ParamDictionaryMap, which ReadModelValuesByDictionary then uses for the value blocks. Blocks of
 * older layouts go through ReadOlderBlock, which sets defaults, checks the size and places the
 * cells through a translation table. Both ways finish in StoreValue, which drops positions without
 * a numeric parameter. Read errors stay in the file's status, so a later step sees an earlier
 * failure.
 */
#include "tools/models/library_records.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include <sys/stat.h>

#include "catalog/model_parameter.h"
#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"
#include "core/files/file_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "tools/models/library_translations.h"
#include "tools/models/model_library.h"

namespace orvx {

namespace {

// These numbers must agree with the type constants of library_translations.cpp, whose tables are
// chosen by the same model.type.
constexpr int kNpn = 2, kNmos = 3, kNjf = 4, kPnp = 15, kPmos = 16, kPjf = 17;

bool ValidType(int type) { return type >= 0 && type < kModelTypeCount; }

// A value from a file goes only into a numeric parameter: the bytes of a
// text slot would otherwise become a pointer, and a character slot keeps
// its parameter's own default.
void StoreValue(LibraryModel& model, int index, double value) {
  // Index -1 stands for a dictionary name or stored cell that has no parameter today; it is
  // dropped here, so callers pass it on unchecked.
  if (index < 0 || index >= model.valueCount) return;
  const ModelParameter* p = ModelParamRecord(model.type, index);
  if (!p || p->ValueType != kValueNumber) return;
  model.values[index] = value;
}

// A single-precision value as the number it was typed as: written with 12
// digits and read back.
double FromSingle(float f) {
  // The marker is compared after narrowing to float, as the file holds it, and returned as the
  // exact double, because a later test against kNotGiven could miss a value that went through
  // float.
  if (f == static_cast<float>(kNotGiven)) return kNotGiven;
  const std::string text = FormatNumber(static_cast<double>(f), 12, 0, 2);
  return EvaluateTextValue(text.c_str(), nullptr);
}

// Passes over bytes of the file; a block that runs past the end is a short
// read (15007).
void SkipBytes(CBinFile& file, std::int64_t bytes) {
  if (bytes <= 0 || file.status) return;
  // Stdio accepts a seek beyond the end without an error, so a truncated block has to be noticed
  // here.
  if (bytes > RemainingBytes(file)) {
    file.status = kEndOfData;
    return;
  }
  file.Seek(bytes, SEEK_CUR);
}

// Reads and places one older block; cellBytes 4 (floats) or 8 (doubles).
void ReadOlderBlock(CBinFile& file, LibraryModel& model, const CellTranslation* map, int count, int blockSize,
                    int cellBytes, int bufferCells) {
  // Defaults come before every exit, so a short, oversized or failed block still leaves a complete
  // model.
  SetLibraryModelDefaults(model);
  if (blockSize <= 0 || file.status) return;
  if (blockSize > RemainingBytes(file)) {
    file.status = kEndOfData;
    return;
  }
  // An oversized block is skipped whole, which keeps the file at the start of whatever follows.
  // bufferCells * cellBytes may not exceed the 4000 bytes of the local buffer; the callers reach
  // 404 * 4 = 1616, 400 * 8 = 3200 and 500 * 8 = 4000.
  if (blockSize > bufferCells * cellBytes) {
    SkipBytes(file, blockSize);
    return;
  }
  unsigned char block[kMaxDoubleBlockV61 * 8];
  // The whole block is consumed even when count is smaller, so the read position depends on
  // blockSize alone. A table of 56 cells with a 400-byte block of doubles places 400 / 8 = 50
  // cells; a trailing part of a cell is ignored.
  if (file.Read(block, static_cast<std::size_t>(blockSize))) return;
  // Only positions the block holds are placed: a block shorter than its
  // map's count leaves the rest at their defaults.
  const int stored = std::min(count, blockSize / cellBytes);
  for (int i = 0; i < stored; ++i) {
    double value = 0;
    if (cellBytes == 8) {
      std::memcpy(&value, block + 8 * i, 8);
    } else {
      float f = 0;
      std::memcpy(&f, block + 4 * i, 4);
      value = FromSingle(f);
    }
    StoreValue(model, map ? map->Target(i) : i, value);
  }
}

// The version-4 code of a model type (the P types read through the tables of
// their N types); -1 for a type version 4 does not know.
int Version4Code(int type) {
  // The result is a row of the version-4 table, so PNP (15) becomes 2. Other types count only when
  // the table maps the code to itself; row 7 holds -1 and fails that test.
  switch (type) {
    case kPnp:
      return kNpn;
    case kPmos:
      return kNmos;
    case kPjf:
      return kNjf;
    default:
      return Version4Type(type) == type ? type : -1;
  }
}

}  // namespace

// Clears the contents but keeps the vectors' capacity for the next use; Free gives the memory back
// by swapping with empty vectors.
void ParamDictionaryMap::Init() {
  for (auto& v : index) v.clear();
  present.fill(false);
  counts.fill(0);
  scratch.clear();
}

void ParamDictionaryMap::Free() {
  for (auto& v : index) std::vector<int>().swap(v);
  present.fill(false);
  counts.fill(0);
  std::vector<double>().swap(scratch);
}

std::int64_t RemainingBytes(CBinFile& file) {
  if (!file.stream) return 0;
  // The size from the descriptor leaves the stream's read buffer alone.
  struct stat info {};
  // ftell counts what the program has consumed, not what the stream has buffered. A failure gives
  // 0, which the size checks of the readers treat as nothing left.
  const long at = std::ftell(file.stream);
  if (at < 0 || fstat(fileno(file.stream), &info) != 0) return 0;
  const std::int64_t end = static_cast<std::int64_t>(info.st_size);
  return end < at ? 0 : end - at;
}

int ReadParamDictionary(CBinFile& file, ParamDictionaryMap& map) {
  map.Init();
  // Starting from 1 gives scratch an element even for a dictionary without names.
  std::size_t largest = 1;
  const auto allocateScratch = [&]() {
    try {
      map.scratch.assign(largest, 0.0);
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
    return 0;
  };
  const std::int32_t types = file.ReadInt();
  // The comma runs the allocation first and drops its code; the file's status is what the caller
  // gets.
  if (file.status) return allocateScratch(), file.status;
  // Each entry takes at least 8 bytes: a count the file cannot hold is damage.
  if (types < 0 || types > RemainingBytes(file) / 8) return allocateScratch(), file.status = kBadStringLength;
  std::string name;
  for (std::int32_t e = 0; e < types; ++e) {
    const std::int32_t type = file.ReadInt();
    // The count is held against the bytes left before anything is allocated from it: with 100
    // bytes remaining, at most 50 names are accepted.
    const std::int32_t names = file.ReadInt();
    if (file.status) break;
    // Each name takes at least its 2-byte length.
    if (names < 0 || names > RemainingBytes(file) / 2) {
      file.status = kBadStringLength;
      break;
    }
    std::vector<int>* entries = nullptr;
    if (ValidType(type)) {
      // A second entry for the same type replaces the first, since counts and index are both set
      // anew.
      map.counts[static_cast<std::size_t>(type)] = names;
      map.present[static_cast<std::size_t>(type)] = true;
      entries = &map.index[static_cast<std::size_t>(type)];
      try {
        // Positions start at -1, so names not reached after a read error match nothing.
        entries->assign(static_cast<std::size_t>(names), -1);
      } catch (const std::bad_alloc&) {
        allocateScratch();
        return kErrOutOfMemory;
      }
      largest = std::max(largest, static_cast<std::size_t>(names));
    }
    for (std::int32_t j = 0; j < names; ++j) {
      // Names of types outside the table are read too, because the next entry starts only after
      // them.
      if (file.ReadCString(name)) break;
      if (name.size() > kDictionaryNameSize - 1) name.resize(kDictionaryNameSize - 1);
      if (entries) (*entries)[static_cast<std::size_t>(j)] = ModelParamIndex(type, name);
    }
    if (file.status) break;
  }
  // Running out of memory outranks a file error here.
  if (const int code = allocateScratch(); code != 0) return code;
  return file.status;
}

// Names go out in table order, so stored position i is parameter i, and a value block written for
// the type has to follow the same order. ModelParamRecord is dereferenced directly and must give a
// record for each i below ListedParamCount.
int WriteParamDictionary(CBinFile& file, const std::array<bool, kModelTypeCount>& used) {
  int entries = 0;
  for (bool u : used) entries += u;
  file.WriteInt(entries);
  for (int type = 0; type < kModelTypeCount && file.status == 0; ++type) {
    if (!used[static_cast<std::size_t>(type)]) continue;
    const int n = ListedParamCount(type);
    file.WriteInt(type);
    file.WriteInt(n);
    for (int i = 0; i < n; ++i) file.WriteString(ModelParamRecord(type, i)->Name);
  }
  return file.status;
}

// A type without a dictionary entry, or with 0 names, consumes no bytes and keeps its defaults.
// With the index {4, -1, 0} the first stored value goes to parameter 4, the second is dropped and
// the third goes to parameter 0.
int ReadModelValuesByDictionary(CBinFile& file, LibraryModel& model, ParamDictionaryMap& map) {
  SetLibraryModelDefaults(model);
  if (!ValidType(model.type)) return file.status;
  const std::size_t t = static_cast<std::size_t>(model.type);
  const int count = map.counts[t];
  if (count <= 0) return file.status;
  if (static_cast<std::int64_t>(count) * 8 > RemainingBytes(file)) return file.status = kEndOfData;
  // Read fills scratch directly, so it must already hold count doubles; ReadParamDictionary sizes
  // it for the largest count.
  if (map.scratch.size() < static_cast<std::size_t>(count)) return file.status = kBadStringLength;
  if (file.Read(map.scratch.data(), static_cast<std::size_t>(count) * 8)) return file.status;
  const std::vector<int>& index = map.index[t];
  for (int j = 0; j < count; ++j)
    StoreValue(model, index[static_cast<std::size_t>(j)], map.scratch[static_cast<std::size_t>(j)]);
  return file.status;
}

void ReadModelValuesSingle(CBinFile& file, LibraryModel& model, const CellTranslation* map, int count,
                           int blockSize) {
  ReadOlderBlock(file, model, map, count, blockSize, 4, kMaxSingleBlock);
}

void ReadModelValuesDouble(CBinFile& file, LibraryModel& model, const CellTranslation* map, int count,
                           int blockSize) {
  ReadOlderBlock(file, model, map, count, blockSize, 8, kMaxDoubleBlockV5);
}

// A lower-case p counts too. Code 3 with the memo "Power MOS" gives 16, with "NMOS" it stays 3;
// types without a P twin ignore the memo.
int Version4ModelType(int code, char firstMemoChar) {
  const int type = Version4Type(code);
  if (std::toupper(static_cast<unsigned char>(firstMemoChar)) != 'P') return type;
  switch (type) {
    case kNpn:
      return kPnp;
    case kNmos:
      return kPmos;
    case kNjf:
      return kPjf;
    default:
      return type;
  }
}

void ReadV4ModelValues(CBinFile& file, LibraryModel& model, int blockSize, char firstMemoChar,
                       bool* unknownType) {
  const int code = Version4Code(model.type);
  const int type = code < 0 ? -1 : Version4ModelType(code, firstMemoChar);
  if (unknownType) *unknownType = type < 0;
  // With an unknown code the model's type and values stay as they came; only the file moves on.
  if (type < 0) {
    SkipBytes(file, blockSize);
    return;
  }
  // The new type has to be set before the read, because StoreValue looks parameters up by
  // model.type, while the table is found by the N type's code.
  model.type = type;
  const CellTranslation* map = Translation4(code);
  const int count = map->storedCells < 0 ? ListedParamCount(type) : map->storedCells;
  ReadModelValuesSingle(file, model, map, count, blockSize);
}

void ReadV5ModelValues(CBinFile& file, LibraryModel& model, int blockSize, bool doubles) {
  const int width = doubles ? 8 : 4;
  if (const CellTranslation* map = Translation5(model.type)) {
    if (doubles)
      ReadModelValuesDouble(file, model, map, map->storedCells, blockSize);
    else
      ReadModelValuesSingle(file, model, map, map->storedCells, blockSize);
    return;
  }
  // Without a map only a block of exactly the type's size is taken.
  if (blockSize != model.valueCount * width) {
    SetLibraryModelDefaults(model);
    SkipBytes(file, blockSize);
    return;
  }
  if (doubles)
    ReadModelValuesDouble(file, model, nullptr, model.valueCount, blockSize);
  else
    ReadModelValuesSingle(file, model, nullptr, model.valueCount, blockSize);
}

void ReadV61ModelValues(CLBRDoc& /*library*/, CBinFile& file, LibraryModel& model, int blockSize) {
  const CellTranslation* map = Translation61(model.type);
  if (!map && blockSize != model.valueCount * 8) {
    SetLibraryModelDefaults(model);
    SkipBytes(file, blockSize);
    return;
  }
  const int count = map ? map->storedCells : model.valueCount;
  // ReadOlderBlock is called directly for its larger limit: the 424 cells of the BSIM3 table take
  // 3392 bytes, over the 3200 that ReadModelValuesDouble accepts.
  ReadOlderBlock(file, model, map, count, blockSize, 8, kMaxDoubleBlockV61);
}

// Both arrays must come from new[]. The model itself is not freed; the null pointers and zero
// count make a second call harmless and let StoreValue refuse every index.
void FreeLibraryModelValues(LibraryModel& model) {
  delete[] model.values;
  delete[] model.memo;
  model.values = nullptr;
  model.memo = nullptr;
  model.valueCount = 0;
}

}  // namespace orvx
