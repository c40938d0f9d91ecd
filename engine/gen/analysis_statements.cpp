#include "engine/gen/analysis_statements.h"

#include "engine/gen/dialect_translation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "catalog/model_types.h"
#include "catalog/spice_dispatch.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "core/text/spice_field.h"
#include "core/text/token_line.h"
#include "engine/context/thread.h"
#include "engine/gen/text_run.h"
#include "engine/spice/line_services.h"
#include "engine/spice/output_variable.h"
#include "engine/spice/spice_fields.h"
#include "engine/spice/spice_line_reader.h"
#include "engine/spice/text_place.h"

namespace orvx {
namespace {

bool IsBlank(char c) { return HasClass(c, CC_BLANK); }
bool IsLetter(char c) { return HasClass(c, CC_LOWER | CC_UPPER); }

std::string Trim(std::string_view text) { return std::string(str_trim_blanks(text)); }

std::string FormatG(double value, const char* format = "%g") {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

double Number(const char* text) { return ParseNumber(text); }

SpiceReadContext& Reader(SpiceStatementContext& context) { return static_cast<SpiceReadContext&>(context); }

// Only the document's own context writes the documents: a run context reads
// the same text again (on its own circuit, maybe in a worker thread) and
// leaves the analysis documents as context 0 set them.
AnalysisStatementTarget* Target(CThread& context) {
  return context.contextIndex > 0 ? nullptr : SpiceTextRunDocuments().StatementTarget(context);
}

int CurrentAnalysis(CThread& context) { return SpiceTextRunDocuments().SelectedAnalysis(context); }

// The limits of the current analysis, null without documents or analysis.
AnalysisStatementLimits* CurrentLimits(CThread& context, int* type = nullptr) {
  AnalysisStatementTarget* target = Target(context);
  const int analysis = CurrentAnalysis(context);
  if (type) *type = analysis;
  if (!target || analysis < 0 || analysis >= kAnalysisKindCount) return nullptr;
  return &target->analyses[analysis];
}

// The place of the statement being read goes with the limits it sets.
void NoteStatementPlace(CThread& context, AnalysisStatementLimits& limits) {
  const CTextFile* source = context.CurrentSource();
  const char* file = source ? GetSourceName(source->sourceIndex) : nullptr;
  limits.statementFile = file ? file : "";
  limits.statementLine = source ? source->logicalFirstLine + 1 : 0;
}

// A message about the current line, naming its file and line; 15055.
int ReportLine(CThread& context, std::string_view line, int message,
               std::initializer_list<ReportArg> values = {}) {
  ReportAtTextLine(&context, context.CurrentSource(), message, line, values);
  return kErrAlreadyReported;
}

int Split(TokenLine& fields, std::string_view line, int options) {
  const std::string text(line);
  if (const int code = fields.Reset()) return code;
  return fields.Split(text.c_str(), options);
}

// The text after the statement's first word.
std::string_view AfterKeyword(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  while (i < line.size() && !IsBlank(line[i])) ++i;
  return line.substr(i);
}

// ---- analysis statements

// The opening of the statements that only write the documents' limits:
// nothing while regenerating or without documents (null, code 0), else the
// line split (null and the splitter's code when that fails).
AnalysisStatementTarget* BeginLimitsStatement(CThread& thread, std::string_view line, TokenLine& fields,
                                              int* code) {
  *code = 0;
  if (thread.regeneratingSections) return nullptr;
  AnalysisStatementTarget* target = Target(thread);
  if (!target) return nullptr;
  *code = Split(fields, line, kTokenAnyNameChar);
  return *code ? nullptr : target;
}

// A range text: the highest value first, then "," and the lowest when given.
std::string RangeText(const char* stop, const char* start) {
  std::string range = stop;
  if (*start) range += std::string(",") + start;
  return range;
}

int ReadDcCommand(SpiceStatementContext& context, std::string_view line) {
  TokenLine fields;
  int code = 0;
  AnalysisStatementTarget* target = BeginLimitsStatement(Reader(context).Thread(), line, fields, &code);
  if (!target) return code;
  AnalysisStatementLimits& dc = target->analyses[kAnalysisDC];
  NoteStatementPlace(Reader(context).Thread(), dc);
  int kind = 0;
  const int next = ReadSweepClause(fields, 1, dc, kDcI1, kDcI1Range, &kind, true);
  dc.dcSweepMethods[0] = kind;
  if (*fields[next]) {
    ReadSweepClause(fields, next, dc, kDcI2, kDcI2Range, &kind, false);
    dc.dcSweepMethods[1] = kind;
  }
  return 0;
}

int ReadOpCommand(SpiceStatementContext& context, std::string_view) {
  Reader(context).Thread().subcktReader.opRead = 1;
  return 0;
}

int ReadTranCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  // Seen also while regenerating: the whole-text run decides from it whether
  // the text asks for an operating point only.
  thread.subcktReader.tranRead = 1;
  if (thread.regeneratingSections) return 0;
  TokenLine fields;
  if (const int code = Split(fields, line, kTokenAnyNameChar)) return code;
  AnalysisStatementTarget* target = Target(thread);
  AnalysisStatementLimits* tran = target ? &target->analyses[kAnalysisTransient] : nullptr;
  if (tran) NoteStatementPlace(thread, *tran);
  const auto isUic = [&](int i) { return str_equal_nocase(fields[i], "UIC"); };
  if (!*fields[2]) {
    if (tran) tran->limits[kTranTRange] = fields[1];
  } else if (tran) {
    // The print step only sets the number of points: a text that is no
    // number (.TRAN NaN 1m) would leave the default count without a word.
    int notNumber = 0;
    const double step = ParseNumber(fields[1], &notNumber);
    if (notNumber && fields[1][0] != '{') return ReportLine(thread, line, kMsgTranStepNotNumber, {fields[1]});
    // A negative print step or time would be read as a one-point run.
    for (int i : {1, 2, 3})
      if (*fields[i] && !isUic(i) && Number(fields[i]) < 0) return ReportLine(thread, line, kMsgTranTimeNegative);
    if (step != 0) tran->limits[kTranNPts] = FormatG(Number(fields[2]) / step + 1);
    std::string range = fields[2];
    if (*fields[3] && !isUic(3)) range += std::string(",") + fields[3];
    tran->limits[kTranTRange] = range;
    if (*fields[4] && !isUic(4)) tran->limits[kTranTStep] = fields[4];
  }
  int uicField = 3;
  for (int i : {3, 4})
    if (*fields[i] && !isUic(i)) ++uicField;
  if (isUic(uicField)) {
    thread.useInitialConditions = 1;
    if (tran) tran->transientOpOptions[0] = tran->transientOpOptions[1] = 0;
  }
  return 0;
}

int ReadAcCommand(SpiceStatementContext& context, std::string_view line) {
  TokenLine fields;
  int code = 0;
  AnalysisStatementTarget* target = BeginLimitsStatement(Reader(context).Thread(), line, fields, &code);
  if (!target) return code;
  AnalysisStatementLimits& ac = target->analyses[kAnalysisAC];
  NoteStatementPlace(Reader(context).Thread(), ac);
  const std::string_view kindWord = fields[1];
  int first = 2;
  int kind = 0;  // 0 no kind word, 1 LIN, 2 DEC, 3 OCT
  if (str_equal_nocase(kindWord, "DEC"))
    kind = 2;
  else if (str_equal_nocase(kindWord, "OCT"))
    kind = 3;
  else if (str_equal_nocase(kindWord, "LIN"))
    kind = 1;
  else
    first = 1;
  ac.acStepKind = kind == 1 ? 1 : 2;
  const double count = Number(fields[first]);
  // No points (or a count that is no number) would run a sweep of one point.
  if (kind != 0 && !(count > 0)) return ReportLine(Reader(context).Thread(), line, kMsgAcNoPoints);
  const double start = Number(fields[first + 1]);
  const double stop = Number(fields[first + 2]);
  if (kind <= 1) {
    ac.limits[kAcNPts] = FormatG(count + 1);
  } else if (start != 0 && stop / start > 0) {
    const double ratio = stop / start;
    ac.limits[kAcNPts] = FormatG(count * (kind == 2 ? std::log10(ratio) : std::log2(ratio)) + 1);
  }
  ac.limits[kAcFRange] = RangeText(fields[first + 2], fields[first + 1]);
  return 0;
}

int ReadNoiseCommand(SpiceStatementContext& context, std::string_view line) {
  TokenLine fields;
  int code = 0;
  AnalysisStatementTarget* target = BeginLimitsStatement(Reader(context).Thread(), line, fields, &code);
  if (!target) return code;
  if (!str_equal_nocase(fields[1], "V") || std::string_view(fields[2]) != "(") return 0;
  AnalysisStatementLimits& ac = target->analyses[kAnalysisAC];
  std::string output;
  int i = 3;
  for (; *fields[i] && std::string_view(fields[i]) != ")"; ++i) {
    const std::string_view field = fields[i];
    if (field != "[" && field != "]") output += field;
  }
  ac.limits[kAcNOutput] = output;
  if (!*fields[i]) return 0;
  ++i;  // past ")"
  ac.limits[kAcNInput] = std::string_view(fields[i + 1]) == "(" ? fields[i + 2] : fields[i];
  return 0;
}

int ReadTfCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  std::string text = Trim(AfterKeyword(line));
  AnalysisStatementState& tf = thread.subcktReader.analysisStatements;
  std::size_t blank = text.size();
  while (blank > 0 && !IsBlank(text[blank - 1])) --blank;
  tf.transferInput = text.substr(blank);
  const std::string output = Trim(std::string_view(text).substr(0, blank));
  // Added at the front, no case-insensitive duplicates, the oldest dropped.
  if (output.empty()) return 0;
  std::erase_if(tf.transferOutputs,
                [&](const std::string& entry) { return str_equal_nocase(entry, output); });
  tf.transferOutputs.insert(tf.transferOutputs.begin(), output);
  if (tf.transferOutputs.size() > kMaxTransferOutputs) tf.transferOutputs.resize(kMaxTransferOutputs);
  return 0;
}

int ReadSensCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  AnalysisStatementTarget* target = Target(thread);
  if (!target) return 0;
  const std::string text = Trim(AfterKeyword(line));
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    if (end > i) target->sensitivityOutputs.push_back(text.substr(i, end - i));
    i = end + 1;
  }
  return 0;
}

