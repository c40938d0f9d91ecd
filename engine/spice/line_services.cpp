/*
 * Supports the reading of SPICE statements: it settles a source's dialect, rewrites quotes, joins
 * split fields back into text and edits lines on text pages. SpiceReadContext wraps a CThread as
 * the context a statement reader works with, and DispatchSpiceLine creates one for each line.
 * SplitStatement fills the thread's tokenLine, which the field-joining functions then read, so the
 * split must come first. The page functions work on the editor's whole text and count lines from
 * 0.
 */
#include "engine/spice/line_services.h"

#include "engine/spice/spice_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/text/char_class.h"
#include "engine/context/thread.h"
#include "engine/spice/include_name.h"
#include "engine/spice/spice_tables.h"
#include "engine/spice/text_place.h"

namespace orvx {
namespace {

bool IsBlank(char c) { return HasClass(c, CC_BLANK); }

// How much of a file's end is searched for the dialect line: the longest
// marker line is 23 bytes with its CR LF, and the whole last line must be
// seen, never only part of it.
constexpr std::int64_t kDialectTailBytes = 64;
constexpr char kDialectKey[] = ";$SpiceType=";

// The dialect named by a closing ";$SpiceType=" line at the end of tail.
int DialectOfLastLine(std::string tail) {
  // Line ends and the Ctrl-Z end mark (0x1A) are dropped first; otherwise a file ending in CR LF
  // would seem to have an empty last line.
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == 0x1A))
    tail.pop_back();
  const std::size_t lineStart = tail.find_last_of('\n');
  const std::string last = lineStart == std::string::npos ? tail : tail.substr(lineStart + 1);
  // The key is looked for in an upper-cased copy, but the name is cut from the original at the
  // same offset. The key is 12 characters long, so when it starts the line the name begins at
  // offset 12.
  std::string upper = last;
  for (char& c : upper) c = ToUpperChar(c);
  std::string key = kDialectKey;
  for (char& c : key) c = ToUpperChar(c);
  const std::size_t at = upper.find(key);
  if (at == std::string::npos) return kSpiceTypeNotStated;
  std::string name = last.substr(at + key.size());
  name = name.substr(0, name.find('\r'));
  while (!name.empty() && IsBlank(name.back())) name.pop_back();
  return SpiceTypeFromName(name.c_str());
}

// The stream's position is saved and restored, so a reader in the middle of the file goes on
// undisturbed. A file of 1000 bytes is read from 936, one of 40 bytes from 0.
int DialectFromTail(std::FILE* file) {
  const std::int64_t saved = ftello(file);
  if (fseeko(file, 0, SEEK_END) != 0) return kSpiceTypeNotStated;
  const std::int64_t length = ftello(file);
  const std::int64_t from = std::max<std::int64_t>(0, length - kDialectTailBytes);
  std::string tail(static_cast<std::size_t>(length - from), '\0');
  fseeko(file, from, SEEK_SET);
  // Cut to the bytes actually read, so a short read leaves no zero bytes behind the last line.
  tail.resize(std::fread(tail.data(), 1, tail.size(), file));
  // The read may leave the stream at its end: that state is not the reader's.
  std::clearerr(file);
  fseeko(file, saved, SEEK_SET);
  return DialectOfLastLine(std::move(tail));
}

// The same line at the end of a text held in memory.
int DialectFromTail(const char* text, std::int64_t length) {
  const std::int64_t from = std::max<std::int64_t>(0, length - kDialectTailBytes);
  return DialectOfLastLine(std::string(text + from, static_cast<std::size_t>(length - from)));
}

bool IsNameChar(char c) { return HasClass(c, CC_NAME); }

}  // namespace

