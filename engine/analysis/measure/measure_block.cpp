// Measurement blocks: headers, their statements, whole-block texts, the
// lookup of a block by name and argument count, and instances made for the
// arguments of a call.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/dot_keywords.h"

namespace orvx {
namespace {

constexpr int kAlreadyReported = 15055;
constexpr int kMsgNameMissing = 10882;
constexpr int kMsgBadNameStart = 19893;
constexpr int kMsgMissingClose = 11900;
constexpr int kMsgExtraText = 11903;
constexpr int kMsgNameInUse = 10936;
constexpr int kMsgNotMeasure = 11036;
constexpr int kMsgNoEnd = 11037;
constexpr int kMsgNoResult = 11038;
constexpr int kMsgTooDeep = 11040;
const char* const kHeaderKeyword = ".BEGIN_MEASURE";

// The cast matters: a negative char passed to isalpha is undefined behaviour.
bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The position may equal the text's length but not exceed it, since substr throws beyond that.
bool IsMeasureLine(const std::string& text, std::size_t at) {
  return MatchDotKeyword(std::string_view(text).substr(at), kDotMeasure) != 0;
}

bool IsEndMeasureLine(const std::string& text, std::size_t at) {
  return MatchDotKeyword(std::string_view(text).substr(at), kDotEndMeasure) != 0;
}

std::string TrimBlanks(std::string_view text) { return std::string(str_trim_blanks(text)); }

// While the context's formula flag is set, an active run does not count here, so headers are
// parsed in full and instances can still be made.
bool RunActiveOutsideFormulas(CThread& context) {
  return GenerationServices().AnalysisRunActive(context) && !context.measureFormulaFlag;
}

// The line with every word equal to a parameter replaced by its argument
// (or its default when the argument is missing or empty).
std::string SubstituteParameters(const std::string& line, const MeasureBlock& block,
                                 const std::vector<std::string>& arguments) {
  // One pass from left to right; inserted text is not scanned again. With parameters a and b and
  // the arguments "b" and "1", the line "a+b" becomes "b+1", not "1+1".
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    // A word starts only where no name character precedes it: in "2x" the x is copied as it
    // stands, and "x1" is one word that a parameter x does not match.
    if (!NameStart(line[i]) || (i > 0 && NameChar(line[i - 1]))) {
      out += line[i++];
      continue;
    }
    std::size_t e = i;
    while (e < line.size() && NameChar(line[e])) ++e;
    const std::string word = line.substr(i, e - i);
    bool replaced = false;
    // The first parameter with the word's name wins, whatever the letter case.
    for (std::size_t p = 0; p < block.parameters.size() && !replaced; ++p) {
      if (!str_equal_nocase(word, block.parameters[p])) continue;
      const bool given = p < arguments.size() && !arguments[p].empty();
      out += given ? arguments[p] : block.defaults[p];
      replaced = true;
    }
    if (!replaced) out += word;
    i = e;
  }
  return out;
}

}  // namespace

