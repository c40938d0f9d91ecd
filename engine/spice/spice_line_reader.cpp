#include "engine/spice/spice_line_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/text/char_class.h"
#include "engine/context/if_block_state.h"
#include "engine/spice/line_services.h"
#include "engine/spice/reader_switches.h"
#include "engine/spice/text_place.h"

namespace orvx {
namespace {

constexpr char kCtrlZ = 0x1A;

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
bool IsBlank(char c) { return HasClass(c, CC_BLANK); }
// A physical line whose first non-blank character is one of these continues
// the logical line above it (an empty line included).
bool ContinuesStatement(char c) { return c == '+' || c == '*' || c == ';' || c == '\r' || c == '\n'; }
bool IsCommentOrEmptyStart(char c) { return c == '\n' || c == '\r' || c == '*' || c == ';' || c == '\0'; }

bool StartsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (ToUpperChar(text[i]) != ToUpperChar(word[i])) return false;
  return true;
}

// The text a memory read scans: the pending block, read through its mask, or
// the source's own text.
struct ScanText {
  const char* text;
  const char* mask;
  std::size_t length;
  char At(std::size_t i) const { return mask ? static_cast<char>(text[i] ^ mask[i]) : text[i]; }
  // The physical line that starts at `from`, without its line feed: a view
  // of the text itself, or of `storage` where the text is read through its
  // mask. Every line of a statement is looked at this way (the conditional
  // state reads it), so the plain text is not copied.
  std::string_view Line(std::size_t from, std::string& storage) const {
    if (from >= length) return {};
    if (!mask) {
      const void* feed = std::memchr(text + from, '\n', length - from);
      const std::size_t end = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - text) : length;
      return std::string_view(text + from, end - from);
    }
    storage.clear();
    for (std::size_t i = from; i < length && At(i) != '\n'; ++i) storage += At(i);
    return storage;
  }
};

// Statements whose conditional continuation lines are kept even when their
// condition cannot be evaluated yet: the definitions that condition may need
// are still being read.
bool IsDefinitionStatement(std::string_view line) {
  static constexpr const char* kWords[] = {".PARAMETERS", ".PARAM",   ".FUNC", ".DEFINE",
                                           ".ARRAY",      ".INCLUDE", ".INC"};
  for (const char* word : kWords)
    if (KeywordLength(line, word) != 0) return true;
  return false;
}

// Whether the blank normalisation would leave the text as it is: single
// spaces between words, none at either end, no other blank and no double
// quote. Most statements come this way, and the test is cheaper than the
// rewrite.
bool InNormalSpacing(std::string_view text) {
  if (text.empty()) return true;
  if (text.front() == ' ' || text.back() == ' ') return false;
  char previous = '\0';
  for (const char c : text) {
    if (c == ' ') {
      if (previous == ' ') return false;
    } else if (c == '"' || IsBlank(c)) {
      return false;
    }
    previous = c;
  }
  return true;
}

// The characters after which a line is not plain (see IsPlainLine).
constexpr std::array<bool, 256> MakeNotPlainTable() {
  std::array<bool, 256> table{};
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    table[static_cast<std::size_t>(i)] =
        c == '\t' || c == '\n' || c == '*' || c == ';' || c == '"' ||
        (c != ' ' && (char_class_detail::kTables.classes[static_cast<std::size_t>(i)] & CC_BLANK) != 0);
  }
  return table;
}

// Whether the comment blanking, the trailing-blank trim and the blank
// normalisation would all leave the text as it is: no tab, line feed, star,
// semicolon, double quote or blank other than a space, single spaces
// between words and none at either end. Most statements come this way, and
// the one scan is cheaper than the three passes it stands for.
bool IsPlainLine(std::string_view text) {
  static constexpr std::array<bool, 256> kNotPlain = MakeNotPlainTable();
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  char previous = '\0';
  for (const char c : text) {
    if (kNotPlain[static_cast<unsigned char>(c)] || (c == ' ' && previous == ' ')) return false;
    previous = c;
  }
  return true;
}

