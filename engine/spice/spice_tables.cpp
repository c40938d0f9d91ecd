#include "engine/spice/spice_tables.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "circuit/attributes.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/str/str.h"
#include "core/text/scan.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/devices/record_bases.h"
#include "engine/spice/model_statement.h"
#include "expr/compiler/cexpr.h"
#include "expr/symbol_index.h"

namespace orvx {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A language text without its "%E"/"%W" mark.
std::string MessageText(int id) {
  std::string text(ProgramString(id));
  if (text.size() >= 2 && text[0] == '%' && (text[1] == 'E' || text[1] == 'W')) text.erase(0, 2);
  return text;
}

// A bracket group compiles as one expression (so it is one value of a table,
// not a point whose numbers are read separately).
bool GroupCompiles(CThread& context, std::string_view group) {
  CRPNHeader header;
  CExpr compile(&context);
  compile.Init(0, nullptr, group, &header, 0x1, 2048);
  compile.quiet = true;
  const int code = compile.setuprpn();
  compile.Reset();
  return code == 0;
}

int FillTableTuples(CThread* context, std::vector<double>* table, const char* text, int section,
                    std::string* errorText, int tupleSize) {
  std::vector<double> values;
  double tuple[3] = {0, 0, 0};
  const char* p = text;
  const char* end = text + std::strlen(text);
  int points = 0;
  for (;;) {
    while (p < end && IsBlank(*p)) ++p;
    if (p >= end) break;
    const char* next = ParseValueList(context, p, static_cast<int>(end - p), table ? tuple : nullptr,
                                      tupleSize, section, errorText);
    if (!next || !errorText->empty() || next <= p) return 0;
    if (table) values.insert(values.end(), tuple, tuple + tupleSize);
    ++points;
    p = next;
  }
  if (table && points > 0) {
    const auto size = static_cast<std::size_t>(tupleSize);
    table->assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(size));
    table->insert(table->end(), values.begin(), values.end());
    table->insert(table->end(), values.end() - static_cast<std::ptrdiff_t>(size), values.end());
  }
  return points + 2;
}

// Sorts the entries (tuples of `size` doubles) by their first value.
void SortTuples(std::vector<double>& table, int size) {
  const std::size_t n = table.size() / static_cast<std::size_t>(size);
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return table[a * size] < table[b * size]; });
  std::vector<double> sorted;
  sorted.reserve(table.size());
  for (std::size_t i : order)
    sorted.insert(sorted.end(), table.begin() + static_cast<std::ptrdiff_t>(i * size),
                  table.begin() + static_cast<std::ptrdiff_t>((i + 1) * size));
  table.swap(sorted);
}

TableFallbackMaker g_fallbackMaker = nullptr;
std::atomic<AnalysisNameTest> g_analysisNames{nullptr};

DefineEntry* DefinitionOf(CThread& context, std::string_view word, int row) {
  return context.definitions ? FindDefinitionInRow(*context.definitions, word, row) : nullptr;
}

// Steps shared by both table readers: the bracket check, the empty test and
// the tuples. 0, 15002, or an error text / code to report.
int ReadTuples(CThread& context, DrawingItem* part, std::string text, int tupleSize,
               std::vector<double>& table, std::string* errorText, int* messageId) {
  if (const int code = CheckTableText(context, part, text)) return code;
  const char* start = text.c_str();
  while (IsBlank(*start)) ++start;
  if (!*start) {
    *messageId = kMsgTableEmpty;
    return kErrAlreadyReported;
  }
  const int section = context.definitionsRow;
  const int count = tupleSize == 2 ? FillTablePairs(&context, &table, start, section, errorText)
                                   : FillTableTriples(&context, &table, start, section, errorText);
  if (count == 0) {
    if (errorText->empty()) *errorText = MessageText(kMsgTablePointIncomplete);
    return kErrAlreadyReported;
  }
  SortTuples(table, tupleSize);
  return 0;
}

int ReportTableError(CThread& context, DrawingItem* part, int code, const std::string& errorText,
                     int messageId) {
  if (code == kErrOutOfMemory) return code;
  if (messageId)
    ReportMessage(&context, 0, "EN", messageId, part);
  else if (!errorText.empty())
    ReportMessage(&context, 0, "NF", part, "#E%s", errorText.c_str());
  else if (code != kErrAlreadyReported)
    ReportMessage(&context, 0, "EN", code, part);
  return kErrAlreadyReported;
}

}  // namespace

