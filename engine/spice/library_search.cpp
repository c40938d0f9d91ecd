/*
 * Finds models, subcircuits, macros and parameter lines through per-library indexes, and reads the
 * statement behind an index record back from its source. Register fills an ordered list, and the
 * name searches stop at the first match, so an earlier library hides a same-named item in a later
 * one. Ready loads, checks or rebuilds an entry's index before its records are read. It may
 * replace those records, so a LibraryHit must be used before its library is made ready again or
 * the list changes. ReadRecordLine and OpenLibrarySource turn a hit into text.
 */
#include "engine/spice/library_search.h"

#include <cctype>
#include <cstdio>
#include <mutex>
#include <optional>
#include <span>

#include "catalog/model_types.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/spice/library_documents.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_line_reader.h"

namespace orvx {

namespace {

constexpr int kResultReported = 15055;
constexpr int kMsgIndexUnreadable = 15022;

}  // namespace

// The name is resolved to a path first, so two spellings that lead to the same file share one
// entry and one index. On a failed search nothing is added and outIndex is not written.
int LibraryList::Register(std::string_view name, int chainFlag, int* outIndex, const char* preferredFolder) {
  std::string path;
  if (int rc = FindModelLibraryFile(context_, path, name, preferredFolder); rc != 0) return rc;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!str_equal_nocase(entries_[i].name, path)) continue;
    // A nonzero flag replaces a different one, but a zero flag never clears one already set. Names
    // remembered as missing are dropped with the change.
    if (chainFlag && entries_[i].chainFlag != chainFlag) {
      entries_[i].chainFlag = chainFlag;
      missingModels_.clear();
    }
    if (outIndex) *outIndex = static_cast<int>(i);
    return 0;
  }
  entries_.push_back(LibraryEntry{path, std::string(name), chainFlag, false, {}});
  if (outIndex) *outIndex = static_cast<int>(entries_.size()) - 1;
  // The new library may hold a model that earlier searches failed to find.
  missingModels_.clear();
  return 0;
}

// False has two meanings: with *error set the library failed, with *error untouched it only sits
// out while another index is being built. Success does not reset *error, so a caller that tests it
// must zero it first.
bool LibraryList::Ready(LibraryEntry& entry, int* error) {
  // The cached path counts only for the name it was made from; a changed entry.name forces a new
  // one.
  if (entry.indexPath.empty() || entry.indexPathOf != entry.name) {
    std::string path = entry.name;
    if (MakeLibraryIndexPath(context_, contextNumber_, path, dataFolder_) != 0) {
      if (error) *error = kResultReported;
      return false;
    }
    entry.indexPath = path;
    entry.indexPathOf = entry.name;
  }
  const std::string& indexPath = entry.indexPath;
  ILibraryDocuments& open = LibraryDocuments();
  // A supplied documents_ callback takes the place of the open-document layer here. This is a
  // lambda because the answer is needed again after a build, when it may have changed.
  auto unsavedNow = [&] {
    return documents_ ? documents_(entry.name).has_value() : open.IsModified(entry.name);
  };
  const bool unsaved = unsavedNow();
  // An open document's changed mark and, for a library the circuit names
  // itself, conditions that may select other text for this circuit make the
  // index stale.
  bool stale = false;
  if (!documents_ && open.IsOpen(entry.name)) {
    stale = open.TakeChangedMark(entry.name);
    if (!entry.chainFlag && !open.IsContextDocument(context_, entry.name) &&
        open.HasExpressionConditions(entry.name, section_))
      stale = true;
  }
  // A loaded index stays until a chained file changed under it; the first
  // walk after loading checks every file of the chain once.
  int walkError = 0;
  // The order of the tests matters: the chain is walked only for an index that is loaded and not
  // stale, and a walk that fails leaves its code in walkError.
  bool usable = !stale && entry.loaded && !LibraryIndexChainChanged(entry.index, context_, &walkError);
  if (!usable && walkError == 0 && !stale) {
    // The index is read again: what was missing from it may be there now.
    missingModels_.clear();
    // An index file on disk may be newer than the one in memory, so it is tried before the
    // costlier build. It must pass the same chain check before it is used. A stale entry skips
    // this step and goes straight to the build.
    usable = LoadLibraryIndex(indexPath, entry.name, entry.index, unsaved) &&
             !LibraryIndexChainChanged(entry.index, context_, &walkError);
  }
  // A chain that could not be walked is an error, not a reason to rebuild. Clearing loaded makes
  // the next call read the index file again.
  if (walkError != 0) {
    entry.loaded = false;
    if (error) *error = walkError;
    return false;
  }
  if (!usable) {
    entry.loaded = false;
    missingModels_.clear();
    // While another index is being built this library sits out the search.
    if (LibraryIndexGenerationRunning()) return false;
    if (int rc = GenerateLibraryIndex(context_, entry.name, indexPath, entry.chainFlag, documents_);
        rc != 0) {
      if (error) *error = rc;
      return false;
    }
    // The build may have saved the document.
    if (!LoadLibraryIndex(indexPath, entry.name, entry.index, unsavedNow())) {
      // Removing the file keeps the next call from trying the same unreadable index; it will have
      // to build a new one.
      std::remove(indexPath.c_str());
      ReportLibraryMessage(context_, 0, "E", kMsgIndexUnreadable, indexPath.c_str());
      if (error) *error = kResultReported;
      return false;
    }
    for (auto& f : entry.index.files) f.checked = true;  // just built from them
  }
  entry.loaded = true;
  return true;
}