// The analysis type a TRAN, AC or DC word names; -1 otherwise.
int TranAcDcType(std::string_view word) {
  if (str_equal_nocase(word, "TRAN")) return kAnalysisTransient;
  if (str_equal_nocase(word, "AC")) return kAnalysisAC;
  if (str_equal_nocase(word, "DC")) return kAnalysisDC;
  return -1;
}

// The next field of a list statement at the cursor (blanks before it
// skipped), trimmed; empty when none can be read.
std::string NextListField(CThread& thread, const char*& cursor) {
  while (*cursor && IsBlank(*cursor)) ++cursor;
  if (!*cursor) return {};
  char field[101];
  const int length = GetNextField(&thread, cursor, 0, field, sizeof field, kFieldAnyCall);
  if (length <= 0) return {};
  cursor += length;
  return Trim(field);
}

bool EndsWorstCaseList(std::string_view field) {
  for (const char* word : {"YMAX", "MAX", "MIN"})
    if (str_equal_nocase(field, word)) return true;
  for (const char* prefix : {"RISE_EDGE", "FALL_EDGE"}) {
    const std::string_view p(prefix);
    if (field.size() >= p.size() && str_equal_nocase(field.substr(0, p.size()), p)) return true;
  }
  return false;
}

// The first word after the keyword, and the cursor after it.
std::string FirstWord(std::string_view line, const char*& cursor, const std::string& text) {
  const std::size_t offset = static_cast<std::size_t>(line.size() - AfterKeyword(line).size());
  std::size_t i = offset;
  while (i < text.size() && IsBlank(text[i])) ++i;
  std::size_t end = i;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  cursor = text.c_str() + end;
  return text.substr(i, end - i);
}

int ReadWcaseCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  int current = -1;
  AnalysisStatementLimits* limits = CurrentLimits(thread, &current);
  const std::string text(line);
  const char* cursor = nullptr;
  const int type = TranAcDcType(FirstWord(line, cursor, text));
  if (!limits || type < 0 || type != current) return 0;
  for (std::string field = NextListField(thread, cursor); !field.empty();
       field = NextListField(thread, cursor)) {
    if (EndsWorstCaseList(field)) break;
    limits->worstCaseList.push_back(field);
  }
  return 0;
}

// A watch field "(a, b)": a comma at depth 0 after the leading "(" and blanks.
bool IsCommaPair(std::string_view field) {
  if (field.empty() || field.front() != '(') return false;
  std::size_t i = 0;
  while (i < field.size() && (field[i] == '(' || IsBlank(field[i]))) ++i;
  int depth = 0;
  for (; i < field.size(); ++i) {
    if (field[i] == '(') ++depth;
    if (field[i] == ')') --depth;
    if (field[i] == ',' && depth <= 0) return true;
  }
  return false;
}

int ReadWatchCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  if (thread.regeneratingSections) return 0;
  int current = -1;
  AnalysisStatementLimits* limits = CurrentLimits(thread, &current);
  if (!limits) return 0;
  const std::string text(line);
  const char* cursor = nullptr;
  const std::string word = FirstWord(line, cursor, text);
  const int type = AnalysisKeywordType(word);
  if (type < 0) return ReportLine(thread, line, kMsgNoAnalysisKeyword, {word.c_str()});
  if (type != current) return 0;
  for (;;) {
    // A comma between watch expressions separates them like a blank.
    while (*cursor && (IsBlank(*cursor) || *cursor == ',')) ++cursor;
    if (!*cursor || *cursor == ';') break;
    const std::string field = NextListField(thread, cursor);
    if (field.empty()) {
      const char found[2] = {*cursor, '\0'};
      return ReportLine(thread, line, kMsgWatchFieldMissing, {found});
    }
    if (!IsCommaPair(field)) limits->watchList.push_back(field);
  }
  return 0;
}

int ReadPssCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  if (thread.regeneratingSections) return 0;
  AnalysisStatementTarget* target = Target(thread);
  if (!target) return 0;
  AnalysisStatementLimits& tran = target->analyses[kAnalysisTransient];
  tran.pssEnabled = 1;
  const std::string text(AfterKeyword(line));
  const char* p = text.c_str();
  for (;;) {
    while (*p && IsBlank(*p)) ++p;
    if (!*p || *p == ';') return 0;
    const char* start = p;
    while (*p && !IsBlank(*p) && *p != '=' && p - start < 97) ++p;
    const std::string key(start, p);
    const int slot = str_equal_nocase(key, "N")   ? 0
                     : str_equal_nocase(key, "I") ? 1
                     : str_equal_nocase(key, "E") ? 2
                                                  : -1;
    if (slot < 0) return ReportLine(thread, line, kMsgUnknownPssKey, {key.c_str()});
    if (*p != '=') return ReportLine(thread, line, kMsgParameterMissingEquals, {"=", key.c_str()});
    ++p;
    while (*p && IsBlank(*p)) ++p;
    char value[101] = {};
    const int length = *p ? GetNextField(&thread, p, 0, value, sizeof value, 0) : 0;
    p += std::max(length, 0);
    tran.pssTexts[slot] = Trim(value);
    if (length <= 0) return 0;
  }
}

int ReadTempCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  AnalysisStatementTarget* target = Target(thread);
  if (!target) return 0;
  TokenLine fields;
  if (const int code = Split(fields, line, kTokenAnyNameChar)) return code;
  std::string list;
  JoinFieldsWithCommas(fields, 1, list);
  const int fieldIndex[] = {kTranTemp, kAcTemp, kDcTemp};
  for (int type = 0; type < 3; ++type) {
    target->analyses[type].limits[static_cast<std::size_t>(fieldIndex[type])] = list;
    target->analyses[type].tempFromStatement = 1;
  }
  return 0;
}

int ReadTrCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  return ReadTimeTable(thread, line, thread.maxStepTable, false);
}

int ReadReltolCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  return ReadTimeTable(thread, line, thread.reltolTable, true);
}

// ---- stepping statements

// The word reader of .STEP: blanks and comments skipped, then a run of
// identifier characters (at most 99).
std::string StepWord(const char*& cursor) {
  char word[100];
  ReadIdentifierField(word, sizeof word, cursor, true);
  return word;
}

void SkipChar(const char*& cursor, char c) {
  while (*cursor && IsBlank(*cursor)) ++cursor;
  if (*cursor == c) ++cursor;
}

// The value list of LIST stepping: the first blank of each run of blanks
// outside brackets becomes a comma.
std::string StepValueList(std::string_view rest) {
  const std::string text = Trim(rest);
  std::string out;
  int depth = 0;
  bool inRun = false;
  for (char c : text) {
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') --depth;
    if (IsBlank(c) && depth <= 0) {
      out += inRun ? c : ',';
      inRun = true;
      continue;
    }
    inRun = false;
    out += c;
  }
  return out;
}

int ReadStepCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  if (thread.regeneratingSections) return 0;
  AnalysisStatementLimits* limits = CurrentLimits(thread);
  if (!limits) return 0;
  std::string text(line);
  std::string parameter = "Value";
  if (const std::size_t marker = text.find(";$OVE"); marker != std::string::npos) {
    // The attribute name ends where the written line's analysis comment
    // starts; taken with it, every write-back would lengthen the name.
    std::string_view rest = std::string_view(text).substr(marker + 5);
    rest = rest.substr(0, rest.find(';'));
    parameter = Trim(rest);
    text.resize(marker);
  }
  ParamRef* record = nullptr;
  for (ParamRef& candidate : limits->stepRecords)
    if (!(candidate.flags & kStepOn)) {
      record = &candidate;
      break;
    }
  if (!record) return 0;  // all records in use: the line is dropped
  *record = ParamRef{};
  record->flags = kStepOn;
  const char* cursor = text.c_str();
  StepWord(cursor);  // .STEP
  const char* before = cursor;
  std::string word = StepWord(cursor);
  int logKind = 0;  // 1 decade, 2 octave
  if (str_equal_nocase(word, "LIN")) {
    record->flags |= kStepLinear;
  } else if (str_equal_nocase(word, "DEC") || str_equal_nocase(word, "OCT")) {
    record->flags |= kStepLog;
    logKind = str_equal_nocase(word, "DEC") ? 1 : 2;
  } else {
    record->flags |= kStepLinear;
    cursor = before;
  }
  word = StepWord(cursor);
  if (str_equal_nocase(word, "PARAM")) {
    record->flags |= kStepSymbolic;
    record->name = StepWord(cursor);
  } else if (str_equal_nocase(word, "TEMP")) {
    // Temperature stepping: no kind bit and no name.
  } else if (!word.empty() && ModelTypeIndex(word) >= 0) {
    record->flags |= kStepModel;
    record->name = word + " " + StepWord(cursor);
    SkipChar(cursor, '(');
    record->parameter = StepWord(cursor);
    SkipChar(cursor, ')');
  } else {
    record->flags |= kStepComponent;
    record->name = word;
    record->parameter = parameter;
  }
  before = cursor;
  word = StepWord(cursor);
  if (str_equal_nocase(word, "LIST")) {
    record->flags = (record->flags & ~(kStepLog | kStepLinear)) | kStepList;
    record->fromText = StepValueList(cursor);
    return 0;
  }
  cursor = before;
  record->fromText = StepWord(cursor);
  record->toText = StepWord(cursor);
  const std::string step = StepWord(cursor);
  const double points = Number(step.c_str());
  if (logKind != 0 && points > 0) {
    record->stepText = FormatG(std::pow(logKind == 1 ? 10.0 : 2.0, 1.0 / points), "%.16g");
  } else if (logKind != 0) {
    record->stepText = "0";  // no points per decade: no ratio either
  } else {
    record->stepText = step;
  }
  return 0;
}

int ReadMcCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  if (thread.regeneratingSections) return 0;
  AnalysisStatementTarget* target = Target(thread);
  TokenLine fields;
  if (const int code = Split(fields, line, kTokenAnyNameChar)) return code;
  const int type = TranAcDcType(fields[2]);
  if (!target || type < 0) return 0;
  AnalysisStatementLimits& limits = target->analyses[type];
  limits.runsText = fields[1];
  limits.monteCarloOptions |= kMonteCarloOn;
  for (int i = 2; *fields[i]; ++i)
    if (str_equal_nocase(fields[i], "SEED") && std::string_view(fields[i + 1]) == "=") {
      limits.seedText = fields[i + 2];
      break;
    }
  return 0;
}

// ---- plot statements

int StorePlotCommand(SpiceStatementContext& context, std::string_view line) {
  CThread& thread = Reader(context).Thread();
  if (thread.regeneratingSections) return 0;
  StoredPlotCommand stored;
  stored.line = std::string(line);
  CurrentLinePlace(thread, stored.place);
  thread.subcktReader.analysisStatements.plotCommands.push_back(std::move(stored));
  return 0;
}

void SetRowGroup(StatementPlotRow& row, int group) {
  row.plotGroup = std::to_string(std::clamp(group, 0, kMaxPlotGroup));
}

bool SameOrEmpty(const std::string& a, const std::string& b) { return a == b || a.empty() || b.empty(); }

}  // namespace

int AnalysisKeywordType(std::string_view word) {
  if (word == "TRAN") return kAnalysisTransient;
  if (word == "AC" || word == "NOISE") return kAnalysisAC;
  if (word == "DC") return kAnalysisDC;
  if (word == "DISTO") return kAnalysisHmDistortion;
  return -1;
}

int JoinFieldsWithCommas(const TokenLine& fields, int first, std::string& out) {
  out.clear();
  int i = first;
  for (; *fields[i] && !IsLetter(fields[i][0]); ++i) {
    if (std::string_view(fields[i]) == ",") continue;
    if (!out.empty()) out += ',';
    out += fields[i];
  }
  return i - first;
}

int ReadSweepClause(const TokenLine& fields, int first, AnalysisStatementLimits& dc, int nameField,
                    int rangeField, int* kind, bool firstSweep) {
  int i = first;
  int logKind = 0;  // 1 decade, 2 octave
  if (str_equal_nocase(fields[i], "DEC") || str_equal_nocase(fields[i], "OCT")) {
    logKind = str_equal_nocase(fields[i], "DEC") ? 1 : 2;
    *kind = 2;
    ++i;
  } else if (str_equal_nocase(fields[i], "LIN")) {
    *kind = 1;
    ++i;
  } else {
    *kind = 1;
  }
  int v = i + 1;
  if (str_equal_nocase(fields[i], "PARAM")) {
    v = i + 2;
  } else if (*fields[i] && ModelTypeIndex(fields[i]) >= 0) {
    v = std::string_view(fields[i + 2]) == "(" ? i + 5 : i + 2;
  }
  if (str_equal_nocase(fields[v], "LIST")) *kind = 3;
  std::string name;
  bool joined = false;
  for (int k = i; k < v && *fields[k]; ++k) {
    if (fields[k][0] == '(') joined = true;
    if (!name.empty() && !joined) name += ' ';
    name += fields[k];
  }
  std::string& nameSlot = dc.limits[static_cast<std::size_t>(nameField)];
  std::string& range = dc.limits[static_cast<std::size_t>(rangeField)];
  nameSlot = name;
  if (*kind == 3) {
    const int passed = JoinFieldsWithCommas(fields, v + 1, range);
    return v + 1 + passed;
  }
  const char* start = fields[v];
  const char* stop = fields[v + 1];
  const char* step = fields[v + 2];
  range = RangeText(stop, start);
  const double stepValue = Number(step);
  if (logKind != 0) {
    // Points per decade or octave become the ratio of neighbouring points.
    if (stepValue != 0) range += "," + FormatG(std::pow(logKind == 1 ? 10.0 : 2.0, 1.0 / stepValue), "%.16g");
  } else if (*step) {
    range += std::string(",") + step;
  }
  // The printed rows are the sweep's own points: its intervals plus one (a
  // count of intervals alone put every row between two solved points).
  if (firstSweep && stepValue != 0) {
    const double first = Number(start), last = Number(stop);
    double intervals = (last - first) / stepValue;
    if (logKind != 0) intervals = first != 0 && last / first > 0
                                      ? std::fabs(std::log(last / first) / std::log(logKind == 1 ? 10.0 : 2.0)) *
                                            stepValue
                                      : 0;
    // A sweep of one value (start equal to stop) prints its one point.
    if (intervals != 0 || (logKind == 0 && last == first))
      dc.limits[kDcNPts] = FormatG(std::floor(std::fabs(intervals) + 1e-9) + 1);
  }
  return v + 3;
}

