/*
 * Reads one output variable from a statement's fields, giving its text as written and its text in
 * the program's own form. ReadOutputVariable first finds where the variable ends, then joins the
 * fields up to there, passing them through the installed translator when the dialect calls for it.
 * The returned index lets a caller go on with the next variable.
 */
#include "engine/spice/output_variable.h"

#include <cctype>

#include "core/files/spice_dialect.h"
#include "core/str/str.h"
#include "core/text/token_line.h"
#include "engine/context/thread.h"
#include "engine/spice/line_services.h"
#include "expr/symbol_index.h"

namespace orvx {

namespace {

OutputFieldTranslator& Translator() {
  static OutputFieldTranslator translator;
  return translator;
}

std::string_view Field(const TokenLine& tokens, int i) {
  const char* t = tokens.Token(i);
  return t ? std::string_view(t) : std::string_view();
}

}  // namespace

void SetOutputFieldTranslator(OutputFieldTranslator translator) { Translator() = std::move(translator); }

// Signs and dots are skipped wherever they stand: "-.5V" is true, "+-" and "V1" are false.
bool StartsWithNumber(std::string_view text) {
  bool digit = false;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)))
      digit = true;
    else if (c != '+' && c != '-' && c != '.')
      break;
  }
  return digit;
}

int ReadOutputVariable(CThread& context, const TokenLine& tokens, std::string& translated,
                       std::string* written, int first) {
  translated.clear();
  if (written) written->clear();
  const std::string_view head = Field(tokens, first);
  // Four fields are taken as a unit: INOISE ( X ) is written as "INOISE(X)" and translated as
  // "X(INOISE)".
  if ((head == "INOISE" || head == "ONOISE") && Field(tokens, first + 1) == "(") {
    const std::string inner(Field(tokens, first + 2));
    if (written) *written = std::string(head) + "(" + inner + ")";
    translated = inner + "(" + std::string(head) + ")";
    return first + 4;
  }
  // Where the variable ends: the ")" that closes a group opened at depth 0,
  // or a field at depth 0 that opens no group.
  int end = first;
  // For V ( 1 ) the scan goes past V because "(" follows, and stops after ")" at depth 0. An empty
  // field ends it too, so an unclosed group runs to the end of the line.
  for (int depth = 0; !Field(tokens, end).empty();) {
    const std::string_view field = Field(tokens, end++);
    if (field == "(") {
      ++depth;
    } else if (field == ")") {
      if (--depth <= 0) break;
    } else if (depth == 0 && Field(tokens, end) != "(" && !IsFunctionName(field)) {
      break;
    }
  }
  if (written)
    for (int i = first; i < end; ++i) *written += Field(tokens, i);
  const bool translate = CurrentDialect(context) != kOrvxSpice && Translator();
  int importDepth = -1;  // depth of an IMPORT group, -1 outside
  int depth = 0;
  for (int i = first; i < end; ++i) {
    const std::string_view field = Field(tokens, i);
    if (importDepth < 0 && str_equal_nocase(field, "IMPORT")) importDepth = depth;
    if (field == "(") ++depth;
    if (field == ")") {
      --depth;
      if (importDepth >= 0 && depth == importDepth) importDepth = -2;  // the group ends with this field
    }
    // Brackets are left out of the translated text only. Skipping the reset below does no harm, as
    // -2 is set only on a ")" field.
    if (!field.empty() && (field[0] == '[' || field[0] == ']')) continue;
    translated += importDepth == -1 && translate ? Translator()(context, field) : std::string(field);
    if (importDepth == -2) importDepth = -1;
  }
  return end;
}

}  // namespace orvx
