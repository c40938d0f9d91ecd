// The command builder's headless half: the five dot-commands it composes
// (.MEASURE, .WARNING, .DEFINE, .HELP, .PARAMETERS), each held as a row of
// text fields (keywords, expressions, names, separators and the user's runs
// of white space between them), read back from an existing command and
// written again from the fields. An empty field is written as a
// placeholder, so a half-filled command always shows its whole shape. The
// dialog (desktop/windows/dialogs/command_builder_dlg.h) shows the fields in controls.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/rich_text.h"

namespace orvx {

class CThread;

// A piece of command text; empty means not given. In rich mode each
// character may carry its own format (read back from formatted text or made
// bold); the array may be shorter than the text or empty.
struct CommandField {
  std::string text;
  std::vector<RichFormat> formats;
  bool Empty() const { return text.empty(); }
  // Grows the formats to the text's length (new entries copy the last one,
  // or the default when there is none), then makes every entry bold.
  void MakeBold(const RichFormat& defaultFormat);
};

// A command as it is assembled. In rich mode (a default format given) every
// character appended gets a format: the piece's own at its index, else the
// piece's last, else the default.
struct CommandText {
  std::string text;
  std::vector<RichFormat> formats;
  const RichFormat* defaultFormat = nullptr;
  void Append(std::string_view piece, const std::vector<RichFormat>& pieceFormats = {});
  void Append(const CommandField& field) { Append(field.text, field.formats); }
};

// Where a rich start text is read: its plain text and one format per
// character, so a field read at a position takes that position's formats.
struct RichCapture {
  const char* base = nullptr;
  const std::vector<RichFormat>* formats = nullptr;
};

inline constexpr const char* kPlaceholderExpr = "<expr>";
inline constexpr const char* kPlaceholderName = "<name>";
inline constexpr const char* kPlaceholderParameter = "<Parameter>";
// ParseCommand's refusal: the builder closes as if cancelled.
inline constexpr int kCommandRefused = 15055;

// The builder table: a page per row, in the order of the command lists.
struct CommandBuilderRow {
  int templateId;
  const char* pageClass;
  int keywordIndex;  // row of the dot-keyword table
};
inline constexpr int kCommandBuilderCount = 5;
extern const std::array<CommandBuilderRow, kCommandBuilderCount> CommandBuilderTable;
inline constexpr int kCommandBuilderHostTemplate = 24400;

// A copy of the text made one double-quoted string: a quote put in front
// and at the end when missing, inner double quotes turned into single ones.
std::string QuoteText(const std::string& text);
// The same for a field; the copy keeps the field's formats (a quote put in
// front takes the format of the character it precedes).
CommandField QuoteText(const CommandField& field);

// The analysis list of the .MEASURE and .WARNING pages; entry 0 stands for
// no analysis.
inline constexpr std::array<const char*, 7> kAnalysisNames = {
    "Don't specify", "TRAN", "AC", "DC", "HmDistortion", "ImDistortion", "Stability"};

// One page of the builder (the base of every command's page).
class CommandBuilderPage {
 public:
  explicit CommandBuilderPage(int keywordIndex) : keywordIndex_(keywordIndex) {}
  virtual ~CommandBuilderPage() = default;

  int KeywordIndex() const { return keywordIndex_; }
  CommandField keyword;  // as written: ".MEAS" stays ".MEAS"
  // The context whose SPICE rules the expression scanner follows (may be null).
  CThread* context = nullptr;

  // Sets the literal fields on the first activation and brings the fields
  // into the shape the controls show.
  virtual void Activate() {}
  // Reads the text after the keyword: 0, or kCommandRefused.
  virtual int ParseCommand(const char* text) = 0;
  // Appends the command's fields in order.
  virtual void Build(CommandText& out) const = 0;
  std::string BuildCommandText() const {
    CommandText out;
    Build(out);
    return out.text;
  }
  // The fallbacks the controls apply (a choice not in its list).
  virtual void Normalize() {}
  // Rich mode: makes the command's keyword fields bold.
  virtual void MakeKeywordsBold(const RichFormat& defaultFormat) { keyword.MakeBold(defaultFormat); }
  // Set while a rich start text is read (fields then take its formats).
  const RichCapture* capture = nullptr;