// Works in place and one character for one, so the length never changes: R='A+B' becomes R={A+B}.
// Opening and closing quotes are told apart only by turn. Text inside double quotes is left alone.
void ConvertQuotesToBraces(char* text) {
  // Only single quotes are ever rewritten: a text without one (most device
  // lines) is left as it is without walking it.
  if (!std::strchr(text, '\'')) return;
  bool inDouble = false;
  bool open = false;
  // Once DIFD has been met, parentheses are counted for the rest of the
  // text and quotes inside them are the function's own.
  bool counting = false;
  int depth = 0;
  for (char* p = text; *p; ++p) {
    const char c = *p;
    if (c == '"') {
      inDouble = !inDouble;
      continue;
    }
    if (inDouble) continue;
    // Each comparison runs only if the one before it matched, so the look-ahead cannot pass the
    // terminating zero. The test on p[4] rejects longer names such as DIFDX.
    if (!counting && ToUpperChar(p[0]) == 'D' && ToUpperChar(p[1]) == 'I' && ToUpperChar(p[2]) == 'F' &&
        ToUpperChar(p[3]) == 'D' && !IsNameChar(p[4])) {
      counting = true;
      // Three here and one from the loop step move past the four letters.
      p += 3;
      continue;
    }
    if (counting) {
      if (c == '(') ++depth;
      if (c == ')' && depth > 0) --depth;
      // In DIFD('a') the quotes stay. Once the parenthesis closes, depth is 0 and later quotes are
      // converted again.
      if (c == '\'' && depth > 0) continue;
    }
    if (c == '\'') {
      *p = open ? '}' : '{';
      open = !open;
    }
  }
}

// Writing through data() is enough because the conversion keeps the string's length.
void ConvertQuotesToBraces(std::string& text) { ConvertQuotesToBraces(text.data()); }

// A dialect stated by the source being read wins over the thread's own, so an included file can
// differ from the circuit.
int CurrentDialect(const CThread& context) {
  if (const CTextFile* source = context.CurrentSource(); source && source->spiceType != kSpiceTypeNotStated)
    return source->spiceType;
  return context.spiceDialect;
}

// field is the first field to join, with a negative value taken as 0, and ends at the field count.
// When memory runs out, the result is empty, error is set and field keeps its value.
std::string JoinFieldsAsExpression(CThread& context, int& field, int& error) {
  error = 0;
  const TokenLine& fields = context.tokenLine;
  const int dialect = CurrentDialect(context);
  const bool keepLog = dialect == kSpice3 || dialect == kHSpice;
  std::string out;
  try {
    const int count = fields.Count();
    for (int i = std::max(field, 0); i < count; ++i) {
      // Outside the two dialects tested above, a field that is exactly LOG is written as LN.
      // Longer names containing it are unaffected.
      const std::string_view f = (!keepLog && std::string_view(fields[i]) == "LOG") ? "LN" : fields[i];
      out += f;
      if (i + 1 == count) break;
      const char next = fields[i + 1][0];
      const char own = f.empty() ? '\0' : f[0];
      // No blank goes after an opening parenthesis, '=' or ',', nor before a closing one, '=' or
      // ','. Fields V ( 1 , 2 ) become "V (1,2)", and A = B becomes "A=B".
      if (own != '(' && own != '=' && own != ',' && next != ')' && next != '=' && next != ',') out += ' ';
    }
    field = std::max(field, count);
  } catch (const std::bad_alloc&) {
    error = kErrOutOfMemory;
    return {};
  }
  return out;
}

