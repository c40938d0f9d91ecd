/*
 * Keeps device models in one linked list whose nodes own their value cells and memo, and reads,
 * sorts and writes binary libraries of them. ReadLibraryFile probes the version, hands the open
 * file to the reader of that version and, on failure, frees just the nodes this read appended. The
 * readers add nodes through Append, so a cell the reader leaves alone still holds its default.
 * Errors travel in the file's status, which the record loops test before each record. WriteModels
 * produces the one written layout, both for saving and for converting old files.
 */
#include "tools/models/model_library.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"
#include "core/files/file_codes.h"
#include "core/files/file_system.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/spice/library_documents.h"
#include "core/services/saved_prompt.h"
#include "tools/models/library_records.h"
#include "tools/models/library_translations.h"

namespace orvx {

namespace {


bool ValidType(int type) { return type >= 0 && type < kModelTypeCount; }

void FreeModelNode(CNode* node) { FreeLibraryModelValues(*static_cast<LibraryModel*>(node)); }

// Low byte first, whatever the machine's byte order. The cast gives the sign back: bytes FF FF
// read as -1, which the record readers refuse as a length.
std::int16_t I16(const unsigned char* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }
void PutI16(unsigned char* p, int v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// At most size - 1 characters up to the first terminator.
void CopyField(char* dst, int size, const unsigned char* src, int srcBytes) {
  // Stops at whichever comes first: room for the terminator, the end of the source field or a zero
  // byte. A field filled to its last byte has no terminator, so its size must bound the scan: with
  // size 11 and 10 source bytes all ten characters are copied and dst[10] becomes 0.
  int n = 0;
  while (n < size - 1 && n < srcBytes && src[n] != 0) ++n;
  std::memcpy(dst, src, static_cast<std::size_t>(n));
  dst[n] = 0;
}

}  // namespace

void SetLibraryModelDefaults(LibraryModel& model) {
  const int polarity = ModelTypeRow(model.type).Polarity;
  for (int i = 0; i < model.valueCount; ++i) {
    const ModelParameter* p = ModelParamRecord(model.type, i);
    model.values[i] = p ? p->Default(polarity) : 0.0;
  }
}

CLBRDoc::CLBRDoc() {
  models_.Init();
  models_.nodeSize = sizeof(LibraryModel);
  models_.freeCallback = &FreeModelNode;
}

CLBRDoc::~CLBRDoc() { FreeModels(); }

// The node is linked before its arrays are allocated, so a failed allocation is undone by removing
// it from the list again. Nothing is reported here and modified stays as it was; both are left to
// the callers.
LibraryModel* CLBRDoc::Append(int type) {
  auto* m = static_cast<LibraryModel*>(models_.NewNode(0));
  if (!m) return nullptr;
  models_.AddTail(m);
  m->type = type;
  m->valueCount = std::max(0, ListedParamCount(type));
  m->values = new (std::nothrow) double[static_cast<std::size_t>(std::max(1, m->valueCount))];
  m->memo = new (std::nothrow) char[kLibraryMemoSize]();
  if (!m->values || !m->memo) {
    models_.RemoveAndFree(m);
    return nullptr;
  }
  SetLibraryModelDefaults(*m);
  return m;
}

LibraryModel* CLBRDoc::AddNewModel(int type) {
  if (!ValidType(type)) return nullptr;
  LibraryModel* m = Append(type);
  if (!m) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return nullptr;
  }
  modified = true;
  return m;
}

void CLBRDoc::RemoveModel(LibraryModel* model) {
  if (model) models_.RemoveAndFree(model);
}

void CLBRDoc::FreeModels() { models_.FreeAll(); }

int CLBRDoc::CountModelsOfType(int type) const {
  int n = 0;
  for (const LibraryModel* m = First(); m; m = Next(m)) n += m->type == type;
  return n;
}

// n counts down on models of the type only, since && skips the decrement for the others. With
// types 3, 5, 3 and n = 1 the first 3 lowers n to 0, the 5 leaves it and the second 3 is returned.
LibraryModel* CLBRDoc::FindModelOfType(int type, int n) const {
  if (n < 0) return nullptr;
  for (LibraryModel* m = First(); m; m = Next(m))
    if (m->type == type && n-- == 0) return m;
  return nullptr;
}

int CLBRDoc::IndexOfModel(std::string_view name, int type) const {
  int position = 0;
  for (const LibraryModel* m = First(); m; m = Next(m)) {
    if (m->type != type) continue;
    if (str_equal_nocase(m->name, name)) return position;
    ++position;
  }
  return -1;
}

namespace {
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}
}  // namespace