int ParseMeasureBlockHeader(CThread& context, const std::string& text, const SourcePos& place,
                            int* outIndex) {
  *outIndex = -1;
  // Only context 0 keeps blocks. Other contexts get 0 with *outIndex at -1, which callers must
  // take as "no block, no error".
  if (context.contextIndex != 0 || !context.runPlotDocument) return 0;
  // With a run active, a header in macro instance 1 is passed over; only headers of other
  // instances reach the lookup below.
  if (RunActiveOutsideFormulas(context) && place.macroInstance == 1) return 0;
  const std::size_t keyword = MatchDotKeyword(text, kDotBeginMeasure);
  if (!keyword) return 0;
  MeasureLists& lists = MeasuresOf(*context.runPlotDocument);
  const char* cursor = text.c_str() + keyword;
  SkipBlanksAndComments(&cursor, place.placeKind == 2 ? 1 : 0);
  if (!NameStart(*cursor)) {
    ReportMessage(&context, 0, "EW", *cursor ? kMsgBadNameStart : kMsgNameMissing, &place, kHeaderKeyword);
    return kAlreadyReported;
  }
  const char* nameStart = cursor;
  while (NameChar(*cursor)) ++cursor;
  const std::string name = str_upper_copy(std::string(nameStart, cursor));
  const std::string scoped = MakeScopedName(&context, name, place.macroInstance);

  // During a run the header is not parsed again: the existing block of that name just takes the
  // new place, and an unknown name leaves *outIndex at -1.
  if (RunActiveOutsideFormulas(context)) {
    for (std::size_t b = 0; b < lists.blocks.size(); ++b) {
      if (!str_equal_nocase(lists.blocks[b].name, scoped)) continue;
      lists.blocks[b].place = place;
      *outIndex = static_cast<int>(b);
      break;
    }
    return 0;
  }

  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  std::string parameterList;
  if (*cursor == '(') {
    // The depth count lets a default hold parentheses of its own. In "(a,b=max(1,2))" the depth
    // runs 1, 2, 1, 0, so the list ends at the last parenthesis and parameterList is
    // "a,b=max(1,2)".
    int depth = 0;
    const char* open = cursor;
    for (; *cursor; ++cursor) {
      if (*cursor == '(') ++depth;
      if (*cursor == ')' && --depth == 0) break;
    }
    if (*cursor != ')') {
      ReportMessage(&context, 0, "EW", kMsgMissingClose, &place, ")");
      return kAlreadyReported;
    }
    parameterList = std::string(open + 1, cursor);
    ++cursor;
  }
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  int autoAdd = 0;
  // The option must be a whole word: "AUTO_ADDED" leaves autoAdd at 0 and is then reported as
  // extra text. Reading cursor[8] stays within the string, because it happens only after eight
  // characters have matched.
  if (str_equal_nocase(std::string_view(cursor).substr(0, std::min<std::size_t>(8, std::strlen(cursor))),
                       "AUTO_ADD") &&
      (cursor[8] == 0 || cursor[8] == ' ' || cursor[8] == '\t' || cursor[8] == '\r' || cursor[8] == '\n' ||
       cursor[8] == ';')) {
    autoAdd = 1;
    cursor += 8;
  }
  const char* rest = cursor;
  SkipBlanksAndComments(&rest, 1);
  if (*rest) {
    ReportMessage(&context, 0, "EW", kMsgExtraText, &place, rest);
    return kAlreadyReported;
  }

  // From here on the record exists. A bad parameter list or a name clash returns 15055, yet the
  // block stays in the list and *outIndex names it.
  lists.blocks.emplace_back();
  const int index = static_cast<int>(lists.blocks.size()) - 1;
  *outIndex = index;
  MeasureBlock& block = lists.blocks.back();
  block.place = place;
  block.header = text;
  block.autoAdd = autoAdd;
  int result = 0;
  if (!parameterList.empty()) {
    std::vector<std::string> items;
    // The list is split from just after its opening parenthesis.
    if (SplitArgumentList(items, parameterList + ")") < 0) result = kAlreadyReported;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::size_t eq = items[i].find('=');
      if (eq == std::string::npos) {
        block.parameters.push_back(TrimBlanks(items[i]));
        block.defaults.emplace_back();
        // The last parameter without a default sets the minimum. For "(a,b=2,c)" it becomes 1 at a
        // and 3 at c, so three arguments are required and b's default serves only when its
        // argument is empty.
        block.minimumArguments = static_cast<int>(i) + 1;
      } else {
        block.parameters.push_back(TrimBlanks(std::string_view(items[i]).substr(0, eq)));
        block.defaults.push_back(TrimBlanks(std::string_view(items[i]).substr(eq + 1)));
      }
    }
  }
  // The name must be free among the global definitions and among the measurements outside any
  // block instance. Both clashes give the same message.
  if (context.definitions && FindGlobalDefinition(*context.definitions, scoped)) {
    ReportMessage(&context, 0, "EW", kMsgNameInUse, &place, kHeaderKeyword);
    result = kAlreadyReported;
  } else if (FindMeasure(context, name, place.macroInstance, 0) >= 0) {
    ReportMessage(&context, 0, "EW", kMsgNameInUse, &place, kHeaderKeyword);
    result = kAlreadyReported;
  }
  block.name = scoped;
  return result;
}

// An index outside the list is ignored with 0, so the lines after a header that was passed over
// can be handed on with -1 and are dropped.
int AddMeasureBlockLine(CThread& context, const std::string& text, const SourcePos& place, int block) {
  if (!context.runPlotDocument) return 0;
  MeasureLists& lists = MeasuresOf(*context.runPlotDocument);
  if (block < 0 || block >= static_cast<int>(lists.blocks.size())) return 0;
  lists.blocks[static_cast<std::size_t>(block)].lines.push_back({text, {}, place});
  return 0;
}