// field names the last field already used, so joining starts one behind it. It ends on the field
// that stopped the join: with field 2 and PARAMS: at 5, fields 3 and 4 are joined and field
// becomes 5. Each joined field is followed by a blank, the last one included.
int JoinFieldsToAttribute(CThread& context, DrawingItem* part, AttributeId attribute, int& field) {
  const TokenLine& fields = context.tokenLine;
  const int count = fields.Count();
  int i = field + 1;
  std::string text;
  try {
    for (; i < count; ++i) {
      const std::string_view f = fields[i];
      if (f == "TEXT:" || f == "OPTIONAL:" || f == "PARAMS:") break;
      text += f;
      text += ' ';
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  const bool any = i > field + 1;
  field = i;
  // With nothing to join the attribute is not touched, though field has still moved on by one.
  if (!any) return 0;
  return SetAttribute(part, attribute, text.c_str()) ? 0 : kErrOutOfMemory;
}

int ReadCouplingText(CThread& /*context*/, DrawingItem* part, std::string_view text) {
  // Longest inductor name and coupling word kept, as the statement readers
  // bound every field they copy.
  constexpr std::size_t kMaxInductorName = 299;
  constexpr std::size_t kMaxCouplingWord = 99;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  auto word = [&](std::size_t limit) {
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // Only the copy is cut to the limit; i has already passed the whole word, so the rest of a
    // long name is not read as the next field.
    return std::string(text.substr(start, std::min(i - start, limit)));
  };
  std::string inductors, coupling, model;
  try {
    skipBlanks();
    while (i < text.size() && ToUpperChar(text[i]) == 'L') {
      inductors += word(kMaxInductorName);
      inductors += ' ';
      skipBlanks();
    }
    // A bracketed coupling may contain blanks, so it is read to its matching bracket instead of by
    // word. Only brackets of the opening kind are counted; if none closes it, the value runs to
    // the end of the text.
    if (i < text.size() && (text[i] == '{' || text[i] == '(')) {
      const char open = text[i];
      const char close = open == '{' ? '}' : ')';
      const std::size_t start = i;
      int depth = 0;
      for (; i < text.size(); ++i) {
        if (text[i] == open) ++depth;
        if (text[i] == close && --depth == 0) {
          ++i;
          break;
        }
      }
      coupling = std::string(text.substr(start, i - start));
    } else {
      coupling = word(kMaxCouplingWord);
    }
    skipBlanks();
    model = word(std::string::npos);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  // The attributes are set in turn, so a failure can leave the earlier ones already changed. Parts
  // missing from the text are passed as empty strings.
  if (!SetAttribute(part, kAttrIdCoupling, coupling.c_str()) ||
      !SetAttribute(part, kAttrIdModel, model.c_str()) ||
      !SetAttribute(part, kAttrIdInductors, inductors.c_str()))
    return kErrOutOfMemory;
  return 0;
}

// A dialect stated by the document overrides even one already set in source. The closing line of
// the text is consulted only while none is set, then the default, and ambiguous is the last
// resort.
void DetectSpiceDialect(CTextFile& source) {
  if (source.document && source.document->spiceDialect != kSpiceTypeNotStated)
    source.spiceType = source.document->spiceDialect;
  else if (source.buffer && source.spiceType == kSpiceTypeNotStated)
    source.spiceType = DialectFromTail(source.buffer, source.bufferLength);  // a deck read into a page
  else if (source.file && source.spiceType == kSpiceTypeNotStated)
    source.spiceType = DialectFromTail(source.file);
  if (source.spiceType == kSpiceTypeNotStated) source.spiceType = DefaultSpiceType();
  if (source.spiceType == kSpiceTypeNotStated) source.spiceType = kAmbiguousSpice;
}

int SpiceReadContext::MacroInstanceIndex() const { return thread_.macroInstanceIndex; }
// A row of -1 means no measure block is open.
bool SpiceReadContext::MeasureBlockOpen() const { return thread_.measureBlockRow != -1; }
int SpiceReadContext::SpiceDialect() const { return CurrentDialect(thread_); }

// The statement is passed twice: as the line to report at and as the message's argument.
void SpiceReadContext::ReportStatement(int messageId, std::string_view statement) {
  const std::string text(statement);
  ReportAtTextLine(&thread_, thread_.CurrentSource(), messageId, statement, {text});
}

void SpiceReadContext::ListWarning(std::string_view text) {
  SourcePos place;
  CurrentLinePlace(thread_, place);
  Services::ReportHost().AddErrorMessage(std::string(text), &thread_, nullptr, nullptr, &place, false, false);
}

void SpiceReadContext::ConvertQuotesToBraces(std::string& statement) {
  // The qualifier is needed: inside the class the plain name finds this member, which would call
  // itself without end.
  orvx::ConvertQuotesToBraces(statement);
}

int SpiceReadContext::SplitStatement(std::string_view statement) {
  // Split takes a C string, and a string_view need not end in a zero, so a terminated copy is
  // made.
  const std::string text(statement);
  return thread_.tokenLine.Split(text.c_str(), kTokenAnyNameChar);
}

void SpiceReadContext::MarkErrorPlace() {
  if (const CTextFile* source = thread_.CurrentSource()) MarkTextErrorPlace(*source);
}

int DispatchSpiceLine(CThread& context, std::string_view line) {
  SpiceReadContext reader(context);
  // The cast picks the overload that takes the statement context. The reader lives only for this
  // call, so nothing may keep a reference to it.
  return DispatchSpiceLine(static_cast<SpiceStatementContext&>(reader), line);
}

namespace {
// Null covers both a missing page and one without a text window; the callers below then do nothing
// or return 0.
CTxtEdit* PageEditor(CThread& context, int section, int page) {
  CircuitPage* record = context.GetPage(section, page);
  return record ? record->textWindow : nullptr;
}
}  // namespace

void SelectTextLine(CThread& context, int section, int page, int line) {
  CTxtEdit* editor = PageEditor(context, section, page);
  if (!editor || line < 0) return;
  const std::string text = editor->GetText();
  std::size_t start = 0;
  for (int i = 0; i < line && start != std::string::npos; ++i) {
    start = text.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return;
  std::size_t end = text.find('\n', start);
  end = end == std::string::npos ? text.size() : end + 1;
  editor->SetSelection(static_cast<std::int64_t>(start), static_cast<std::int64_t>(end));
  editor->ScrollToLine(line);
}

int TextPageLineCount(CThread& context, int section, int page) {
  const CTxtEdit* editor = PageEditor(context, section, page);
  if (!editor) return 0;
  const std::string text = editor->GetText();
  // Text behind the last line end counts as a line even when empty, so an empty page has one line
  // and "a\r\n" has two.
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

void InsertTextLine(CThread& context, int section, int page, int line, std::string_view text, int mode) {
  CTxtEdit* editor = PageEditor(context, section, page);
  if (!editor) return;
  std::string body = editor->GetText();
  std::string insert(text);
  // Line ends are converted before the length is used below, so the caret position counts the
  // added CR characters.
  ToCrLfInPlace(insert);
  if (mode & kInsertWithLineEnd) insert += "\r\n";
  // A negative line means the line holding the start of the selection, found by counting the line
  // ends before it. The text goes in at the start of that line, not at the caret. Clamping keeps
  // the count inside the body.
  if (line < 0) {
    std::int64_t start = 0, end = 0;
    editor->GetSelection(&start, &end);
    const auto caret = static_cast<std::size_t>(std::clamp<std::int64_t>(start, 0, static_cast<std::int64_t>(body.size())));
    line = static_cast<int>(std::count(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(caret), '\n'));
  }
  std::size_t at = 0;
  for (int i = 0; i < line; ++i) {
    const std::size_t next = body.find('\n', at);
    if (next == std::string::npos) {
      at = body.size();  // past the last line: the end of the last line
      break;
    }
    at = next + 1;
  }
  body.insert(at, insert);
  // The whole text is replaced, so the caret is set afterwards, just behind the inserted text.
  editor->SetText(body);
  const auto caret = static_cast<std::int64_t>(at + insert.size());
  editor->SetSelection(caret, caret);
}

// path is written only on success. A line whose name cannot be resolved is reported here, and the
// returned code tells the caller not to report it again.
int ResolveIncludeFile(CThread& context, std::string& path, std::string_view line) {
  std::string name;
  if (const int code = ResolveIncludeName(name, nullptr, line, nullptr); code != 0) {
    const std::string text(line);
    ReportAtTextLine(&context, context.CurrentSource(), code, line, {text});
    return kErrAlreadyReported;
  }
  // The search works on a copy, so a failed one leaves name intact. The plain name is then
  // returned with 0, which means that success does not prove the file exists.
  std::string found = name;
  if (FindFileInPaths(found, kPathLibrary) == 0) name = found;
  path = name;
  return 0;
}

}  // namespace orvx