LibraryModel* CLBRDoc::FindModelByName(std::string_view name, int type) const {
  name = Trim(name);
  if (name.size() > kLibraryNameSize - 1) return nullptr;
  const int i = IndexOfModel(name, type);
  return i >= 0 ? FindModelOfType(type, i) : nullptr;
}

LibraryModel* CLBRDoc::FindModelByPattern(std::string_view pattern, int type) const {
  pattern = Trim(pattern);
  if (pattern.size() > kLibraryNameSize - 1) return nullptr;
  const std::string p(pattern);
  for (LibraryModel* m = First(); m; m = Next(m))
    if (m->type == type && WildcardCompare(p.c_str(), m->name) == 0) return m;
  return nullptr;
}

void CLBRDoc::RemoveUnnamedAndDuplicates() {
  for (CNode* n = models_.head; n;) {
    auto* m = static_cast<LibraryModel*>(n);
    n = m->name[0] == 0 ? models_.RemoveAndFree(m) : m->next;
  }
  // Each model is compared with those before it and goes if one has its type and name, so the
  // first of R1, r1, R1 survives. Digital types are left out of the comparison and keep their
  // duplicates.
  for (CNode* n = models_.head; n;) {
    auto* m = static_cast<LibraryModel*>(n);
    bool later = false;
    if (ModelTypeRow(m->type).DigitalKind == 0)
      for (const LibraryModel* e = First(); e && e != m; e = Next(e))
        if (e->type == m->type && str_equal_nocase(e->name, m->name)) {
          later = true;
          break;
        }
    n = later ? models_.RemoveAndFree(m) : m->next;
  }
}

// Works in two stages: pointers are collected and sorted by type while the list stays linked, then
// the list is rebuilt from them. Running out of memory while collecting can therefore return with
// the list as it was. Models of digital types and of types without listed parameters are not
// collected, which is what drops them in the second stage.
int CLBRDoc::SortModels() {
  if (models_.count == 0) return 0;
  const int total = models_.count;
  std::vector<std::vector<LibraryModel*>> byType(kModelTypeCount);
  try {
    int done = 0;
    for (int type = 0; type < kModelTypeCount; ++type) {
      if (ModelTypeRow(type).DigitalKind != 0 || ListedParamCount(type) == 0) continue;
      for (LibraryModel* m = First(); m; m = Next(m))
        if (m->type == type) byType[static_cast<std::size_t>(type)].push_back(m);
      auto& list = byType[static_cast<std::size_t>(type)];
      if (list.empty()) continue;
      char status[96];
      // The percentage covers the types already finished: with 50 of 200 models sorted it shows
      // 25%.
      std::snprintf(status, sizeof status, "Sorting %-20s %d%%", GetModelTypeName(type).c_str(), done * 100 / total);
      Services::Status().SetPrompt(status);
      std::stable_sort(list.begin(), list.end(),
                       [](const LibraryModel* a, const LibraryModel* b) { return CompareNatural(a->name, b->name) < 0; });
      done += static_cast<int>(list.size());
    }
  } catch (const std::bad_alloc&) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    Services::Status().ClearPrompt();
    return kErrOutOfMemory;
  }
  // Everything unlinked, then the kept models linked again in order; the
  // models of no sorted type are freed.
  std::vector<char> kept(kModelTypeCount, 0);
  for (int t = 0; t < kModelTypeCount; ++t) kept[static_cast<std::size_t>(t)] = !byType[static_cast<std::size_t>(t)].empty();
  // From here until the relinking loop below, byType holds the pointers to the unlinked nodes; an
  // early return between the two would lose them.
  for (CNode* n = models_.head; n;) {
    auto* m = static_cast<LibraryModel*>(n);
    const bool keep = ValidType(m->type) && kept[static_cast<std::size_t>(m->type)];
    n = keep ? models_.Unlink(m) : models_.RemoveAndFree(m);
  }
  for (auto& list : byType)
    for (LibraryModel* m : list) models_.AddTail(m);
  Services::Status().ClearPrompt();
  return 0;
}

// Duplicates go first, while the list is still in its old order, so the earliest model keeps the
// name.
int CLBRDoc::PackLibrary() {
  RemoveUnnamedAndDuplicates();
  return SortModels();
}


// ---- reading

enum class LibraryVersion { None, V4, V5, V61, V611 };

