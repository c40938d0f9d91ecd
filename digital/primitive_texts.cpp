// LOGICEXP, PINDLY and CONSTRAINT texts: a name table that starts with the
// part's pins, the compiled expressions over it, and the rule records.
#include "digital/primitive_texts.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/gen/expansion.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/digital_expressions.h"

namespace orvx {

namespace {

constexpr int kMsgSyntaxOutside = 11902, kMsgNoLogicKeyword = 13221, kMsgSetsInput = 13222;
constexpr int kMsgNotOutput = 13223, kMsgSyntax = 13225, kMsgBadPinName = 13226, kMsgUnknownKeyword = 13227;
constexpr int kMsgNoEnable = 13228, kMsgPinDelayOutside = 13229, kMsgConstraintOutside = 13230;
constexpr int kMsgNotInput = 13231, kMsgDataCount = 13232, kMsgNotEnable = 13233;
constexpr int kMsgBadAssigned = 13243, kMsgBadEnable = 13244, kMsgBadOutput = 13245, kMsgBadClock = 13246;
constexpr int kMsgBadData = 13247, kMsgBadBoolean = 13248;
constexpr int kCompileWithText = 15060;
// Compile masks of the three kinds of expression.
constexpr int kLogicMask = 75, kConditionMask = 105, kDelayMask = 128;
constexpr int kDefaultErrorLimit = 20;

bool IsIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}
bool ValidName(std::string_view name) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name)
    if (!IsIdentifierChar(c)) return false;
  return true;
}

struct NameTable {
  std::vector<std::string>& names;
  std::vector<int>& roles;
  int pinCount = 0;
  int inputCount = 0;
};

class TextParser {
 public:
  TextParser(CThread& context, DrawingItem* part, std::string_view text, NameTable table)
      : t_(context), part_(part), s_(text), n_(table) {}

  template <class... A>
  int Fail(int message, A&&... values) {
    ReportMessage(&t_, 0, "dNE", static_cast<CMDIView*>(nullptr), part_, message, std::forward<A>(values)...);
    SetErrorLocation(t_, part_);
    return kErrAlreadyReported;
  }
  // A syntax error inside a keyword: what was expected, what was found.
  int Expected(const char* what, const char* keyword) {
    const std::string found = AtEnd() ? std::string("Nothing") : std::string(Peek(12));
    return Fail(kMsgSyntax, what, found.c_str(), keyword);
  }

