#include "engine/spice/library_index.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/errors/error_texts.h"
#include "core/files/file_codes.h"
#include "core/files/file_search.h"
#include "core/files/replace_file.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/services/saved_prompt.h"
#include "core/services/services.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/context/if_block_state.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/spice/include_name.h"
#include "engine/spice/library_documents.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_line_reader.h"

namespace orvx {

namespace {

namespace fs = std::filesystem;

constexpr int kMsgIndexPathTooLong = 10964;
constexpr int kMsgEndsOutsideSubckt = 10931;
constexpr int kMsgChainedCondition = 10895;
constexpr int kMsgIndexOlderThanProgram = 10891;
constexpr int kResultReported = 15055;
constexpr int kResultFileError = 15950;
constexpr std::size_t kMaxNameLength = 200;

// A file error of the index build: the error's text with the path, then
// the failure is already reported.
int ReportLibraryFileError(CThread* context, int code, const std::string& path) {
  std::string text;
  ErrorCodeText(text, code, path, false);
  ReportLibraryMessage(context, 0, "EF", code, "%s", ("%E" + text).c_str());
  return kResultReported;
}

// A statement of a library file that ends the build: the message's own
// text, then the file, line and statement.
void ReportLibraryLine(CThread* context, int message, const std::string& path, int line, const std::string& text) {
  std::string where = path + "(" + std::to_string(line + 1) + ")";
  if (!text.empty()) where += ": " + text;
  ReportLibraryMessage(context, 0, "EF", message, "%s\r\n%s", std::string(ProgramString(message)).c_str(), where.c_str());
}

// Little-endian writer over a string.
struct ByteWriter {
  std::string bytes;
  void U8(std::uint8_t v) { bytes.push_back(static_cast<char>(v)); }
  void Int(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }
  void I16(std::int16_t v) { Int(static_cast<std::uint16_t>(v), 2); }
  void I32(std::int32_t v) { Int(static_cast<std::uint32_t>(v), 4); }
  void I64(std::int64_t v) { Int(static_cast<std::uint64_t>(v), 8); }
  void F64(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    Int(u, 8);
  }
  void Counted(std::string_view s) {
    const std::size_t n = std::min<std::size_t>(s.size(), 0xffff);
    Int(n, 2);
    bytes.append(s.substr(0, n));
  }
};

// Bounds-checked little-endian reader; any overrun sets `bad`.
struct ByteReader {
  std::string_view bytes;
  std::size_t at = 0;
  bool bad = false;
  std::uint64_t Int(int width) {
    if (bad || bytes.size() - at < static_cast<std::size_t>(width)) {
      bad = true;
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i)
      v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    at += width;
    return v;
  }
  std::uint8_t U8() { return static_cast<std::uint8_t>(Int(1)); }
  std::int16_t I16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(Int(2))); }
  std::int32_t I32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Int(4))); }
  std::int64_t I64() { return static_cast<std::int64_t>(Int(8)); }
  double F64() {
    const std::uint64_t u = Int(8);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
  }
  std::string Counted() {
    const std::size_t n = static_cast<std::size_t>(Int(2));
    if (bad || bytes.size() - at < n) {
      bad = true;
      return {};
    }
    std::string s(bytes.substr(at, n));
    at += n;
    return s;
  }
};

void WriteHeader(ByteWriter& w, std::int32_t version, std::int64_t masterTime, std::uint8_t unsaved,
                 std::int32_t count) {
  w.bytes.append("INX", 4);  // three letters and the zero byte
  w.I32(version);
  char program[12] = "ORVX";
  w.bytes.append(program, sizeof program);
  w.I32(0);
  w.I64(masterTime);
  w.U8(unsaved);
  w.I32(count);
}