int ReadTimeTable(CThread& context, std::string_view line, std::vector<TimeValuePair>& table, bool reltol) {
  // Message ids: the .TR id of each case, the .RELTOL one in its place.
  const auto id = [reltol](int trId, int reltolId) { return reltol ? reltolId : trId; };
  if (!table.empty()) return ReportLine(context, line, id(kMsgSecondMaxStepTable, kMsgSecondReltolTable));
  TokenLine fields;
  if (const int code = Split(fields, line, 0)) return code;
  const int count = fields.Count();
  if (count <= 1) return ReportLine(context, line, id(kMsgTableTimeMissing, kMsgReltolTimeMissing));
  try {
    table.reserve(static_cast<std::size_t>(count / 2));
  } catch (const std::bad_alloc&) {
    ReportMessage(&context, 0, "E", kErrOutOfMemory);
    return kErrOutOfMemory;
  }
  // A lone sign field belongs to the number after it.
  const auto evaluate = [&](int& field, double* value) {
    std::string text = fields[field];
    if ((text == "-" || text == "+") && field + 1 < count) text += fields[++field];
    std::string error;
    *value = EvaluateTextWithResult(text.c_str(), &error, &context, 0);
    if (error.empty()) return 0;
    table.clear();
    ReportAtTextLine(&context, context.CurrentSource(), 0, line, {}, error.c_str());
    return kErrAlreadyReported;
  };
  int i = 1;
  const auto skipCommas = [&] {
    while (std::string_view(fields[i]) == ",") ++i;
  };
  for (skipCommas(); i < count; skipCommas()) {
    double value = 0, time = 0;
    if (const int code = evaluate(i, &value)) return code;
    ++i;
    skipCommas();
    if (i >= count) {
      table.clear();
      return ReportLine(context, line, id(kMsgTableTimeMissing, kMsgReltolTimeMissing));
    }
    if (const int code = evaluate(i, &time)) return code;
    ++i;
    int problem = 0;
    if (time < 0)
      problem = id(kMsgTableTimeNegative, kMsgReltolTimeNegative);
    else if (!table.empty() && time < table.back().time)
      problem = id(kMsgTableTimeDecreasing, kMsgReltolTimeDecreasing);
    else if (!(value > 0))
      problem = id(kMsgTableValueNotPositive, kMsgReltolValueNotPositive);
    if (problem) {
      table.clear();
      return ReportLine(context, line, problem);
    }
    table.push_back({time, value});
  }
  return 0;
}

std::string FormatStepCommand(const AnalysisStatementLimits& limits, int index, int analysisType) {
  if (index < 0 || index >= kStepFileRecords) return {};
  const ParamRef& record = limits.stepRecords[index];
  if (!(record.flags & kStepOn)) return {};
  const char* kindWord = (record.flags & kStepLinear)        ? "LIN"
                         : (record.flags & kStepLog) ? "DEC"
                                                             : "";
  std::string name;
  if (record.flags & kStepSymbolic)
    name = "PARAM " + record.name;
  else if (record.flags & kStepModel)
    name = record.name + "(" + record.parameter + ")";
  else if (record.flags & kStepComponent)
    name = record.name;
  else
    name = "TEMP";  // temperature stepping: without the word the line reads back as another sweep
  std::string line;
  if (!(record.flags & kStepList)) {
    double step = EvaluateTextDefault(record.stepText.c_str(), nullptr);
    // A missing linear step is 2% of the sweep, in the sweep's own
    // direction; a logarithmic one stays without points.
    if (step == 0 && !(record.flags & kStepLog))
      step = (EvaluateTextDefault(record.toText.c_str(), nullptr) -
              EvaluateTextDefault(record.fromText.c_str(), nullptr)) *
             0.02;
    // Points per decade; a ratio that gives none is written as 0 points.
    if (record.flags & kStepLog) step = step > 0 && step != 1 ? std::log(10.0) / std::log(step) : 0;
    line = ".STEP " + std::string(kindWord) + " " + name + " " + record.fromText + " " + record.toText + " " +
           FormatG(step);
  } else {
    // The list's values: split at commas outside brackets, one pair of
    // enclosing brackets removed, bracketed again when a value holds a blank.
    std::string values;
    std::string item;
    int depth = 0;
    const auto flush = [&] {
      std::string value = Trim(item);
      item.clear();
      if (value.size() >= 2 && value.front() == '(' && value.back() == ')')
        value = Trim(std::string_view(value).substr(1, value.size() - 2));
      if (value.empty()) return;
      values += value.find_first_of(" \t") != std::string::npos ? "(" + value + ")" : value;
      values += ' ';
    };
    for (char c : record.fromText) {
      if (c == '(' || c == '{' || c == '[') ++depth;
      if (c == ')' || c == '}' || c == ']') --depth;
      if (c == ',' && depth <= 0) {
        flush();
        continue;
      }
      item += c;
    }
    flush();
    if (!values.empty()) values.pop_back();
    line = ".STEP " + std::string(kindWord) + " " + name + " LIST " + values;
  }
  if (record.flags & kStepComponent) line += " ;$OVE " + record.parameter;
  line += ";" + std::string(ProgramString(kStepCommentString + analysisType));
  return line;
}

