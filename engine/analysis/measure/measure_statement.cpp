/*
 * Turns the text of a .MEASURE statement into a record in the plot document's list, and looks
 * records up again by scoped name. A statement is either parsed at once or kept as text with its
 * name and parsed later. In both cases one parser reads analysis, name and kind word, appends the
 * record, then hands a cursor to the reader for that kind. Checking is a second step that compiles
 * the stored texts through an installed hook, and it can append further records. References into
 * the list therefore do not survive a check, while indexes do.
 */
#include "engine/context/measure_statement.h"

#include <algorithm>
#include <cstring>

#include "catalog/analysis_kinds.h"
#include "circuit/file/performance_functions.h"
#include "core/profile/profile_names.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/dot_keywords.h"
#include "engine/spice/spice_fields.h"
#include "engine/spice/text_place.h"
#include "expr/analysis_type.h"

namespace orvx {
namespace {

constexpr int kAlreadyReported = 15055;
constexpr int kNoAnalysisType = -1;
constexpr int kMsgBuiltinName = 10889;
constexpr int kMsgNameInUse = 10936;
constexpr int kMsgUnknownItem = 11021;
constexpr int kMsgWindowInParam = 11022;
constexpr int kMsgUnknownKind = 11024;
constexpr int kMsgTwiceOnSide = 11025;
constexpr int kMsgSecondCrossing = 11026;
constexpr int kMsgTwice = 11027;
constexpr int kMsgMissing = 11028;
constexpr int kMsgFindCrossingTwice = 11029;
constexpr int kMsgAtAfterCrossing = 11030;
constexpr int kMsgWithAt = 11031;
constexpr int kMsgFindTdTwice = 11032;
constexpr int kMsgFindAndDerivative = 11033;
constexpr int kMsgFindAfterWhen = 11034;

// Both hooks are shared by the whole process and may be null: without a compiler the text check
// passes everything, and without a namer references are displayed as written.
MeasureTextCompiler g_compiler = nullptr;
WaveformReferenceNamer g_waveformNamer = nullptr;

bool Is(const std::string& word, const char* keyword) { return str_equal_nocase(word, keyword); }

// A name refused: the editor is shown where, unless messages are held back.
void NoteErrorPlace(CThread& context, const SourcePos& place) {
  if (!Services::ReportHost().QuietCounter(0)) SetErrorPlace(context, place);
}

// The field as stored: trimmed, and a single-quoted text put in braces.
std::string StoreField(std::string_view field) {
  // The size test keeps a lone quote, which is both first and last character, from being taken for
  // a quoted text. For example 'a+b' is stored as {a+b}, the same length, and text already in
  // braces stays as it is.
  std::string text(str_trim_blanks(field));
  if (text.size() > 1 && text.front() == '\'' && text.back() == '\'') {
    text.front() = '{';
    text.back() = '}';
  }
  return text;
}

// Reads the statement's items from a cursor into the text.
class ItemReader {
 public:
  // The reader keeps a bare pointer into the caller's string, so that string must outlive it and
  // stay unmodified while items are read.
  ItemReader(CThread& context, const char* start) : context_(context), cursor_(start) {}