 protected:
  std::size_t PlaceholderLength(const char* text) const;
  void TakeChars(CommandField& field, const char*& cursor, std::size_t n) const;
  void ReadBlankRun(CommandField& field, const char*& cursor, bool comma) const;
  void ReadEqualsSeparator(CommandField& field, const char*& cursor) const;
  void ReadExpressionField(CommandField& field, const char*& cursor, int flags = 0x45) const;
  void ReadSeparatorAndValue(CommandField& separator, CommandField& value, const char*& cursor) const;
  void ReadNameField(CommandField& field, const char*& cursor) const;
  void ReadIdentifierField(CommandField& field, const char*& cursor) const;
  // A word: a placeholder gives an empty one.
  std::string ReadWord(const char*& cursor, bool nameOrGroup) const;
  // Rich mode: the field takes the formats of its characters from `start`
  // on (or of those that end at `end`).
  void CaptureAt(CommandField& field, const char* start) const;
  void CaptureBefore(CommandField& field, const char* end) const {
    CaptureAt(field, end - field.text.size());
  }

  static void AppendField(CommandText& out, const CommandField& field);  // "<expr>" when empty
  static void AppendName(CommandText& out,
                         const CommandField& field);  // "<name>"; '_' before a non-name start
  static void AppendBlank(CommandText& out, const CommandField& field);   // " " when empty
  static void AppendEquals(CommandText& out, const CommandField& field);  // "=" unless it holds one

  bool helpPage_ = false;  // "<Parameter>" is this page's placeholder

 private:
  int keywordIndex_;
};

// Kinds of the measurement keywords: 1 aggregate over a window, 2
// trigger/target, 3 find/when; 0 no known keyword.
int MeasureKeywordKind(const std::string& word);
struct MeasureKeywordRow {
  const char* keyword;
  int kind;
};
extern const std::array<MeasureKeywordRow, 14> MeasureKeywordTable;

class MeasureCommandBuilder : public CommandBuilderPage {
 public:
  MeasureCommandBuilder();
  struct Side {
    CommandField keywordBlank, keyword;
    CommandField expressionBlank, expression;
    CommandField conditionBlank, conditionKeyword, conditionEquals, conditionValue;
    CommandField delayBlank, delayKeyword, delayEquals, delayValue;
    CommandField edgeBlank, edgeKeyword, edgeEquals, edgeCount;
  };
  CommandField analysisBlank, analysis, nameBlank, name;
  Side side[2];
  CommandField whenBlank, whenEquals, whenValue;
  CommandField fromBlank, fromKeyword, fromEquals, fromValue;
  CommandField toBlank, toKeyword, toEquals, toValue;
  // What a trigger/target reading could not take, written back as it was.
  CommandField tail;
  int kind = 0;

  void Activate() override;
  int ParseCommand(const char* text) override;
  void Build(CommandText& out) const override;
  void MakeKeywordsBold(const RichFormat& defaultFormat) override;
  void Normalize() override;

  bool IsWhen() const;
  bool IsParam() const;
  bool IsWhenLike() const;
  // The lists of the combos that depend on the first keyword.
  std::vector<std::string> SecondKeywordList() const;     // kind 2: "None", the other of TRIG/TARG
  std::vector<std::string> FirstConditionList() const;    // kind 2: VAL, AT; kind 3: WHEN, AT
  static std::vector<std::string> SecondConditionList();  // AT, VAL
  static std::vector<std::string> EdgeList();             // none, CROSS, RISE, FALL
  // Choosing a first or second keyword (side 0 or 1): "none" empties it.
  void SetKeyword(int sideIndex, const std::string& text);
  // Which groups of controls the chosen keyword uses.
  struct Layout {
    bool secondSide, fromTo, firstCondition, firstConditionValue, firstExpression, conditionEqualsLabel,
        whenValue, firstClauses, secondClauses, whenShift;
  };
  Layout ControlLayout() const;

 private:
  bool activated_ = false;
  void ReadClause(Side& s, const std::string& word, const CommandField& blank, const char*& cursor);
};

class WarningCommandBuilder : public CommandBuilderPage {
 public:
  WarningCommandBuilder();
  CommandField analysisBlank, analysis, nameBlank, name, messageBlank, message, conditionBlank, condition,
      separator, second;
  void Activate() override;
  int ParseCommand(const char* text) override;
  void Build(CommandText& out) const override;
  void MakeKeywordsBold(const RichFormat& defaultFormat) override;
  void Normalize() override;