// Tries match on the records of libraries [first, last) in list order and returns the first hit,
// or one with a null record. The range is clipped to the list, so an index past its end finds
// nothing. The hit copies the file path but points at the record inside the entry's index.
template <class Match>
LibraryHit LibraryList::Search(std::size_t first, std::size_t last, int* error, Match match, bool* complete) {
  if (error) *error = 0;
  for (std::size_t i = first; i < last && i < entries_.size(); ++i) {
    LibraryEntry& entry = entries_[i];
    if (entry.name.empty()) continue;
    if (!Ready(entry, error)) {
      // A failure ends the search only when the caller passed error. Without it, a failed library
      // is passed over like one that sits out, and complete turns false in both cases.
      if (error && *error) return {};
      if (complete) *complete = false;
      continue;  // skipped while another index is built
    }
    for (const IndexRecord& rec : entry.index.records) {
      const IndexFile& file = entry.index.files[static_cast<std::size_t>(rec.file)];
      // The section limits circuit documents only; records from text and binary files match in any
      // section.
      if (file.kind == kIndexFileDocument && section_ != -1 && rec.section != section_) continue;
      if (match(rec)) return LibraryHit{&rec, file.path, file.kind};
    }
  }
  return {};
}

// A remembered miss is answered without calling Ready, so no chain is checked for it. Hits are not
// remembered and are searched for again each time.
LibraryHit LibraryList::FindModel(int baseType, std::string_view name, int* error) {
  if (error) *error = 0;
  const std::uint64_t span = RememberedSearchSpan();
  std::string key;
  // A span of 0 means nothing is remembered: the set is neither read nor filled. A new span number
  // empties what the previous one left.
  if (span != 0) {
    if (span != missingSpan_) {
      missingModels_.clear();
      missingSpan_ = span;
    }
    key.reserve(name.size() + 2 * sizeof(int));
    // The two integers go in as raw bytes of fixed width ahead of the name, so different
    // combinations cannot run together into the same key.
    key.append(reinterpret_cast<const char*>(&baseType), sizeof baseType);
    key.append(reinterpret_cast<const char*>(&section_), sizeof section_);
    key.append(name);
    if (missingModels_.count(key) != 0) return {};
  }
  // A local error variable is used because Search stops at a failure only when it has one, and the
  // caller's pointer may be null.
  int searchError = 0;
  bool complete = true;
  LibraryHit hit = Search(
      0, entries_.size(), &searchError,
      [&](const IndexRecord& r) {
        return r.kind == kIndexModel && BaseModelType(r.modelType) == baseType && r.name == name;
      },
      &complete);
  if (error) *error = searchError;
  // Only a search that reached every library without an error is an answer
  // to keep (an error is reported again by the next search).
  if (span != 0 && !hit.record && searchError == 0 && complete) missingModels_.insert(std::move(key));
  return hit;
}