// Joins physical lines until one begins with a keyword in its first column. The first line is not
// tested, so a call made before the end of the text consumes at least one line; *position ends at
// the start of the next logical line.
std::string ReadMeasureLogicalLine(const std::string& text, std::size_t* position) {
  std::string out;
  std::size_t i = *position;
  bool firstLine = true;
  while (i < text.size()) {
    // A physical line starting with one of the keywords (as a prefix) starts
    // the next logical line.
    auto prefix = [&](const char* k) {
      const std::size_t n = std::char_traits<char>::length(k);
      return text.size() - i >= n && str_equal_nocase(std::string_view(text).substr(i, n), k);
    };
    if (!firstLine && (prefix(".MEAS") || prefix(".END_MEASURE"))) break;
    firstLine = false;
    std::size_t end = text.find('\n', i);
    if (end == std::string::npos) end = text.size();
    std::string physical = text.substr(i, end - i);
    const std::size_t comment = physical.find(';');
    // Comments are blanked, not cut, so the result is exactly as long as the text consumed and
    // offsets in it still match the source.
    if (comment != std::string::npos)
      for (std::size_t k = comment; k < physical.size(); ++k) physical[k] = ' ';
    out += physical;
    if (end < text.size()) out += '\n';
    i = end < text.size() ? end + 1 : end;
  }
  *position = i;
  return out;
}

// Reads a whole block: the header first, then one logical line for each statement until the end
// keyword. Text after that keyword is not read. On a missing end or a foreign line the block keeps
// the statements stored so far.
int ParseMeasureBlockText(CThread& context, const std::string& text, const SourcePos& place) {
  if (context.contextIndex != 0 || !context.runPlotDocument) return 0;
  std::size_t position = 0;
  std::string header = ReadMeasureLogicalLine(text, &position);
  int block = -1;
  if (int rc = ParseMeasureBlockHeader(context, header, place, &block)) return rc;
  if (block < 0) return 0;
  // Moves past blanks, comments and empty lines in turn, so that the keyword tests below see the
  // first character of a statement.
  auto skip = [&] {
    const char* p = text.c_str() + position;
    SkipBlanksAndComments(&p, 1);
    while (*p == '\r' || *p == '\n') {
      ++p;
      SkipBlanksAndComments(&p, 1);
    }
    position = static_cast<std::size_t>(p - text.c_str());
  };
  skip();
  // The loop ends because each pass either returns or consumes at least one physical line.
  for (;;) {
    if (position >= text.size()) {
      ReportMessage(&context, 0, "EW", kMsgNoEnd, &place);
      return kAlreadyReported;
    }
    if (IsEndMeasureLine(text, position)) return 0;
    if (!IsMeasureLine(text, position)) {
      ReportMessage(&context, 0, "EW", kMsgNotMeasure, &place, text.c_str());
      return kAlreadyReported;
    }
    AddMeasureBlockLine(context, ReadMeasureLogicalLine(text, &position), place, block);
    skip();
  }
}

// Looks in the given scope first, then among the global blocks; scope -1 goes straight to the
// global ones. A negative argumentCount accepts any block of the name.
int FindMeasureBlock(CThread& context, const std::string& name, int scope, bool ownScopeOnly,
                     int argumentCount) {
  if (!context.runPlotDocument) return -1;
  const MeasureLists& lists = MeasuresOf(*context.runPlotDocument);
  auto fits = [&](const MeasureBlock& b) {
    return argumentCount < 0 ||
           (argumentCount >= b.minimumArguments && argumentCount <= static_cast<int>(b.parameters.size()));
  };
  // The first block of the name decides; later ones with another parameter count are not tried.
  // For a block F(a,b=1), 1 or 2 arguments fit, while 3 give -2. That -2 stays inside this
  // function: the own scope falls through to the global search, and the global search turns it
  // into -1.
  auto search = [&](const std::string& scoped) -> int {
    for (std::size_t b = 0; b < lists.blocks.size(); ++b) {
      if (!str_equal_nocase(lists.blocks[b].name, scoped)) continue;
      return fits(lists.blocks[b]) ? static_cast<int>(b) : -2;
    }
    return -1;
  };
  if (scope != -1) {
    int found = search(MakeScopedName(&context, str_upper_copy(name), scope));
    if (found >= 0) return found;
  }
  if (ownScopeOnly && scope != 0) return -1;
  int found = search("'GLOBAL'." + str_upper_copy(name));
  return found >= 0 ? found : -1;
}