// The value text of a "NAME=value" parameter of an upper-cased model line
// (blanks around '=' allowed); none when the name is not there.
std::optional<std::string> ParameterText(std::string_view line, std::string_view name) {
  std::size_t at = 0;
  while ((at = line.find(name, at)) != std::string_view::npos) {
    const bool startOk = at == 0 || std::strchr(" (,\t", line[at - 1]) != nullptr;
    std::size_t p = at + name.size();
    at = p;
    if (!startOk) continue;
    while (p < line.size() && line[p] == ' ') ++p;
    if (p >= line.size() || line[p] != '=') continue;
    ++p;
    while (p < line.size() && line[p] == ' ') ++p;
    std::size_t end = p;
    int depth = 0;
    while (end < line.size()) {
      const char c = line[end];
      if (c == '{' || c == '(') ++depth;
      if ((c == '}' || c == ')') && depth-- == 0) break;
      if ((c == ' ' || c == ',') && depth == 0) break;
      ++end;
    }
    return std::string(line.substr(p, end - p));
  }
  return std::nullopt;
}

std::optional<double> ParameterValue(std::string_view line, std::string_view name) {
  auto text = ParameterText(line, name);
  if (!text || text->empty()) return std::nullopt;
  std::string braces = *text;
  if (braces.size() > 1 && braces.front() == '{' && braces.back() == '}')
    braces = braces.substr(1, braces.size() - 2);
  std::string error;
  const double v = EvaluateTextDefault(braces.c_str(), &error);
  if (!error.empty() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// LEVEL rounded to the nearest integer, halves away from zero, kept in int16.
std::int16_t RoundLevel(double v) {
  const double r = std::round(v);
  if (r > 32767) return 32767;
  if (r < -32768) return -32768;
  return static_cast<std::int16_t>(r);
}

std::string FolderOf(const std::string& path) {
  const fs::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Indexes one text (a plain file, or one Text page of a circuit document:
// fileKind 1 with its section and page), appending further chain files its
// .LIB lines name. 0, or 15055 after a report.
int IndexText(CThread* context, CTextFile& source, const std::string& path, int fileKind,
              std::int32_t section, std::int32_t page, int chainFlag, std::vector<std::string>& chain,
              ByteWriter& w, std::int32_t& count) {
  IfBlockState conditions;
  InitIfState(conditions, 1, context, 1, section);
  // Records of circuit-document pages say where the page is.
  auto place = [&](std::int32_t position, std::int32_t line) {
    w.I32(position);
    w.I32(line);
    if (fileKind == kIndexFileDocument) {
      w.I32(section);
      w.I32(page);
    }
  };
  int depth = 0;
  int result = 0;
  for (;;) {
    std::optional<std::string> line;
    // Only dot statements are indexed.
    const int rc = ReadSpiceLine(source, line, kReadStatement | kLineDotStatementsOnly, &conditions);
    if (rc == kEndOfData) break;
    if (rc != 0) {
      result = rc;
      break;
    }
    if (chainFlag && conditions.ConditionWasExpression()) {
      ReportLibraryLine(context, kMsgChainedCondition, path, source.logicalFirstLine, line ? *line : std::string());
      result = kResultReported;
      break;
    }
    if (!line || line->empty()) {
      if (!HasMoreLines(source)) break;
      continue;
    }
    const std::string& text = *line;
    const auto position = static_cast<std::int32_t>(source.logicalPosition);
    const std::int32_t lineNumber = source.logicalFirstLine;
    auto wordAfter = [&](std::size_t keywordLength) {
      std::size_t p = keywordLength;
      while (p < text.size() && text[p] == ' ') ++p;
      std::size_t end = p;
      while (end < text.size() && text[end] != ' ' && text[end] != '(') ++end;
      return text.substr(p, std::min(end - p, kMaxNameLength));
    };
    std::size_t k;
    if ((k = KeywordLength(text, ".LIBRARY")) != 0 || (k = KeywordLength(text, ".LIB")) != 0) {
      std::string found;
      const std::string folder = FolderOf(path);
      if (FindModelLibraryFile(context, found, std::string_view(text).substr(k), folder.c_str()) != 0) {
        result = kResultReported;
        break;
      }
      bool known = false;
      for (const auto& c : chain) known = known || str_equal_nocase(c, found);  // cycles end here
      if (!known) chain.push_back(found);
    } else if (depth == 0 && ((k = KeywordLength(text, ".INCLUDE")) != 0 || (k = KeywordLength(text, ".INC")) != 0)) {
      // A library that includes the file holding its definitions offers
      // them as its own: the included file joins the chain, so its
      // statements are indexed and its changes make the index stale. An
      // include inside a subcircuit is part of that body, read when the
      // body is. A name that resolves to no file is left to the statements
      // that need what it would hold, as when the library is read whole.
      std::string found;
      if (ResolveIncludeName(found, nullptr, text, nullptr) != 0 || found.empty() ||
          FindFileInPaths(found, kPathLibrary, FolderOf(path).c_str()) != 0)
        continue;
      bool known = false;
      for (const auto& c : chain) known = known || str_equal_nocase(c, found);
      if (!known) chain.push_back(found);
    } else if (IsModelLine(text)) {
      if (depth != 0) continue;
      std::string name, ako, keyword;
      const std::size_t after =
          ParseModelHeader(std::string_view(text).substr(KeywordLength(text, ".MODEL")), name, ako, keyword);
      (void)after;
      const int type = keyword.empty() ? -1 : ModelTypeIndex(keyword);
      if (name.empty() || type < 0) {
        // The statement's own reader says what is wrong with it (a missing
        // name or type, an unknown type keyword), at the file and line.
        SourcePos place;
        InitTextPlace(&place, kPlaceTextLine, 1, lineNumber, 0, 0, AddSourceName(path.c_str()));
        if (name.empty() || keyword.empty())
          ReportLibraryMessage(context, 0, "EW", kMsgModelHeaderMissing, &place, text.c_str());
        else
          ReportLibraryMessage(context, 0, "EWt", kMsgUnknownModelType, &place, text.c_str(), keyword.c_str());
        result = kResultReported;
        break;
      }
      w.U8(kIndexModel);
      w.Counted(name.substr(0, kMaxNameLength));
      w.U8(static_cast<std::uint8_t>(type));
      const std::int16_t level = RoundLevel(ParameterValue(text, "LEVEL").value_or(0.0));
      w.I16(level);
      const int base = BaseModelType(type);
      if (base == 3 || base == 16) {
        const int levelType = ModelLevelType(nullptr, text, type);
        int a, b, c, d;
        const auto lmin = ParameterValue(text, "LMIN"), lmax = ParameterValue(text, "LMAX");
        const auto wmin = ParameterValue(text, "WMIN"), wmax = ParameterValue(text, "WMAX");
        const bool binned = lmin && lmax && wmin && wmax && BinningParamIndices(levelType, &a, &b, &c, &d);
        w.U8(binned ? 1 : 0);
        if (binned) {
          w.F64(*lmin);
          w.F64(*lmax);
          w.F64(*wmin);
          w.F64(*wmax);
        }
      }
      place(position, lineNumber);
      ++count;
    } else if (IsSubcktLine(text)) {
      if (depth++ == 0) {
        w.U8(kIndexSubckt);
        w.Counted(wordAfter(7));
        place(position, lineNumber);
        ++count;
      }
    } else if (IsEndsLine(text)) {
      if (depth == 0) {
        ReportLibraryLine(context, kMsgEndsOutsideSubckt, path, lineNumber, text);
        result = kResultReported;
        break;
      }
      --depth;
    } else if ((k = KeywordLength(text, ".MACRO")) != 0) {
      const std::string name = wordAfter(k);
      w.U8(kIndexMacro);
      w.Counted(name);
      place(position + 7 + static_cast<std::int32_t>(name.size()), lineNumber);
      ++count;
    } else if (KeywordLength(text, ".PARAM") != 0 || KeywordLength(text, ".FUNC") != 0) {
      if (depth == 0) {
        w.U8(kIndexParam);
        place(position, lineNumber);
        ++count;
      }
    }
  }
  return result;
}

}  // namespace

std::int64_t LibraryFileTime(const std::string& path) {
  std::error_code ec;
  const auto t = fs::last_write_time(path, ec);
  if (ec) return 0;
  return static_cast<std::int64_t>(t.time_since_epoch().count());
}

std::string LibraryIndexSuffix(int context) {
  return context == 0 ? std::string("inx") : "inx" + std::to_string(context);
}

int MakeLibraryIndexPath(CThread* context, int contextNumber, std::string& path,
                         const std::string& dataFolder) {
  const fs::path library(path);
  std::string result;
  // A library in a folder the program may not write (an installed default
  // library) keeps its index under the user's data root.
  std::string data = dataFolder;
  const std::string folder = library.parent_path().string();
  if (data.empty() && !folder.empty() && ::access(folder.c_str(), F_OK) == 0 && ::access(folder.c_str(), W_OK) != 0)
    data = RootFolder();
  if (data.empty()) {
    std::string stem = library.filename().string();
    if (const auto dot = stem.rfind('.'); dot != std::string::npos) stem[dot] = '_';
    result = (library.parent_path() / (stem + "." + LibraryIndexSuffix(contextNumber))).string();
  } else {
    const fs::path indexFolder = fs::path(data) / "inx";
    std::error_code ec;
    fs::create_directories(indexFolder, ec);
    if (ec) {
      return ReportLibraryFileError(context, kResultFileError + ec.value(), indexFolder.string());
    }
    std::string flat;
    for (char c : path) {
      if (c == '_')
        flat += "__";  // keeps "a_b" apart from "a/b"
      else
        flat += (c == '/' || c == '\\' || c == ':') ? '_' : c;
    }
    result = (indexFolder / (flat + "." + LibraryIndexSuffix(contextNumber))).string();
  }
  if (result.size() >= kMaxIndexPath) {
    ReportLibraryMessage(context, 0, "E", kMsgIndexPathTooLong, path.c_str());
    return kResultReported;
  }
  path = result;
  return 0;
}

std::string StripLibraryQuotes(std::string_view text) {
  std::string out;
  if (text.find('"') != std::string_view::npos) {
    bool inside = false;
    for (char c : text) {
      if (c == '"')
        inside = !inside;
      else if (inside)
        out.push_back(c);
    }
  } else {
    out.assign(text);
  }
  const auto first = out.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = out.find_last_not_of(" \t");
  return out.substr(first, last - first + 1);
}

namespace {

// The missing libraries already noted for a circuit: a run that generates
// its circuit again (a swept or stepped parameter) notes each one once; a
// fresh generation notes it again.
bool NotedBefore(CThread* context, const std::string& path) {
  if (!context) return false;
  static std::mutex lock;
  static std::map<const void*, std::set<std::string>> noted;
  const void* circuit = context->ownerDocument ? static_cast<const void*>(context->ownerDocument)
                                               : static_cast<const void*>(context);
  std::lock_guard<std::mutex> hold(lock);
  std::set<std::string>& paths = noted[circuit];
  if (!context->generatedByGenerationThread) paths.clear();
  return !paths.insert(str_upper_copy(path)).second;
}

}  // namespace

namespace {
thread_local int g_quietSearches = 0;
}  // namespace

QuietLibrarySearch::QuietLibrarySearch() { ++g_quietSearches; }
QuietLibrarySearch::~QuietLibrarySearch() { --g_quietSearches; }
bool QuietLibrarySearch::Active() { return g_quietSearches > 0; }

int FindModelLibraryFile(CThread* context, std::string& out, std::string_view name,
                         const char* preferredFolder, bool silent) {
  std::string prepared(name.substr(0, kMaxIndexPath));
  for (char& c : prepared)
    if (c == '\r' || c == '\n') c = ' ';
  prepared = StripLibraryQuotes(prepared);
  if (prepared.empty()) prepared = kDefaultMasterLibrary;
  std::string found = prepared;
  std::vector<std::string> tried;
  const int rc = FindFileInPaths(found, kPathLibrary, preferredFolder, &tried);
  if (rc != 0 && LibraryDocuments().IsOpen(prepared)) {
    out = prepared;  // open as a document, perhaps never saved
    return 0;
  }
  if (rc != 0) {
    if (silent || NotedBefore(context, prepared)) return kResultReported;
    // What was not found comes first, then where it was looked for; the
    // text carries its own mark, so the message keeps its category. The
    // default library is a warning: a circuit that defines its own models
    // runs without it.
    std::string text;
    ErrorCodeText(text, rc, prepared, false);
    text = (str_equal_nocase(prepared, kDefaultMasterLibrary) ? "%W" : "%E") + text;
    if (rc == kResultFileError + ENOENT) {
      text += "\r\n";
      AppendTriedPaths(text, tried);
    }
    ReportLibraryMessage(context, 0, "EF", rc, "%s", text.c_str());
    return kResultReported;
  }
  out = found;
  return 0;
}

namespace {

std::atomic<int> g_indexGenerationRunning{0};

// The record that starts a file of the chain: kind, time, path, checked 0.
void WriteFileRecord(ByteWriter& w, std::uint8_t kind, const std::string& path, std::int32_t& count) {
  w.U8(kind);
  w.I64(LibraryFileTime(path));
  w.Counted(path);
  w.U8(0);
  ++count;
}

// The unsaved text of an open document holding the file: the caller's
// answer when it gives one, else the document layer's.
std::optional<std::string> UnsavedText(const OpenDocumentText& documents, const std::string& path) {
  if (documents) return documents(path);
  ILibraryDocuments& open = LibraryDocuments();
  return open.IsModified(path) ? open.Text(path) : std::nullopt;
}

// Writes the kind-3 file record and one model record per model of a
// binary model library. 0, or 15055 after a report.
int IndexBinaryLibrary(CThread* context, const std::string& path, ByteWriter& w, std::int32_t& count) {
  std::vector<BinaryLibraryModel> models;
  if (int rc = LibraryDocuments().ReadBinaryLibrary(context, path, models); rc != 0) return kResultReported;
  WriteFileRecord(w, kIndexFileBinary, path, count);
  for (const BinaryLibraryModel& model : models) {
    if (model.modelType < 0 || model.modelType > 0xff) continue;
    std::string name = model.name.substr(0, kMaxNameLength);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto given = [&](int index) -> std::optional<double> {
      if (index < 0 || static_cast<std::size_t>(index) >= model.values.size()) return std::nullopt;
      const double v = model.values[static_cast<std::size_t>(index)];
      if (IsNotGiven(v) || !std::isfinite(v)) return std::nullopt;
      return v;
    };
    w.U8(kIndexModel);
    w.Counted(name);
    w.U8(static_cast<std::uint8_t>(model.modelType));
    w.I16(RoundLevel(given(0).value_or(0.0)));
    const int base = BaseModelType(model.modelType);
    if (base == 3 || base == 16) {
      int a = -1, b = -1, c = -1, d = -1;
      const bool carries = BinningParamIndices(model.modelType, &a, &b, &c, &d);
      const bool binned = carries && given(a) && given(b) && given(c) && given(d);
      w.U8(binned ? 1 : 0);
      if (binned)
        for (int index : {a, b, c, d}) w.F64(*given(index));
    }
    ++count;
  }
  return 0;
}

// Every enabled Text page of a circuit document, each indexed in turn.
int IndexCircuitDocument(CThread* context, const std::string& path, int chainFlag,
                         std::vector<std::string>& chain, ByteWriter& w, std::int32_t& count) {
  std::vector<LibraryPage> pages;
  if (LibraryDocuments().CircuitTextPages(context, path, -1, pages) != 0) return kResultReported;
  WriteFileRecord(w, kIndexFileDocument, path, count);
  for (const LibraryPage& page : pages) {
    CTextFile source;
    if (int rc = source.OpenMemoryText(page.text); rc != 0) {
      return ReportLibraryFileError(context, rc, path);
    }
    source.section = page.section;
    source.page = page.page;
    const int rc = IndexText(context, source, path, kIndexFileDocument, page.section, page.page, chainFlag,
                             chain, w, count);
    source.Close();
    if (rc != 0) return rc;
  }
  return 0;
}

// The program file's own modification time (0 when it cannot be read).
std::int64_t ProgramFileTime() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? 0 : LibraryFileTime(self.string());
}

// Shows the status bar while an index is built when it is hidden and no
// analysis runs, and puts the prompt and the bar back at the end.
class IndexBuildScope {
 public:
  IndexBuildScope() {
    g_indexGenerationRunning.fetch_add(1);
    ILibraryDocuments& documents = LibraryDocuments();
    if (!documents.StatusBarShown() && !Services::ReportHost().AnalysisRunActive()) {
      documents.ShowStatusBar(true);
      shown_ = true;
    }
    prompt_.Save();
  }
  ~IndexBuildScope() {
    prompt_.Restore();
    if (shown_) LibraryDocuments().ShowStatusBar(false);
    g_indexGenerationRunning.fetch_sub(1);
  }
  IndexBuildScope(const IndexBuildScope&) = delete;
  IndexBuildScope& operator=(const IndexBuildScope&) = delete;

 private:
  SavedPrompt prompt_;
  bool shown_ = false;
};

}  // namespace

bool LibraryIndexGenerationRunning() { return g_indexGenerationRunning.load() != 0; }

int GenerateLibraryIndex(CThread* context, const std::string& masterPath, const std::string& indexPath,
                         int chainFlag, const OpenDocumentText& documents) {
  if (int rc = CheckFilePath(masterPath.c_str()); rc != 0 && rc != kPathWithoutFolder) {
    return ReportLibraryFileError(context, rc, masterPath);
  }
  // The master open elsewhere with unsaved changes is saved first (when the
  // user agrees), so the header tells what the index was built from.
  if (!documents)
    if (int rc = SaveModifiedLibraryDocument(context, masterPath); rc != 0) return rc;
  const bool masterUnsaved = UnsavedText(documents, masterPath).has_value();
  if (LibraryFileTime(masterPath) == 0 && !masterUnsaved && !LibraryDocuments().IsOpen(masterPath)) {
    return ReportLibraryFileError(context, kResultFileError + ENOENT, masterPath);
  }
  IndexBuildScope scope;
  std::vector<std::string> chain{masterPath};
  ByteWriter body;
  std::int32_t count = 0;
  int result = 0;
  for (std::size_t i = 0; i < chain.size() && result == 0; ++i) {
    const std::string path = chain[i];
    const std::string prompt =
        FormatReportText("Generating Library index for %s.",
                         std::span<const ReportArg>(std::initializer_list<ReportArg>{path}));
    // A status prompt: the status line shows it, a batch report never does.
    Services::Status().SetPrompt(prompt);
    // A file open elsewhere with unsaved changes is saved first, when the
    // user agrees; the caller's own answers stand for open documents.
    if (!documents && (result = SaveModifiedLibraryDocument(context, path)) != 0) break;
    ILibraryDocuments& open = LibraryDocuments();
    if (open.IsBinaryModelLibrary(path)) {
      result = IndexBinaryLibrary(context, path, body, count);
      continue;
    }
    if (!documents && open.IsCircuitDocument(path)) {
      result = IndexCircuitDocument(context, path, chainFlag, chain, body, count);
      continue;
    }
    // A plain file is indexed as its bytes stand, whatever its line ends:
    // positions are byte offsets and the line reader takes CR LF, LF or CR,
    // so a library (or the deck being run) is never rewritten.
    const std::optional<std::string> unsaved = UnsavedText(documents, path);
    WriteFileRecord(body, kIndexFileText, path, count);
    CTextFile source;
    if (int rc = unsaved ? source.OpenMemoryText(*unsaved)
                         : source.OpenSourceDefault(path.c_str(), kLoadWithTrailer);
        rc != 0) {
      result = ReportLibraryFileError(context, rc, path);
      break;
    }
    result = IndexText(context, source, path, kIndexFileText, 0, 0, chainFlag, chain, body, count);
    source.Close();
  }
  if (result == 0) {
    // The file is written with version 0 and gets its version only once
    // everything is in, so an interrupted write leaves a file no search
    // accepts; it is written under a private temporary name and renamed over
    // the index, so two writers never mix their bytes and a link at the
    // index's name is never written through.
    ByteWriter file;
    WriteHeader(file, 0, LibraryFileTime(masterPath), masterUnsaved ? 1 : 0, count);
    file.bytes += body.bytes;
    PendingFile out;
    result = OpenPendingFile(indexPath, out);
    if (result == 0) {
      ByteWriter version;
      version.I32(kLibraryIndexVersion);
      if (std::fwrite(file.bytes.data(), 1, file.bytes.size(), out.stream) != file.bytes.size() ||
          std::fseek(out.stream, 4, SEEK_SET) != 0 ||
          std::fwrite(version.bytes.data(), 1, 4, out.stream) != 4) {
        DiscardPendingFile(out);
        NoteFileWriteFailure();
        result = kResultFileError + EIO;
      } else {
        result = CommitPendingFile(out);
      }
    }
  }
  if (result != 0) {
    if (result != kResultReported)
      ReportLibraryMessage(context, 0, "EF", result, "Error occurred while trying to write index for file '%s'.",
                    masterPath.c_str());
    std::error_code ec;
    fs::remove(indexPath, ec);
    return kResultReported;
  }
  // An index that reads older than the program file means a clock or file
  // system the search cannot trust: it would be rebuilt on every search.
  const std::int64_t indexTime = LibraryFileTime(indexPath);
  if (indexTime == 0) {
    return ReportLibraryFileError(context, kResultFileError + ENOENT, indexPath);
  }
  if (indexTime < ProgramFileTime()) {
    ReportLibraryMessage(context, 0, "E", kMsgIndexOlderThanProgram, indexPath.c_str());
    return kResultReported;
  }
  return 0;
}

bool ParseLibraryIndex(std::string_view bytes, LibraryIndex& out) {
  out = LibraryIndex{};
  ByteReader r{bytes};
  if (bytes.size() < kLibraryIndexHeaderSize || std::memcmp(bytes.data(), "INX", 4) != 0) return false;
  r.at = 4;
  if (r.I32() != kLibraryIndexVersion) return false;
  r.at = 24;
  out.masterTime = r.I64();
  out.unsavedText = r.U8();
  const std::int32_t count = r.I32();
  if (count < 0) return false;
  int fileKind = 0;
  for (std::int32_t i = 0; i < count && !r.bad; ++i) {
    const std::uint8_t kind = r.U8();
    IndexRecord rec;
    rec.kind = kind;
    switch (kind) {
      case kIndexFileDocument:
      case kIndexFileText:
      case kIndexFileBinary: {
        IndexFile f;
        f.kind = kind;
        f.time = r.I64();
        f.path = r.Counted();
        r.U8();
        fileKind = kind;
        out.files.push_back(std::move(f));
        continue;
      }
      case kIndexModel: {
        rec.name = r.Counted();
        rec.modelType = r.U8();
        rec.level = r.I16();
        const int base = BaseModelType(rec.modelType);
        if (base == 3 || base == 16) {
          rec.binned = r.U8();
          if (rec.binned > 1) return false;
          if (rec.binned) {
            rec.lmin = r.F64();
            rec.lmax = r.F64();
            rec.wmin = r.F64();
            rec.wmax = r.F64();
          }
        }
        if (fileKind == kIndexFileDocument || fileKind == kIndexFileText) {
          rec.position = r.I32();
          rec.line = r.I32();
        }
        break;
      }
      case kIndexSubckt:
      case kIndexMacro:
        rec.name = r.Counted();
        [[fallthrough]];
      case kIndexParam:
        rec.position = r.I32();
        rec.line = r.I32();
        break;
      default:
        return false;
    }
    if (fileKind == 0) return false;  // a statement before any file record
    if (fileKind == kIndexFileDocument) {
      rec.section = r.I32();
      rec.page = r.I32();
    }
    rec.file = static_cast<int>(out.files.size()) - 1;
    out.records.push_back(std::move(rec));
  }
  return !r.bad && !out.files.empty();
}

bool LoadLibraryIndex(const std::string& indexPath, const std::string& masterPath, LibraryIndex& out,
                      bool masterUnsaved) {
  const std::int64_t masterTime = LibraryFileTime(masterPath);
  if (masterTime == 0) return false;
  std::ifstream in(indexPath, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!ParseLibraryIndex(bytes, out)) return false;
  // An index of unsaved text serves only while the text is still unsaved.
  if ((out.unsavedText != 0) != masterUnsaved || out.masterTime != masterTime) return false;
  return str_equal_nocase(out.files.front().path, masterPath);
}

bool LibraryIndexChainChanged(LibraryIndex& index, CThread* context, int* error) {
  if (error) *error = 0;
  for (auto& f : index.files) {
    if (f.checked) continue;
    f.checked = true;
    if (int rc = SaveModifiedLibraryDocument(context, f.path); rc != 0) {
      if (error) *error = rc;
      return true;
    }
    if (LibraryFileTime(f.path) != f.time) return true;
  }
  return false;
}

}  // namespace orvx
