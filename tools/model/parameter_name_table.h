// Stored parameter names of model types and the readers of stored model
// values: a file lists, per model type it uses, the names of the type's
// parameters in the order of the time of writing; reading maps each stored
// position to the parameter of that name today (-1 when the type no longer
// has it), so parameters added since keep their defaults.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "catalog/model_types.h"

namespace orvx {

class CBinFile;

struct ParameterNameTable {
  std::vector<std::int32_t> map[kModelTypeCount];
  bool listed[kModelTypeCount] = {};
  void Clear();
};

// The count of flagged types, then per type its index, its parameter count
// and every name as a counted string. The file's status comes back.
int WriteParameterNameTable(CBinFile& file, const bool flags[kModelTypeCount]);
// Reads that block; types of 113 and above are read and ignored. A count
// that the rest of the file cannot hold gives 15009.
int ReadParameterNameTable(CBinFile& file, ParameterNameTable& table, std::int64_t remaining);

// Every value to its parameter's default, then `count` stored doubles each
// at its mapped place (position order when the table lists no such type).
int ReadMappedModelValues(CBinFile& file, int modelType, std::span<double> values, std::int32_t count,
                          const ParameterNameTable& table);
// Values of version-3 files (doubles in the type's fixed order of then) and
// of older files (single precision); no conversion table differs from the
// present order, so both place position k at index k and drop the rest.
int ReadVersion3ModelValues(CBinFile& file, int modelType, std::span<double> values, std::int32_t count);
int ReadOldModelValues(CBinFile& file, int modelType, std::span<double> values, std::int32_t count);

// The default of parameter `index` of a row (by the row's polarity).
double ModelParamDefault(int modelType, int index);

}  // namespace orvx