  const char* cursor() const { return cursor_; }
  void SetCursor(const char* cursor) { cursor_ = cursor; }
  // Asking moves the cursor past blanks and comments, so a cursor taken right after a false answer
  // points at the first character of the next item. The error messages rely on this to quote the
  // item.
  bool AtEnd() {
    SkipBlanksAndComments(&cursor_, 1);
    return *cursor_ == 0;
  }
  std::string Word() {
    std::string out;
    ReadIdentifier(out, cursor_, true);
    return out;
  }
  // A keyword: a word, or a braced or single-quoted text taken whole.
  std::string Keyword() {
    // A field cannot be longer than what is left of the statement, so the buffer is sized from the
    // remaining text.
    std::vector<char> buffer(std::strlen(cursor_) + 3);
    ReadValueField(buffer.data(), buffer.size(), cursor_, true);
    return buffer.data();
  }
  // An expression field (it runs on across operators).
  std::string Expression(int extraFlags = 0) {
    SkipBlanksAndComments(&cursor_, 1);
    const int flags = kFieldExpression | kFieldComments | kFieldAnyCall | extraFlags;
    // The first call has no buffer and only measures the field; the second copies it. Both must
    // get the same cursor and flags, or the length used for the buffer and for moving the cursor
    // would not match the text copied.
    int length = GetNextField(&context_, cursor_, context_.readerSection, nullptr, 0, flags);
    std::vector<char> out(static_cast<std::size_t>(length) + 2);
    GetNextField(&context_, cursor_, context_.readerSection, out.data(), static_cast<int>(out.size()), flags);
    cursor_ += length;
    return StoreField(out.data());
  }
  // A value: an optional '=' and an expression field.
  std::string Value() {
    SkipBlanksAndComments(&cursor_, 1);
    if (*cursor_ == '=') {
      ++cursor_;
      SkipBlanksAndComments(&cursor_, 1);
    }
    return Expression();
  }

