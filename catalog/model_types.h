// The model-type table: every kind of device model a .MODEL statement, a
// model library or the model program can hold, with its keyword, polarity,
// counts and parameter array, and the lookups over it (keyword and LEVEL to
// row, parameter name to record, display names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/model_parameter.h"

namespace orvx {

// Rows 0..112 are the model types every loop walks; row 113 is reached only
// through the keyword "PWL".
inline constexpr int kModelTypeCount = 113;
inline constexpr int kModelTypeRows = 114;
inline constexpr int kPwlModelType = 113;

// Type flag bits.
inline constexpr std::uint32_t kTypeLibrary = 1;  // handled by the model library window
inline constexpr std::uint32_t kTypeThermal = 2;  // self-heating variant
inline constexpr std::uint32_t kTypeKit = 4;      // evaluated by the compact-model kit

struct ModelTypeEntry {
  std::int32_t ParamCount;       // records in the array (listed parameters)
  std::int32_t ValueCount;       // value slots of a model, >= ParamCount
  std::int32_t DefinitionIndex;  // component-type row, 0 for none
  ModelParameter* Params;        // null until the array's owner registers it
  std::int32_t TempParamIndex;   // index of T_MEASURED, 0 when there is no temperature block
  const char* Keyword;
  std::int32_t Polarity;  // 0 N-type or none, 1 P-type
  std::int32_t DigitalKind;
  std::int32_t PresetMinusOne;
  std::uint32_t TypeFlags;
  const char* Description;
  const char* AltName;  // may be null or empty
  std::int32_t MaxNameLength;
  std::string SanityCheck;
};

// The table. A row outside 0..113 reads as an empty type (no keyword, no
// parameters).
ModelTypeEntry& ModelTypeRow(int row);

// Fills the table (rows, links to the parameter arrays of this library).
// Idempotent; runs before any other use of the catalog.
void InitModelTypeTable();

// Start-up completion: state-character and text defaults, default
// SanityCheck texts. Safe to call again: arrays already prepared are left
// alone, arrays registered since are prepared. Run before worker threads
// start. The alphabetical index and the name lengths are not built here:
// see PrepareParameterOrder and LongestParamName.
void PrepareModelTables();

// The length of the row's longest parameter name (kept in MaxNameLength once
// measured), 0 for a row without parameters. Safe from any thread.
int LongestParamName(int row);

// Gives the row's parameter array its SortIndex permutation, once per array
// (rows that share an array share it). Call before reading SortIndex; safe
// from any thread. Rows outside 0..112 are left alone.
void PrepareParameterOrder(int row);

// Gives every parameter array of rows 0..112 its SortIndex permutation (each
// shared array once), as PrepareParameterOrder does row by row.
void SortModelParameterNames();

// Order of the alphabetical index over records a and b of an array: negative
// when a is the LEVEL selector, else positive when b is, else the names
// compared without regard to case ('_' before the letters).
int CompareParameterNames(const ModelParameter* params, int a, int b);

// Arrays owned by later subsystems (compact-model kit, PSP) are
// attached here by their initialisers before PrepareModelTables. The row's
// ParamCount stays as the table gives it. Returns false for a bad row.
bool SetModelTypeParams(int row, ModelParameter* params);

// Rows 0..112 that list parameters but have no array yet: the arrays of
// later subsystems still to be attached. Empty once every subsystem that owns
// an array is linked and initialised; start-up can check that.
std::vector<int> RowsAwaitingParameterArrays();

// Parameters that can be walked for a row: ParamCount, or 0 while the row has
// no array (later subsystems not linked) and for row 113 and bad rows.
int ListedParamCount(int row);
// Record i of a row, or null when i is outside the walkable range.
const ModelParameter* ModelParamRecord(int row, int index);

// Starting value of slot `index` of a new model of `row`: the default of the
// row's polarity, or -1 for the numbers of a row that presets -1 unless the
// caller asks for the defaults. Text values start from the record's
// DefaultText; their slot value is 0.
double NewModelValue(int row, int index, bool useDefaults);

// .MODEL keyword to row (first of rows 0..112 with that keyword; "R" 14,
// "SW" 10, "PWL" 113), -1 when unknown. Case-insensitive.
int ModelTypeIndex(std::string_view keyword);
// Classic row whose keyword and LEVEL switch a row shares.
int BaseModelType(int row);
// Row selected by a LEVEL within the family of a classic row, -1 when the
// family lacks that level. LEVEL 0 gives the base only when allowLevelZero.
int ModelTypeForLevel(int baseRow, int level, bool allowLevelZero);
// Record index of a parameter name in a row's array (exact, then with the
// first 0/O swapped, then the row's alternative names), -1 when unknown.
int ModelParamIndex(int row, std::string_view name);

// The name of parameter `index` of the row into buffer, cut to size - 1
// characters and terminated; empty for a bad row or index.
void GetModelParamName(char* buffer, std::size_t size, int row, int index);

// Display name: AltName when non-empty, else Description.
std::string GetModelTypeName(int row);
char* GetModelTypeName(char* buffer, std::size_t size, int row);
// First of rows 0..112 whose display name equals text (case-insensitive), -1.
int FindModelTypeByName(std::string_view text);

// The model-name rule: blanks trimmed at both ends, every character other
// than a letter, digit, "$", "%", "*", "+", "-", "/" or "_" replaced; for the
// BSIM3 and BSIM4 types the last "." (not the first character) stays, so a
// binning suffix such as NCH.2 survives.
std::string CleanModelName(int type, std::string_view name, char replacement);

}  // namespace orvx