// Steps after the text of a logical line is assembled: comments, trailing
// blanks, case and blank normalisation.
void FinishLine(std::string& text, unsigned flags) {
  const SpiceReaderSwitches& switches = ReaderSwitches();
  const bool structure = (flags & kLineKeepStructure) != 0;
  // A plain statement line loses only its line feed to the two steps below.
  std::size_t body = text.size();
  if (body > 0 && text[body - 1] == '\n') --body;
  const bool plain = !(flags & kLineKeepTrailing) && IsPlainLine(std::string_view(text).substr(0, body));
  if (plain) {
    text.resize(body);
  } else {
    if (!(structure && switches.verbatim))
      BlankSpiceComments(text.data(), text.size(), structure, true, (flags & kLineKeepStars) != 0);
    if (!(flags & kLineKeepTrailing))
      while (!text.empty() && IsBlank(text.back())) text.pop_back();
  }
  if (structure) return;

  const bool upper = !switches.keepCase || (flags & kLineUpperCase);
  // Blanks become single spaces (texts in double quotes keep theirs), leading
  // and trailing spaces go.
  if (!plain && !InNormalSpacing(text)) {
    // In place: the text only ever gets shorter.
    std::size_t kept = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (IsBlank(c)) c = ' ';
      if (c == '"') quoted = !quoted;
      if (c == ' ' && !quoted && (kept == 0 || text[kept - 1] == ' ')) continue;
      text[kept++] = c;
    }
    while (kept > 0 && text[kept - 1] == ' ') --kept;
    text.resize(kept);
  }
  if (upper) {
    // A .WARNING keeps the case of its message and a .HELP that of the text
    // it shows: only the keyword is raised (.HELP names are looked up
    // without regard to case).
    std::size_t limit = text.size();
    if (KeywordLength(text, ".WARNING") != 0)
      limit = 8;
    else if (KeywordLength(text, ".HELP") != 0)
      limit = 5;
    for (std::size_t i = 0; i < limit; ++i) text[i] = ToUpperChar(text[i]);
  }
}

int ReadFromText(CTextFile& source, std::optional<std::string>& line, unsigned flags,
                 IfBlockState* conditions) {
  const bool pending = source.HasPendingBlock();
  const ScanText t =
      pending ? ScanText{source.pendingBlock.data(), source.pendingMask.data(), source.pendingBlock.size()}
              : ScanText{source.buffer, nullptr,
                         static_cast<std::size_t>(std::max<std::int64_t>(0, source.bufferLength))};
  // A deciphered block is read without counting lines: its lines stand for
  // the one line that held the protected block.
  const bool counting = !pending;
  std::size_t pos = pending ? 0
                            : static_cast<std::size_t>(std::clamp<std::int64_t>(
                                  source.cursor, 0, static_cast<std::int64_t>(t.length)));
  while (pos < t.length && IsSpaceOrTab(t.At(pos))) ++pos;
  const std::size_t begin = pos;
  const char first = pos < t.length ? t.At(pos) : '\0';

  // Keep-mask: one entry per physical line of the logical line, made only
  // when a line is dropped, and grown as lines come (however many the line
  // spans).
  std::vector<unsigned char> keep;
  int result = 0;
  bool stop = false;
  std::string firstLineStorage;
  const std::string_view firstLine = conditions ? t.Line(begin, firstLineStorage) : std::string_view();
  if (conditions) {
    conditions->activeLineInBlock = false;
    bool directive = false;
    int error = 0;
    const bool active = conditions->Evaluate(&source, firstLine, directive, error);
    if (error) {
      result = error;
      stop = true;
    }
    if (!active || directive)
      keep.assign(1, 0);
    else if (conditions->Depth() > 0)
      conditions->activeLineInBlock = true;
  }
  if (counting) source.logicalLastLine = source.lineNumber;
  const bool definition = conditions && first == '.' && IsDefinitionStatement(firstLine);

  std::size_t end = t.length;
  if (stop) {
    // The first line is in error: it alone is consumed.
    end = begin;
    while (end < t.length && t.At(end) != '\n') ++end;
    if (end < t.length) ++end;
  }
  bool curCommentOrEmpty = IsCommentOrEmptyStart(first);
  bool runSet = false;
  std::size_t runPos = 0;
  int runLine = 0;
  std::size_t physical = 0;
  for (std::size_t p = begin; p < t.length && !stop; ++p) {
    if (!t.mask) {
      const void* feed = std::memchr(t.text + p, '\n', t.length - p);
      if (!feed) break;
      p = static_cast<std::size_t>(static_cast<const char*>(feed) - t.text);
    } else if (t.At(p) != '\n') {
      continue;
    }
    if (counting) ++source.lineNumber;
    ++physical;
    std::size_t q = p + 1;
    while (q < t.length && IsSpaceOrTab(t.At(q))) ++q;
    const char c = q < t.length ? t.At(q) : '\0';
    bool kept = true;
    bool directive = false;
    if (conditions) {
      std::string nextStorage;
      const std::string_view next = t.Line(q, nextStorage);
      if (!(definition && conditions->CannotEvaluateYet(next))) {
        int error = 0;
        const bool active = conditions->Evaluate(&source, next, directive, error);
        kept = active && !directive;
        if (error) {
          result = error;
          stop = true;
        }
      }
      if (!kept && keep.empty()) keep.assign(physical, 1);
      if (!keep.empty()) {
        keep.resize(physical + 1, 1);
        keep[physical] = kept ? 1 : 0;
      }
    }
    if ((flags & kLineLeaveComments) && !curCommentOrEmpty) {
      runSet = true;
      runPos = p + 1;
      runLine = source.lineNumber;
    }
    // A kept line that does not continue the statement ends it (so does an
    // error of the conditional state: the line in error is not read).
    if (stop || (kept && q < t.length && !ContinuesStatement(c))) {
      end = q;
      break;
    }
    if (counting && kept && !directive && q < t.length && c != '\r' && c != '\n')
      source.logicalLastLine = source.lineNumber;
    curCommentOrEmpty = IsCommentOrEmptyStart(c);
  }
  // Comment and empty lines at the end of the statement stay for the next read.
  if ((flags & kLineLeaveComments) && counting && runSet && curCommentOrEmpty && runPos > begin &&
      runPos < end) {
    end = runPos;
    source.lineNumber = runLine;
  }
  if (!pending) source.cursor = static_cast<std::int64_t>(end);

  // A first character that stays first after FinishLine and is not a point
  // makes no dot statement.
  const bool solidFirst = first != '\0' && first != '*' && first != ';' && first != '+' && !IsBlank(first);
  if (((flags & kLineDotOnly) && first != '.') ||
      ((flags & kLineDotStatementsOnly) && solidFirst && first != '.')) {
    line.reset();
    if (pending) source.ConsumePendingBlock(end);
    return result;
  }
  std::string& text = line.emplace();
  if (!t.mask && keep.empty()) {
    // Every physical line is kept: the text as it stands, carriage returns
    // dropped or made blanks.
    text.assign(t.text + begin, end > begin ? end - begin : 0);
    // Files with LF line ends have no carriage return to look at.
    if (text.find('\r') == std::string::npos) {
    } else if (flags & kLineDropCR) {
      text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    } else {
      std::replace(text.begin(), text.end(), '\r', ' ');
    }
    if (pending) source.ConsumePendingBlock(end);
    return result;
  }
  text.reserve(end - begin + 1);
  std::size_t lineIndex = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = t.At(i);
    if (c == '\n') {
      text += c;
      ++lineIndex;
    } else if (lineIndex < keep.size() && !keep[lineIndex]) {
      text += ' ';
    } else if (c == '\r') {
      if (!(flags & kLineDropCR)) text += ' ';
    } else {
      text += c;
    }
  }
  if (pending) source.ConsumePendingBlock(end);
  return result;
}