// Makes statements from the block's lines with the arguments put in, and returns the index of the
// one that carries the block's name. Callers must test *code before using the index, since a
// failed text check can still return a valid one.
int InstantiateMeasureBlock(CThread& context, int blockIndex, const std::vector<std::string>& arguments,
                            int* code, int callScope, bool quiet, int curve, int curveRow, int silent) {
  *code = 0;
  // Here -1 comes with *code 0: nothing was made and nothing is wrong.
  if (context.contextIndex != 0 || !context.runPlotDocument || RunActiveOutsideFormulas(context)) return -1;
  MeasureLists& lists = MeasuresOf(*context.runPlotDocument);
  if (blockIndex < 0 || blockIndex >= static_cast<int>(lists.blocks.size())) return -1;
  // Parsing or checking an instance's texts can call further blocks and come back here, so a block
  // that calls itself would otherwise not end.
  if (lists.instantiationDepth >= kMaxMeasureInstanceDepth) {
    const MeasureBlock& b = lists.blocks[static_cast<std::size_t>(blockIndex)];
    if (!quiet)
      ReportMessage(&context, 0, "EW", kMsgTooDeep, &b.place, b.name.c_str(), kMaxMeasureInstanceDepth);
    *code = kAlreadyReported;
    return -1;
  }
  // The destructor takes the count back on each return path below, early failures included.
  struct Nesting {
    std::int32_t& depth;
    explicit Nesting(std::int32_t& d) : depth(d) { ++depth; }
    ~Nesting() { --depth; }
  } nesting(lists.instantiationDepth);
  // The counter starts again with each run while the instances made by
  // generation stay: a number still in use is passed over (its records'
  // names would clash with the new ones).
  int instance = ++lists.instanceCounter;
  while (std::any_of(lists.statements.begin(), lists.statements.end(),
                     [&](const MeasureStatement& m) { return m.instance == instance; }))
    instance = ++lists.instanceCounter;
  // Statements from this index on were added by this call; the check loop after the parsing relies
  // on it.
  const std::size_t firstNew = lists.statements.size();
  int result = -1;
  // Copies: parsing appends to the lists.
  const MeasureBlock block = lists.blocks[static_cast<std::size_t>(blockIndex)];
  const std::string globalPrefix = "'GLOBAL'.";
  const std::string bareName =
      block.name.rfind(globalPrefix, 0) == 0 ? block.name.substr(globalPrefix.size()) : block.name;
  for (const MeasureText& line : block.lines) {
    // The line keeps its place in the source but takes the caller's scope, so its names are
    // resolved where the call stands and not where the block was written.
    SourcePos place = line.place;
    place.macroInstance = callScope;
    int index = -1;
    int rc = ParseMeasure(context, SubstituteParameters(line.text, block, arguments), place, curve, curveRow,
                          silent, instance, blockIndex, &index);
    if (rc) {
      *code = rc;
      return -1;
    }
    if (index < 0) continue;
    MeasureStatement& m = lists.statements[static_cast<std::size_t>(index)];
    m.formulaMark = context.measureFormulaFlag;
    const std::string scopedBare = MakeScopedName(&context, bareName, callScope);
    // A result may be named in three ways: for the block 'GLOBAL'.RISE these are the full name,
    // the bare RISE, or RISE scoped to the caller. If several statements match, the last one is
    // the result.
    if (str_equal_nocase(m.name, block.name) || str_equal_nocase(m.name, bareName) ||
        str_equal_nocase(m.name, scopedBare)) {
      m.hasArguments = true;
      m.arguments.clear();
      // One entry is stored per parameter with defaults filled in: F(a,b=1) called with "2" stores
      // "2" and "1".
      for (std::size_t p = 0; p < block.parameters.size(); ++p)
        m.arguments.push_back(p < arguments.size() && !arguments[p].empty() ? arguments[p]
                                                                            : block.defaults[p]);
      result = index;
    }
  }
  // This waits until all lines are parsed, because the result's index is known only then and a
  // text may refer to a later statement of the same block.
  for (std::size_t i = firstNew; i < lists.statements.size(); ++i) {
    lists.statements[i].instanceResult = result;
    if (int rc = CheckMeasureTexts(context, static_cast<int>(i))) {
      *code = rc;
      break;
    }
  }
  if (result >= 0) return result;
  // A failed check was already given its code; only a block without a result statement goes on to
  // the message below.
  if (*code) return -1;
  if (!quiet)
    ReportMessage(&context, 0, "EW", kMsgNoResult, &block.place, kHeaderKeyword, block.name.c_str());
  *code = kAlreadyReported;
  return -1;
}

}  // namespace orvx