 private:
  CThread& context_;
  const char* cursor_;
};

// The result code tells the caller that a message is already out. It lets a parser report and
// leave in one return, or keep the code and go on to further checks.
int Fail(CThread& context, MeasureStatement& m, int message, std::initializer_list<ReportArg> values = {}) {
  ReportMeasureError(&context, 0, &m, message, values);
  return kAlreadyReported;
}

int ParseFunction(CThread& context, MeasureStatement& m, ItemReader& in) {
  // PARAM alone may have an equals sign before its expression, so "PARAM = 'a/b'" and "PARAM
  // 'a/b'" both store {a/b}. A copy of the cursor is moved first and then handed back to the
  // reader.
  if (m.function == kMeasureParam) {
    const char* p = in.cursor();
    SkipBlanksAndComments(&p, 1);
    if (*p == '=') {
      ++p;
      SkipBlanksAndComments(&p, 1);
    }
    in.SetCursor(p);
  }
  m.expression = in.Expression();
  bool window = false;
  while (!in.AtEnd()) {
    const char* itemStart = in.cursor();
    std::string word = in.Keyword();
    if (Is(word, "FROM") || Is(word, "TO")) {
      std::string& target = Is(word, "FROM") ? m.from : m.to;
      // A repeated item is recognised by the text already stored, so FROM and TO can come in
      // either order but each is stored once.
      if (!target.empty()) return Fail(context, m, kMsgTwice, {str_upper_copy(word).c_str()});
      target = in.Value();
      window = true;
      continue;
    }
    return Fail(context, m, kMsgUnknownItem, {itemStart});
  }
  // Tested after the loop, so an unknown or repeated item is reported in preference to the window.
  if (m.function == kMeasureParam && window) return Fail(context, m, kMsgWindowInParam);
  return 0;
}

int ParseTrigTarg(CThread& context, MeasureStatement& m, ItemReader& in) {
  // Every item belongs to the side named last. In "TRIG v(1) VAL=0.5 RISE=1 TARG v(2) VAL=0.5
  // FALL=2", v(1), 0.5 and the first rise go to side 0, then TARG switches and v(2), 0.5 and the
  // second fall go to side 1. The sides may come in either order.
  int side = 0;
  while (!in.AtEnd()) {
    const char* itemStart = in.cursor();
    std::string word = in.Keyword();
    if (Is(word, "TRIG") || Is(word, "TARG")) {
      side = Is(word, "TARG") ? 1 : 0;
      std::int32_t& given = side ? m.targetGiven : m.triggerGiven;
      if (given) return Fail(context, m, kMsgTwice, {side ? "TARG" : "TRIG"});
      given = 1;
      m.sideExpression[side] = in.Expression();
    } else if (Is(word, "AT")) {
      // AT, CROSS, RISE and FALL share one field per side, so a side takes just one of them,
      // whichever comes first.
      if (m.crossing[side] != kCrossNone) return Fail(context, m, kMsgSecondCrossing, {"AT"});
      m.crossing[side] = kCrossAt;
      m.at[side] = in.Value();
    } else if (Is(word, "VAL") || Is(word, "TD")) {
      std::string& target = Is(word, "VAL") ? m.val[side] : m.td[side];
      if (!target.empty()) return Fail(context, m, kMsgTwiceOnSide, {Is(word, "VAL") ? "VAL" : "TD"});
      target = in.Value();
    } else if (Is(word, "CROSS") || Is(word, "RISE") || Is(word, "FALL")) {
      if (m.crossing[side] != kCrossNone)
        return Fail(context, m, kMsgSecondCrossing, {str_upper_copy(word).c_str()});
      m.crossing[side] = Is(word, "CROSS") ? kCrossCross : Is(word, "RISE") ? kCrossRise : kCrossFall;
      m.count[side] = in.Value();
    } else {
      return Fail(context, m, kMsgUnknownItem, {itemStart});
    }
  }
  // Unlike the item loop, these checks do not stop at the first failure: one statement can bring
  // several messages for both sides, and the result keeps the code.
  int result = 0;
  for (int s = 0; s < 2; ++s) {
    const char* sideName = s ? "TARG" : "TRIG";
    if (!m.val[s].empty() && m.crossing[s] == kCrossAt)
      result = Fail(context, m, kMsgWithAt, {"VAL", sideName});
    // A side that was not named has nothing to be complete about, and a side fixed by AT needs no
    // level, count or expression. Both skip the remaining checks.
    if (!(s ? m.targetGiven : m.triggerGiven) || m.crossing[s] == kCrossAt) continue;
    if (m.crossing[s] == kCrossNone)
      result = Fail(context, m, kMsgMissing, {"CROSS,RISE,FALL or AT", sideName});
    if (m.val[s].empty()) result = Fail(context, m, kMsgMissing, {"VAL", sideName});
    if (m.sideExpression[s].empty()) result = Fail(context, m, kMsgMissing, {"Expr", sideName});
  }
  return result;
}

int ParseFindWhen(CThread& context, MeasureStatement& m, ItemReader& in) {
  // The flags record that an item was seen even if its text came out empty. A failure ends the
  // loop, while an unknown item only sets its flag so that later items are still read.
  bool when = false, findGiven = false, derivativeGiven = false, tdGiven = false, unknown = false;
  int failure = 0;
  while (!failure && !in.AtEnd()) {
    std::string word = in.Keyword();
    if (Is(word, "FIND")) {
      if (when)
        failure = Fail(context, m, kMsgFindAfterWhen);
      else if (derivativeGiven)
        failure = Fail(context, m, kMsgFindAndDerivative);
      else if (findGiven)
        failure = Fail(context, m, kMsgTwice, {"FIND"});
      else {
        findGiven = true;
        m.find = in.Expression();
      }
    } else if (Is(word, "DERIVATIVE") || Is(word, "DERIV")) {
      if (findGiven)
        failure = Fail(context, m, kMsgFindAndDerivative);
      else if (derivativeGiven)
        failure = Fail(context, m, kMsgTwice, {"DERIVATIVE"});
      else {
        derivativeGiven = true;
        m.derivative = in.Expression();
      }
    } else if (Is(word, "WHEN")) {
      // The two breaks leave the loop before the cursor moves on; the failure is then returned
      // below, after the default crossing is filled in.
      if (when) {
        failure = Fail(context, m, kMsgTwice, {"WHEN"});
        break;
      }
      when = true;
      // The extra flag makes the field stop at the equals sign. For "WHEN v(out)=2.5" the left
      // side becomes v(out), the sign is checked and stepped over, and the right side becomes 2.5.
      // Without the flag the sign could not be used to split the condition.
      m.whenLeft = in.Expression(kFieldEqualsEnds);
      const char* p = in.cursor();
      SkipBlanksAndComments(&p, 1);
      if (*p != '=') {
        failure = Fail(context, m, kMsgMissing, {"=", "WHEN"});
        break;
      }
      in.SetCursor(p + 1);
      m.whenRight = in.Expression();
    } else if (Is(word, "TD")) {
      if (tdGiven)
        failure = Fail(context, m, kMsgFindTdTwice, {"TD"});
      else {
        tdGiven = true;
        m.findTd = in.Value();
      }
    } else if (Is(word, "CROSS") || Is(word, "RISE") || Is(word, "FALL")) {
      // This also refuses a crossing after AT, since AT is stored in the same field; the AT branch
      // below refuses the opposite order with its own message.
      if (m.findCrossing != kCrossNone)
        failure = Fail(context, m, kMsgFindCrossingTwice);
      else {
        m.findCrossing = Is(word, "CROSS") ? kCrossCross : Is(word, "RISE") ? kCrossRise : kCrossFall;
        m.findCount = in.Value();
      }
    } else if (Is(word, "AT")) {
      if (m.findCrossing != kCrossNone)
        failure = Fail(context, m, kMsgAtAfterCrossing);
      else {
        m.findCrossing = kCrossAt;
        m.findAt = in.Value();
      }
    } else {
      // Reported, and reading goes on with the next item. What is no word
      // at all (an "=" or a bracket) is passed over a character at a time,
      // or the reading would stand still.
      Fail(context, m, kMsgUnknownItem, {in.cursor()});
      unknown = true;
      if (word.empty()) {
        const char* p = in.cursor();
        SkipBlanksAndComments(&p, 1);
        if (*p) in.SetCursor(p + 1);
      }
    }
  }
  // With no crossing item the first crossing in either direction is meant. This has to come after
  // the loop, because a value set earlier would make a given CROSS, RISE, FALL or AT look like a
  // second one.
  if (m.findCrossing == kCrossNone) {
    m.findCrossing = kCrossCross;
    m.findCount = "1";
  }
  if (failure) return failure;
  if (unknown) return kAlreadyReported;
  // AT fixes the position, so a condition or a delay beside it is refused. These combinations can
  // only be judged once all items are read, as they may come in different orders.
  if (m.findCrossing == kCrossAt && when) return Fail(context, m, kMsgWithAt, {"WHEN"});
  if (m.findCrossing == kCrossAt && tdGiven) return Fail(context, m, kMsgWithAt, {"TD"});
  // The default crossing leads here too: "FIND v(1)" alone now holds CROSS 1 but has no condition
  // to cross, so it is refused.
  if (m.findCrossing != kCrossAt && !when)
    return Fail(context, m, kMsgMissing, {"WHEN or AT", findGiven ? "FIND" : "DERIVATIVE"});
  m.rightVaries = 0;
  if (!m.whenRight.empty()) {
    // A right side that is a plain number (after the scope's definitions)
    // is a constant level.
    char* end = nullptr;
    std::strtod(m.whenRight.c_str(), &end);
    // The number must use up the whole stored text. "2.5" gives 0, while "2.5k" stops at the k and
    // "{2.5}" at the brace, so both are treated as varying.
    m.rightVaries = !(end && *end == 0);
  }
  return 0;
}

}  // namespace

// Each slot is a shared pointer, so clearing gives up this record's hold, and a compiled text
// lives on only where something else still shares it.
void MeasureStatement::FreeRunData() {
  results.clear();
  failures.clear();
  // The compiled texts point into the circuit the run was generated for.
  for (MeasureSlots* slots : {&expressionSlots, &sideSlots[0], &sideSlots[1], &valSlots[0], &valSlots[1],
                              &findSlots, &derivativeSlots, &whenRightSlots})
    slots->clear();
}

std::string MeasureStatement::DisplayName() const {
  std::string out = name;
  // Both conditions must hold, so of a block's records only its result shows arguments. A record
  // GAIN with arguments 1 and 2 is shown as GAIN(1,2). They are added before the search below, so
  // references inside arguments are named as well.
  if (hasArguments && instanceResult >= 0) {
    out += "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      if (i) out += ",";
      out += arguments[i];
    }
    out += ")";
  }
  // Each waveform reference, first to last, by the text of its curve.
  static constexpr const char* kReferences[] = {"'IMPORT[", "'WAVEFORMY[", "'WAVEFORMX[",
                                                "'CURVEX[", "'CURVEY[",    "'BUFFER["};
  for (std::size_t from = 0; from < out.size();) {
    std::size_t start = std::string::npos;
    // The reference starting earliest wins, whatever its kind. A failed search gives npos, the
    // largest value, so it never beats a hit.
    for (const char* r : kReferences) start = std::min(start, out.find(r, from));
    if (start == std::string::npos) break;
    std::size_t end = out.find('\'', start + 1);
    // The reference includes its closing quote; if that is missing it runs to the end of the name.
    end = end == std::string::npos ? out.size() : end + 1;
    const std::string named =
        g_waveformNamer ? g_waveformNamer(out.substr(start, end - start)) : std::string();
    // A reference nobody can name stays as written, and the search must step past it or it would
    // find the same one for ever.
    if (named.empty()) {
      from = end;
      continue;
    }
    out = out.substr(0, start) + named + out.substr(end);
    // Continuing after the inserted name keeps a curve name that itself contains a reference from
    // being replaced again, which might never end.
    from = start + named.size();
  }
  return out;
}