std::string BlankLineBreaks(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

void QuotedTextToBraces(std::string& text) {
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    text.front() = '{';
    text.back() = '}';
  }
}

void NormalizeDefinitionText(std::string& text, int mode) {
  if (mode == 1) {
    text = BlankLineBreaks(std::move(text));
  } else {
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char& c = text[i];
      if (c == '\t') c = ' ';
      if (c == '\n') {
        c = ' ';
        std::size_t j = i + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) text[j++] = ' ';
        if (j < text.size() && text[j] == '+') text[j++] = ' ';
        i = j - 1;
        lineStart = true;
        continue;
      }
      if (c == ';' && text.compare(i, 5, ";$OVE") != 0) {
        while (i < text.size() && text[i] != '\n') text[i++] = ' ';
        --i;
        continue;
      }
      if (c == '*' && lineStart) {
        lineStart = false;
        continue;
      }
      if (c != ' ' && c != '\r') lineStart = false;
    }
  }
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, first);
}

int ToCrLfInPlace(std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' && (i == 0 || text[i - 1] != '\r')) {
      out += "\r\n";
    } else if (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  if (out == text) return 0;
  text.swap(out);
  return 1;
}

int ToCrLfInBuffer(char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string text(buffer);
  if (!ToCrLfInPlace(text)) return 0;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return 1;
}

const char* ParseValueList(CThread* context, const char* text, int length, double* values, int count,
                           int section, std::string* errorText) {
  std::string field;
  const char* p = text;
  const char* end = text + length;
  int read = 0;
  while (read < count && p < end && errorText->empty()) {
    // The scanner may read past the range's end; the field is cut there.
    int n = GetNextField(context, p, section, nullptr, 0, 0);
    if (n <= 0) break;
    if (p + n > end) n = static_cast<int>(end - p);
    if (values) {
      field.assign(p, static_cast<std::size_t>(n));
      values[read] = EvaluateTextWithResult(field.c_str(), errorText, context, 0);
    }
    ++read;
    p += n;
    if (p < end && *p == ',') {
      ++p;
      while (p < end && IsBlank(*p)) ++p;
    }
  }
  if (read < count && errorText->empty()) *errorText = MessageText(kMsgTablePointIncomplete);
  if (!errorText->empty()) return length > 0 ? end - 1 : text;
  return p;
}

int CheckTableText(CThread& context, DrawingItem* part, std::string& text) {
  char missing = 0;
  char extra = 0;
  if (const int code = CheckBracketBalance(text.c_str(), &missing, &extra)) return code;
  int id = 0;
  char bracket = 0;
  if (extra) {
    id = extra == ')' ? kMsgSurplusParen : kMsgSurplusBrace;
    bracket = extra;
  } else if (missing) {
    id = missing == ')' ? kMsgMissingParen : kMsgMissingBrace;
    bracket = missing;
  }
  if (id) {
    const char shown[2] = {bracket, '\0'};
    ReportMessage(&context, 0, "EN", id, part, shown);
    return kErrAlreadyReported;
  }
  for (char& c : text) {
    if (c == '{') c = '(';
    if (c == '}') c = ')';
  }
  const int section = context.definitionsRow;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '(') continue;
    const char* start = text.c_str() + i;
    const int length = GetNextField(&context, start, section, nullptr, 0, kFieldNoTrailing);
    const char* close = str_find_closing(start, '(', ')');
    if (!*close) continue;
    const std::size_t groupLength = static_cast<std::size_t>(close - start) + 1;
    if (GroupCompiles(context, std::string_view(start, groupLength))) {
      i += groupLength - 1;
      continue;
    }
    // A point such as (1,2) or a list (0 0 1 1): its numbers are read as
    // separate values. A group that calls something, with no comma or blank
    // of its own, is no point but an expression that cannot be compiled yet
    // (it names nodes of a subcircuit instance), and keeps its brackets.
    bool separated = false, call = false;
    for (std::size_t k = 1, depth = 0; k + 1 < groupLength; ++k) {
      const char c = start[k];
      if (c == '(') {
        call = true;
        ++depth;
      } else if (c == ')' && depth > 0) {
        --depth;
      } else if (depth == 0 && (c == ',' || c == ' ' || c == '\t')) {
        separated = true;
      }
    }
    if (!separated && call) {
      i += groupLength - 1;
      continue;
    }
    if (static_cast<std::size_t>(length) == groupLength) {
      text[i] = ' ';
      text[i + groupLength - 1] = ' ';
    }
  }
  return 0;
}

