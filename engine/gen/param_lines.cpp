/*
 * Walks one definition line from left to right and enters each item it finds in the context's
 * definition table. The first word is passed, a ".FUNC" line is handed over whole, and the loop
 * then takes name, optional argument list, optional "=" and value until the line ends. One index
 * serves both the line and its NUL-terminated copy, so the two must keep the same length. The
 * first failing item ends the reading, and items entered before it are not taken back here.
 */
#include "engine/gen/param_lines.h"

#include <new>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/text/char_class.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/spice/line_services.h"
#include "engine/spice/reader_switches.h"
#include "engine/spice/spice_tables.h"
#include "engine/spice/text_place.h"

namespace orvx {
namespace {

inline constexpr int kMsgMissing = 11900;
inline constexpr int kMsgUnexpected = 11903;
// Longest keyword read before the items.
inline constexpr std::size_t kKeywordLength = 49;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Passes blanks; between items of a text-page line also comments and the
// marks of continuation lines.
std::size_t PassBlanks(std::string_view text, std::size_t i, bool comments) {
  // The skipping routine moves a pointer through NUL-terminated text, which a string_view does not
  // promise, so it works on a copy and the distance moved is added to i.
  const std::string copy(text.substr(i));
  const char* p = copy.c_str();
  SkipBlanksAndComments(&p, comments ? 1 : 0);
  return i + static_cast<std::size_t>(p - copy.c_str());
}

}  // namespace

int ReadParamLine(CThread& context, std::string_view line, const SourcePos& place) {
  CDefineTable* table = context.definitions;
  // Without a definition table the line is dropped and counts as read.
  if (!table) return 0;
  const bool comments = place.placeKind == kPlaceTextLine;
  // While conditions are tried quietly nothing is reported; the result
  // still tells.
  const int quiet = table->quiet;
  table->quiet = quiet || ReaderSwitches().silentEvaluation;
  // Puts the earlier quiet value back on every way out, early returns and exceptions included, so
  // a silent evaluation here does not mute later lines.
  struct Restore {
    CDefineTable& table;
    int quiet;
    ~Restore() { table.quiet = quiet; }
  } restore{*table, quiet};
  try {
    std::size_t i = PassBlanks(line, 0, comments);
    const std::size_t keyStart = i;
    if (i < line.size() && line[i] == '.') ++i;
    while (i < line.size() && IsWordChar(line[i]) && i - keyStart < kKeywordLength + 1) ++i;
    // Words other than ".FUNC" are not checked. A blank line gives an empty keyword and ends with
    // 0 in the loop.
    const std::string_view keyword = line.substr(keyStart, i - keyStart);
    const std::string text(line);
    if (keyword == ".FUNC") return table->ReadDefinitionLine(text.c_str(), place, kFuncKind);

    std::vector<char> field(line.size() + 2);
    while (true) {
      i = PassBlanks(line, i, comments);
      if (i >= line.size()) return 0;
      // The name.
      const std::size_t nameStart = i;
      while (i < line.size() && IsWordChar(line[i])) ++i;
      if (i == nameStart) {
        table->Report(kMsgUnexpected, nullptr, line, &place, {text.c_str() + nameStart});
        return kErrAlreadyReported;
      }
      const std::string name(line.substr(nameStart, i - nameStart));
      // An argument list directly after the name, up to its closing ")".
      std::string arguments;
      if (i < line.size() && line[i] == '(') {
        // The position counts from the "(" itself, so 0 can only mean that no ")" was found. For
        // "F(x)=2", i is 1 and close is 2: arguments becomes "(x)" and i moves to 4, the "=".
        const std::size_t close = FindClosingParen(line.substr(i));
        if (close == 0) {
          table->Report(kMsgMissing, nullptr, line, &place, {")"});
          return kErrAlreadyReported;
        }
        arguments = std::string(line.substr(i, close + 1));
        i += close + 1;
      }
      i = PassBlanks(line, i, false);
      if (i < line.size() && line[i] == '=') i = PassBlanks(line, i + 1, false);
      // The value: one field of an expression.
      const int length = GetNextField(&context, text.c_str() + i, context.definitionsRow, field.data(),
                                      static_cast<int>(field.size()), kFieldExpression | kFieldComments);
      std::string value(text.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
      while (!value.empty() && IsBlank(value.back())) value.pop_back();
      // Both rewrites come before the checks below, so the empty and brace tests judge the text
      // that is stored.
      if (context.generation.netlistExport)
        NormalizeDefinitionText(value, 0);
      else
        ConvertQuotesToBraces(value);
      if (value.empty()) {
        table->Report(kMsgMissing, nullptr, line, &place, {"<value>"});
        return kErrAlreadyReported;
      }
      if (value.front() == '{' && value.back() != '}') {
        table->Report(kMsgMissing, nullptr, line, &place, {"}"});
        return kErrAlreadyReported;
      }
      if (const int rc = table->AddDefinition(name.c_str(), arguments.empty() ? nullptr : arguments.c_str(),
                                              value.c_str(), place, kParamKind, nullptr))
        return rc;
      i = PassBlanks(line, i, comments);
      // One comma is passed at most. A second one in a row meets the name test and is reported,
      // while a trailing one is accepted.
      if (i < line.size() && line[i] == ',') ++i;
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

int ReadParamLineHere(CThread& context, std::string_view line) {
  SourcePos place;
  CurrentLinePlace(context, place);
  return ReadParamLine(context, line, place);
}

}  // namespace orvx