// The old hook is returned so that a caller can put it back when it is done; null is a valid
// value.
WaveformReferenceNamer SetWaveformReferenceNamer(WaveformReferenceNamer namer) {
  const WaveformReferenceNamer old = g_waveformNamer;
  g_waveformNamer = namer;
  return old;
}

MeasureLists& MeasuresOf(CG2DDoc& plot) { return plot.measures; }

// A plot document of a kind below transient does not decide the analysis; the expressions' current
// type does, just as when there is no document.
int MeasureAnalysisType(const CThread& context) {
  if (context.runPlotDocument && context.runPlotDocument->analysisKind >= kAnalysisTransient)
    return context.runPlotDocument->analysisKind;
  return CurrentAnalysisType();
}

MeasureTextCompiler SetMeasureTextCompiler(MeasureTextCompiler compiler) {
  const MeasureTextCompiler old = g_compiler;
  g_compiler = compiler;
  return old;
}

int ParseMeasure(CThread& context, const std::string& text, const SourcePos& place, int curve, int curveRow,
                 int silent, int instance, int block, int* outIndex, std::string* outName) {
  // Set first because several paths below return 0 without making a record. A caller must look at
  // the index, not the result code, to learn whether there is one.
  if (outIndex) *outIndex = -1;
  if (context.contextIndex != 0 || !context.runPlotDocument) return 0;
  MeasureLists& lists = MeasuresOf(*context.runPlotDocument);
  const bool runActive = GenerationServices().AnalysisRunActive(context);
  if (runActive && !context.measureFormulaFlag && place.macroInstance == 1) return 0;
  std::size_t keyword = MatchDotKeyword(text, kDotMeasure);
  if (!keyword) return 0;

  // Items are read from a copy in which line ends of this kind of place become blanks; the record
  // keeps the text as it was given. The copy is declared before the reader and so outlives it.
  std::string copy = text;
  if (place.placeKind == 1)
    for (std::size_t at; (at = copy.find("\r\n")) != std::string::npos;) copy.replace(at, 2, " ");
  ItemReader in(context, copy.c_str() + keyword);
  std::string first = in.Word();
  int analysis = kMeasureAnyAnalysis;
  std::string name = first;
  // The first word is either an analysis or already the name. "TRAN delay TRIG ..." gives analysis
  // 0 and name delay; "delay TRIG ..." leaves the analysis open and takes delay itself.
  if (Is(first, "Tran")) {
    analysis = 0;
  } else if (int named = AnalysisFromKeyword(first.c_str()); named >= 0) {
    analysis = named;
  }
  if (analysis != kMeasureAnyAnalysis) name = in.Word();
  // A call that only wants the name ends here, before any name check, message or change to the
  // lists.
  if (outName) {
    *outName = name;
    return 0;
  }
  // Remembered because reading the kind word moves the cursor, while TRIG, FIND and the like are
  // also the first item of their statements and must be read again.
  const char* kindStart = in.cursor();
  std::string kindWord = in.Keyword();

  const int scope = place.macroInstance;
  // During a run the records already exist, so reading a statement again only refreshes where it
  // stands: the first record of that scoped name gets the new place and curve row. No match is not
  // an error.
  if (runActive && !context.measureFormulaFlag) {
    std::string scoped = MakeScopedName(&context, str_upper_copy(name), scope, true);
    for (MeasureStatement& m : lists.statements) {
      if (!str_equal_nocase(m.name, scoped)) continue;
      m.place = place;
      m.curve = curve;
      m.curveRow = curveRow;
      break;
    }
    return 0;
  }
  const int current = MeasureAnalysisType(context);
  // A statement for another analysis is dropped without a message: one naming AC makes no record
  // in a transient run. With no analysis known yet, all are accepted.
  if (analysis != kMeasureAnyAnalysis && current != kNoAnalysisType && analysis != current) return 0;

  // The name must clash neither with a definition of its scope nor with a performance function or
  // another measurement. The instance goes along as key, so two instances of one block may hold
  // the same names. A statement without a name skips these tests.
  if (!name.empty()) {
    std::string upper = str_upper_copy(name);
    std::string scoped = MakeScopedName(&context, upper, scope);
    if (context.definitions && FindGlobalDefinition(*context.definitions, scoped)) {
      NoteErrorPlace(context, place);
      ReportMessage(&context, 0, "EW", kMsgNameInUse, &place, DotKeywordName(kDotMeasure));
      return kAlreadyReported;
    }
    if (CheckMeasureName(context, upper, place, instance)) return kAlreadyReported;
  }

  // The record is appended before its items are read, so messages can refer to it; it stays in the
  // list, with its index handed out, even if reading then fails. The reference below holds only
  // while nothing else is appended.
  lists.statements.emplace_back();
  const int index = static_cast<int>(lists.statements.size()) - 1;
  if (outIndex) *outIndex = index;
  MeasureStatement& m = lists.statements.back();
  m.analysis = analysis;
  m.text = text;
  m.instance = instance;
  m.block = block;
  m.curve = curve;
  m.curveRow = curveRow;
  m.name = MakeScopedName(&context, name, scope, true);
  m.kindWord = kindWord;
  m.place = place;
  m.silent = silent;
  // Copied now because the flag belongs to the context and may have changed by the time the record
  // is looked at.
  m.formulaMark = context.measureFormulaFlag;

  static const std::pair<const char*, int> kFunctions[] = {
      {"PARAM", kMeasureParam}, {"AVG", kMeasureAvg}, {"MIN", kMeasureMin},     {"MAX", kMeasureMax},
      {"PP", kMeasurePP},       {"RMS", kMeasureRms}, {"INTEG", kMeasureInteg}, {"INTEGRAL", kMeasureInteg}};
  // INTEG and INTEGRAL lead to the same function. The words are all different, so at most one
  // matches and the loop needs no early exit.
  for (const auto& [word, function] : kFunctions) {
    if (Is(kindWord, word)) {
      m.kind = kMeasureFunction;
      m.function = function;
    }
  }
  if (Is(kindWord, "TRIG") || Is(kindWord, "TARG")) m.kind = kMeasureTrigTarg;
  if (Is(kindWord, "DERIVATIVE") || Is(kindWord, "DERIV") || Is(kindWord, "FIND") || Is(kindWord, "WHEN"))
    m.kind = kMeasureFindWhen;
  if (m.kind == kMeasureUnset) {
    // Silent holds back this message but not the failure code.
    if (!silent) ReportMeasureError(&context, 0, &m, kMsgUnknownKind, {kindWord.c_str()});
    return kAlreadyReported;
  }
  // The item readers start at the kind word for trigger-target and
  // find-when statements.
  if (m.kind == kMeasureFunction) return ParseFunction(context, m, in);
  in.SetCursor(kindStart);
  return m.kind == kMeasureTrigTarg ? ParseTrigTarg(context, m, in) : ParseFindWhen(context, m, in);
}