int FillTablePairs(CThread* context, std::vector<double>* table, const char* text, int section,
                   std::string* errorText) {
  return FillTableTuples(context, table, text, section, errorText, 2);
}

int FillTableTriples(CThread* context, std::vector<double>* table, const char* text, int section,
                     std::string* errorText) {
  return FillTableTuples(context, table, text, section, errorText, 3);
}

void SetAnalysisNameTest(AnalysisNameTest test) { g_analysisNames = test; }

int IsCallableNameInCircuit(CThread* context, const char* word, int section, int flags) {
  if (!word || !*word) return 0;
  const std::string upper = str_upper_copy(word);
  if (context) {
    if (AnalysisNameTest test = g_analysisNames.load()) {
      const int known = test(context, upper.c_str());
      if (known >= 0) return known;
    }
  }
  const bool digit = upper[0] >= '0' && upper[0] <= '9';
  if (!(flags & kFieldNoBuiltins) && !digit && IsFunctionName(upper)) return 1;
  if (!context) return 0;
  for (int row = section; row >= 0; row = ParentScope(context, row))
    if (DefinitionOf(*context, upper, row)) return 1;
  if (DefinitionOf(*context, upper, 0)) return 1;
  if ((flags & kFieldDefinitions) || context->generation.netlistExport) {
    const DefineEntry* entry = DefinitionOf(*context, upper, context->generation.currentSection);
    if (entry && entry->IsFunction()) return 1;
  }
  return 0;
}

void SetTableFallbackMaker(TableFallbackMaker maker) { g_fallbackMaker = maker; }

int ReadTableText(CThread& context, DrawingItem* part, CTableSourceRecordBase& record, const char* text,
                  CDevice** created) {
  std::string table;
  int code = 0;
  if (text) {
    table = text;
  } else if (const char* model = part ? GetAttributeText(part, kAttrIdModel) : nullptr; model && *model) {
    std::string note;
    const int scope = part->place.macroInstance;
    const int index = FindModelEntry(context, kTableModelType, scope, model, &note);
    if (index < 0) {
      ReportMessage(&context, 0, "EN", kMsgTableModelNotFound, part, model, CopyPartName(part).c_str());
      return kErrAlreadyReported;
    }
    const std::string& parameters =
        CurrentModelList(context).entries[static_cast<std::size_t>(index)].parameterText;
    const std::size_t open = parameters.find('[');
    const std::size_t close = parameters.rfind(']');
    if (open != std::string::npos && close != std::string::npos && close > open)
      table = parameters.substr(open + 1, close - open - 1);
  } else {
    table = GetPartAttribute(context, part, kAttrIdValue, &code);
    if (code) return code;
    std::vector<char> buffer(table.begin(), table.end());
    buffer.push_back('\0');
    StripValueBraces(&context, context.definitionsRow, buffer.data());
    table = buffer.data();
  }
  std::string errorText;
  int messageId = 0;
  std::vector<double> values;
  code = ReadTuples(context, part, table, 2, values, &errorText, &messageId);
  if (code == 0) {
    record.buffers[0].swap(values);
    record.tableCount = static_cast<std::int32_t>(record.buffers[0].size() / 2);
    return 0;
  }
  // A bracket error has been reported already; an empty table never falls
  // back to a function source.
  const bool reported = code == kErrAlreadyReported && errorText.empty() && messageId == 0;
  if (created && g_fallbackMaker && !reported && messageId == 0 && code != kErrOutOfMemory) {
    int made = 0;
    *created = g_fallbackMaker(context, part, record, table, &made);
    return made;
  }
  if (reported) return code;
  return ReportTableError(context, part, code, errorText, messageId);
}

int ReadFreqTableText(CThread& context, CTable3SourceRecordBase& record, const char* text,
                      DrawingItem* part) {
  std::string errorText;
  int messageId = 0;
  std::vector<double> values;
  const int code = ReadTuples(context, part, text ? text : "", 3, values, &errorText, &messageId);
  if (code == 0) {
    record.buffer.swap(values);
    record.tableCount = static_cast<std::int32_t>(record.buffer.size() / 3);
    return 0;
  }
  if (code == kErrAlreadyReported && errorText.empty() && messageId == 0) return code;
  return ReportTableError(context, part, code, errorText, messageId);
}

}  // namespace orvx
