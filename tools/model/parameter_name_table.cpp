/*
 * Writes and reads the block that ties stored model values to parameters by name, and loads the
 * values themselves from three generations of file. ReadParameterNameTable has to run before
 * ReadMappedModelValues, which places values through the map that it fills. The value readers put
 * in defaults before they touch the file, so a read that stops early leaves defaults in the places
 * it did not reach. Errors travel as the file's status, and reading stops at the first one.
 */
#include "tools/model/parameter_name_table.h"

#include "core/files/bin_file.h"
#include "core/files/file_codes.h"

namespace orvx {

void ParameterNameTable::Clear() {
  for (auto& m : map) m.clear();
  for (bool& b : listed) b = false;
}

double ModelParamDefault(int modelType, int index) {
  const ModelParameter* p = ModelParamRecord(modelType, index);
  // A null record gives 0.0, so value slots beyond the parameters known for the type start at
  // zero.
  return p ? p->Default(ModelTypeRow(modelType).Polarity) : 0.0;
}

int WriteParameterNameTable(CBinFile& file, const bool flags[kModelTypeCount]) {
  std::int32_t count = 0;
  for (int t = 0; t < kModelTypeCount; ++t) count += flags[t] ? 1 : 0;
  file.WriteInt(count);
  for (int t = 0; t < kModelTypeCount; ++t) {
    if (!flags[t]) continue;
    const int n = ListedParamCount(t);
    file.WriteInt(t);
    file.WriteInt(n);
    for (int i = 0; i < n; ++i) {
      char name[50];
      GetModelParamName(name, sizeof name, t, i);
      file.WriteString(name);
    }
  }
  return file.status;
}

int ReadParameterNameTable(CBinFile& file, ParameterNameTable& table, std::int64_t remaining) {
  table.Clear();
  const std::int32_t types = file.ReadInt();
  if (file.status) return file.status;
  // Each listed type takes at least 8 bytes, each name at least 2.
  if (types < 0 || types > remaining / 8) return file.status = kBadStringLength;
  for (std::int32_t k = 0; k < types; ++k) {
    const std::int32_t type = file.ReadInt();
    const std::int32_t n = file.ReadInt();
    if (file.status) return file.status;
    if (n < 0 || n > remaining / 2) return file.status = kBadStringLength;
    // The names of an unknown type are still read, because skipping them would leave the file in
    // the middle of the block.
    const bool kept = type >= 0 && type < kModelTypeCount;
    if (kept) {
      table.listed[type] = true;
      // Positions start as -1, so a read that fails halfway leaves the rest unmapped. A type
      // listed twice keeps its last list.
      table.map[type].assign(static_cast<std::size_t>(n), -1);
    }
    for (std::int32_t i = 0; i < n; ++i) {
      char name[50];
      if (file.ReadStringBuffer(name, sizeof name)) return file.status;
      if (kept) table.map[type][static_cast<std::size_t>(i)] = ModelParamIndex(type, name);
    }
  }
  return file.status;
}

int ReadMappedModelValues(CBinFile& file, int modelType, std::span<double> values, std::int32_t count,
                          const ParameterNameTable& table) {
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = ModelParamDefault(modelType, static_cast<int>(i));
  const bool mapped = modelType >= 0 && modelType < kModelTypeCount && table.listed[modelType];
  for (std::int32_t k = 0; k < count; ++k) {
    double v = 0;
    if (file.Read(&v, sizeof v)) return file.status;
    std::int64_t at = k;
    if (mapped) {
      const auto& m = table.map[modelType];
      // With a map of {0, 2, -1}, the first stored value goes to index 0, the second to index 2
      // and the third is dropped. Values past the end of the map are dropped too.
      at = static_cast<std::size_t>(k) < m.size() ? m[static_cast<std::size_t>(k)] : -1;
    }
    if (at >= 0 && static_cast<std::size_t>(at) < values.size()) values[static_cast<std::size_t>(at)] = v;
  }
  return file.status;
}

int ReadVersion3ModelValues(CBinFile& file, int modelType, std::span<double> values, std::int32_t count) {
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = ModelParamDefault(modelType, static_cast<int>(i));
  for (std::int32_t k = 0; k < count; ++k) {
    double v = 0;
    if (file.Read(&v, sizeof v)) return file.status;
    // Surplus values are read and discarded so that the file ends up just after the block.
    if (static_cast<std::size_t>(k) < values.size()) values[static_cast<std::size_t>(k)] = v;
  }
  return file.status;
}

int ReadOldModelValues(CBinFile& file, int modelType, std::span<double> values, std::int32_t count) {
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = ModelParamDefault(modelType, static_cast<int>(i));
  for (std::int32_t k = 0; k < count; ++k) {
    float v = 0;
    if (file.Read(&v, sizeof v)) return file.status;
    if (static_cast<std::size_t>(k) < values.size()) values[static_cast<std::size_t>(k)] = v;
  }
  return file.status;
}

}  // namespace orvx