int StoreMeasureText(CThread& context, const std::string& text, const SourcePos& place) {
  if (!context.runPlotDocument) return 0;
  MeasureText kept;
  kept.text = text;
  kept.place = place;
  // Only the name is read here. It stays empty if the parser returns before reaching it, for
  // instance in a context other than 0, and the text is kept all the same.
  ParseMeasure(context, text, place, -1, -1, 0, 0, -1, nullptr, &kept.name);
  MeasuresOf(*context.runPlotDocument).texts.push_back(std::move(kept));
  return 0;
}

int ParseStoredMeasures(CThread& context) {
  if (!context.runPlotDocument) return 0;
  MeasureLists& lists = MeasuresOf(*context.runPlotDocument);
  // Parsing may add kept lines: walk by index.
  for (std::size_t i = 0; i < lists.texts.size(); ++i) {
    // Global statements are left as texts, to be found by name through FindStoredMeasureText.
    if (lists.texts[i].place.macroInstance == 0) continue;
    // A copy, because a text added during parsing can move the list and would leave a reference
    // dangling.
    const MeasureText kept = lists.texts[i];
    if (int rc = ParseMeasure(context, kept.text, kept.place, -1, -1, 0, 0, -1, nullptr)) return rc;
  }
  // Checking waits until all the scoped statements have their records. The size is read anew on
  // each pass, so records added by a check are checked in turn.
  for (std::size_t i = 0; i < lists.statements.size(); ++i)
    if (int rc = CheckMeasureTexts(context, static_cast<int>(i))) return rc;
  return 0;
}

