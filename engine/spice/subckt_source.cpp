#include "engine/spice/subckt_source.h"

#include "core/files/file_codes.h"
#include "core/files/text_file.h"
#include "core/str/str.h"
#include "engine/spice/library_search.h"
#include "engine/spice/spice_line_reader.h"

namespace orvx {

namespace {
constexpr int kMsgEndsOutsideSubckt = 10931;
}

std::int64_t ScanForSubckt(CTextFile& source, std::string_view name, int* line, int* error) {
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
    } else if (IsEndsLine(*text)) {
      if (--depth < 0) {
        if (error) *error = kMsgEndsOutsideSubckt;
        return -1;
      }
    }
  }
}

int FindSubcktSource(LibraryList& libraries, std::string_view fileName, std::string_view name,
                     SubcktPlace& out, const OpenDocumentText& documents, const char* preferredFolder) {
  out = SubcktPlace{};
  if (fileName.empty()) {
    int error = 0;
    const LibraryHit hit = libraries.FindSubckt(name, -1, &error);
    if (error != 0) return error;
    if (!hit.record) return -1;
    out = SubcktPlace{hit.file, hit.record->position, hit.record->line};
    return 0;
  }
  const std::size_t before = libraries.Entries().size();
  int library = -1;
  if (int rc = libraries.Register(fileName, 0, &library, preferredFolder); rc != 0) return rc;
  const bool temporary = libraries.Entries().size() > before;
  const std::string path = libraries.Entries()[static_cast<std::size_t>(library)].name;
  int result = -1;
  {
    CTextFile source;
    std::optional<std::string> unsaved = documents ? documents(path) : std::nullopt;
    const int opened =
        unsaved ? source.OpenMemoryText(*unsaved) : source.OpenSourceDefault(path.c_str(), kLoadWithTrailer);
    if (opened == 0) {
      int line = 0, error = 0;
      const std::int64_t at = ScanForSubckt(source, name, &line, &error);
      source.Close();
      if (error != 0)
        result = error;
      else if (at >= 0) {
        out = SubcktPlace{path, at, line};
        result = 0;
      }
    }
  }
  // Unsaved text is the truth for an open document; the index is not asked.
  if (result == -1 && !(documents && documents(path))) {
    int error = 0;
    const LibraryHit hit = libraries.FindSubckt(name, library, &error);
    if (error != 0)
      result = error;
    else if (hit.record) {
      out = SubcktPlace{hit.file, hit.record->position, hit.record->line};
      result = 0;
    }
  }
  if (temporary) libraries.Remove(static_cast<std::size_t>(library));
  return result;
}

}  // namespace orvx
