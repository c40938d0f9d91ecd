#include "engine/spice/subckt_source.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "circuit/attributes.h"
#include "core/files/file_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/spice/include_name.h"
#include "engine/spice/library_documents.h"
#include "engine/spice/library_search.h"
#include "engine/spice/spice_line_reader.h"

namespace orvx {

namespace {
constexpr int kMsgEndsOutsideSubckt = 10931;
constexpr int kResultReported = 15055;
constexpr AttributeId kAttrFile = 4;  // FILE
}  // namespace

std::int64_t ScanForSubckt(CTextFile& source, std::string_view name, int* line, int* error,
                           std::vector<std::string>* includes) {
  if (error) *error = 0;
  int depth = 0;
  for (;;) {
    std::optional<std::string> text;
    const int rc = ReadSpiceLine(source, text, kReadSubcktHeaders, nullptr);
    if (rc == kEndOfData) return -1;
    if (rc != 0) {
      if (error) *error = rc;
      return -1;
    }
    if (!text || text->empty()) {
      if (!HasMoreLines(source)) return -1;
      continue;
    }
    if (IsSubcktLine(*text)) {
      if (depth++ == 0) {
        std::size_t p = KeywordLength(*text, ".SUBCKT");
        while (p < text->size() && (*text)[p] == ' ') ++p;
        std::size_t end = p;
        while (end < text->size() && (*text)[end] != ' ') ++end;
        if (str_equal_nocase(std::string_view(*text).substr(p, end - p), name)) {
          if (line) *line = source.logicalFirstLine;
          return source.logicalPosition;
        }
      }
    } else if (includes && depth == 0 &&
               (KeywordLength(*text, ".INCLUDE") != 0 || KeywordLength(*text, ".INC") != 0)) {
      std::string file;
      if (ResolveIncludeName(file, nullptr, *text, nullptr) == 0 && !file.empty()) includes->push_back(file);
    } else if (IsEndsLine(*text)) {
      if (--depth < 0) {
        if (error) *error = kMsgEndsOutsideSubckt;
        return -1;
      }
    }
  }
}

namespace {

// FindSubcktInDocument over the pages of a circuit document, or the one
// text of a plain file (an open document's unsaved text first); then the
// files its .INCLUDE lines name, each once, at most 15 deep. 0 with the
// place, -1 when absent, or an error (10931).
int ScanFileForSubckt(CThread* context, const std::string& path, std::string_view name, SubcktPlace& out,
                      const OpenDocumentText& documents, int depth, std::set<std::string>& seen) {
  if (depth >= kIncludeDepth || !seen.insert(path).second) return -1;
  std::vector<std::string> includes;
  auto scan = [&](CTextFile& source, int fileKind, int section, int page) {
    int line = 0, error = 0;
    const std::int64_t at = ScanForSubckt(source, name, &line, &error, &includes);
    source.Close();
    if (error != 0) return error;
    if (at < 0) return -1;
    out = SubcktPlace{path, at, line, fileKind, section, page};
    return 0;
  };
  ILibraryDocuments& open = LibraryDocuments();
  int result = -1;
  if (!documents && open.IsCircuitDocument(path)) {
    std::vector<LibraryPage> pages;
    if (int rc = open.CircuitTextPages(context, path, -1, pages); rc != 0) return rc;
    for (const LibraryPage& page : pages) {
      CTextFile source;
      if (source.OpenMemoryText(page.text) != 0) continue;
      if ((result = scan(source, kIndexFileDocument, page.section, page.page)) != -1) return result;
    }
  } else {
    std::optional<std::string> unsaved =
        documents ? documents(path) : (open.IsOpen(path) ? open.Text(path) : std::nullopt);
    CTextFile source;
    const int opened =
        unsaved ? source.OpenMemoryText(*unsaved) : source.OpenSourceDefault(path.c_str(), kLoadWithTrailer);
    if (opened != 0) return -1;
    if ((result = scan(source, kIndexFileText, 0, 0)) != -1) return result;
  }
  const std::string folder = std::filesystem::path(path).parent_path().string();
  for (std::string& include : includes) {
    if (FindFileInPaths(include, kPathLibrary, folder.c_str()) != 0) continue;
    if ((result = ScanFileForSubckt(context, include, name, out, documents, depth + 1, seen)) != -1)
      return result;
  }
  return -1;
}

SubcktPlace PlaceOf(const LibraryHit& hit) {
  return SubcktPlace{hit.file,     hit.record->position, hit.record->line,
                     hit.fileKind, hit.record->section,  hit.record->page};
}

}  // namespace

int FindSubcktInIncludes(CThread* context, const std::vector<std::string>& includes, const std::string& folder,
                         std::string_view name, SubcktPlace& out) {
  std::set<std::string> seen;
  for (std::string include : includes) {
    if (FindFileInPaths(include, kPathLibrary, folder.c_str()) != 0) continue;
    if (const int result = ScanFileForSubckt(context, include, name, out, {}, 1, seen); result != -1)
      return result;
  }
  return -1;
}

int FindSubcktSource(LibraryList& libraries, std::string_view fileName, std::string_view name,
                     SubcktPlace& out, const OpenDocumentText& documents, const char* preferredFolder) {
  out = SubcktPlace{};
  if (fileName.empty()) {
    int error = 0;
    const LibraryHit hit = libraries.FindSubckt(name, -1, &error);
    if (error != 0) return error;
    if (!hit.record) return -1;
    out = PlaceOf(hit);
    return 0;
  }
  const std::size_t before = libraries.Entries().size();
  int library = -1;
  const int chainFlag = libraries.Context() && IsOtherLibraryFile(libraries.Context(), fileName) ? 1 : 0;
  if (int rc = libraries.Register(fileName, chainFlag, &library, preferredFolder); rc != 0) return rc;
  const bool temporary = libraries.Entries().size() > before;
  const std::string path = libraries.Entries()[static_cast<std::size_t>(library)].name;
  std::set<std::string> seen;
  int result = ScanFileForSubckt(libraries.Context(), path, name, out, documents, 0, seen);
  // Unsaved text is the truth for an open document; the index is not asked.
  const bool unsaved = documents ? documents(path).has_value() : LibraryDocuments().IsModified(path);
  if (result == -1 && !unsaved) {
    int error = 0;
    const LibraryHit hit = libraries.FindSubckt(name, library, &error);
    if (error != 0)
      result = error;
    else if (hit.record) {
      out = PlaceOf(hit);
      result = 0;
    }
  }
  if (temporary) libraries.Remove(static_cast<std::size_t>(library));
  return result;
}

bool IsOtherLibraryFile(CThread* context, std::string_view name) {
  std::string path;
  if (FindModelLibraryFile(nullptr, path, name, nullptr, true) != 0) return false;
  const std::size_t dot = path.rfind('.');
  const std::string_view extension =
      dot == std::string::npos ? std::string_view() : std::string_view(path).substr(dot + 1);
  if (str_equal_nocase(extension, "CIR") || str_equal_nocase(extension, "MAC")) return false;
  const char* own = context && context->fileNameIndex >= 0 ? GetSourceName(context->fileNameIndex) : nullptr;
  return !own || !str_equal_nocase(path, own);
}

int ReadSubcktPlaceText(CThread* context, const SubcktPlace& place, std::string& out) {
  ILibraryDocuments& open = LibraryDocuments();
  if (place.fileKind == kIndexFileDocument) {
    std::vector<LibraryPage> pages;
    if (int rc = open.CircuitTextPages(context, place.path, place.section, pages); rc != 0) return rc;
    for (LibraryPage& page : pages)
      if (page.section == place.section && page.page == place.page) {
        out = std::move(page.text);
        return 0;
      }
    return kResultReported;
  }
  if (open.IsOpen(place.path))
    if (std::optional<std::string> text = open.Text(place.path)) {
      out = std::move(*text);
      return 0;
    }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(place.path, ec)) return kResultReported;
  std::ifstream in(place.path, std::ios::binary);
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.bad() ? kResultReported : 0;
}