// The match function also has side effects: it records each candidate bin it meets in the query.
// Since Search stops at the first fitting bin, later bins are not listed.
LibraryHit LibraryList::FindBinnedModel(int baseType, std::string_view name, BinnedModelQuery& query,
                                        int* error) {
  return Search(0, entries_.size(), error, [&](const IndexRecord& r) {
    if (r.kind != kIndexModel || !r.binned || BaseModelType(r.modelType) != baseType) return false;
    // The record name must be the wanted name, a dot and whatever follows. For "NCH", "NCH.3"
    // passes, while "NCHX.1" fails because its character 3 is 'X', and plain "NCH" fails on
    // length.
    if (r.name.size() <= name.size() || r.name.compare(0, name.size(), name) != 0 ||
        r.name[name.size()] != '.')
      return false;
    // The match function sees only the record, so its file is found by looking for the entry whose
    // record array contains that address. This works because Search passes references into those
    // arrays, not copies.
    const IndexFile* file = nullptr;
    for (const auto& e : entries_)
      if (&r >= e.index.records.data() && &r < e.index.records.data() + e.index.records.size())
        file = &e.index.files[static_cast<std::size_t>(r.file)];
    // The line is added before the limits are tested, so bins that do not fit are reported too.
    // With no fit at all, sawBins still tells the caller that bins of this name exist.
    query.messages.push_back(FormatReportText(
        "Found %s LEVEL=%d LMIN=%g LMAX=%g WMIN=%g MAX=%g in %s",
        std::span<const ReportArg>(std::initializer_list<ReportArg>{
            r.name.c_str(), r.level, r.lmin, r.lmax, r.wmin, r.wmax, file ? file->path.c_str() : ""})));
    query.sawBins = 1;
    // Both ends count. A length of exactly 1 fits a bin of 0.5 to 1 and one of 1 to 2, and the one
    // indexed first wins.
    return r.lmin <= query.length && query.length <= r.lmax && r.wmin <= query.width && query.width <= r.wmax;
  });
}

// A library of -1 searches the whole list, while 2 gives the range [2, 3). Names are compared
// exactly, case included.
LibraryHit LibraryList::FindSubckt(std::string_view name, int library, int* error) {
  const std::size_t first = library < 0 ? 0 : static_cast<std::size_t>(library);
  const std::size_t last = library < 0 ? entries_.size() : first + 1;
  return Search(first, last, error,
                [&](const IndexRecord& r) { return r.kind == kIndexSubckt && r.name == name; });
}

LibraryHit LibraryList::FindMacro(std::string_view name, int* error, bool skipFirst) {
  return Search(skipFirst ? 1 : 0, entries_.size(), error,
                [&](const IndexRecord& r) { return r.kind == kIndexMacro && r.name == name; });
}

// Every failure gives -1 and leaves out unchanged, so callers cannot tell an unopened source from
// an empty read. The position is passed separately from the record, while line, section and page
// come from the record.
int LibraryList::ReadRecordLine(const LibraryHit& hit, std::int32_t position, std::string& out,
                                CThread* context) {
  if (hit.fileKind == kIndexFileBinary) return -1;  // binary models have no line
  CTextFile source;
  if (OpenLibrarySource(source, hit.fileKind, hit.file, position, hit.record->line, hit.record->section,
                        hit.record->page, nullptr, context) != 0)
    return -1;
  std::optional<std::string> line;
  const int rc = ReadSpiceLine(source, line, kReadStatement, nullptr);
  source.Close();
  if (rc != 0 || !line) return -1;
  out = *line;
  return 0;
}