namespace {

// Newer files open with an LBR header that carries the version, older ones with a bare 16-bit 4 or
// 5. On success the file stands just past what was read, which is where the version's reader
// starts.
LibraryVersion ProbeVersion(CBinFile& in) {
  std::int32_t version = 0;
  in.ReadHeader("LBR", &version);
  if (in.status == 0) {
    if (version == kLibraryVersion61) return LibraryVersion::V61;
    if (version == kLibraryVersion611) return LibraryVersion::V611;
    return LibraryVersion::None;
  }
  // The failed header read left its code in status and may have moved the position, so both are
  // reset before the older form is tried.
  in.status = 0;
  in.Seek(0, SEEK_SET);
  const unsigned v = in.ReadU16();
  if (in.status != 0) return LibraryVersion::None;
  return v == 4 ? LibraryVersion::V4 : v == 5 ? LibraryVersion::V5 : LibraryVersion::None;
}

}  // namespace

bool IsBinaryModelLibrary(const std::string& path) {
  CBinFile in;
  if (in.OpenRead(path.c_str()) != 0) return false;
  const bool known = ProbeVersion(in) != LibraryVersion::None;
  in.Close();
  return known;
}

namespace {

// A position that cannot be told becomes 0 rather than -1, because damagedRecordAt uses -1 for no
// damage.
std::int64_t Position(CBinFile& file) {
  const long at = file.stream ? std::ftell(file.stream) : -1;
  return at < 0 ? 0 : static_cast<std::int64_t>(at);
}

}  // namespace

// An error already in the file's status is kept; otherwise the failed allocation is put there, so
// that the reader returns it.
LibraryModel* CLBRDoc::NewRecord(CBinFile& file, int type) {
  LibraryModel* m = Append(type);
  if (!m && file.status == 0) file.status = kErrOutOfMemory;
  return m;
}

int CLBRDoc::RefuseRecord(CBinFile& file, std::int64_t at) {
  damagedRecordAt = at;
  return file.status = kBadStringLength;
}

int CLBRDoc::ReadOldRecords(CBinFile& file, const std::string& fileName, bool version4) {
  // Converting an old library can take a while: the status bar says so.
  // Only the main thread owns the prompt.
  SavedPrompt saved;
  const bool prompt = LibraryDocuments().StatusBarShown() && IsMainThread();
  if (prompt) {
    saved.Save();
    Services::Status().SetPrompt("Converting library " + fileName);
  }
  const unsigned count = file.ReadU16();
  file.ReadU16();
  const int recordSize = version4 ? kModelRecordSize4 : kModelRecordSize;
  // Each record takes at least its header, so 700 bytes cannot hold more than 10 version 5
  // records; a larger count is refused before anything is appended.
  if (file.status == 0 && static_cast<std::int64_t>(count) > RemainingBytes(file) / recordSize)
    file.status = kEndOfData;
  for (unsigned k = 0; k < count && file.status == 0; ++k) {
    const std::int64_t at = Position(file);
    unsigned char record[kModelRecordSize];
    if (file.Read(record, static_cast<std::size_t>(recordSize))) break;
    const int length = I16(record);
    if (length < 0) {
      RefuseRecord(file, at);
      break;
    }
    // A version 4 record has 56 bytes: length at 0, a 10-byte name at 2, the type word at 12 and a
    // 42-byte memo at 14. Version 5 has 70 bytes: a 24-byte name at 2, the type at 26 and the memo
    // at 28.
    const unsigned char* memo = version4 ? record + 14 : record + 28;
    int type = -1;
    char name[kLibraryNameSize];
    if (version4) {
      type = Version4ModelType(I16(record + 12), static_cast<char>(memo[0]));
      CopyField(name, 11, record + 2, 10);
    } else {
      type = I16(record + 26);
      CopyField(name, kLibraryNameSize, record + 2, 24);
    }
    if (!ValidType(type)) {
      // No model of a type this program knows: its block is passed over.
      if (length > RemainingBytes(file)) {
        file.status = kEndOfData;
        break;
      }
      // The length was checked first because a C stream can seek past its end without an error.
      file.Seek(length, SEEK_CUR);
      continue;
    }
    LibraryModel* m = NewRecord(file, type);
    if (!m) break;
    const std::string clean = CleanModelName(type, name, '_');
    std::snprintf(m->name, kLibraryNameSize, "%s", clean.c_str());
    CopyField(m->memo, kLibraryMemoSize, memo, 42);
    if (version4) {
      bool unknown = false;
      ReadV4ModelValues(file, *m, length, static_cast<char>(memo[0]), &unknown);
      // An unknown block costs this one model; status is not set here, so the loop can go on with
      // the next record.
      if (unknown) models_.RemoveAndFree(m);
    } else {
      ReadV5ModelValues(file, *m, length, false);
    }
  }
  if (prompt) saved.Restore();
  return file.status;
}

