// Library index files. A master model library (NOM.LIB, or a library a
// circuit names with .LIB) and every file it names with .LIB form a chain;
// one binary index per chain lists each file and each .MODEL, .SUBCKT,
// .MACRO and .PARAM/.FUNC statement with its name and where its line starts,
// so a search reads the index and then only the one statement it wants.
//
// Layout (little-endian): tag "INX\0" at 0, version at 4 (0xa0000 when
// complete, 0 while being written), program-name field at 8, zero at 20,
// int64 master time at 24, uint8 unsaved-text flag at 32, int32 record count
// at 33, records from 37. Records start with a kind byte: 1/2/3 file (int64
// time, counted path, uint8 checked), 20 model, 21 subcircuit, 22 macro,
// 23 parameter line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/report/report_message.h"

namespace orvx {

// While one lives on this thread, the library searches and index builds
// tell the user nothing: their failures come back only as result codes (a
// check made for the caller, such as whether a library is reachable).
class QuietLibrarySearch {
 public:
  QuietLibrarySearch();
  ~QuietLibrarySearch();
  QuietLibrarySearch(const QuietLibrarySearch&) = delete;
  QuietLibrarySearch& operator=(const QuietLibrarySearch&) = delete;
  static bool Active();
};

// ReportMessage for the library searches: nothing while they are quiet.
template <class... A>
void ReportLibraryMessage(CThread* context, unsigned flags, const char* codes, A&&... args) {
  if (!QuietLibrarySearch::Active()) ReportMessage(context, flags, codes, std::forward<A>(args)...);
}

class CThread;

inline constexpr char kDefaultMasterLibrary[] = "NOM.LIB";
inline constexpr std::int32_t kLibraryIndexVersion = 0xa0000;
inline constexpr std::size_t kLibraryIndexHeaderSize = 37;
inline constexpr std::size_t kMaxIndexPath = 260;

// Record kinds of the index.
enum LibraryRecordKind : std::uint8_t {
  kIndexFileDocument = 1,  // text pages of a circuit document
  kIndexFileText = 2,      // plain SPICE text file
  kIndexFileBinary = 3,    // binary model library
  kIndexModel = 20,
  kIndexSubckt = 21,
  kIndexMacro = 22,
  kIndexParam = 23,
};

// Model-kind slots of a library's model table: one per base model type, the
// last two count binned NMOS (3) and PMOS (16) models.
inline constexpr int kLibraryKindSlots = 116;
inline constexpr int kBinnedNmosSlot = 114;
inline constexpr int kBinnedPmosSlot = 115;

// One decoded record of an index.
struct IndexRecord {
  std::uint8_t kind = 0;
  int file = -1;      // index into LibraryIndex::files (the file it belongs to)
  std::string name;   // model, subcircuit or macro name; the path for file records
  int modelType = 0;  // type index of the .MODEL keyword
  int level = 0;
  int binned = 0;
  double lmin = 0, lmax = 0, wmin = 0, wmax = 0;
  std::int32_t position = 0;
  std::int32_t line = 0;
  std::int32_t section = 0;
  std::int32_t page = 0;
};

struct IndexFile {
  std::uint8_t kind = 0;
  std::int64_t time = 0;
  std::string path;
  bool checked = false;  // its time was compared with the file's in this session
};

// A loaded index.
struct LibraryIndex {
  std::int64_t masterTime = 0;
  int unsavedText = 0;
  std::vector<IndexFile> files;
  std::vector<IndexRecord> records;  // model, subcircuit, macro and parameter records
};

// The modification time of a file (0 when it cannot be read).
std::int64_t LibraryFileTime(const std::string& path);

// The index suffix of a simulation context: "inx", or "inx%d" for N > 0.
std::string LibraryIndexSuffix(int context);

// MakeLibraryIndexPath: the index path of a library. Libraries in folders
// the program may write (the local-disk rule) get it beside them: the name
// with "_" and the extension appended and the suffix as extension
// (NOM.LIB -> NOM_LIB.inx). Otherwise it goes into the "inx" folder under
// dataFolder (created), named after the whole path with '/' and ':' as '_'
// and each '_' of the path doubled so two paths never share a name.
// 0, or 15055 after 10964 (too long) or a folder error.
int MakeLibraryIndexPath(CThread* context, int contextNumber, std::string& path,
                         const std::string& dataFolder = {});

// StripLibraryQuotes: with a double quote in the text only the quoted parts
// (joined) stay; blanks trimmed at both ends.
std::string StripLibraryQuotes(std::string_view text);

// The library name of a .LIB argument: CR/LF as blanks, quotes stripped,
// empty -> "NOM.LIB". Then the Library path search (preferredFolder first);
// a name open as a document counts as found. 0 with the full path in out,
// or 15055 after the not-found report (silent: no report).
int FindModelLibraryFile(CThread* context, std::string& out, std::string_view name,
                         const char* preferredFolder = nullptr, bool silent = false);

// The unsaved text of an open document holding the file, if any (the
// document registry answers; none means the file is read from disk).
using OpenDocumentText = std::function<std::optional<std::string>(const std::string& path)>;

// GenerateLibraryIndex: builds the index of the master library's chain into
// indexPath. Plain files whose line ends are not all CR LF are rewritten
// with CR LF first; circuit documents are indexed page by page (records
// carry section and page), binary ".lbr" libraries through the model
// program. The path must pass the file-name checks (15038, 10960, 15010);
// an index that reads older than the program file is refused (10891). 0, or 15055 after a report (the
// half-written index is deleted). A file open with unsaved text is indexed from that text (the header's flag
// is 1 when the master was). With chainFlag set a condition that is not a plain number ends the build with
// 10895: such a condition could select other text for each circuit that uses the library.
int GenerateLibraryIndex(CThread* context, const std::string& masterPath, const std::string& indexPath,
                         int chainFlag = 0, const OpenDocumentText& documents = {});

// Set (process-wide) while an index is being built; searches then skip
// stale indexes instead of building them.
bool LibraryIndexGenerationRunning();

// Decodes an index file's bytes. False for a foreign, unfinished, truncated
// or corrupt index (the caller rebuilds it).
bool ParseLibraryIndex(std::string_view bytes, LibraryIndex& out);

// An index that is usable for the master as it stands now: it exists,
// parses, its master time equals the library's time, and it was built from
// unsaved text exactly when the master is still open with unsaved text.
bool LoadLibraryIndex(const std::string& indexPath, const std::string& masterPath, LibraryIndex& out,
                      bool masterUnsaved = false);

// The chained files whose time changed since the index was built (each file
// is checked once per loaded index; the first walk after loading notices it).
// A file open in another document with unsaved changes is saved first when
// the user agrees; *error gets 15055 when the user cancels.
bool LibraryIndexChainChanged(LibraryIndex& index, CThread* context = nullptr, int* error = nullptr);

}  // namespace orvx
