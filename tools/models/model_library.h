// Binary model libraries (.lbr): named device models, each with its model
// type, one 8-byte value cell per parameter of the type and a short memo.
// Versions 4, 5, 6.1 and 6.11 are read (old files are converted to 6.11 on
// reading, the old file moved aside); only 6.11 is written. The library
// document keeps the models in a list in the order they were read or added;
// the simulator's library search, the library index and the library window
// all go through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/model_types.h"
#include "core/lists/node_list.h"

namespace orvx {

class CBinFile;

inline constexpr int kLibraryNameSize = 24;  // 23 characters and the terminator
inline constexpr int kLibraryMemoSize = 42;  // 41 characters and the terminator
inline constexpr std::int32_t kLibraryVersion61 = 0x60001;
inline constexpr std::int32_t kLibraryVersion611 = 0x6000b;
inline constexpr int kLibraryReservedBytes = 256;
inline constexpr int kModelRecordSize = 70;
inline constexpr int kModelRecordSize4 = 56;
// A library file of an unknown kind.
inline constexpr int kMsgNotAModelLibrary = 5355;

// One model; a node of the document's model list. Values and memo belong
// to the node and are freed with it.
struct LibraryModel : CNode {
  double* values;        // valueCount cells
  std::int32_t valueCount;
  std::int32_t type;     // model-type row 0..112
  char* memo;            // kLibraryMemoSize bytes, terminated
  char name[kLibraryNameSize];  // empty: an unnamed model
};

class CLBRDoc {
 public:
  CLBRDoc();
  ~CLBRDoc();
  CLBRDoc(const CLBRDoc&) = delete;
  CLBRDoc& operator=(const CLBRDoc&) = delete;

  // Appends the file's models (a second file merges into the list); an old
  // version is rewritten as 6.11 after the old file is moved aside to the
  // same name with the extension "A" (or "B" ... "Z" when taken). 0, 15055
  // after a reported failure, or the file's code; the models this read
  // added are dropped on failure.
  int ReadLibraryFile(const std::string& path, bool report);
  // The whole list in version 6.11, through a temporary file and one rename.
  // 0, 15055 when the file cannot be made (reported), or the write's code.
  int WriteLibraryFile(const std::string& path);

  int ModelCount() const { return models_.count; }
  LibraryModel* First() const { return static_cast<LibraryModel*>(models_.head); }
  static LibraryModel* Next(const LibraryModel* model) { return static_cast<LibraryModel*>(model->next); }

  int CountModelsOfType(int type) const;
  // The n-th model (from 0) of the type in list order.
  LibraryModel* FindModelOfType(int type, int n) const;
  // Position among the models of the type of the first whose name equals
  // the given one ignoring case; -1 when absent.
  int IndexOfModel(std::string_view name, int type) const;
  // As IndexOfModel with the name trimmed first; null for names of more than
  // 23 characters.
  LibraryModel* FindModelByName(std::string_view name, int type) const;
  // The first model of the type whose name matches the trimmed pattern ("?"
  // one character, "*" or the pattern's end the rest, case ignored).
  LibraryModel* FindModelByPattern(std::string_view pattern, int type) const;

  // A new unnamed model of the type at the end, with its type's defaults;
  // null (15002 reported once) when memory runs out.
  LibraryModel* AddNewModel(int type);
  void RemoveModel(LibraryModel* model);
  void FreeModels();
  // Unnamed models go, then later models of a type with the name of an
  // earlier one (ignoring case).
  void RemoveUnnamedAndDuplicates();
  // Types in ascending order, each type's models by name in natural order;
  // models of digital or parameterless types are dropped. 0 or 15002
  // (reported, the list unchanged).
  int SortModels();
  int PackLibrary();

  // Readers of the record bodies of each layout (the file header already
  // read); the records are appended. 0, 15002 or the file's code.
  int ReadVersion4(CBinFile& file, const std::string& fileName);
  int ReadVersion5(CBinFile& file, const std::string& fileName);
  int ReadVersion61(CBinFile& file);
  int ReadCurrentVersion(CBinFile& file);

  bool modified = false;
  // Cleared by readers that only look (a search): an old file is then read
  // but neither moved aside nor written again.
  bool convertOldFiles = true;
  // Byte offset of the record (or dictionary) a reader refused as damaged;
  // -1 when none.
  std::int64_t damagedRecordAt = -1;
  std::int64_t fileTime = 0;  // modification time of the file last read or written

 private:
  LibraryModel* Append(int type);
  LibraryModel* NewRecord(CBinFile& file, int type);
  int RefuseRecord(CBinFile& file, std::int64_t at);
  int ReadOldRecords(CBinFile& file, const std::string& fileName, bool version4);
  template <class BlockReader>
  int ReadTaggedRecords(CBinFile& file, BlockReader readBlock);
  // The models from `first` to the end, as WriteLibraryFile writes them.
  int WriteModels(const std::string& path, LibraryModel* first);
  CNodeList models_;
};

// Whether the file is a binary model library of a version that is read.
bool IsBinaryModelLibrary(const std::string& path);

// The model-name rule of old libraries is CleanModelName (catalog/model_types.h).

// Each cell of a model set to its parameter's default (the type's polarity
// column).
void SetLibraryModelDefaults(LibraryModel& model);

}  // namespace orvx