std::string FormatMcCommand(const AnalysisStatementLimits& limits, int analysisType, int dialect) {
  if (!(limits.monteCarloOptions & kMonteCarloOn)) return {};
  if (dialect != kPSpice && dialect != kOrvxSpice && dialect != kAmbiguousSpice) return {};
  static const char* const kNames[] = {"TRAN", "AC", "DC", "DISTO"};
  if (analysisType < 0 || analysisType > 3) return {};
  std::string line = ".MC " + limits.runsText + " " + kNames[analysisType] + " V(1) YMAX";
  if (!limits.seedText.empty() && limits.seedText != "0") line += " SEED=" + limits.seedText;
  return line;
}

int ReadPlotCommand(CThread& context, std::string_view line, const SourcePos& place) {
  if (context.regeneratingSections) return 0;
  // Probe suffixes of other dialects (VDB(OUT), IP(R1)) in function form.
  std::string text(line);
  if (const int code = ConvertProbeFunctions(context, text)) return code;
  TokenLine fields;
  if (const int code = Split(fields, text, kTokenAnyNameChar)) return code;
  const bool plotLine = std::string_view(fields[0]) == ".PLOT";
  const int type = AnalysisKeywordType(fields[1]);
  if (type == kAnalysisHmDistortion) {
    ReportMessage(&context, 0, "EL", kMsgDistortionPlot, context.macroInstanceIndex);
    SetErrorPlace(context, place);
    return 0;
  }
  if (type < 0) {
    ReportMessage(&context, 0, "EW", kMsgNoAnalysisKeyword, &place, fields[1]);
    return kErrAlreadyReported;
  }
  int current = -1;
  AnalysisStatementLimits* limits = CurrentLimits(context, &current);
  if (!limits || type != current) return 0;
  AnalysisStatementState& state = context.subcktReader.analysisStatements;
  std::vector<int> lineRows;
  int i = 2;
  while (*fields[i]) {
    const int index = state.nextRow[type];
    if (index >= static_cast<int>(limits->rows.size())) {
      try {
        limits->rows.resize(static_cast<std::size_t>(index) + 1);
      } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
      }
      if (type != kAnalysisAC) limits->rows.back().flags |= kRowFlag40 | kRowFlag80;
    }
    StatementPlotRow& row = limits->rows[static_cast<std::size_t>(index)];
    row.style = index;
    std::string written;
    const int next = ReadOutputVariable(context, fields, row.translated, &written, i);
    row.yExpression = written;
    row.translatedFrom = row.yExpression;
    i = std::max(next, i + 1);
    if (plotLine) {
      if (lineRows.size() < kMaxRowsPerPlotLine) lineRows.push_back(index);
      SetRowGroup(row, state.plotGroupCounter + 1);
      row.flags |= kRowFromPlotLine;
      // An optional Y range: "(" number "," number ")" or two numbers.
      int k = i;
      const bool open = std::string_view(fields[k]) == "(";
      if (open) ++k;
      if (StartsWithNumber(fields[k])) {
        const std::string low = fields[k++];
        if (std::string_view(fields[k]) == ",") ++k;
        if (StartsWithNumber(fields[k])) {
          const std::string high = fields[k++];
          if (open && std::string_view(fields[k]) == ")") ++k;
          if (!*fields[k]) {
            for (int r : lineRows) limits->rows[static_cast<std::size_t>(r)].yRange = high + "," + low;
            ++state.nextRow[type];
            break;
          }
        }
      }
    } else {
      row.flags |= kRowPrinted;
    }
    ++state.nextRow[type];
  }
  ++state.plotGroupCounter;
  return 0;
}

