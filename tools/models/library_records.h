// The value blocks of binary model library records. Current files carry a
// parameter dictionary (each stored type's parameter names) so that stored
// values land on the parameter of the same name whatever today's table
// order; older layouts are moved to today's positions by fixed remap tables.
// The readers never trust a size from the file: a block is read only within
// the bytes the file still has, placed only from positions inside the block,
// and one larger than its reader's buffer is passed over.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "catalog/model_types.h"

namespace orvx {

class CBinFile;
class CLBRDoc;
struct CellTranslation;
struct LibraryModel;

// Largest value blocks, in values: single floats of versions 4 and 5,
// doubles of the version-5 double form and of version 6.1.
inline constexpr int kMaxSingleBlock = 404;
inline constexpr int kMaxDoubleBlockV5 = 400;
inline constexpr int kMaxDoubleBlockV61 = 500;
// Longest parameter name of a dictionary kept (longer ones are read whole
// and cut, so they match no parameter).
inline constexpr int kDictionaryNameSize = 50;

// A file's parameter dictionary while the file is read.
struct ParamDictionaryMap {
  // Per model type: for each stored position, today's parameter index of
  // that name or -1; empty (and present false) when the file stores no
  // values of the type.
  std::array<std::vector<int>, kModelTypeCount> index;
  std::array<bool, kModelTypeCount> present{};
  std::array<int, kModelTypeCount> counts{};
  std::vector<double> scratch;  // as long as the largest count, at least 1

  void Init();
  void Free();
};

// The bytes left between the stream's position and the end of the file.
std::int64_t RemainingBytes(CBinFile& file);

// Reads a dictionary (int32 type count; per type int32 index, int32 name
// count and that many counted names). Entries of types outside the table are
// read and ignored. A negative count, or one the rest of the file cannot
// hold, sets the file's status to 15009; 0, 15002 or the file's code.
int ReadParamDictionary(CBinFile& file, ParamDictionaryMap& map);
// Writes the dictionary of every flagged type with today's names.
int WriteParamDictionary(CBinFile& file, const std::array<bool, kModelTypeCount>& used);
// One current value block: exactly count(type) doubles, then every value the
// dictionary names lands on its parameter; the others keep their defaults.
int ReadModelValuesByDictionary(CBinFile& file, LibraryModel& model, ParamDictionaryMap& map);

// An older value block of blockSize bytes, floats or doubles: the model gets
// its defaults, then stored position i (below count and inside the block) goes
// to map's target (position i itself without a map). The file's status tells
// a short read.
void ReadModelValuesSingle(CBinFile& file, LibraryModel& model, const CellTranslation* map, int count,
                           int blockSize);
void ReadModelValuesDouble(CBinFile& file, LibraryModel& model, const CellTranslation* map, int count,
                           int blockSize);

// Version-4 block: the type comes from the model's old type code (already in
// model.type); a memo starting with "P" makes NPN, NMOS and NJF the P types.
// unknownType is set when the code names no type (the block is passed over).
void ReadV4ModelValues(CBinFile& file, LibraryModel& model, int blockSize, char firstMemoChar,
                       bool* unknownType);
// Version-5 block (floats, or doubles in the model program's middle
// versions).
void ReadV5ModelValues(CBinFile& file, LibraryModel& model, int blockSize, bool doubles);
// Version-6.1 block.
void ReadV61ModelValues(CLBRDoc& library, CBinFile& file, LibraryModel& model, int blockSize);

// Frees a library model's value array and memo.
void FreeLibraryModelValues(LibraryModel& model);

// The model type a version-4 type code and memo stand for; -1 when the code
// names no type of that version.
int Version4ModelType(int code, char firstMemoChar);

}  // namespace orvx