// Text held in memory is preferred to the file on disk, so edits in an open document are seen.
int OpenLibrarySource(CTextFile& source, int fileKind, const std::string& path, std::int64_t position,
                      int line, int section, int page, int* outKind, CThread* context) {
  ILibraryDocuments& open = LibraryDocuments();
  if (fileKind == 0)
    fileKind = open.IsCircuitDocument(path)      ? kIndexFileDocument
               : open.IsBinaryModelLibrary(path) ? kIndexFileBinary
                                                 : kIndexFileText;
  // Set before binary files are refused, so the caller learns the kind even when the call fails.
  if (outKind) *outKind = fileKind;
  if (fileKind == kIndexFileBinary) return kResultReported;
  std::optional<std::string> text;
  if (fileKind == kIndexFileDocument) {
    std::vector<LibraryPage> pages;
    if (int rc = open.CircuitTextPages(context, path, section, pages); rc != 0) return rc;
    for (LibraryPage& p : pages)
      if ((section == -1 || p.section == section) && (page == -1 || p.page == page)) {
        // The first page that fits is taken, and section and page are overwritten with its own
        // numbers. A request with -1 thus ends up with the real place stored in source.
        text = std::move(p.text);
        section = p.section;
        page = p.page;
        break;
      }
    if (!text) return kResultReported;
  } else {
    text = open.IsOpen(path) ? open.Text(path) : std::nullopt;
  }
  // Only plain text files get here without text, since a circuit document without a fitting page
  // has already returned.
  if (!text) return source.OpenSource(path.c_str(), line, position, kLoadWithTrailer, -1, -1);
  // The end of the text is a valid position: for 10 bytes, 10 is accepted and 11 refused.
  if (position < 0 || static_cast<std::size_t>(position) > text->size()) return kResultReported;
  if (int rc = source.OpenMemoryText(*text); rc != 0) return rc;
  source.Seek(position);
  source.lineNumber = line;
  if (fileKind == kIndexFileDocument) {
    source.section = section;
    source.page = page;
  }
  return 0;
}

// Errors are dropped: a library that cannot be made ready adds no names. Duplicates are kept, so a
// name found in two libraries appears twice.
std::vector<std::string> LibraryList::ListNames(std::uint8_t recordKind, int baseType, std::size_t first,
                                                std::size_t last,
                                                const std::function<bool(const std::string&)>& partExists,
                                                int polarity) {
  std::vector<std::string> names;
  for (std::size_t i = first; i < last && i < entries_.size(); ++i) {
    LibraryEntry& entry = entries_[i];
    if (entry.name.empty() || !Ready(entry, nullptr)) continue;
    for (const IndexRecord& rec : entry.index.records) {
      if (rec.kind != recordKind) continue;
      const IndexFile& file = entry.index.files[static_cast<std::size_t>(rec.file)];
      if (file.kind == kIndexFileDocument && section_ != -1 && rec.section != section_) continue;
      if (recordKind == kIndexModel) {
        const int base = BaseModelType(rec.modelType);
        if (base != baseType && !(baseType == kModelLpnp && base == kModelPnp)) continue;
        if (polarity >= 0) {
          // Polarity belongs to the type the level selects; level 0 falls back on the record's own
          // type. A negative result means no type is known for the level, and the model stays in
          // the list.
          const int levelType =
              rec.level != 0 ? ModelTypeForLevel(rec.modelType, rec.level, false) : rec.modelType;
          if (levelType >= 0 && ModelTypeRow(levelType).Polarity != polarity) continue;
        }
      }
      names.push_back(partExists && partExists(rec.name) ? rec.name + " (Part already exists)" : rec.name);
    }
  }
  return names;
}

namespace {
// The cache is process-wide; contexts of parallel runs read and fill it.
std::mutex g_paramCacheLock;
// Callers must hold g_paramCacheLock while they use the returned reference.
std::vector<LibraryList::ParamLine>& ParamCache() {
  static std::vector<LibraryList::ParamLine> cache;
  return cache;
}
}  // namespace