  // ---- scanning
  void Skip() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
  }
  bool AtEnd() {
    Skip();
    return p_ >= s_.size();
  }
  std::string_view Peek(std::size_t n) const { return s_.substr(p_, n); }
  bool Keyword(std::string_view word) {
    Skip();
    if (s_.substr(p_, word.size()) != word) return false;
    // A keyword of letters is a whole word.
    const std::size_t end = p_ + word.size();
    if (IsIdentifierChar(word.back()) && end < s_.size() && IsIdentifierChar(s_[end])) return false;
    p_ = end;
    return true;
  }
  std::string Name() {
    Skip();
    const std::size_t start = p_;
    while (p_ < s_.size() && IsIdentifierChar(s_[p_])) ++p_;
    if (p_ == start && p_ < s_.size()) ++p_;
    return std::string(s_.substr(start, p_ - start));
  }
  bool RestHasColon() const { return s_.find(':', p_) != std::string_view::npos; }
  // The text of a braced expression: from "{" to the first "}" after it.
  int Braced(std::string* text, const char* keyword) {
    if (!Keyword("{")) return Expected("{", keyword);
    const std::size_t close = s_.find('}', p_);
    if (close == std::string_view::npos) {
      p_ = s_.size();
      return Expected("}", keyword);
    }
    *text = std::string(s_.substr(p_, close - p_));
    p_ = close + 1;
    return 0;
  }
  int Number(double* value, const char* keyword) {
    if (!Keyword("=")) return Expected("=", keyword);
    Skip();
    const std::size_t start = p_;
    while (p_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p_])) || std::strchr(".+-", s_[p_])))
      ++p_;
    const std::string text(s_.substr(start, p_ - start));
    int error = 0;
    *value = text.empty() ? 0 : ParseNumber(text.c_str(), &error);
    if (text.empty() || error) {
      p_ = start;
      return Expected("a number", keyword);
    }
    return 0;
  }

  // ---- names
  // Find-or-add with role r: an output or internal entry of that name
  // first, else the last entry of it, else a new entry.
  int FindOrAdd(const std::string& name, int role, int invalidMessage, int* index) {
    if (!ValidName(name)) return Fail(invalidMessage, name.c_str());
    const std::string upper = str_upper_copy(name);
    int last = -1;
    for (std::size_t i = 0; i < n_.names.size(); ++i) {
      if (n_.names[i] != upper) continue;
      if (n_.roles[i] == kNameOutput || n_.roles[i] == kNameInternal) {
        *index = static_cast<int>(i);
        return 0;
      }
      last = static_cast<int>(i);
    }
    if (last >= 0) {
      *index = last;
      return 0;
    }
    n_.names.push_back(upper);
    n_.roles.push_back(role);
    *index = static_cast<int>(n_.names.size()) - 1;
    return 0;
  }
  bool IsInputPin(int index) const { return index >= 0 && index < n_.inputCount; }

  // ---- expressions
  int Compile(const std::string& text, int mask, std::shared_ptr<const LogicExpression>* out) {
    ExprNameTable table;
    table.names = n_.names;
    table.classMasks.assign(table.names.size(), 0xffffffffu);
    CRPNHeader header;
    CExpr e(&t_);
    e.Init(0, nullptr, text, &header, 0x1, mask);
    e.quiet = true;
    e.SetNameTable(&table);
    const int rc = e.setuprpn();
    std::string error = header.errorText;
    e.Reset();
    if (rc == kCompileWithText || (rc == 0 && !error.empty())) {
      ReportViewPartText(&t_, 0, nullptr, part_, "%s", error.c_str());
      SetErrorLocation(t_, part_);
      return kErrAlreadyReported;
    }
    if (rc) return rc;
    try {
      auto compiled = std::make_shared<CompiledDigitalExpression>();
      compiled->nameCount = static_cast<int>(n_.names.size());
      for (const RPNNode* node : header.Nodes()) {
        CompiledDigitalExpression::Item item;
        item.op = node->op;
        item.value = node->value.re;
        // A constant of the text may lie outside the int range (6t): it
        // saturates instead of converting undefined.
        auto saturated = [](double v) {
          if (!(v == v)) return std::int32_t{0};
          return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
        };
        item.arg = (node->op == kOpDelayConstant || node->op == kOpConstant)
                       ? saturated(node->value.re)
                       : static_cast<std::int32_t>(node->index);
        compiled->items.push_back(item);
      }
      *out = std::move(compiled);
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
    return 0;
  }

  CThread& t_;
  DrawingItem* part_;
  std::string_view s_;
  std::size_t p_ = 0;
  NameTable n_;
};

// The name table of a record: the pins, inputs first.
int StartNames(CThread& t, DrawingItem* part, const PrimitivePins& pins, std::vector<std::string>& names,
               std::vector<int>& roles) {
  for (std::size_t i = 0; i < pins.names.size(); ++i) {
    if (!ValidName(pins.names[i])) {
      ReportMessage(&t, 0, "dNE", static_cast<CMDIView*>(nullptr), part, kMsgBadPinName,
                    pins.names[i].c_str());
      SetErrorLocation(t, part);
      return kErrAlreadyReported;
    }
    names.push_back(str_upper_copy(pins.names[i]));
    roles.push_back(static_cast<int>(i) < pins.inputs ? kNameInput : kNameOutput);
  }
  return 0;
}

int DefaultErrorLimit(const CThread& t) {
  const int limit = t.options.DIGERRDEFAULT;
  return limit >= 0 ? limit : kDefaultErrorLimit;
}

// The section texts of PINDLY (pinDelay) and CONSTRAINT.
class SectionParser : public TextParser {
 public:
  SectionParser(CThread& context, DrawingItem* part, std::string_view text, NameTable table, bool pinDelay,
                std::vector<PrimitiveRule>& rules, const PrimitivePins& pins)
      : TextParser(context, part, text, table), pinDelay_(pinDelay), rules_(rules), pins_(pins) {}

  int Run() {
    while (!AtEnd()) {
      if (RestHasColon() && SectionKeyword()) {
        if (type_ == PrimitiveRule::kTristate)
          if (int rc = EnableClause()) return rc;
        continue;
      }
      if (type_ < 0) return Fail(pinDelay_ ? kMsgPinDelayOutside : kMsgConstraintOutside);
      const std::size_t before = p_;
      int rc = 0;
      switch (type_) {
        case PrimitiveRule::kBoolean:
          rc = BooleanItem();
          break;
        case PrimitiveRule::kPinDelay:
        case PrimitiveRule::kTristate:
          rc = OutputGroup();
          break;
        default:
          rc = CheckItem();
          break;
      }
      if (rc) return rc;
      if (p_ == before) return Expected("an item", "");
    }
    return 0;
  }

