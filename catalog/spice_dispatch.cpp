// Reader registry and the two statement dispatchers.
#include "catalog/spice_dispatch.h"

#include <algorithm>
#include <array>

#include "core/log/verbose_log.h"

namespace orvx {
namespace {

// Indexed by the enum value. A slot holds an empty std::function until a reader is registered,
// which is how the dispatchers notice that none was.
std::array<DotStatementHandler, static_cast<size_t>(DotReader::kCount)> g_dotReaders;
std::array<ElementLineHandler, static_cast<size_t>(ElementReader::kCount)> g_elementReaders;

// Longest command word kept; no keyword comes near it.
constexpr size_t kMaxCommandWord = 99;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Characters of a command word: those of identifiers, and the dot.
bool IsWordChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '$':
    case '%':
    case '*':
    case '+':
    case '-':
    case '/':
    case '_':
    case '.':
      return true;
    default:
      return false;
  }
}

std::string_view SkipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

// A statement that a row does not process here: listed as ignored, and
// logged when the diagnostic log is on.
void ListIgnored(SpiceStatementContext& context, std::string_view statement) {
  std::string text = "Ignored: ";
  text += statement;
  context.ListWarning(text);
  VerboseLog("Ignored: %.*s", static_cast<int>(statement.size()), statement.data());
}

// A reader id nobody registered: the statement cannot be read, which must not
// pass as success.
int ReportMissingReader(SpiceStatementContext& context, std::string_view statement) {
  context.ReportStatement(kMsgUnknownStatement, statement);
  context.MarkErrorPlace();
  return kErrAlreadyReported;
}

}  // namespace

std::string_view ReadCommandWord(std::string_view statement, std::size_t* end) {
  size_t i = 0;
  // Blanks and comments may alternate: in "; note\n .TRAN 1n" the comment stops at the line end,
  // the line end counts as a blank, and the word read is ".TRAN".
  while (i < statement.size()) {
    if (IsBlank(statement[i])) {
      ++i;
    } else if (statement[i] == ';') {
      while (i < statement.size() && statement[i] != '\n' && statement[i] != '\r') ++i;
    } else {
      break;
    }
  }
  const size_t start = i;
  while (i < statement.size() && IsWordChar(statement[i])) ++i;
  // The offset counts from the start of the statement and is not cut at 99: a run of 120
  // characters after two blanks gives 122 with a 99-character view.
  if (end) *end = i;
  return statement.substr(start, std::min(i - start, kMaxCommandWord));
}

ElementReaderArgs ElementArgsForDialect(const ElementLetterEntry& row, int dialect) {
  // The row is constant data, so the replacement goes into a copy. Z in PSPICE text gets type 147
  // instead of 48 and keeps its 3 nodes.
  ElementReaderArgs args = row.args;
  if (row.dialectType != 0 && (dialect == kPSpice || dialect == kOrvxSpice)) {
    args.types[0] = row.dialectType;
  }
  return args;
}

int32_t ControlledSourceType(const ElementReaderArgs& args, int keywordKind) {
  switch (keywordKind) {
    case 2:
      return args.types[1];
    case 23:
      return args.types[2];
    case 24:
      return args.types[3];
    case 25:
      return args.types[4];
    default:
      return args.types[0];
  }
}

const DotStatementEntry* FindDotStatement(std::string_view keyword) {
  for (const DotStatementEntry& row : DotStatementTable()) {
    // The comparison is case-sensitive, so "tran" finds nothing. Rows without kDotSpiceText, such
    // as RELTOL, are passed over too.
    if ((row.flags & kDotSpiceText) && keyword == row.name) return &row;
  }
  return nullptr;
}

void RegisterDotStatementReader(DotReader reader, DotStatementHandler handler) {
  const auto slot = static_cast<size_t>(reader);
  // A negative id becomes a huge size_t, so this one comparison turns away ids on both sides of
  // the range; the handler is then dropped.
  if (slot < g_dotReaders.size()) g_dotReaders[slot] = std::move(handler);
}

void RegisterElementLineReader(ElementReader reader, ElementLineHandler handler) {
  const auto slot = static_cast<size_t>(reader);
  if (slot < g_elementReaders.size()) g_elementReaders[slot] = std::move(handler);
}

