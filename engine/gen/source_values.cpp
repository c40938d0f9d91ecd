/*
 * Turns the value text of an independent source into numbers in its record, or splits it into the
 * texts and positions of its fields. ParseSourceValue sets up a SourceValueReader, whose Read loop
 * draws fields from a FieldReader and hands them to the tolerance, DC, AC or function readers. The
 * last value read is remembered between fields, so that a tolerance or an AC phase finds its
 * owner. Piece-wise linear lists go through a second FieldReader with other separator rules, over
 * the list or a point file. After an evaluation without error, Finish completes the record.
 */
#include "engine/gen/source_values.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/folders/folders.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/expansion.h"
#include "engine/gen/stepped_values.h"
#include "engine/run/source_value_text.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/spice_tables.h"

namespace orvx {
namespace {

constexpr int kMsgMissingValue = 11901;
constexpr int kMsgToleranceFirst = 11852;
constexpr const char* kValuePlaceholder = "<value>";

// One sink serves the whole process, not one per context. It is built on first use and stays
// empty, hence skipped, until SetToleranceListSink fills it.
std::function<void(CThread&, const ToleranceListEntry&)>& ToleranceSink() {
  static std::function<void(CThread&, const ToleranceListEntry&)> sink;
  return sink;
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One field of a value text: [start, end).
struct Field {
  // A start of npos means that no field was left.
  std::size_t start = std::string::npos;
  std::size_t end = std::string::npos;
  bool Empty() const { return start == std::string::npos; }
};

// End of the bracket group that opens at text[at], or the text's end when
// it never closes.
std::size_t GroupEnd(const std::string& text, std::size_t at, char open, char close) {
  // The text at the given position must be the opening bracket. In "{a{b}c}d" the depth goes 1, 2,
  // 1, 0 and the result is 7, one past the last brace.
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (text[i] == open) ++depth;
    if (text[i] == close && --depth == 0) return i + 1;
  }
  return text.size();
}

// The fields of a value text. Blanks, commas, "=" and ";" comments separate
// fields; a group in braces or quotes is one field. In the top mode
// parentheses separate too; in point mode (a piece-wise linear list whose
// point brackets are already blanked) a bracket group, or a name directly
// followed by one, belongs to its field.
class FieldReader {
 public:
  FieldReader(const std::string& text, bool points) : text_(text), points_(points) {}

  // Skipping separators first guarantees that a field begins with a character that is none, so a
  // returned field is not empty and the position moves on. Running out of text gives an empty
  // Field, which ends the callers' loops.
  Field Next() {
    SkipSeparators();
    Field field;
    if (pos_ >= text_.size()) return field;
    field.start = pos_;
    const char first = text_[pos_];
    // A group that opens a field also ends it: "{a}b" is two fields, whereas "x{a}b" is one.
    if (first == '{') {
      pos_ = GroupEnd(text_, pos_, '{', '}');
    } else if (first == '"' || first == '\'') {
      // Only the same quote character closes the field; without one the field runs to the end of
      // the text.
      const std::size_t close = text_.find(first, pos_ + 1);
      pos_ = close == std::string::npos ? text_.size() : close + 1;
    } else if (points_ && first == '(') {
      pos_ = GroupEnd(text_, pos_, '(', ')');
    } else {
      while (pos_ < text_.size() && !IsSeparator(text_[pos_])) {
        // Groups inside a field are jumped over whole, so the comma in "x{b, c}" does not split
        // it. In point mode the same holds for "f(1,2)", while in top mode "SIN(0 1)" falls apart
        // into SIN, 0 and 1.
        if (text_[pos_] == '{') {
          pos_ = GroupEnd(text_, pos_, '{', '}');
        } else if (points_ && text_[pos_] == '(') {
          pos_ = GroupEnd(text_, pos_, '(', ')');
        } else {
          ++pos_;
        }
      }
    }
    field.end = pos_;
    return field;
  }
  // Looks ahead without consuming. ReadParameters relies on this to leave AC and DC for the main
  // loop.
  Field Peek() {
    const std::size_t saved = pos_;
    Field field = Next();
    pos_ = saved;
    return field;
  }
  std::string_view Text(const Field& field) const {
    return field.Empty() ? std::string_view()
                         : std::string_view(text_).substr(field.start, field.end - field.start);
  }
  // The rest after blanks and comments.
  std::size_t RestStart() {
    // Brackets are not skipped here, unlike in Next. After the keyword of "PWL(0 0 1 1)" the rest
    // is therefore "(0 0 1 1)" with its opening bracket.
    SkipBlanks();
    return pos_;
  }
  const std::string& Whole() const { return text_; }