 private:
  bool SectionKeyword() {
    struct Section {
      const char* word;
      int type;
      bool pinDelayOnly;
    };
    static const Section sections[] = {
        {"BOOLEAN:", PrimitiveRule::kBoolean, false},  {"SETUP_HOLD:", PrimitiveRule::kSetupHold, false},
        {"WIDTH:", PrimitiveRule::kWidth, false},      {"FREQ:", PrimitiveRule::kFrequency, false},
        {"GENERAL:", PrimitiveRule::kGeneral, false},  {"PINDLY:", PrimitiveRule::kPinDelay, true},
        {"TRISTATE:", PrimitiveRule::kTristate, true},
    };
    for (const Section& s : sections) {
      if (s.pinDelayOnly && !pinDelay_) continue;
      if (!Keyword(s.word)) continue;
      type_ = s.type;
      check_ = nullptr;
      if (type_ == PrimitiveRule::kSetupHold || type_ == PrimitiveRule::kWidth ||
          type_ == PrimitiveRule::kFrequency || type_ == PrimitiveRule::kGeneral)
        check_ = &NewRule();
      return true;
    }
    return false;
  }

  PrimitiveRule& NewRule() {
    rules_.emplace_back();
    rules_.back().type = type_;
    rules_.back().errorLimit = DefaultErrorLimit(t_);
    return rules_.back();
  }

  int BooleanItem() {
    const std::string name = Name();
    int index = 0;
    if (int rc = FindOrAdd(name, kNameInternal, kMsgBadBoolean, &index)) return rc;
    if (n_.roles[static_cast<std::size_t>(index)] == kNameInput) return Fail(kMsgSetsInput, name.c_str());
    if (!Keyword("=")) return Expected("=", "BOOLEAN");
    std::string text;
    if (int rc = Braced(&text, "BOOLEAN")) return rc;
    PrimitiveRule& rule = NewRule();
    rule.target = index;
    return Compile(text, kConditionMask, &rule.expression);
  }

  int EnableClause() {
    if (!Keyword("ENABLE")) return Fail(kMsgNoEnable);
    bool polarity = false, high = false;
    if (Keyword("LO") || (high = Keyword("HI"))) {
      polarity = true;
      if (!Keyword("=")) return Expected("=", "ENABLE");
    }
    const std::string name = Name();
    int index = 0;
    if (int rc = FindOrAdd(name, kNameInput, kMsgBadEnable, &index)) return rc;
    const int paths = static_cast<int>(pins_.names.size()) - pins_.inputs;
    if (index < paths || index >= paths + pins_.enables) return Fail(kMsgNotEnable, name.c_str());
    if (!polarity) return Fail(kMsgNoEnable);
    enable_ = index;
    enableHigh_ = high;
    return 0;
  }

  int OutputGroup() {
    std::vector<int> outputs;
    while (!AtEnd() && !Keyword("=")) {
      const std::string name = Name();
      int index = 0;
      if (int rc = FindOrAdd(name, kNameOutput, kMsgBadOutput, &index)) return rc;
      if (n_.roles[static_cast<std::size_t>(index)] != kNameOutput || index >= n_.pinCount)
        return Fail(kMsgNotOutput, name.c_str());
      outputs.push_back(index - n_.inputCount);
    }
    if (outputs.empty())
      return Expected("an output name", type_ == PrimitiveRule::kTristate ? "TRISTATE" : "PINDLY");
    std::string text;
    if (int rc = Braced(&text, "PINDLY")) return rc;
    PrimitiveRule& rule = NewRule();
    rule.outputs = std::move(outputs);
    if (type_ == PrimitiveRule::kTristate) {
      rule.enablePin = enable_;
      rule.enableHigh = enableHigh_;
    }
    return Compile(text, kDelayMask, &rule.expression);
  }

  // A CLOCK, NODE or DATA name: an input pin of the part.
  int InputName(int invalidMessage, int* index) {
    const std::string name = Name();
    if (int rc = FindOrAdd(name, kNameInput, invalidMessage, index)) return rc;
    if (!IsInputPin(*index)) return Fail(kMsgNotInput, name.c_str());
    return 0;
  }