// The copy is made under the lock, so callers can walk it while other threads add lines or clear
// the cache.
std::vector<LibraryList::ParamLine> LibraryList::CachedParamLines() {
  std::lock_guard<std::mutex> guard(g_paramCacheLock);
  return ParamCache();
}

void LibraryList::AddCachedParamLine(const ParamLine& line) {
  std::lock_guard<std::mutex> guard(g_paramCacheLock);
  ParamCache().push_back(line);
}

void LibraryList::ClearParamLineCache() {
  std::lock_guard<std::mutex> guard(g_paramCacheLock);
  ParamCache().clear();
}

// Runs library by library in list order and stops at the first nonzero result of run, which
// becomes the return value.
int LibraryList::RunParamLines(const std::function<int(const ParamLine&)>& run, int library) {
  const std::size_t first = library < 0 ? 0 : static_cast<std::size_t>(library);
  const std::size_t last = library < 0 ? entries_.size() : first + 1;
  std::string defaultMaster;
  // The default name is replaced by the path found for it, to compare with entry names. If the
  // search fails the string is emptied, and no library is treated as the default.
  if (FindFileInPaths(defaultMaster = kDefaultMasterLibrary, kPathLibrary) != 0) defaultMaster.clear();
  for (std::size_t i = first; i < last && i < entries_.size(); ++i) {
    LibraryEntry& entry = entries_[i];
    if (entry.name.empty()) continue;
    const bool isDefault =
        library < 0 && !defaultMaster.empty() && str_equal_nocase(entry.name, defaultMaster);
    if (isDefault) {
      // A filled cache spares the default library its Ready call and all reading. An empty one
      // falls through to the normal path below, which fills it.
      const std::vector<ParamLine> cached = CachedParamLines();
      if (!cached.empty()) {
        for (const ParamLine& line : cached)
          if (int rc = run(line)) return rc;
        continue;
      }
    }
    int error = 0;
    if (!Ready(entry, &error)) return error;
    for (const IndexRecord& rec : entry.index.records) {
      if (rec.kind != kIndexParam) continue;
      const IndexFile& file = entry.index.files[static_cast<std::size_t>(rec.file)];
      const LibraryHit hit{&rec, file.path, file.kind};
      ParamLine line{{}, hit.file, rec.line};
      // A record whose line cannot be read is skipped without an error, and is not cached.
      if (ReadRecordLine(hit, rec.position, line.text, context_) != 0) continue;
      if (isDefault) AddCachedParamLine(line);
      if (int rc = run(line)) return rc;
    }
  }
  return 0;
}

int LibraryList::MacroTail(std::string_view name, std::string& out, int* line) {
  // The first library is the circuit's default one; macros come from the others.
  int error = 0;
  const LibraryHit hit = FindMacro(name, &error, true);
  // A library's error code takes precedence over -1, so a macro that is merely absent can be told
  // from a search that was cut short.
  if (!hit.record) return error ? error : -1;
  if (ReadRecordLine(hit, hit.record->position, out, context_) != 0) return -1;
  if (line) *line = hit.record->line;
  return 0;
}

// A failure stops the walk, but files already passed to check stay checked. A file shared by
// several chains is passed once for each.
int LibraryList::ForEachChainFile(const std::function<void(const std::string&)>& check) {
  for (auto& entry : entries_) {
    if (entry.name.empty()) continue;
    int error = 0;
    if (!Ready(entry, &error)) {
      if (error) return error;
      continue;
    }
    for (const auto& f : entry.index.files) check(f.path);
  }
  return 0;
}

// Since -1 stands for both "not in a chain" and "a library failed", callers who care must pass
// error. Paths are compared without regard to case.
int LibraryList::IsChainFile(std::string_view path, int* error) {
  if (error) *error = 0;
  for (auto& entry : entries_) {
    if (entry.name.empty()) continue;
    if (!Ready(entry, error)) {
      if (error && *error) return -1;
      continue;
    }
    for (const auto& f : entry.index.files)
      if (str_equal_nocase(f.path, path)) return 0;
  }
  return -1;
}

}  // namespace orvx