// The key has two meanings: without an argument count it is an instance number, and with one it is
// a block index. Names are compared in scoped form and without regard to case.
int FindMeasure(CThread& context, const std::string& name, int scope, int key, int argumentCount,
                const std::vector<std::string>* arguments) {
  if (!context.runPlotDocument) return -1;
  const std::string scoped = MakeScopedName(&context, name, scope, true);
  const MeasureLists& lists = MeasuresOf(*context.runPlotDocument);
  // If the key is no valid block index there is no shape, and the match then goes without a
  // minimum count or defaults.
  const MeasureBlock* shape = argumentCount >= 0 && key >= 0 && key < static_cast<int>(lists.blocks.size())
                                  ? &lists.blocks[key]
                                  : nullptr;
  for (std::size_t i = 0; i < lists.statements.size(); ++i) {
    const MeasureStatement& m = lists.statements[i];
    if (!str_equal_nocase(m.name, scoped)) continue;
    if (argumentCount < 0) {
      if (m.instance == key) return static_cast<int>(i);
      continue;
    }
    if (m.block != key || !m.hasArguments) continue;
    const int minimum = shape ? shape->minimumArguments : 0;
    if (argumentCount < minimum || argumentCount > static_cast<int>(m.arguments.size())) continue;
    bool fits = true;
    // Given arguments must equal the record's texts; left-out ones must equal the block's
    // defaults. With a default of 5 for the second parameter and a minimum of 1, a call with just
    // 3 finds the record (3,5) but not (3,7). The comparison is of text, so 1k and 1000 are
    // different arguments.
    for (std::size_t a = 0; a < m.arguments.size() && fits; ++a) {
      if (static_cast<int>(a) < argumentCount) {
        fits = arguments && a < arguments->size() && str_equal_nocase(m.arguments[a], (*arguments)[a]);
      } else {
        const std::string def = shape && a < shape->defaults.size() ? shape->defaults[a] : std::string();
        // A left-out parameter with no known default fits whatever value the record has.
        fits = def.empty() || str_equal_nocase(m.arguments[a], def);
      }
    }
    if (fits) return static_cast<int>(i);
  }
  return -1;
}