void ClearSpiceStatementReaders() {
  for (auto& handler : g_dotReaders) handler = nullptr;
  for (auto& handler : g_elementReaders) handler = nullptr;
}

int DispatchDotStatement(SpiceStatementContext& context, std::string_view statement) {
  const std::string_view word = ReadCommandWord(statement);
  const std::string_view keyword = (!word.empty() && word[0] == '.') ? word.substr(1) : std::string_view();

  const DotStatementEntry* row = keyword.empty() ? nullptr : FindDotStatement(keyword);
  if (row == nullptr) {
    // MACRO has a row without kDotSpiceText, so the lookup gives null for it. This lets it pass
    // silently instead of as an unknown statement.
    if (keyword == "MACRO") return 0;
    context.ReportStatement(kMsgUnknownStatement, statement);
    return kErrAlreadyReported;
  }
  // A measurement block holds only its measurements and its end.
  if (context.MeasureBlockOpen() && row->reader != DotReader::kMeasure &&
      row->reader != DotReader::kEndMeasure) {
    // The block rule comes before those below, so even .SUBCKT or .PROBE is reported inside an
    // open block.
    context.ReportStatement(kMsgNotInMeasureBlock, statement);
    context.MarkErrorPlace();
    ListIgnored(context, statement);
    return kErrAlreadyReported;
  }
  // Tested before the macro rule, so .IF or .ENDS inside a macro is not listed as ignored. kAccept
  // is tested after it, so .PROBE there is listed.
  if (row->reader == DotReader::kNone) return 0;
  const int macroIndex = context.MacroInstanceIndex();
  // In macro instance 3, .TRAN (flags 18) is listed and skipped, while .INC (flags 7) goes on to
  // its reader.
  if (macroIndex != 1 && !(row->flags & kDotInMacro)) {
    ListIgnored(context, statement);
    return 0;
  }
  if (macroIndex == 1 && (row->flags & kDotTopLevelSkip)) return 0;
  if (row->reader == DotReader::kAccept) return 0;
  const DotStatementHandler& handler = g_dotReaders[static_cast<size_t>(row->reader)];
  if (!handler) return ReportMissingReader(context, statement);
  const int result = handler(context, statement);
  if (result == kErrAlreadyReported) context.MarkErrorPlace();
  return result;
}

int DispatchSpiceLine(SpiceStatementContext& context, std::string_view statement) {
  // A private copy, because the quote conversion edits the line in place.
  std::string line(SkipBlanks(statement));
  if (line.empty() || line[0] == '*') return 0;
  // Digital primitives keep their quotes: they quote texts, not expressions.
  if (line[0] != 'U' && line[0] != 'u') context.ConvertQuotesToBraces(line);
  if (line.empty()) return 0;

  const char first = line[0];
  // ElementLetterRow knows upper case only, so "r1 a b 1k" falls through to the split and the
  // unknown report, as do P and Y, whose reader is kNone.
  if (const ElementLetterEntry* row = ElementLetterRow(first);
      row != nullptr && row->reader != ElementReader::kNone) {
    const ElementLineHandler& handler = g_elementReaders[static_cast<size_t>(row->reader)];
    if (!handler) return ReportMissingReader(context, line);
    // A control character would split a node name or a value in two and
    // leave a pin without its node: the line is refused for what it holds.
    if (std::any_of(line.begin(), line.end(), [](char c) {
          // Without the cast, a byte of 128 or more would be negative where char is signed and
          // would count as below 32.
          const auto u = static_cast<unsigned char>(c);
          return u < 32 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r';
        })) {
      context.ReportStatement(kMsgControlCharacter, line);
      context.MarkErrorPlace();
      return kErrAlreadyReported;
    }
    return handler(context, line, ElementArgsForDialect(*row, context.SpiceDialect()));
  }
  if (first == '.') return DispatchDotStatement(context, line);
  // A failed split returns its own code. A successful one still ends in the unknown-statement
  // report.
  if (const int code = context.SplitStatement(line); code != 0) return code;
  context.ReportStatement(kMsgUnknownStatement, line);
  context.MarkErrorPlace();
  return kErrAlreadyReported;
}

}  // namespace orvx