 private:
  bool IsSeparator(char c) const {
    return IsBlankChar(c) || c == ',' || c == '=' || c == ';' || (!points_ && (c == '(' || c == ')'));
  }
  void SkipComment() {
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  }
  void SkipBlanks() {
    while (pos_ < text_.size()) {
      if (text_[pos_] == ';')
        SkipComment();
      else if (IsBlankChar(text_[pos_]))
        ++pos_;
      else
        break;
    }
  }
  void SkipSeparators() {
    while (pos_ < text_.size()) {
      // The comment test has to come first: ";" counts as a separator too, and stepping over just
      // that character would read the comment's words as fields.
      if (text_[pos_] == ';')
        SkipComment();
      else if (IsSeparator(text_[pos_]))
        ++pos_;
      else
        break;
    }
  }

  // Held by reference, so the text must outlive the reader and stay unchanged while fields or
  // views of it are in use.
  const std::string& text_;
  bool points_;
  std::size_t pos_ = 0;
};

// The text of a value field to evaluate: the inside of an outer brace pair.
// The expression of a value field: without its braces, or without the
// parentheses the definitions pass puts around a braced expression it keeps
// for the run (both enclose the whole text).
std::string ValueExpression(std::string_view field) {
  // Matching first and last characters are not enough. "(a)+(b)" starts and ends with brackets,
  // but its first group closes at 3 of 7, so it is kept whole; "{2*x}" becomes "2*x". One pair at
  // most is removed.
  const std::string text(field);
  auto encloses = [&text](char open, char close) {
    return text.front() == open && text.back() == close && GroupEnd(text, 0, open, close) == text.size();
  };
  if (field.size() >= 2 && (encloses('{', '}') || encloses('(', ')')))
    field = field.substr(1, field.size() - 2);
  return std::string(field);
}

// Success is judged by the evaluator's message, not by the number. On failure the caller's value
// is left untouched, and a blank expression such as "{ }" counts as missing. The error argument
// may be null.
bool EvaluateField(CThread& context, std::string_view field, double* value, std::string* error) {
  const std::string expression = ValueExpression(field);
  if (str_trim_blanks(expression).empty()) {
    if (error) *error = "Missing value";
    return false;
  }
  std::string message;
  const double result = EvaluateTextWithResult(expression.c_str(), &message, &context, 0);
  if (!message.empty()) {
    if (error) *error = message;
    return false;
  }
  *value = result;
  return true;
}

// A braced field counts as a value even when it cannot be evaluated. Its error then comes from the
// evaluation with the evaluator's own words, instead of the field being refused as unexpected.
bool IsValueField(CThread& context, std::string_view field) {
  return !field.empty() && (field.front() == '{' || IsValueText(context, field));
}

bool IsWord(std::string_view field, const char* word) { return str_equal_nocase(field, word); }

// Slot of a field index in the text and span results.
int ResultSlot(int field) { return field >= kSourceFieldDc ? field - kSourceFieldDc : field + 3; }

// The negated comparison also catches a NaN, which yields the smallest integer. Large counts are
// clamped, as converting them directly would be undefined: 1e12 gives 2147483647, while 2.9 gives
// 2.
std::int32_t CountAsInteger(double count) {
  if (!(count > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (count >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(count);
}

// The reading of one value text.
class SourceValueReader {
 public:
  SourceValueReader(CThread& context, CIndependentSourceRecord* record, SourceFieldSpans* spans,
                    std::string text, bool report, SourceFieldTexts* texts, DrawingItem* part,
                    const char* contextText, int startOffset)
      : context_(context),
        record_(record),
        spans_(spans),
        text_(std::move(text)),
        report_(report),
        texts_(texts),
        part_(part),
        label_(contextText ? contextText : ""),
        offset_(startOffset),
        fields_(text_, false) {
    if (record_) description_ = &record_->description;
  }

  int Read();

 private:
  // Asking for texts or spans switches the reader to splitting: values are still tested to tell
  // them from keywords, but not stored.
  bool Evaluating() const { return !texts_ && !spans_; }
  // Without a record the scratch description takes the writes, so the reading methods need no null
  // test.
  SourceDescription& Description() { return description_ ? *description_ : scratch_; }

  // The message names the point file while one is being read, else the caller's label with the
  // value text, else just the part. The error code is returned even when reporting is off, so a
  // silent caller still sees the failure.
  template <class... A>
  int Fail(int id, A&&... args) {
    if (report_) {
      if (!fileName_.empty())
        ReportMessage(&context_, 0, "NME", part_, "File:", fileName_.c_str(), id, std::forward<A>(args)...);
      else if (!label_.empty())
        ReportMessage(&context_, 0, "NME", part_, label_.c_str(), text_.c_str(), id,
                      std::forward<A>(args)...);
      else
        ReportMessage(&context_, 0, "NE", part_, id, std::forward<A>(args)...);
    }
    return kErrAlreadyReported;
  }
  int FailText(const std::string& error) {
    if (report_) {
      if (!fileName_.empty())
        ReportMessage(&context_, 0, "NMF", part_, "File:", fileName_.c_str(), "#E%s", error.c_str());
      else
        ReportMessage(&context_, 0, "NF", part_, "#E%s", error.c_str());
    }
    return kErrAlreadyReported;
  }

  // Records a field's text and span in the split modes.
  void Note(int field, const Field& where) {
    // Spans are shifted by the start offset to count in the caller's longer text: a field at 4 to
    // 7 with an offset of 10 is noted as 14 to 17.
    const int slot = ResultSlot(field);
    if (texts_) (*texts_)[static_cast<std::size_t>(slot)] = std::string(fields_.Text(where));
    if (spans_) {
      (*spans_)[static_cast<std::size_t>(slot)].start = static_cast<int>(where.start) + offset_;
      (*spans_)[static_cast<std::size_t>(slot)].end = static_cast<int>(where.end) + offset_;
    }
  }
  // Evaluates a value field into *slot (evaluation mode only).
  int Store(const Field& where, double* slot) {
    if (!Evaluating()) return 0;
    std::string error;
    if (!EvaluateField(context_, fields_.Text(where), slot, &error)) return FailText(error);
    return 0;
  }
  // Supplies the value a tolerance refers to, so that value must have been stored before its
  // tolerance is read.
  double FieldValue(int field) {
    SourceDescription& d = Description();
    if (field == kSourceFieldDc) return d.dc;
    if (field == kSourceFieldAcMagnitude) return d.acMagnitude;
    if (field == kSourceFieldAcPhase) return d.acPhase;
    return field >= 0 && field < kSourceParameterSlots ? d.parameters[field] : 0.0;
  }

  int ReadToleranceField(const Field& keyword, bool* consumed);
  int ReadDc(const Field& keyword);
  int ReadAc(const Field& keyword);
  int ReadFunction(const Field& keyword);
  int ReadParameters(int type, std::string_view keyword);
  int ReadPwl(const Field& keyword);
  int ReadPwlFields(FieldReader& reader, bool fromFile);
  int ReadPwlPoint(FieldReader& reader, const Field& time);
  int ReadPwlFile(std::string_view nameField);
  int Finish();

  CThread& context_;
  CIndependentSourceRecord* record_;
  SourceDescription* description_ = nullptr;
  SourceDescription scratch_;
  SourceFieldSpans* spans_;
  // Must stay declared ahead of fields_, which holds a reference to it and is initialised from it.
  std::string text_;
  bool report_;
  SourceFieldTexts* texts_;
  DrawingItem* part_;
  std::string label_;
  int offset_;
  FieldReader fields_;
  // Index of the last value read, or -1 before the first. Tolerances attach to it, and a bare
  // number after an AC magnitude is recognised as the phase by it.
  int previous_ = -1;
  bool dcRead_ = false;
  bool functionRead_ = false;
  // Piece-wise linear reading.
  int repeatLevel_ = 0;
  // Filled only while the points of a file are being read.
  std::string fileName_;
};

// A zero result with consumed still false means the field is no tolerance and the caller goes on
// to its other tests.
int SourceValueReader::ReadToleranceField(const Field& keyword, bool* consumed) {
  *consumed = false;
  const std::string_view word = fields_.Text(keyword);
  ToleranceSpec spec;
  const std::size_t length = ParseToleranceSpec(word, spec, true);
  if (length == 0) return 0;
  *consumed = true;
  if (length < word.size()) return Fail(kMsgUnexpectedField, std::string(word.substr(length)).c_str());
  // A tolerance belongs to the value before it, so one that comes first has nothing to apply to.
  if (previous_ < 0) return Fail(kMsgToleranceFirst, std::string(word).c_str());
  const Field value = fields_.Next();
  if (value.Empty()) return Fail(kMsgMissingValue, kValuePlaceholder, std::string(word).c_str());
  const std::string valueText(fields_.Text(value));
  // When splitting, the tolerance joins its value's entry: "5" followed by "DEV 10%" becomes "5
  // DEV 10%", and the span's end moves to the end of the tolerance while its start stays.
  if (!Evaluating()) {
    const int slot = ResultSlot(previous_);
    if (texts_) (*texts_)[static_cast<std::size_t>(slot)] += " " + std::string(word) + " " + valueText;
    if (spans_) (*spans_)[static_cast<std::size_t>(slot)].end = static_cast<int>(value.end) + offset_;
    return 0;
  }
  ToleranceRecord& tolerance = Description().tolerances[previous_];
  const std::string error = ParseToleranceValue(tolerance, &context_, FieldValue(previous_), valueText, spec);
  if (!error.empty()) {
    if (report_) {
      const std::string number =
          spec.number == kNoToleranceNumber ? std::string() : std::to_string(spec.number);
      ReportMessage(&context_, 0, "NMF", part_, spec.dev ? "Dev #:" : "Lot #:", number.c_str(), "#E%s",
                    error.c_str());
    }
    return kErrAlreadyReported;
  }
  // Only the context with index 0 feeds the list, so other contexts reading the same part add no
  // entries.
  if (ToleranceSink() && context_.contextIndex == 0) {
    ToleranceListEntry entry;
    entry.partName = CopyPartName(part_);
    entry.fieldName = "dc.value";
    entry.kind = 8;
    entry.toleranceText = std::string(word) + "=" + valueText;
    entry.part = part_;
    ToleranceSink()(context_, entry);
  }
  return 0;
}

int SourceValueReader::ReadDc(const Field& keyword) {
  const Field value = fields_.Peek();
  if (value.Empty() || !IsValueField(context_, fields_.Text(value)))
    return Fail(kMsgMissingValue, kValuePlaceholder, std::string(fields_.Text(keyword)).c_str());
  fields_.Next();
  // The flag is shared with bare values in Read, so "2 DC 5" is refused just as "DC 2 DC 5" is.
  if (dcRead_) return Fail(kMsgSecondDcValue);
  dcRead_ = true;
  previous_ = kSourceFieldDc;
  Note(kSourceFieldDc, value);
  Description().dcGiven = 1;
  return Store(value, &Description().dc);
}

int SourceValueReader::ReadAc(const Field& keyword) {
  const Field value = fields_.Peek();
  if (value.Empty() || !IsValueField(context_, fields_.Text(value)))
    return Fail(kMsgMissingValue, kValuePlaceholder, std::string(fields_.Text(keyword)).c_str());
  fields_.Next();
  // This lets Read take a bare number that follows as the phase: "AC 1 90" gives magnitude 1 and
  // phase 90.
  previous_ = kSourceFieldAcMagnitude;
  Note(kSourceFieldAcMagnitude, value);
  if (const int code = Store(value, &Description().acMagnitude)) return code;
  // The small-signal analysis of kind 5 runs without AC stimuli.
  if (context_.analysisKind == kAnalysisStability) Description().acMagnitude = 0;
  return 0;
}

int SourceValueReader::ReadParameters(int type, std::string_view keyword) {
  const int count = SourceFunctionTable()[static_cast<std::size_t>(type)].parameters;
  SourceDescription& d = Description();
  int read = 0;
  while (read < count) {
    const Field next = fields_.Peek();
    if (next.Empty()) break;
    const std::string_view word = fields_.Text(next);
    // AC and DC end the list and are read as fields of their own.
    if (IsWord(word, "AC") || IsWord(word, "DC")) break;
    ToleranceSpec spec;
    // A tolerance between parameters is read on the spot and does not count as one; it applies to
    // the parameter before it.
    if (ParseToleranceSpec(word, spec, true) > 0) {
      fields_.Next();
      bool consumed = false;
      if (const int code = ReadToleranceField(next, &consumed)) return code;
      continue;
    }
    if (!IsValueField(context_, word)) {
      // While evaluating, a word that is no value is an error here. When splitting, the list just
      // ends and the word goes back to the main loop.
      if (Evaluating()) return Fail(kMsgUnexpectedField, std::string(word).c_str());
      break;
    }
    fields_.Next();
    Note(read, next);
    previous_ = read;
    if (const int code = Store(next, &d.parameters[read])) return code;
    ++read;
  }
  d.parameterCount = read;
  // After the last parameter only a tolerance, AC or DC may follow.
  if (read == count) {
    // Without this check the main loop could take a surplus number for the DC value, for instance
    // an eighth one after PULSE, which has seven parameters.
    const Field next = fields_.Peek();
    const std::string_view word = fields_.Text(next);
    ToleranceSpec spec;
    if (!next.Empty() && !IsWord(word, "AC") && !IsWord(word, "DC") &&
        ParseToleranceSpec(word, spec, true) == 0)
      return Fail(kMsgUnexpectedField, std::string(word).c_str());
  }
  // "SIN(0)" is refused, "SIN(0 1)" passes with a parameter count of 2. Noise is exempt and may
  // have fewer than two.
  if (read < 2 && type != kSourceFunctionNoise)
    return Fail(kMsgTooFewParameters, std::string(keyword).c_str());
  return 0;
}

int SourceValueReader::ReadFunction(const Field& keyword) {
  const std::string_view word = fields_.Text(keyword);
  const int type = FindSourceFunction(word);
  // Words that no earlier test in Read recognised arrive here, so this is where unknown keywords
  // are turned down, along with a second function in the same text.
  if (functionRead_ || type < 0) return Fail(kMsgUnexpectedField, std::string(word).c_str());
  functionRead_ = true;
  Description().transientType = type;
  if (type == kSourceFunctionPwl) return ReadPwl(keyword);
  return ReadParameters(type, word);
}

int SourceValueReader::ReadPwl(const Field& keyword) {
  SourceDescription& d = Description();
  d.timeScale = 1.0;
  d.valueScale = 1.0;
  if (texts_ || spans_) {
    Note(0, keyword);
    // Replaces the keyword text just noted in slot 3 by the whole point list. It has to be cut out
    // before the loop below moves the reader to the end.
    if (texts_) (*texts_)[3] = fields_.Whole().substr(fields_.RestStart());
    while (!fields_.Next().Empty()) {
    }
    return 0;
  }
  // Braces become brackets and the brackets around single points blanks.
  std::string rest = fields_.Whole().substr(fields_.RestStart());
  if (const int code = CheckTableText(context_, part_, rest)) return code;
  FieldReader reader(rest, true);
  if (const int code = ReadPwlFields(reader, false)) return code;
  // Tested only after the full list, because a block may be opened in a point file and closed in
  // the list that names it.
  if (repeatLevel_ > 0) return Fail(kMsgRepeatNotEnded);
  // Consumed: nothing of the value text follows the point list.
  while (!fields_.Next().Empty()) {
  }
  return 0;
}

// Words that are no keyword are taken as the time of a point. FILE is a keyword only outside a
// point file, so files cannot name further files and the recursion stops at one level.
int SourceValueReader::ReadPwlFields(FieldReader& reader, bool fromFile) {
  SourceDescription& d = Description();
  for (Field field = reader.Next(); !field.Empty(); field = reader.Next()) {
    const std::string_view word = reader.Text(field);
    if (IsWord(word, "TIME_SCALE_FACTOR") || IsWord(word, "VALUE_SCALE_FACTOR")) {
      const bool time = IsWord(word, "TIME_SCALE_FACTOR");
      const Field value = reader.Next();
      if (value.Empty() || !IsValueField(context_, reader.Text(value)))
        return Fail(time ? kMsgTimeScaleMissing : kMsgValueScaleMissing);
      double scale = 1.0;
      std::string error;
      if (!EvaluateField(context_, reader.Text(value), &scale, &error)) return FailText(error);
      // Only a zero time scale is refused; a value scale of zero is accepted.
      if (time && scale == 0) return Fail(kMsgTimeScaleZero);
      (time ? d.timeScale : d.valueScale) = scale;
    } else if (IsWord(word, "TRIGGER")) {
      const Field expression = reader.Next();
      if (expression.Empty()) return Fail(kMsgMissingValue, "<expression>", "TRIGGER");
      d.trigger = ValueExpression(reader.Text(expression));
    } else if (IsWord(word, "NOBRKPNTS")) {
      d.noBreakpoints = 1;
    } else if (IsWord(word, "REPEAT")) {
      const Field how = reader.Next();
      // FOREVER puts its marker in both the time and the count. FOR keeps the number as evaluated
      // in the time and a clamped whole count beside it, so 2.9 is stored as 2.9 and 2.
      PwlEntry entry;
      entry.kind = kPwlRepeatStart;
      if (IsWord(reader.Text(how), "FOREVER")) {
        entry.time = kPwlForever;
        entry.repeatCount = kPwlForever;
      } else if (IsWord(reader.Text(how), "FOR")) {
        const Field count = reader.Next();
        if (count.Empty() || !IsValueField(context_, reader.Text(count))) return Fail(kMsgRepeatWithoutCount);
        std::string error;
        if (!EvaluateField(context_, reader.Text(count), &entry.time, &error)) return FailText(error);
        entry.repeatCount = CountAsInteger(entry.time);
      } else {
        return Fail(kMsgRepeatWord, std::string(reader.Text(how)).c_str());
      }
      ++repeatLevel_;
      // Keeps the deepest nesting seen, which Finish uses to size the repeat arrays. Two blocks
      // side by side give 1, one inside the other gives 2.
      d.repeatDepth = std::max(d.repeatDepth, repeatLevel_);
      d.points.push_back(std::move(entry));
    } else if (IsWord(word, "ENDREPEAT")) {
      if (--repeatLevel_ < 0) return Fail(kMsgEndRepeatAlone);
      // If the last entry is still the opening one, the block holds no point.
      if (!d.points.empty() && d.points.back().kind == kPwlRepeatStart) return Fail(kMsgEmptyRepeat);
      PwlEntry entry;
      entry.kind = kPwlRepeatEnd;
      d.points.push_back(std::move(entry));
    } else if (IsWord(word, "FILE") && !fromFile) {
      const Field name = reader.Next();
      if (name.Empty()) return Fail(kMsgMissingValue, "<file>", "FILE");
      if (const int code = ReadPwlFile(reader.Text(name))) return code;
    } else {
      if (const int code = ReadPwlPoint(reader, field)) return code;
    }
  }
  return 0;
}

int SourceValueReader::ReadPwlPoint(FieldReader& reader, const Field& time) {
  SourceDescription& d = Description();
  const std::string_view timeText = reader.Text(time);
  PwlEntry entry;
  std::string error;
  // Both branches evaluate the time and differ only in the report: a braced expression shows the
  // evaluator's message, other text is named as not being a time value.
  if (!timeText.empty() && timeText.front() == '{') {
    if (!EvaluateField(context_, timeText, &entry.time, &error)) return FailText(error);
  } else if (!EvaluateField(context_, timeText, &entry.time, &error)) {
    return Fail(kMsgPwlTimeNotValue, std::string(timeText).c_str());
  }
  const Field value = reader.Next();
  if (value.Empty()) return Fail(kMsgPwlTimeWithoutValue);
  // The time is evaluated now, but the value stays an expression. "2 {3*x}" stores time 2 and the
  // text "3*x".
  entry.valueText = ValueExpression(reader.Text(value));
  entry.kind = kPwlPoint;
  d.points.push_back(std::move(entry));
  return 0;
}

int SourceValueReader::ReadPwlFile(std::string_view nameField) {
  std::string name(nameField);
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
    name = name.substr(1, name.size() - 2);
  std::string path = name;
  // From here on code carries the first failure, and later steps do their work only while it is
  // zero, so one report below covers them all.
  int code = FindFileInPaths(path, 0);
  // A folder, a device or a pipe is refused by name before it is opened:
  // opening a pipe waits for a writer, and a device may never end.
  if (!code) code = RegularFileError(path);
  std::error_code error;
  std::uintmax_t size = code ? 0 : std::filesystem::file_size(path, error);
  if (!code && error) code = kErrNoSuchFile;
  // A point file is read whole: one far beyond any real list is refused
  // rather than loaded.
  if (!code && size > kMaxPwlFileSize) code = kErrFileTooLarge;
  std::string content;
  if (!code) {
    std::ifstream file(path, std::ios::binary);
    if (!file) code = kErrNoSuchFile;
    content.resize(static_cast<std::size_t>(size));
    if (!code && size) file.read(content.data(), static_cast<std::streamsize>(size));
    // A file that shrank since its size was taken keeps what was read.
    content.resize(code ? 0 : static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  }
  if (code) {
    if (report_) ReportMessage(&context_, 0, "NME", part_, "File:", name.c_str(), code, name.c_str());
    return kErrAlreadyReported;
  }
  for (char& c : content)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  if ((code = CheckTableText(context_, part_, content))) return code;
  // Set just around the reading of the points, so that their errors name the file, and cleared
  // afterwards because the outer list may go on.
  fileName_ = name;
  FieldReader reader(content, true);
  code = ReadPwlFields(reader, true);
  fileName_.clear();
  return code;
}

int SourceValueReader::Finish() {
  // Splitting, or evaluating without a record, leaves nothing to complete.
  if (!Evaluating() || !record_) return 0;
  SourceDescription& d = Description();
  d.dcCopy = d.dc;
  if (d.transientType == kSourceFunctionPwl) {
    d.repeatCounters.assign(static_cast<std::size_t>(d.repeatDepth), 0);
    d.repeatStarts.assign(static_cast<std::size_t>(d.repeatDepth), 0);
    d.repeatTimes.assign(static_cast<std::size_t>(d.repeatDepth), 0.0);
  }
  // During a stepped run the instance's stepped values are applied to the record. Otherwise the
  // values just read are saved as the nominal ones.
  if (SteppedRunInProgress(context_)) {
    if (const int code = ApplySteppedInstanceValues(context_, part_, record_, record_->sourceKind))
      return code;
    if (!VariationModeActive(context_)) RegisterForVariation(context_, record_);
  } else {
    d.nominal = 1;
    std::copy(std::begin(d.parameters), std::end(d.parameters), std::begin(d.nominalParameters));
    d.nominalDc = d.dc;
    d.nominalAcMagnitude = d.acMagnitude;
    d.nominalAcPhase = d.acPhase;
  }
  // Comes after the stepped values have been applied, so it judges the parameter the run will use.
  // The negated form also refuses a NaN.
  if (d.transientType == kSourceFunctionGaussian && !(d.parameters[2] > 0))
    return Fail(kMsgGaussianSigma, "GAUSSIAN");
  return 0;
}

// Tolerances are tested first, then DC, bare values, AC and functions. "5 AC 1 90 SIN(0 1 1k)"
// gives DC 5, magnitude 1, phase 90 and a sine with three parameters. The first error ends the
// reading, and Finish is then not run.
int SourceValueReader::Read() {
  for (Field field = fields_.Next(); !field.Empty(); field = fields_.Next()) {
    const std::string_view word = fields_.Text(field);
    bool consumed = false;
    if (const int code = ReadToleranceField(field, &consumed)) return code;
    if (consumed) continue;
    int code = 0;
    if (IsWord(word, "DC")) {
      code = ReadDc(field);
    } else if (IsValueField(context_, word)) {
      // A phase is taken once, since the marker moves on with it: in "AC 1 90 5" the 5 becomes the
      // DC value. A tolerance in between leaves the marker alone, so the phase may still follow
      // it.
      if (previous_ == kSourceFieldAcMagnitude) {
        previous_ = kSourceFieldAcPhase;
        Note(kSourceFieldAcPhase, field);
        code = Store(field, &Description().acPhase);
      } else if (dcRead_) {
        code = Fail(kMsgSecondDcValue);
      } else {
        dcRead_ = true;
        previous_ = kSourceFieldDc;
        Note(kSourceFieldDc, field);
        Description().dcGiven = 1;
        code = Store(field, &Description().dc);
      }
    } else if (IsWord(word, "AC")) {
      code = ReadAc(field);
    } else if (IsWord(word, "STIMULUS")) {
      code = Fail(kMsgStimulusInSource);
    } else {
      code = ReadFunction(field);
    }
    if (code) return code;
  }
  return Finish();
}

}  // namespace

// ReadParameters indexes this table by function type, so a row's position must equal its type
// constant. PWL shows no parameters because its list has a reader of its own.
const std::array<SourceFunction, 9>& SourceFunctionTable() {
  static const std::array<SourceFunction, 9> table = {{
      {"", "None", kSourceFunctionNone, 0},
      {"PULSE", "Pulse", kSourceFunctionPulse, 7},
      {"SIN", "Sin", kSourceFunctionSin, 6},
      {"EXP", "Exp", kSourceFunctionExp, 6},
      {"PWL", "PWL", kSourceFunctionPwl, 0},
      {"SFFM", "SFFM", kSourceFunctionSffm, 5},
      {"NOISE", "Noise", kSourceFunctionNoise, 5},
      {"GAUSSIAN", "Gaussian", kSourceFunctionGaussian, 4},
      {"", "Define", kSourceFunctionDefine, 0},
  }};
  return table;
}

// SINE is accepted beside SIN. Rows without a keyword are skipped and can't be found by name;
// unknown or empty text gives -1.
int FindSourceFunction(std::string_view keyword) {
  if (keyword.empty()) return -1;
  if (str_equal_nocase(keyword, "SINE")) return kSourceFunctionSin;
  for (const SourceFunction& entry : SourceFunctionTable())
    if (*entry.keyword && str_equal_nocase(keyword, entry.keyword)) return entry.type;
  return -1;
}

// Evaluates the text and drops both number and message, so a name the evaluator cannot resolve
// gives 0 without a report.
int IsValueText(CThread& context, std::string_view text) {
  double value = 0;
  return EvaluateField(context, text, &value, nullptr) ? 1 : 0;
}

int ParseSourceValue(CThread& context, CIndependentSourceRecord* record, SourceFieldSpans* spans,
                     std::string_view text, bool report, SourceFieldTexts* texts, DrawingItem* part,
                     const char* contextText, int startOffset) {
  // Both results are cleared before reading, so a field missing from the text, or one not reached
  // because of an error, stays empty.
  if (texts) texts->fill(std::string());
  if (spans) spans->fill(SourceFieldSpan{});
  // Leading blanks count in the spans; trailing ones are dropped.
  std::string_view trimmed = text;
  while (!trimmed.empty() && IsBlankChar(trimmed.back())) trimmed.remove_suffix(1);
  // Running out of memory becomes a result code; other exceptions pass through to the caller.
  try {
    SourceValueReader reader(context, record, spans, std::string(trimmed), report, texts, part, contextText,
                             startOffset);
    return reader.Read();
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

std::string ReadSourceValueFields(CThread& context, CIndependentSourceRecord& record, DrawingItem* part,
                                  SourceFieldTexts& first, SourceFieldTexts& second, bool report) {
  record.sourceKind = kSourceKindVoltage;
  const char* value = GetAttributeText(part, kAttrIdValue);
  const std::string written = value ? value : "";
  // The results of both calls are ignored: a text that fails simply leaves fewer fields filled,
  // which the comparison below takes into account.
  ParseSourceValue(context, &record, nullptr, written, report, &first, part, nullptr, 0);
  int code = 0;
  std::string expanded = written;
  if (context.definitions) expanded = GetPartValue(*context.definitions, part, kAttrIdValue, &code, false);
  ParseSourceValue(context, &record, nullptr, expanded, report, &second, part, nullptr, 0);
  const auto given = [](const SourceFieldTexts& texts) {
    int count = 0;
    for (const std::string& t : texts) count += t.empty() ? 0 : 1;
    return count;
  };
  // Compares how many fields are filled, not what they hold. If the written text fills none and
  // its expansion "1 AC 2" fills two, the source's shape comes from a definition and is marked so.
  // Texts without any field are marked the same way.
  if (given(first) != given(second) || given(first) == 0)
    record.description.transientType = kSourceFunctionDefine;
  return written;
}

namespace {
std::function<void(CThread&)>& ToleranceReset() {
  static std::function<void(CThread&)> reset;
  return reset;
}
}  // namespace

void SetToleranceListReset(std::function<void(CThread&)> reset) { ToleranceReset() = std::move(reset); }

// Does nothing until a reset function has been installed.
void ResetToleranceList(CThread& context) {
  if (ToleranceReset()) ToleranceReset()(context);
}

void SetToleranceListSink(std::function<void(CThread&, const ToleranceListEntry&)> sink) {
  ToleranceSink() = std::move(sink);
}

}  // namespace orvx