  int CheckItem() {
    PrimitiveRule& r = *check_;
    const std::string word = Name();
    const char* keyword = word.c_str();
    struct Time {
      const char* word;
      int section;
      int slot;
    };
    static const Time times[] = {
        {"SETUPTIME", PrimitiveRule::kSetupHold, PrimitiveRule::kSetup},
        {"SETUPTIME_HI", PrimitiveRule::kSetupHold, PrimitiveRule::kSetupHigh},
        {"SETUPTIME_LO", PrimitiveRule::kSetupHold, PrimitiveRule::kSetupLow},
        {"HOLDTIME", PrimitiveRule::kSetupHold, PrimitiveRule::kHold},
        {"HOLDTIME_HI", PrimitiveRule::kSetupHold, PrimitiveRule::kHoldHigh},
        {"HOLDTIME_LO", PrimitiveRule::kSetupHold, PrimitiveRule::kHoldLow},
        {"RELEASETIME", PrimitiveRule::kSetupHold, PrimitiveRule::kRelease},
        {"RELEASETIME_LH", PrimitiveRule::kSetupHold, PrimitiveRule::kReleaseLh},
        {"RELEASETIME_HL", PrimitiveRule::kSetupHold, PrimitiveRule::kReleaseHl},
        {"MIN_HI", PrimitiveRule::kWidth, PrimitiveRule::kMinHigh},
        {"MIN_LO", PrimitiveRule::kWidth, PrimitiveRule::kMinLow},
    };
    for (const Time& time : times)
      if (word == time.word && r.type == time.section) return Number(&r.times[time.slot], keyword);
    if (word == "WHEN") {
      if (!Keyword("=")) return Expected("=", keyword);
      std::string text;
      if (int rc = Braced(&text, keyword)) return rc;
      return Compile(text, kConditionMask, &r.expression);
    }
    if (word == "MESSAGE") {
      if (!Keyword("=")) return Expected("=", keyword);
      if (!Keyword("\"")) return Expected("\"", keyword);
      const std::size_t close = s_.find('"', p_);
      if (close == std::string_view::npos) {
        p_ = s_.size();
        return Expected("\"", keyword);
      }
      r.message = std::string(s_.substr(p_, close - p_));
      p_ = close + 1;
      return 0;
    }
    if (word == "ERRORLIMIT") {
      double limit = 0;
      if (int rc = Number(&limit, keyword)) return rc;
      r.errorLimit = limit > 0 ? ClampToInt(limit) : 0;  // 0: no limit
      return 0;
    }
    if (r.type == PrimitiveRule::kSetupHold && word == "CLOCK") {
      if (Keyword("LH"))
        r.clockRising = true;
      else if (Keyword("HL"))
        r.clockRising = false;
      else
        return Expected("LH or HL", keyword);
      if (!Keyword("=")) return Expected("=", keyword);
      return InputName(kMsgBadClock, &r.clock);
    }
    if (r.type == PrimitiveRule::kSetupHold && word == "DATA") {
      if (!Keyword("(")) return Expected("(", keyword);
      double count = 0;
      Skip();
      const std::size_t start = p_;
      while (p_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p_])) || s_[p_] == '-')) ++p_;
      count = std::atof(std::string(s_.substr(start, p_ - start)).c_str());
      if (!Keyword(")")) return Expected(")", keyword);
      if (!Keyword("=")) return Expected("=", keyword);
      if (!(count > 0)) return Fail(kMsgDataCount);
      // Each name takes text, so the text bounds the loop whatever the count.
      const int n = count < 1e9 ? static_cast<int>(count) : 1000000000;
      for (int k = 0; k < n; ++k) {
        if (AtEnd() || !IsIdentifierChar(s_[p_])) return Expected("values", keyword);
        int index = 0;
        if (int rc = InputName(kMsgBadData, &index)) return rc;
        r.dataNames.push_back(index);
      }
      return 0;
    }
    if ((r.type == PrimitiveRule::kWidth || r.type == PrimitiveRule::kFrequency) && word == "NODE") {
      if (!Keyword("=")) return Expected("=", keyword);
      return InputName(kMsgBadClock, &r.node);
    }
    if (r.type == PrimitiveRule::kFrequency && (word == "MINFREQ" || word == "MAXFREQ")) {
      const bool minimum = word == "MINFREQ";
      double f = 0;
      if (int rc = Number(&f, keyword)) return rc;
      r.times[minimum ? PrimitiveRule::kMinFrequency : PrimitiveRule::kMaxFrequency] = f;
      if (f > 0) r.times[minimum ? PrimitiveRule::kLongestPeriod : PrimitiveRule::kShortestPeriod] = 1 / f;
      return 0;
    }
    return Fail(kMsgUnknownKeyword, keyword);
  }

  bool pinDelay_;
  std::vector<PrimitiveRule>& rules_;
  const PrimitivePins& pins_;
  int type_ = -1;
  PrimitiveRule* check_ = nullptr;
  int enable_ = -1;
  bool enableHigh_ = false;
};