// The plain name is enough, because only global statements are considered; ParseStoredMeasures
// handles the others.
int FindStoredMeasureText(CThread& context, const std::string& name) {
  if (!context.runPlotDocument) return -1;
  const MeasureLists& lists = MeasuresOf(*context.runPlotDocument);
  for (std::size_t i = 0; i < lists.texts.size(); ++i)
    if (lists.texts[i].place.macroInstance == 0 && str_equal_nocase(lists.texts[i].name, name))
      return static_cast<int>(i);
  return -1;
}

int CheckMeasureName(CThread& context, const std::string& name, const SourcePos& place, int key) {
  if (PerformanceFunctionRowIndex(name) >= 0) {
    NoteErrorPlace(context, place);
    ReportMessage(&context, 0, "EW", kMsgBuiltinName, &place, name.c_str());
    return kAlreadyReported;
  }
  // The search is by instance key, without arguments, so only a record of the same scope and
  // instance counts as a clash.
  if (FindMeasure(context, name, place.macroInstance, key) >= 0) {
    NoteErrorPlace(context, place);
    ReportMessage(&context, 0, "EW", kMsgNameInUse, &place, DotKeywordName(kDotMeasure));
    return kAlreadyReported;
  }
  return 0;
}

int CheckMeasureTexts(CThread& context, int index) {
  if (!context.runPlotDocument || !g_compiler) return 0;
  MeasureLists& lists = MeasuresOf(*context.runPlotDocument);
  if (index < 0 || index >= static_cast<int>(lists.statements.size())) return 0;
  // Compiling a text can call a block and so add statements to the list,
  // which moves them: the texts are copied first and the statement is taken
  // afresh for every compile.
  struct Text {
    std::string text;
    bool isCount;
  };
  std::vector<Text> texts;
  SourcePos place;
  {
    const MeasureStatement& m = lists.statements[static_cast<std::size_t>(index)];
    place = m.place;
    // Texts of all kinds of statement are gathered alike; those the statement does not use are
    // empty and skipped below. Counts are marked because they alone may hold a word instead of an
    // expression.
    for (const std::string* t : {&m.expression, &m.from, &m.to}) texts.push_back({*t, false});
    for (int s = 0; s < 2; ++s) {
      for (const std::string* t : {&m.sideExpression[s], &m.val[s], &m.td[s], &m.at[s]})
        texts.push_back({*t, false});
      texts.push_back({m.count[s], true});
    }
    for (const std::string* t : {&m.find, &m.derivative, &m.whenLeft, &m.whenRight, &m.findTd, &m.findAt})
      texts.push_back({*t, false});
    texts.push_back({m.findCount, true});
  }
  for (const Text& t : texts) {
    if (t.text.empty()) continue;
    if (t.isCount) {
      // LAST is a keyword and would not compile as an expression, so it is looked for after
      // definitions are replaced: a count given as a parameter that stands for LAST is passed over
      // too. If the replacement fails, the text is tested as written.
      std::string expanded = t.text;
      if (context.definitions) {
        std::string out;
        if (context.definitions->Substitute(out, place.macroInstance, t.text, 1, 0, 0, &place, -1) == 0)
          expanded = out;
      }
      std::size_t b = expanded.find_first_not_of(' ');
      std::size_t e = expanded.find_last_not_of(' ');
      if (b != std::string::npos && str_equal_nocase(expanded.substr(b, e - b + 1), "LAST")) continue;
    }
    // The compiler gets the text as stored, not the expanded one, which serves only the test for
    // LAST. The first failure ends the check.
    if (int rc = g_compiler(context, lists.statements[static_cast<std::size_t>(index)], t.text)) return rc;
  }
  return 0;
}

}  // namespace orvx