int CLBRDoc::ReadVersion4(CBinFile& file, const std::string& fileName) {
  return ReadOldRecords(file, fileName, true);
}

int CLBRDoc::ReadVersion5(CBinFile& file, const std::string& fileName) {
  return ReadOldRecords(file, fileName, false);
}

// Shared by 6.1 and 6.11, which use the same record header. readBlock gets the new model, the
// block's length and the record's offset; it has to leave the file at the next record's header,
// and a nonzero result ends the loop. A model whose block fails stays in the list until
// ReadLibraryFile frees it.
template <class BlockReader>
int CLBRDoc::ReadTaggedRecords(CBinFile& file, BlockReader readBlock) {
  const std::int32_t count = file.ReadInt();
  if (file.status) return file.status;
  if (count < 0 || count > RemainingBytes(file) / kModelRecordSize) return file.status = kEndOfData;
  for (std::int32_t k = 0; k < count && file.status == 0; ++k) {
    const std::int64_t at = Position(file);
    unsigned char record[kModelRecordSize];
    if (file.Read(record, sizeof record)) break;
    const int length = I16(record);
    const int type = I16(record + 26);
    if (length < 0) return RefuseRecord(file, at);
    if (!ValidType(type)) {
      if (length > RemainingBytes(file)) return file.status = kEndOfData;
      file.Seek(length, SEEK_CUR);
      continue;
    }
    LibraryModel* m = NewRecord(file, type);
    if (!m) break;
    CopyField(m->name, kLibraryNameSize, record + 2, 24);
    CopyField(m->memo, kLibraryMemoSize, record + 28, 42);
    if (readBlock(*m, length, at)) break;
  }
  return file.status;
}

int CLBRDoc::ReadVersion61(CBinFile& file) {
  if (RemainingBytes(file) < kLibraryReservedBytes) return file.status = kEndOfData;
  file.Seek(kLibraryReservedBytes, SEEK_CUR);
  return ReadTaggedRecords(file, [&](LibraryModel& m, int length, std::int64_t) {
    ReadV61ModelValues(*this, file, m, length);
    return file.status;
  });
}

int CLBRDoc::ReadCurrentVersion(CBinFile& file) {
  if (RemainingBytes(file) < kLibraryReservedBytes) return file.status = kEndOfData;
  file.Seek(kLibraryReservedBytes, SEEK_CUR);
  ParamDictionaryMap map;
  map.Init();
  const std::int64_t dictionaryAt = Position(file);
  // The dictionary comes before the records because their value blocks are read through it. From
  // here on map has to be freed on each way out.
  if (const int code = ReadParamDictionary(file, map); code != 0) {
    map.Free();
    if (code == kBadStringLength) damagedRecordAt = dictionaryAt;
    return file.status ? file.status : code;
  }
  const int code = ReadTaggedRecords(file, [&](LibraryModel& m, int length, std::int64_t at) {
    // The header's size is the stored count's doubles; any other size (a
    // type the dictionary lacks, a count that disagrees) would read the
    // next record from the wrong place.
    const std::size_t t = static_cast<std::size_t>(m.type);
    // A type stored with 40 parameters must have a length of 320. The index is in range, since
    // ReadTaggedRecords passes over other types before calling this.
    if (length != 8 * map.counts[t]) return RefuseRecord(file, at);
    return ReadModelValuesByDictionary(file, m, map);
  });
  map.Free();
  return code;
}

namespace {

// The old file's place for its backup: the extension replaced by the first
// free letter of A to Z; empty when every one is taken.
std::string BackupPath(const std::string& path) {
  // parts.lbr becomes parts.A, or parts.B when that exists. A name whose existence cannot be
  // determined counts as taken.
  std::filesystem::path p(path);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::filesystem::path candidate = p;
    candidate.replace_extension(std::string(1, letter));
    std::error_code ec;
    if (!std::filesystem::exists(candidate, ec) && !ec) return candidate.string();
  }
  return {};
}

}  // namespace