int PinCountError(CThread& t, DrawingItem* part) {
  ReportMessage(&t, 0, "dNE", static_cast<CMDIView*>(nullptr), part, kMsgSyntaxOutside, "the part's pins",
                "none");
  SetErrorLocation(t, part);
  return kErrAlreadyReported;
}

bool GateInRange(const DigitalNetwork& n, int gate) { return gate >= 0 && gate <= n.GateCount; }

}  // namespace

int CompiledDigitalExpression::Evaluate(const std::uint8_t* data) const {
  std::vector<DigitalItem> list;
  list.reserve(items.size());
  for (const Item& i : items) list.push_back({i.op, i.arg});
  DigitalExpressionRecord record;
  record.count = static_cast<std::int32_t>(list.size());
  record.items = list.data();
  record.pinStates = data;
  record.pinCount = nameCount;
  std::uint8_t state = kStateUnknown;
  if (EvaluateDigitalExpression(record, state)) return kStateUnknown;
  return state;
}

namespace {

// Builds a record of kind R: its name table from the pins, then what
// `fill` reads of the text; the record becomes the gate's object.
template <class R, class Fill>
int MakeRecord(DigitalNetwork& network, DrawingItem* part, int gate, const PrimitivePins& pins, Fill fill) {
  CThread& t = network.context;
  try {
    auto record = std::make_shared<R>();
    if (int rc = StartNames(t, part, pins, record->names, record->roles)) return rc;
    if (int rc = fill(*record, NameTable{record->names, record->roles, static_cast<int>(pins.names.size()),
                                         pins.inputs}))
      return rc;
    record->data.assign(record->names.size(), kStateUnknown);
    if (!GateInRange(network, gate)) return PinCountError(t, part);
    network.GateObject[static_cast<std::size_t>(gate)] = std::move(record);
    return 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

}  // namespace

int ParseLogicText(DigitalNetwork& network, DrawingItem* part, std::string_view text, int gate,
                   const PrimitivePins& pins) {
  return MakeRecord<LogicRecord>(network, part, gate, pins, [&](LogicRecord& record, NameTable table) {
    record.inputCount = pins.inputs;
    TextParser p(network.context, part, text, table);
    if (!p.Keyword("LOGIC:")) return p.Fail(kMsgNoLogicKeyword);
    while (!p.AtEnd()) {
      const std::string name = p.Name();
      if (!p.Keyword("=")) return p.Expected("=", "LOGIC");
      std::string expression;
      if (int rc = p.Braced(&expression, "LOGIC")) return rc;
      LogicRecord::Assignment a;
      if (int rc = p.Compile(expression, kLogicMask, &a.expression)) return rc;
      if (int rc = p.FindOrAdd(name, kNameInternal, kMsgBadAssigned, &a.target)) return rc;
      if (record.roles[static_cast<std::size_t>(a.target)] == kNameInput)
        return p.Fail(kMsgSetsInput, name.c_str());
      record.assignments.push_back(std::move(a));
    }
    return 0;
  });
}

int ParsePinDelayText(DigitalNetwork& network, DrawingItem* part, std::string_view text, int gate,
                      const PrimitivePins& pins) {
  return MakeRecord<PinDelayRecord>(network, part, gate, pins, [&](PinDelayRecord& record, NameTable table) {
    record.paths = static_cast<int>(pins.names.size()) - pins.inputs;
    record.enables = pins.enables;
    record.references = pins.references;
    if (record.paths < 0 || record.paths + pins.enables + pins.references != pins.inputs)
      return PinCountError(network.context, part);
    SectionParser p(network.context, part, text, table, true, record.rules, pins);
    if (int rc = p.Run()) return rc;
    record.outputs.resize(static_cast<std::size_t>(record.paths));
    return 0;
  });
}

int ParseConstraintText(DigitalNetwork& network, DrawingItem* part, std::string_view text, int gate,
                        const PrimitivePins& pins) {
  PrimitivePins all = pins;
  all.inputs = static_cast<int>(pins.names.size());  // every pin is an input
  return MakeRecord<ConstraintRecord>(
      network, part, gate, all, [&](ConstraintRecord& record, NameTable table) {
        SectionParser p(network.context, part, text, table, false, record.rules, all);
        if (int rc = p.Run()) return rc;
        record.pins.resize(all.names.size());
        return 0;
      });
}

}  // namespace orvx