 private:
  bool activated_ = false;
};

class DefineCommandBuilder : public CommandBuilderPage {
 public:
  DefineCommandBuilder();
  CommandField groupBlank, openBrace, lotKeyword, lotSlash, lotNumber, distribution, toleranceEquals,
      tolerance, percent, closeBrace, nameBlank, name, valueBlank, value;
  bool lotOn = false;
  bool percentOn = true;
  static constexpr std::array<const char*, 4> kDistributions = {"Don't specify", "/GAUSS", "/UNIFORM",
                                                                "/WCASE"};
  void Activate() override;
  int ParseCommand(const char* text) override;
  void Build(CommandText& out) const override;
  void MakeKeywordsBold(const RichFormat& defaultFormat) override;
  void Normalize() override;
  // The LOT number as it is written: 1 for 0 or less, 99 for 100 or more.
  static std::string ClampedLotNumber(const std::string& text);

 private:
  bool activated_ = false;
};

class HelpCommandBuilder : public CommandBuilderPage {
 public:
  HelpCommandBuilder();
  CommandField parameterBlank, parameter, textBlank, text;
  // The names of the first .PARAMETERS grid text on the page.
  std::vector<std::string> parameterNames;
  void Activate() override;
  int ParseCommand(const char* text) override;
  void Build(CommandText& out) const override;
  // Collects parameterNames from the grid texts the source gives, in list
  // order, for the page (section, page) of the current view.
  void CollectParameterNames();
  // The grid texts of the page to look through; set by the dialog (the
  // circuit's current page), empty without one.
  std::vector<std::string> pageGridTexts;
};

struct ParameterPair {
  CommandField name, equals, value, separator;
};

class ParametersCommandBuilder : public CommandBuilderPage {
 public:
  ParametersCommandBuilder();
  CommandField openBlank, openParen, closeParen;
  // Text after the closing parenthesis, written back as it was.
  CommandField tail;
  std::vector<ParameterPair> pairs;
  void Activate() override;
  int ParseCommand(const char* text) override;
  void Build(CommandText& out) const override;
  void Normalize() override;
  // The value edit of a pair: the equals follows whether a value is there.
  void SetValue(std::size_t index, const std::string& value);
};

// The host's headless half: the five pages, the current one, and the start
// text read back into its page.
class CommandBuilder {
 public:
  explicit CommandBuilder(CThread* context);
  CommandBuilderPage& Page(int row) { return *pages_[static_cast<std::size_t>(row)]; }
  int CurrentRow() const { return current_; }
  CommandBuilderPage& Current() { return Page(current_); }
  MeasureCommandBuilder& Measure() { return static_cast<MeasureCommandBuilder&>(Page(0)); }
  WarningCommandBuilder& Warning() { return static_cast<WarningCommandBuilder&>(Page(1)); }
  DefineCommandBuilder& Define() { return static_cast<DefineCommandBuilder&>(Page(2)); }
  HelpCommandBuilder& Help() { return static_cast<HelpCommandBuilder&>(Page(3)); }
  ParametersCommandBuilder& Parameters() { return static_cast<ParametersCommandBuilder&>(Page(4)); }

  // Reads the start text: an empty one opens the .MEASURE page; false when
  // its first word is none of the five keywords or its page refused it
  // (the dialog then closes as if cancelled).
  bool ParseInitialText(const std::string& text);
  // The user picked another command in a page's list (its keyword text).
  void Choose(int row, const std::string& keywordText);
  std::string BuildCommandText() const {
    return pages_[static_cast<std::size_t>(current_)]->BuildCommandText();
  }

  // Rich mode: the start text is RTF (none, or no RTF, reads as an empty
  // text), each field keeps the formats of its characters, and the command
  // comes out as RTF with the start text's colour and font tables. The
  // default format, given to text without formats of its own, is what the
  // whole start text has in common (not bold unless all of it is).
  bool ParseInitialRtf(const std::string& rtf);
  bool Rich() const { return rich_; }
  const RichFormat& DefaultFormat() const { return defaultFormat_; }
  std::string BuildCommandRtf() const;
  // The bold button: the current command's keyword fields made bold.
  void MakeKeywordsBold() { Current().MakeKeywordsBold(defaultFormat_); }

 private:
  bool ReadStartText(const std::string& text);

  std::array<std::unique_ptr<CommandBuilderPage>, kCommandBuilderCount> pages_;
  int current_ = 0;
  bool rich_ = false;
  RichFormat defaultFormat_;
  RichCapture capture_;                 // while a rich start text is read
  std::vector<std::uint32_t> colours_;  // the table after its automatic entry
  std::vector<std::string> fonts_;      // by the formats' font numbers
};

}  // namespace orvx
