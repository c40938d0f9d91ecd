// The library list a circuit searches (list 0 of a simulation context) and
// the searches over the indexes of its libraries: models by name, binned
// models by L and W, subcircuits, macros and chain membership.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/spice/library_index.h"

namespace orvx {

class CThread;
class CTextFile;

struct LibraryEntry {
  std::string name;       // full path of the library file; empty when it was not found
  std::string requested;  // the name it was registered by
  int chainFlag = 0;
  bool loaded = false;
  LibraryIndex index;
  // The index file's path, made once for the file's name (every model
  // looked up asks).
  std::string indexPath;
  std::string indexPathOf;
};

// Argument of the binned search.
struct BinnedModelQuery {
  double length = 0;
  double width = 0;
  std::vector<std::string> messages;  // one "Found ..." line per candidate bin
  int sawBins = 0;
};

// Where a found statement is.
struct LibraryHit {
  const IndexRecord* record = nullptr;
  std::string file;  // path of the file holding it
  int fileKind = 0;  // 1 circuit document, 2 plain text, 3 binary model library
};

class LibraryList {
 public:
  LibraryList(CThread* context = nullptr, int contextNumber = 0, std::string dataFolder = {})
      : context_(context), contextNumber_(contextNumber), dataFolder_(std::move(dataFolder)) {}

  // RegisterModelLibrary: path search of the name (empty -> "NOM.LIB"); an
  // entry of the same path (any case) is reused. 0 with its index, or 15055.
  int Register(std::string_view name, int chainFlag, int* outIndex = nullptr,
               const char* preferredFolder = nullptr);
  // FreeLibraryList.
  void Free() {
    entries_.clear();
    missingModels_.clear();
  }
  // The section of the current circuit: records of circuit-document
  // libraries count only in it (-1: any section).
  void SetSection(int section) { section_ = section; }
  // DiscardFirstLibraryIndex's half: the loaded index of an entry is
  // dropped, so the next search reads it again.
  void Discard(std::size_t index) {
    if (index < entries_.size()) entries_[index].loaded = false;
    missingModels_.clear();
  }
  // Drops one entry (a library registered only for one search).
  void Remove(std::size_t index) {
    if (index < entries_.size()) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    missingModels_.clear();
  }
  // Where the unsaved text of open documents comes from.
  void SetDocuments(OpenDocumentText documents) {
    documents_ = std::move(documents);
    missingModels_.clear();
  }
  const std::vector<LibraryEntry>& Entries() const { return entries_; }
  CThread* Context() const { return context_; }
  // Keeps a name that was not found as an empty entry, so it is asked once.
  void AddMissing(std::string_view requested) {
    entries_.push_back(LibraryEntry{{}, std::string(requested), 0, false, {}, {}, {}});
  }

  // Kinds 1/4: the first model of that base type with exactly this name.
  // Inside a span of remembered searches (core/files/file_search.h) a name
  // that every library was searched for without finding it is not searched
  // for again until the span ends or the libraries or their indexes change:
  // a circuit's generation asks for the same missing names once per part
  // (a passive part's value is tried as a model name first).
  LibraryHit FindModel(int baseType, std::string_view name, int* error = nullptr);
  // Kind 8: binned candidates "NAME.x" of base type 3 or 16; the first whose
  // limits hold L and W (inclusive). Candidates seen are listed in the query.
  LibraryHit FindBinnedModel(int baseType, std::string_view name, BinnedModelQuery& query,
                             int* error = nullptr);
  // Kinds 16/17 (.SUBCKT) and 15 (.MACRO): library -1 for all.
  LibraryHit FindSubckt(std::string_view name, int library = -1, int* error = nullptr);
  LibraryHit FindMacro(std::string_view name, int* error = nullptr, bool skipFirst = false);
  // Kind 14: the rest of the .MACRO statement behind its name; -1 when none,
  // or the error of a library that could not be read.
  int MacroTail(std::string_view name, std::string& out, int* line = nullptr);
  // Kind 20: 0 when the path is a file of one of the chains, else -1.
  int IsChainFile(std::string_view path, int* error = nullptr);
  // Names for the dialogs' lists, over the libraries [first, last): kinds
  // 2/3/6/9 list models of a base type (LPNP also takes PNP; polarity 0 or 1
  // keeps only models whose level type has it), kind 18 subcircuits
  // (baseType ignored). A name for which partExists answers true is listed
  // as "%s %s" with "(Part already exists)".
  std::vector<std::string> ListNames(std::uint8_t recordKind, int baseType, std::size_t first,
                                     std::size_t last,
                                     const std::function<bool(const std::string&)>& partExists = {},
                                     int polarity = -1);
  // Kind 19: every file of every chain goes to check (the model sanity
  // check). 0 or the first error.
  int ForEachChainFile(const std::function<void(const std::string&)>& check);

  // Kinds 12/13: every .PARAM/.FUNC line of the chains (library -1: all)
  // goes to run(line text, place kind-2 fields). Lines of the default master
  // library are replayed from the cache when it holds any, else added to it.
  struct ParamLine {
    std::string text;
    std::string file;
    int line = 0;
  };
  int RunParamLines(const std::function<int(const ParamLine&)>& run, int library = -1);
  // The process's cache of the default master library's lines (ParamLineCache),
  // emptied at the end of every run; guarded, as parallel runs share it.
  static std::vector<ParamLine> CachedParamLines();
  static void AddCachedParamLine(const ParamLine& line);
  static void ClearParamLineCache();

  // The logical line at a record's position (upper-cased), from the open
  // document's text when it has one.
  static int ReadRecordLine(const LibraryHit& hit, std::int32_t position, std::string& out,
                            CThread* context = nullptr);

 private:
  // The entry's index, loaded and rebuilt when stale; false after an error.
  bool Ready(LibraryEntry& entry, int* error);
  // complete (when given) turns false when a library sat out the search.
  template <class Match>
  LibraryHit Search(std::size_t first, std::size_t last, int* error, Match match, bool* complete = nullptr);

  CThread* context_;
  int contextNumber_;
  std::string dataFolder_;
  std::vector<LibraryEntry> entries_;
  OpenDocumentText documents_;
  int section_ = -1;
  // The models FindModel found in no library (keyed by base type, section
  // and name) in the span of remembered searches missingSpan_.
  std::unordered_set<std::string> missingModels_;
  std::uint64_t missingSpan_ = 0;
};

// OpenLibrarySource: opens a library's text at a position. An unknown kind
// (0) is taken from the document layer or the file's extension; plain files
// come from their open document or from disk, circuit documents from the
// given section's page (-1: the section's first Text page). *outKind tells
// which. 0, or a code.
int OpenLibrarySource(CTextFile& source, int fileKind, const std::string& path, std::int64_t position,
                      int line, int section, int page, int* outKind, CThread* context);

}  // namespace orvx