int ApplyPlotCommands(CThread& context) {
  if (context.regeneratingSections) return 0;
  int result = 0;
  // Copied: a line's reader may not disturb the stored list.
  const std::vector<StoredPlotCommand> stored = context.subcktReader.analysisStatements.plotCommands;
  for (const StoredPlotCommand& command : stored) {
    const int code = ReadPlotCommand(context, command.line, command.place);
    if (result == 0) result = code;
  }
  int type = -1;
  if (AnalysisStatementLimits* limits = CurrentLimits(context, &type)) {
    MergePlotRows(*limits, type);
    AddDefaultPlotRows(*limits, type);
  }
  return result;
}

void MergePlotRows(AnalysisStatementLimits& limits, int analysisType) {
  std::vector<StatementPlotRow>& rows = limits.rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t k = i + 1; k < rows.size();) {
      StatementPlotRow& a = rows[i];
      const StatementPlotRow& b = rows[k];
      if (a.xExpression != b.xExpression || a.yExpression != b.yExpression ||
          !SameOrEmpty(a.xRange, b.xRange) || !SameOrEmpty(a.yRange, b.yRange)) {
        ++k;
        continue;
      }
      a.flags |= b.flags;
      if (a.plotGroup.empty()) a.plotGroup = b.plotGroup;
      if (a.xRange.empty()) a.xRange = b.xRange;
      if (a.yRange.empty()) a.yRange = b.yRange;
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  const bool anyPlotLine = std::any_of(rows.begin(), rows.end(),
                                       [](const StatementPlotRow& r) { return r.flags & kRowFromPlotLine; });
  int number = 0;
  std::string previous;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    StatementPlotRow& row = rows[i];
    const bool numbered = anyPlotLine ? (row.flags & kRowFromPlotLine) != 0 : i == 0;
    if (!numbered) {
      SetRowGroup(row, 0);
      continue;
    }
    if (number == 0 || row.plotGroup != previous) number = std::min(number + 1, kMaxPlotGroup);
    previous = row.plotGroup;
    SetRowGroup(row, number);
  }
  for (StatementPlotRow& row : rows) {
    row.flags &= static_cast<std::uint16_t>(~kRowFromPlotLine);
    if (analysisType == kAnalysisAC || analysisType == kAnalysisStability)
      row.flags = static_cast<std::uint16_t>((row.flags & ~kRowFlag40) | kRowFlag80);
  }
}

void AddDefaultPlotRows(AnalysisStatementLimits& limits, int analysisType) {
  if (!limits.rows.empty()) return;
  limits.rows.resize(3);
  for (int i = 0; i < 3; ++i) {
    StatementPlotRow& row = limits.rows[static_cast<std::size_t>(i)];
    SetRowGroup(row, 1);
    row.flags = kRowFlag80;
    if (analysisType == kAnalysisTransient || analysisType == kAnalysisDC) row.flags |= kRowFlag40;
    row.style = i;
  }
}

void ApplyNumericDigits(AnalysisStatementLimits& limits, int digits) {
  if (digits <= 0) return;
  const std::string format = std::to_string(digits) + "e";
  for (StatementPlotRow& row : limits.rows)
    for (std::string& f : row.numberFormats) f = format;
}

void TakeTempFromOptions(AnalysisStatementLimits& limits, int analysisType, int dialect,
                         const double* tempOption, double nominalTemperature) {
  const int field = analysisType == kAnalysisTransient ? kTranTemp
                    : analysisType == kAnalysisAC      ? kAcTemp
                    : analysisType == kAnalysisDC      ? kDcTemp
                                                        : -1;
  if (field < 0) return;
  std::string& temp = limits.limits[static_cast<std::size_t>(field)];
  if ((dialect == kSpice3 || dialect == kHSpice) && tempOption) temp = FormatG(*tempOption);
  if (temp.empty()) temp = FormatG(nominalTemperature);
}

void RegisterAnalysisStatementReaders() {
  using D = DotReader;
  RegisterDotStatementReader(D::kTran, ReadTranCommand);
  RegisterDotStatementReader(D::kOP, ReadOpCommand);
  RegisterDotStatementReader(D::kDC, ReadDcCommand);
  RegisterDotStatementReader(D::kTF, ReadTfCommand);
  RegisterDotStatementReader(D::kSens, ReadSensCommand);
  RegisterDotStatementReader(D::kWcase, ReadWcaseCommand);
  RegisterDotStatementReader(D::kAC, ReadAcCommand);
  RegisterDotStatementReader(D::kNoise, ReadNoiseCommand);
  RegisterDotStatementReader(D::kPSS, ReadPssCommand);
  RegisterDotStatementReader(D::kTemp, ReadTempCommand);
  RegisterDotStatementReader(D::kTR, ReadTrCommand);
  RegisterDotStatementReader(D::kReltol, ReadReltolCommand);
  RegisterDotStatementReader(D::kWatch, ReadWatchCommand);
  RegisterDotStatementReader(D::kStep, ReadStepCommand);
  RegisterDotStatementReader(D::kMC, ReadMcCommand);
  RegisterDotStatementReader(D::kPrint, StorePlotCommand);
}

}  // namespace orvx