// A file read straight from its stream: no conditional text, no trailing
// comments, no dot-lines test. The line is found character by character and
// then read back in one block.
int ReadFromFile(CTextFile& source, std::optional<std::string>& line, unsigned flags) {
  std::FILE* file = source.file;
  int c;
  do c = std::fgetc(file);
  while (c == ' ' || c == '\t');
  if (c == EOF || (c == kCtrlZ && std::feof(file))) {
    line.reset();
    return kEndOfData;
  }
  std::ungetc(c, file);
  const std::int64_t start = ftello(file);
  source.logicalLastLine = source.lineNumber;
  std::int64_t end;
  for (;;) {
    c = std::fgetc(file);
    if (c == EOF) {
      end = ftello(file);
      break;
    }
    if (c != '\n') continue;
    ++source.lineNumber;
    int d;
    do d = std::fgetc(file);
    while (d == ' ' || d == '\t');
    if (d == EOF) {
      end = ftello(file);
      break;
    }
    std::ungetc(d, file);
    if (!ContinuesStatement(static_cast<char>(d))) {
      end = ftello(file);
      break;
    }
    if (d != '\r' && d != '\n') source.logicalLastLine = source.lineNumber;
  }
  std::string& text = line.emplace(static_cast<std::size_t>(end - start), '\0');
  fseeko(file, start, SEEK_SET);
  if (std::fread(text.data(), 1, text.size(), file) != text.size()) {
    line.reset();
    return kEndOfData;
  }
  if (!text.empty() && text.back() == kCtrlZ) text.pop_back();
  if (flags & kLineDropCR)
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  else
    std::replace(text.begin(), text.end(), '\r', ' ');
  return 0;
}

}  // namespace

std::size_t KeywordLength(std::string_view text, std::string_view keyword) {
  if (!StartsWithNoCase(text, keyword)) return 0;
  if (text.size() == keyword.size()) return keyword.size();
  const char next = text[keyword.size()];
  return IsBlank(next) || next == '(' || next == '\0' ? keyword.size() : 0;
}

