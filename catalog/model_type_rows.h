// Constant data of the model-type table rows, copied into the live table by
// InitModelTypeTable.
#pragma once

#include <cstdint>

#include "catalog/model_types.h"

namespace orvx {

struct ModelTypeRowData {
  std::int32_t ParamCount;
  std::int32_t ValueCount;
  std::int32_t DefinitionIndex;
  ModelParameter* Params;
  std::int32_t TempParamIndex;
  const char* Keyword;
  std::int32_t Polarity;
  std::int32_t DigitalKind;
  std::int32_t PresetMinusOne;
  std::uint32_t TypeFlags;
  const char* Description;
  const char* AltName;
};

extern const ModelTypeRowData kModelTypeRowData[kModelTypeRows];

}  // namespace orvx