int SetInstanceSourceFile(CThread& context, std::string_view fileName, int instance) {
  std::string path(fileName);
  if (FindFileInPaths(path, kPathLibrary) != 0) return -1;
  const int index = AddSourceName(path.c_str());
  if (context.instances && instance >= 0 && instance < context.instanceCount)
    context.instances[instance].sourceIndex = index;
  return index;
}

int OpenSubcktFromPartFile(CThread& context, LibraryList& libraries, DrawingItem& part, std::string_view name,
                           SubcktPlace& out) {
  const char* file = GetAttributeText(&part, kAttrFile);
  if (!file || str_trim_blanks(file).empty()) return -1;
  std::string fileName(str_trim_blanks(file));
  if (context.definitions) {
    std::string substituted;
    if (context.definitions->Substitute(substituted, context.definitionsRow, fileName, 0, 0, 0, nullptr,
                                        -1) == 0)
      fileName = std::string(str_trim_blanks(substituted));
  }
  // The part's library stays registered for later searches.
  int library = -1;
  if (int rc = libraries.Register(fileName, 0, &library); rc != 0) return rc;
  SetInstanceSourceFile(context, libraries.Entries()[static_cast<std::size_t>(library)].name,
                        context.macroInstanceIndex);
  return FindSubcktSource(libraries, libraries.Entries()[static_cast<std::size_t>(library)].name, name, out);
}

}  // namespace orvx