bool IsMarkerComment(std::string_view at) { return StartsWithNoCase(at, ";$OVE"); }

void BlankSpiceComments(char* text, std::size_t length, bool keepStructure, bool keepMarkers,
                        bool keepStarLines) {
  // Only tabs, line feeds, stars and semicolons start a change: up to the
  // first of them (most of a one-line statement) only the line-start mark
  // moves, so that stretch is crossed with the one test.
  bool lineStart = true;
  std::size_t i = 0;
  for (; i < length; ++i) {
    const char c = text[i];
    if (c == '\t' || c == '\n' || c == '*' || c == ';') break;
    if (c != ' ' && c != '\r') lineStart = false;
  }
  for (; i < length; ++i) {
    const char c = text[i];
    if (c == '\t') {
      text[i] = ' ';
      continue;
    }
    if (c == ' ' || c == '\r') continue;
    if (c == '\n') {
      lineStart = true;
      if (keepStructure) continue;
      text[i] = ' ';
      std::size_t j = i + 1;
      while (j < length && IsSpaceOrTab(text[j])) text[j++] = ' ';
      if (j < length && text[j] == '+') {
        // A continuation mark: the physical line goes on with the statement.
        text[j] = ' ';
        lineStart = false;
        i = j;
      } else {
        i = j - 1;
      }
      continue;
    }
    if (c == '*' && lineStart && !keepStarLines) {
      while (i < length && text[i] != '\r' && text[i] != '\n') text[i++] = ' ';
      --i;
      continue;
    }
    if (c == ';' && !keepStructure) {
      const bool marker = keepMarkers && IsMarkerComment(std::string_view(text + i, length - i));
      while (i < length && text[i] != '\n') {
        if (!marker) text[i] = ' ';
        ++i;
      }
      --i;
      lineStart = false;
      continue;
    }
    lineStart = false;
  }
}

int ReadSpiceLine(CTextFile& source, std::optional<std::string>& line, unsigned flags,
                  IfBlockState* conditions) {
  source.logicalFirstLine = source.lineNumber;
  source.logicalPosition = source.Tell();
  line.emplace();
  if (source.status) return source.status;
  int result = 0;
  try {
    if (source.HasPendingBlock() || source.buffer)
      result = ReadFromText(source, line, flags, conditions);
    else if (source.file)
      result = ReadFromFile(source, line, flags);
    else
      return kEndOfData;
    if (line) FinishLine(*line, flags);
  } catch (const std::bad_alloc&) {
    line.reset();
    source.Close();
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return kErrAlreadyReported;
  }
  return result;
}

int ReadNextSpiceLine(CTextFile& source, std::optional<std::string>& line, IfBlockState* conditions) {
  if (source.spiceType == kSpiceTypeNotStated) DetectSpiceDialect(source);
  const int result = ReadSpiceLine(source, line, kReadStatement, conditions);
  if (result != 0 && result != kEndOfData && source.document) MarkTextErrorPlace(source);
  return result;
}

bool HasMoreLines(CTextFile& source) {
  if (source.status) return false;
  if (source.HasPendingBlock()) return true;
  if (source.buffer) return source.cursor < source.bufferLength;
  if (!source.file || source.fileLength == 0) return false;
  const int c = std::fgetc(source.file);
  if (c == EOF) return false;
  std::ungetc(c, source.file);
  return true;
}

namespace {
bool LineStartsWith(std::string_view text, std::string_view keyword) {
  if (!StartsWithNoCase(text, keyword)) return false;
  if (text.size() == keyword.size()) return true;
  const char next = text[keyword.size()];
  return IsBlank(next) || next == ';' || next == '\0';
}
}  // namespace

bool IsSubcktLine(std::string_view text) { return LineStartsWith(text, ".SUBCKT"); }
bool IsEndsLine(std::string_view text) { return LineStartsWith(text, ".ENDS"); }
bool IsModelLine(std::string_view text) { return LineStartsWith(text, ".MODEL"); }
bool IsSpiceLine(std::string_view text) { return LineStartsWith(text, ".SPICE"); }
bool IsEndSpiceLine(std::string_view text) { return LineStartsWith(text, ".ENDSPICE"); }
bool IsEncryptedStartLine(std::string_view text) { return LineStartsWith(text, "$ENCRYPTED_START"); }
bool IsEncryptedEndLine(std::string_view text) { return LineStartsWith(text, "$ENCRYPTED_END"); }

}  // namespace orvx