int CLBRDoc::ReadLibraryFile(const std::string& path, bool report) {
  // The tail marks where this read begins: new nodes go behind it, so what follows it afterwards
  // is new. An empty list has no tail, and then the new models start at the head.
  CNode* before = models_.tail;
  damagedRecordAt = -1;
  CBinFile in;
  int code = in.OpenRead(path.c_str());
  LibraryVersion version = LibraryVersion::None;
  if (code == 0) {
    fileTime = FileModTime(path.c_str());
    version = ProbeVersion(in);
    if (version == LibraryVersion::None) {
      in.Close();
      ReportMessage(nullptr, 0, "fE", path.c_str(), kMsgNotAModelLibrary);
      return kErrAlreadyReported;
    }
    in.status = 0;
    switch (version) {
      case LibraryVersion::V611: code = ReadCurrentVersion(in); break;
      case LibraryVersion::V61: code = ReadVersion61(in); break;
      case LibraryVersion::V5: code = ReadVersion5(in, path); break;
      case LibraryVersion::V4: code = ReadVersion4(in, path); break;
      case LibraryVersion::None: break;
    }
    in.Close();
  }
  CNode* firstNew = before ? before->next : models_.head;
  if (code != 0) {
    if (firstNew) models_.FreeFrom(firstNew);
    if (!report) return code;
    if (code == kHeaderMismatch)
      ReportMessage(nullptr, 0, "fE", path.c_str(), kMsgNotAModelLibrary);
    else if (damagedRecordAt >= 0)
      ReportText(nullptr, 0, "The library %s is damaged: the record at byte %lld cannot be read.", path.c_str(),
                 static_cast<long long>(damagedRecordAt));
    else
      ReportMessage(nullptr, 0, "fE", path.c_str(), code, path.c_str());
    return kErrAlreadyReported;
  }
  // An old file is moved aside and written again as 6.11, holding only the
  // models read from it; without a free backup name it is left as it was.
  if (version != LibraryVersion::V611 && convertOldFiles) {
    const std::string backup = BackupPath(path);
    std::error_code ec;
    if (backup.empty()) {
      if (report)
        ReportText(nullptr, 0, "The library %s was read but not converted to the current version: no backup "
                   "name with an extension from A to Z is free.", path.c_str());
    } else if (std::filesystem::rename(path, backup, ec); !ec) {
      const int written = WriteModels(path, static_cast<LibraryModel*>(firstNew));
      if (written != 0 && written != kErrAlreadyReported && report)
        ReportMessage(nullptr, 0, "fE", path.c_str(), written, path.c_str());
    }
  }
  return 0;
}

// ---- writing

int CLBRDoc::WriteLibraryFile(const std::string& path) {
  const int code = WriteModels(path, First());
  if (code == 0) modified = false;
  return code;
}

int CLBRDoc::WriteModels(const std::string& path, LibraryModel* first) {
  CBinFile out;
  if (const int code = out.OpenWrite(path.c_str()); code != 0) {
    ReportMessage(nullptr, 0, "fE", path.c_str(), code, path.c_str());
    return kErrAlreadyReported;
  }
  out.WriteHeader("LBR", kLibraryVersion611);
  const unsigned char reserved[kLibraryReservedBytes] = {};
  out.Write(reserved, sizeof reserved);
  // The dictionary and the count precede the records, so the list is walked once for them and
  // again for the records.
  std::array<bool, kModelTypeCount> present{};
  int count = 0;
  for (const LibraryModel* m = first; m; m = Next(m)) {
    if (ValidType(m->type)) present[static_cast<std::size_t>(m->type)] = true;
    ++count;
  }
  WriteParamDictionary(out, present);
  out.WriteInt(count);
  for (const LibraryModel* m = first; m && out.status == 0; m = Next(m)) {
    // The zero fill ends and pads both texts: a name of 23 characters fills bytes 2 to 24 and
    // leaves 25 zero, a memo of 41 fills 28 to 68 and leaves 69.
    unsigned char record[kModelRecordSize] = {};
    // Must agree with the dictionary's count for the type, or ReadCurrentVersion refuses the
    // record: 50 cells give 400.
    PutI16(record, 8 * m->valueCount);
    std::memcpy(record + 2, m->name, std::strlen(m->name));
    PutI16(record + 26, m->type);
    std::memcpy(record + 28, m->memo, std::strlen(m->memo));
    out.Write(record, sizeof record);
    for (int i = 0; i < m->valueCount; ++i) {
      // A text cell never goes out as its bytes: it is written as not given.
      const ModelParameter* p = ModelParamRecord(m->type, i);
      const double cell = p && p->ValueType == kValueText ? kNotGiven : m->values[i];
      out.Write(&cell, 8);
    }
  }
  const int status = out.status;
  // Close runs even after a failed write, and the first failure is the one returned. The time is
  // read after closing, so that it belongs to the finished file.
  const int closed = out.Close();
  if (status == 0 && closed == 0) fileTime = FileModTime(path.c_str());
  return status ? status : closed;
}

}  // namespace orvx
