/*
 * Splits the text of five dot commands into editable fields and writes the fields back as command
 * text, plain or rich. CommandBuilder reads the leading keyword, makes the matching page current
 * and hands it a cursor just past the word; the page's ParseCommand moves that cursor along,
 * storing words, values and the blanks between them. Build walks the same fields in the command's
 * order and puts placeholders where required ones are empty. Activate must fill the defaults
 * before a parse or an edit, and Normalize afterwards clears or replaces choices the current
 * keyword doesn't allow. For rich text, all pages share one capture that maps cursor positions to
 * character formats while parsing runs.
 */
#include "plots/limits/command_builder.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/text/scan.h"
#include "core/text/spice_field.h"
#include "engine/spice/dot_keywords.h"
#include "engine/spice/spice_fields.h"

namespace orvx {

// The row number doubles as the index into pages_, so this order must match the order in which the
// CommandBuilder constructor creates the pages.
const std::array<CommandBuilderRow, kCommandBuilderCount> CommandBuilderTable = {{
    {24410, "CBuildMeasureDlg", kDotMeasure},
    {24470, "CBuildWarningDlg", kDotWarning},
    {24480, "CBuildDefineDlg", kDotDefine},
    {24490, "CBuildHelpDlg", kDotHelp},
    {24500, "CBuildParametersDlg", kDotParameters},
}};

// The kind steers parsing, layout and writing: 1 takes one expression, with FROM and TO limits
// unless it is PARAM; 2 pairs TRIG with TARG; 3 takes a WHEN or AT condition. Long and short
// spellings have their own rows because the whole word is compared.
const std::array<MeasureKeywordRow, 14> MeasureKeywordTable = {{
    {"TRIG", 2},
    {"TARG", 2},
    {"FIND", 3},
    {"WHEN", 3},
    {"AVG", 1},
    {"MAX", 1},
    {"MIN", 1},
    {"PP", 1},
    {"RMS", 1},
    {"PARAM", 1},
    {"INTEGRAL", 1},
    {"INTEG", 1},
    {"DERIVATIVE", 3},
    {"DERIV", 3},
}};

namespace {

// Compares plain chars, so a negative char value needs no cast, which std::isspace would require.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The terminating null is not white, so the loop stops at the end of the text.
void SkipWhite(const char*& c) {
  while (IsWhite(*c)) ++c;
}

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Tests a prefix, not a whole word: "LOTX" starts with "LOT". A text shorter than the prefix fails
// at its terminating null.
bool StartsNoCase(const char* text, const char* prefix) {
  return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// Takes the pointer by value, so the caller's cursor stays where it was and can still mark the
// start of a tail.
bool RestIsBlank(const char* c) {
  SkipWhite(c);
  return *c == '\0';
}

// For a text of blanks alone b reaches e, and the result is empty.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsWhite(s[b])) ++b;
  while (e > b && IsWhite(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Index of the text in the list (whole entry, any case), -1 when absent.
template <typename List>
int IndexIn(const List& list, const std::string& text) {
  int i = 0;
  // Entries are turned into std::string before comparing, so the same code serves lists of strings
  // and of character pointers. With duplicates the first index wins.
  for (const auto& entry : list) {
    if (strcasecmp(std::string(entry).c_str(), text.c_str()) == 0) return i;
    ++i;
  }
  return -1;
}

// A double-quoted text at the cursor, through its closing quote or to the end.
std::string TakeQuoted(const char*& c) {
  // The cursor must stand on the opening quote, which is stepped over unchecked.
  const char* start = c++;
  while (*c && *c != '"') ++c;
  // An unclosed text stops at the terminating null, which must not be passed; the returned text
  // then has no closing quote.
  if (*c == '"') ++c;
  return std::string(start, c);
}

}  // namespace

// Quotes inside the text become single ones, since an inner double quote would end the text when
// it is read again: a"b gives "a'b". An empty text gives a pair of quotes.
std::string QuoteText(const std::string& text) {
  std::string q = text;
  if (q.empty() || q.front() != '"') q.insert(q.begin(), '"');
  // In a text of length 1 the opening quote is also the last character, so the size test is needed
  // to add the closing one.
  if (q.size() == 1 || q.back() != '"') q.push_back('"');
  for (std::size_t i = 1; i + 1 < q.size(); ++i)
    if (q[i] == '"') q[i] = '\'';
  return q;
}

CommandField QuoteText(const CommandField& field) {
  CommandField q;
  q.text = QuoteText(field.text);
  q.formats = field.formats;
  // An opening quote that was added shifts the characters by one, so the first format is doubled
  // to keep the formats in step. An added closing quote needs no entry, because
  // CommandText::Append repeats the last format.
  if (!q.formats.empty() && (field.text.empty() || field.text.front() != '"'))
    q.formats.insert(q.formats.begin(), q.formats.front());
  return q;
}

// First pads the formats to one per character, because a field set from a plain string has none to
// make bold.
void CommandField::MakeBold(const RichFormat& defaultFormat) {
  while (formats.size() < text.size()) formats.push_back(formats.empty() ? defaultFormat : formats.back());
  for (RichFormat& f : formats) f.bold = true;
}

// Keeps formats exactly as long as text when a default format is set; without one the output is
// plain and formats stays untouched. A piece of four characters with two formats gets the first,
// then the second three times; a piece without formats gets the default.
void CommandText::Append(std::string_view piece, const std::vector<RichFormat>& pieceFormats) {
  text += piece;
  if (!defaultFormat) return;
  for (std::size_t i = 0; i < piece.size(); ++i)
    formats.push_back(i < pieceFormats.size() ? pieceFormats[i]
                      : pieceFormats.empty()  ? *defaultFormat
                                              : pieceFormats.back());
}

int MeasureKeywordKind(const std::string& word) {
  for (const MeasureKeywordRow& row : MeasureKeywordTable)
    if (Same(word, row.keyword)) return row.kind;
  // Zero stands for an unknown or empty word; ParseCommand then keeps what follows the word as the
  // tail.
  return 0;
}

// ---- page base -------------------------------------------------------------

std::size_t CommandBuilderPage::PlaceholderLength(const char* text) const {
  // The numbers are the lengths by which the readers advance the cursor, so they must equal the
  // lengths of the placeholder texts. The help page recognises its own placeholder instead of the
  // two general ones.
  if (helpPage_) return StartsNoCase(text, kPlaceholderParameter) ? 11 : 0;
  return StartsNoCase(text, kPlaceholderExpr) || StartsNoCase(text, kPlaceholderName) ? 6 : 0;
}

// Takes n characters, trims them into the field and moves the cursor by the full n, blanks
// included. The count is first cut to what remains, so the cursor can't pass the terminating null.
void CommandBuilderPage::TakeChars(CommandField& field, const char*& cursor, std::size_t n) const {
  const std::size_t available = std::strlen(cursor);
  if (n > available) n = available;
  // Finds where the trimmed text begins, so that CaptureAt pairs the first kept character with its
  // own format.
  const char* start = cursor;
  while (start < cursor + n && IsWhite(*start)) ++start;
  std::string t = Trim(std::string(cursor, n));
  // A text in single quotes is an expression: it is written in braces.
  if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') {
    // One character replaces one character, so positions and formats still agree: 'a+b' becomes
    // {a+b}.
    t.front() = '{';
    t.back() = '}';
  }
  field.text = t;
  CaptureAt(field, start);
  cursor += n;
}

// Stores the separator exactly as written so that Build can reproduce the spacing. With comma set,
// one comma and the blanks around it belong to the run; a second comma is left at the cursor.
void CommandBuilderPage::ReadBlankRun(CommandField& field, const char*& cursor, bool comma) const {
  const char* start = cursor;
  SkipWhite(cursor);
  if (comma && *cursor == ',') {
    ++cursor;
    SkipWhite(cursor);
  }
  field.text.assign(start, cursor);
  CaptureAt(field, start);
}

// The equals sign is optional. Without it the field holds just the blanks, and AppendEquals later
// writes a bare "=" in their place.
void CommandBuilderPage::ReadEqualsSeparator(CommandField& field, const char*& cursor) const {
  const char* start = cursor;
  SkipWhite(cursor);
  if (*cursor == '=') {
    ++cursor;
    SkipWhite(cursor);
  }
  field.text.assign(start, cursor);
  CaptureAt(field, start);
}

void CommandBuilderPage::ReadExpressionField(CommandField& field, const char*& cursor, int flags) const {
  SkipWhite(cursor);
  // A placeholder is read as an empty field, the counterpart of AppendField, which writes the
  // placeholder for an empty field.
  if (const std::size_t n = PlaceholderLength(cursor)) {
    cursor += n;
    field.text.clear();
    field.formats.clear();
    return;
  }
  const int n = GetNextField(context, cursor, 1, nullptr, 0, flags);
  // A count of zero or less takes nothing: the field becomes empty and the cursor stays.
  TakeChars(field, cursor, n > 0 ? static_cast<std::size_t>(n) : 0);
}

void CommandBuilderPage::ReadSeparatorAndValue(CommandField& separator, CommandField& value,
                                               const char*& cursor) const {
  ReadEqualsSeparator(separator, cursor);
  ReadExpressionField(value, cursor);
}

// Returns an empty word for a placeholder too, although the cursor has moved past it; callers that
// must keep the text therefore remember the position from before the call.
std::string CommandBuilderPage::ReadWord(const char*& cursor, bool nameOrGroup) const {
  SkipWhite(cursor);
  if (const std::size_t n = PlaceholderLength(cursor)) {
    cursor += n;
    return {};
  }
  std::string word;
  if (nameOrGroup)
    ReadValueToken(word, cursor, false);
  else
    ReadIdentifier(word, cursor, false);
  return word;
}

void CommandBuilderPage::ReadNameField(CommandField& field, const char*& cursor) const {
  field.text = ReadWord(cursor, true);
  CaptureBefore(field, cursor);
}

void CommandBuilderPage::ReadIdentifierField(CommandField& field, const char*& cursor) const {
  field.text = ReadWord(cursor, false);
  CaptureBefore(field, cursor);
}

// Copies the formats of the characters the field was read from. The field's text must be set
// first, since its length decides how many are taken, and start must point into the buffer that
// capture->base begins. Without a capture the formats are just cleared, so none survive from an
// earlier parse.
void CommandBuilderPage::CaptureAt(CommandField& field, const char* start) const {
  field.formats.clear();
  if (!capture || !capture->base || !capture->formats || start < capture->base) return;
  const std::vector<RichFormat>& all = *capture->formats;
  const std::size_t at = static_cast<std::size_t>(start - capture->base);
  for (std::size_t i = at; i < at + field.text.size() && i < all.size(); ++i) field.formats.push_back(all[i]);
}

void CommandBuilderPage::AppendField(CommandText& out, const CommandField& field) {
  if (field.Empty())
    out.Append(kPlaceholderExpr);
  else
    out.Append(field);
}

// A name must begin with a letter or an underscore, so others get an underscore in front: 1st is
// written as _1st. The added character borrows the name's first format.
void CommandBuilderPage::AppendName(CommandText& out, const CommandField& field) {
  if (field.Empty()) {
    out.Append(kPlaceholderName);
    return;
  }
  const unsigned char first = static_cast<unsigned char>(field.text[0]);
  if (!std::isalpha(first) && first != '_') out.Append("_", field.formats);
  out.Append(field);
}

// Writes at least one blank, since two neighbouring words would otherwise run together when the
// field was never read from a text.
void CommandBuilderPage::AppendBlank(CommandText& out, const CommandField& field) {
  if (field.Empty())
    out.Append(" ");
  else
    out.Append(field);
}

// A separator holding just blanks is replaced rather than kept, so "TD 5" is written back as
// "TD=5".
void CommandBuilderPage::AppendEquals(CommandText& out, const CommandField& field) {
  if (field.text.find('=') == std::string::npos)
    out.Append("=");
  else
    out.Append(field);
}

// ---- .MEASURE --------------------------------------------------------------

MeasureCommandBuilder::MeasureCommandBuilder() : CommandBuilderPage(kDotMeasure) {}

bool MeasureCommandBuilder::IsWhen() const { return Same(side[0].keyword.text, "WHEN"); }
bool MeasureCommandBuilder::IsParam() const { return Same(side[0].keyword.text, "PARAM"); }
// True when the condition compares two expressions, as in "FIND a WHEN b=3", rather than giving
// one value after a keyword, as in "AT=3". Parsing, layout and Build rely on this to use
// whenEquals and whenValue.
bool MeasureCommandBuilder::IsWhenLike() const {
  if (IsWhen()) return true;
  const std::string& k = side[0].keyword.text;
  return (Same(k, "FIND") || Same(k, "DERIV") || Same(k, "DERIVATIVE")) &&
         Same(side[0].conditionKeyword.text, "WHEN");
}

// Offers the partner of the first keyword, so a TRIG side can be followed by TARG and the reverse.
// "None" stands at index 0, which Normalize treats as no choice.
std::vector<std::string> MeasureCommandBuilder::SecondKeywordList() const {
  if (kind != 2) return {};
  return {"None", Same(side[0].keyword.text, "TARG") ? "TRIG" : "TARG"};
}

// The first entry is also the default that Normalize fills in, so the order matters: VAL for a
// TRIG or TARG side, WHEN for FIND and its like.
std::vector<std::string> MeasureCommandBuilder::FirstConditionList() const {
  if (kind == 2) return {"VAL", "AT"};
  if (kind == 3) return {"WHEN", "AT"};
  return {};
}

// Here AT comes first and is therefore the second side's default, unlike the first side's VAL.
std::vector<std::string> MeasureCommandBuilder::SecondConditionList() { return {"AT", "VAL"}; }
std::vector<std::string> MeasureCommandBuilder::EdgeList() { return {"none", "CROSS", "RISE", "FALL"}; }

void MeasureCommandBuilder::Activate() {
  // The defaults are set once; later calls leave edited or parsed keywords alone and just
  // normalize.
  if (!activated_) {
    activated_ = true;
    side[0].delayKeyword.text = side[1].delayKeyword.text = "TD";
    fromKeyword.text = "FROM";
    toKeyword.text = "TO";
  }
  Normalize();
}

void MeasureCommandBuilder::SetKeyword(int sideIndex, const std::string& text) {
  // The mask keeps the index at 0 or 1. The choice "none" is stored as an empty keyword, which
  // Build reads as no second side.
  side[sideIndex & 1].keyword.text = Same(text, "none") ? std::string() : text;
  // The kind follows the first side alone, and it must be updated before Normalize, whose lists
  // depend on it. Changing the first keyword to TARG, for instance, clears a second TARG.
  kind = MeasureKeywordKind(side[0].keyword.text);
  Normalize();
}

void MeasureCommandBuilder::Normalize() {
  // Index 0 is treated like a missing entry, so both leave the field empty and Build omits it.
  if (IndexIn(kAnalysisNames, analysis.text) <= 0) analysis.text.clear();
  if (kind == 0) return;
  // Checks just the sides that the kind uses; the other side keeps its contents.
  for (int s = 0; s < (kind == 2 ? 2 : 1); ++s) {
    Side& d = side[s];
    if (kind != 1) {
      const std::vector<std::string> list = s == 0 ? FirstConditionList() : SecondConditionList();
      // A condition keyword can't stay empty for kinds 2 and 3, so a foreign one is replaced by
      // the default, while a foreign edge or second keyword is merely cleared.
      if (IndexIn(list, d.conditionKeyword.text) < 0) d.conditionKeyword.text = list.front();
    }
    if (IndexIn(EdgeList(), d.edgeKeyword.text) <= 0) d.edgeKeyword.text.clear();
    if (s == 1 && IndexIn(SecondKeywordList(), d.keyword.text) <= 0) d.keyword.text.clear();
  }
}

// Derives which controls show from the kind and the keywords alone, so it has to be asked again
// after either changes. "FIND a WHEN b=3" shows the first expression, condition choice, condition
// value and when value, but no equals label, which belongs to the single-value form.
MeasureCommandBuilder::Layout MeasureCommandBuilder::ControlLayout() const {
  const bool condition = kind == 2 || kind == 3;
  Layout l{};
  l.secondSide = kind == 2;
  l.fromTo = kind == 1 && !IsParam();
  // For WHEN the measurement keyword is itself the condition keyword, so there is no separate
  // choice.
  l.firstCondition = condition && !IsWhen();
  l.firstConditionValue = condition;
  l.firstExpression = kind != 0 && !IsWhen();
  l.conditionEqualsLabel = condition && !IsWhenLike();
  l.whenValue = kind == 3 && IsWhenLike();
  l.firstClauses = condition && !Same(side[0].conditionKeyword.text, "AT");
  l.secondClauses = kind == 2 && !Same(side[1].conditionKeyword.text, "AT");
  l.whenShift = IsWhen();
  return l;
}

// The word has already been read and blank is the run that stood before it. The last branch takes
// whatever isn't a delay or an edge, so callers must pass just the words listed in the tests here
// or AT and VAL.
void MeasureCommandBuilder::ReadClause(Side& s, const std::string& word, const CommandField& blank,
                                       const char*& cursor) {
  if (Same(word, "TD")) {
    s.delayBlank = blank;
    s.delayKeyword.text = word;
    CaptureBefore(s.delayKeyword, cursor);
    ReadSeparatorAndValue(s.delayEquals, s.delayValue, cursor);
  } else if (Same(word, "CROSS") || Same(word, "RISE") || Same(word, "FALL")) {
    s.edgeBlank = blank;
    s.edgeKeyword.text = word;
    CaptureBefore(s.edgeKeyword, cursor);
    ReadSeparatorAndValue(s.edgeEquals, s.edgeCount, cursor);
  } else {  // AT or VAL
    s.conditionBlank = blank;
    s.conditionKeyword.text = word;
    CaptureBefore(s.conditionKeyword, cursor);
    ReadSeparatorAndValue(s.conditionEquals, s.conditionValue, cursor);
  }
}

int MeasureCommandBuilder::ParseCommand(const char* text) {
  Activate();
  const char* c = text;
  CommandField blank;
  ReadBlankRun(blank, c, false);
  const std::string word = ReadWord(c, false);
  // The first word may be an analysis or already the measurement's name; a word from the analysis
  // list is taken as the analysis, and the name is then read after it.
  if (IndexIn(kAnalysisNames, word) > 0) {
    analysisBlank = blank;
    analysis.text = word;
    CaptureBefore(analysis, c);
    ReadBlankRun(blank, c, false);
    ReadNameField(name, c);
  } else {
    analysis.text.clear();
    name.text = word;
    CaptureBefore(name, c);
  }
  nameBlank = blank;
  // Marks the place before the first keyword. Kinds 2 and 3 go back to it, so their loops handle
  // the first keyword with the same code as later ones.
  const char* remembered = c;
  ReadBlankRun(blank, c, false);
  ReadIdentifierField(side[0].keyword, c);
  kind = MeasureKeywordKind(side[0].keyword.text);
  // Cleared here because the branches below set the tail just when something is left over.
  tail.text.clear();
  if (kind == 2) {
    c = remembered;
    // Stays -1 until the first TRIG or TARG has been met; after that it is the side that following
    // clauses belong to.
    int current = -1;
    while (*c) {
      const char* before = c;
      ReadBlankRun(blank, c, false);
      const std::string w = ReadWord(c, true);
      Side& s = side[current < 0 ? 0 : current];
      if (Same(w, "AT") || Same(w, "VAL") || Same(w, "TD") || Same(w, "CROSS") || Same(w, "RISE") ||
          Same(w, "FALL")) {
        ReadClause(s, w, blank, c);
      } else if (Same(w, "TRIG") || Same(w, "TARG")) {
        // Refuses a third keyword and a repetition of the first, as in "TRIG a TRIG b", because
        // the two sides must be one TRIG and one TARG.
        if (current + 1 > 1 || (current + 1 == 1 && Same(w, side[0].keyword.text.c_str())))
          return kCommandRefused;
        Side& n = side[++current];
        n.keywordBlank = blank;
        n.keyword.text = w;
        CaptureBefore(n.keyword, c);
        ReadBlankRun(n.expressionBlank, c, false);
        ReadExpressionField(n.expression, c);
      } else {
        // What cannot be read stays as the user wrote it.
        if (!RestIsBlank(before)) {
          // The tail starts before the blanks, so Build can append it without a separator.
          tail.text = before;
          CaptureAt(tail, before);
        }
        break;
      }
    }
  } else if (kind == 3) {
    c = remembered;
    while (*c) {
      const char* before = c;
      ReadBlankRun(blank, c, false);
      const std::string w = ReadWord(c, true);
      // An empty word also results from a character that begins no word or from a placeholder; the
      // loop must end here, as the cursor may not have moved.
      if (w.empty()) {
        if (!RestIsBlank(before)) {
          tail.text = before;
          CaptureAt(tail, before);
        }
        break;
      }
      Side& s = side[0];
      // FIND and WHEN may come in either order. "WHEN b=3 FIND a" first has WHEN as its keyword,
      // which FIND replaces here, and Build then writes "FIND a WHEN b=3".
      if (Same(w, "FIND") || Same(w, "DERIVATIVE") || Same(w, "DERIV")) {
        s.keywordBlank = blank;
        s.keyword.text = w;
        CaptureBefore(s.keyword, c);
        ReadBlankRun(s.expressionBlank, c, false);
        ReadExpressionField(s.expression, c);
      } else if (Same(w, "WHEN")) {
        s.conditionBlank = blank;
        // Build writes a leading WHEN as the measurement keyword with keywordBlank before it, so
        // the blank has to be stored there as well.
        if (IsWhen()) s.keywordBlank = blank;
        s.conditionKeyword.text = w;
        CaptureBefore(s.conditionKeyword, c);
        ReadBlankRun(whenBlank, c, false);
        ReadExpressionField(s.conditionValue, c, 0x55);
        ReadEqualsSeparator(whenEquals, c);
        ReadExpressionField(whenValue, c);
      } else if (Same(w, "TD") || Same(w, "CROSS") || Same(w, "RISE") || Same(w, "FALL") || Same(w, "AT")) {
        ReadClause(s, w, blank, c);
      } else {
        tail.text = before;
        CaptureAt(tail, before);  // kept as written, not passed over
        break;
      }
    }
  } else if (kind == 0) {
    // No measurement this page knows: what follows its word stays as written.
    side[0].keywordBlank = blank;
    if (!RestIsBlank(c)) {
      tail.text = c;
      CaptureAt(tail, c);
    }
  } else {
    side[0].keywordBlank = blank;
    // Accepts an equals sign after any keyword of this kind, though Build writes one back just for
    // PARAM.
    ReadEqualsSeparator(side[0].expressionBlank, c);
    ReadExpressionField(side[0].expression, c);
    // PARAM takes no limits, so whatever follows its expression becomes the tail.
    if (!IsParam()) {
      while (*c) {
        const char* before = c;
        ReadBlankRun(blank, c, false);
        const std::string w = ReadWord(c, true);
        if (w.empty() || (!Same(w, "FROM") && !Same(w, "TO"))) {
          if (!RestIsBlank(before)) {
            tail.text = before;
            CaptureAt(tail, before);
          }
          break;
        }
        if (Same(w, "FROM")) {
          fromBlank = blank;
          fromKeyword.text = w;
          CaptureBefore(fromKeyword, c);
          ReadSeparatorAndValue(fromEquals, fromValue, c);
        } else if (Same(w, "TO")) {
          toBlank = blank;
          toKeyword.text = w;
          CaptureBefore(toKeyword, c);
          ReadSeparatorAndValue(toEquals, toValue, c);
        }
      }
    } else if (!RestIsBlank(c)) {
      tail.text = c;
      CaptureAt(tail, c);
    }
  }
  // Supplies the default condition keyword where the text had none, and drops choices that don't
  // fit the kind.
  Normalize();
  return 0;
}

// Must write the fields in an order that ParseCommand accepts, since ParseInitialText reads the
// result again. Sides, limits and clauses are written as the kind requires, then the unread tail.
void MeasureCommandBuilder::Build(CommandText& out) const {
  out.Append(keyword);
  if (!analysis.Empty()) {
    AppendBlank(out, analysisBlank);
    out.Append(analysis);
  }
  AppendBlank(out, nameBlank);
  AppendName(out, name);
  const Side& s0 = side[0];
  AppendBlank(out, s0.keywordBlank);
  AppendField(out, s0.keyword);
  // A measurement starting with WHEN has no expression before its condition, so it goes straight
  // on to the comparison.
  if (kind != 0 && !IsWhen()) {
    if (IsParam())
      AppendEquals(out, s0.expressionBlank);
    else if (s0.expressionBlank.text.find('=') != std::string::npos)
      out.Append(" ");  // no '=' after a keyword other than PARAM
    else
      AppendBlank(out, s0.expressionBlank);
    AppendField(out, s0.expression);
  }
  auto clauses = [&out](const Side& s) {
    // The delay is judged by its value because Activate presets its keyword to TD; the edge is
    // judged by its keyword, which is empty by default, and a missing count becomes a placeholder.
    if (!s.delayValue.Empty()) {
      AppendBlank(out, s.delayBlank);
      AppendField(out, s.delayKeyword);
      AppendEquals(out, s.delayEquals);
      AppendField(out, s.delayValue);
    }
    if (!s.edgeKeyword.Empty()) {
      AppendBlank(out, s.edgeBlank);
      AppendField(out, s.edgeKeyword);
      AppendEquals(out, s.edgeEquals);
      AppendField(out, s.edgeCount);
    }
  };
  if (kind == 1 && !IsParam()) {
    // The FROM and TO keywords are preset too, so the values decide whether the limits are
    // written.
    if (!fromValue.Empty()) {
      AppendBlank(out, fromBlank);
      AppendField(out, fromKeyword);
      AppendEquals(out, fromEquals);
      AppendField(out, fromValue);
    }
    if (!toValue.Empty()) {
      AppendBlank(out, toBlank);
      AppendField(out, toKeyword);
      AppendEquals(out, toEquals);
      AppendField(out, toValue);
    }
  }
  if (kind == 2 || kind == 3) {
    const bool whenLike = IsWhenLike();
    if (!IsWhen()) {
      AppendBlank(out, s0.conditionBlank);
      AppendField(out, s0.conditionKeyword);
    }
    // "WHEN b=3" needs a blank after the keyword and the equals sign between the expressions,
    // whereas "AT=3" has the sign directly after the keyword.
    if (whenLike)
      AppendBlank(out, whenBlank);
    else
      AppendEquals(out, s0.conditionEquals);
    AppendField(out, s0.conditionValue);
    if (whenLike) {
      AppendEquals(out, whenEquals);
      AppendField(out, whenValue);
    }
    clauses(s0);
  }
  if (kind == 2 && !side[1].keyword.Empty()) {
    const Side& s1 = side[1];
    AppendBlank(out, s1.keywordBlank);
    AppendField(out, s1.keyword);
    AppendBlank(out, s1.expressionBlank);
    AppendField(out, s1.expression);
    AppendBlank(out, s1.conditionBlank);
    AppendField(out, s1.conditionKeyword);
    AppendEquals(out, s1.conditionEquals);
    AppendField(out, s1.conditionValue);
    clauses(s1);
  }
  // The tail carries its own leading blanks, so nothing is put before it.
  out.Append(tail);
}

// ---- .WARNING --------------------------------------------------------------

WarningCommandBuilder::WarningCommandBuilder() : CommandBuilderPage(kDotWarning) {}

void WarningCommandBuilder::Activate() {
  if (!activated_) {
    activated_ = true;
    separator.text = ",";
  }
  Normalize();
}

void WarningCommandBuilder::Normalize() {
  if (IndexIn(kAnalysisNames, analysis.text) <= 0) analysis.text.clear();
}

// Reads an optional analysis, an optional quoted name, a quoted message, a condition and an
// optional second expression. Anything left over refuses the whole text.
int WarningCommandBuilder::ParseCommand(const char* text) {
  Activate();
  const char* c = text;
  const char* start = c;
  CommandField blank;
  ReadBlankRun(blank, c, false);
  const std::string word = ReadWord(c, true);
  if (IndexIn(kAnalysisNames, word) > 0) {
    analysisBlank = blank;
    analysis.text = word;
    CaptureBefore(analysis, c);
  } else if (word.empty()) {
    // No analysis was found, so the cursor goes back and the blanks are read again as the run
    // before the first quoted text.
    c = start;
    analysisBlank = blank;
    analysis.text.clear();
  } else {
    return kCommandRefused;
  }
  ReadBlankRun(blank, c, false);
  if (*c != '"') {
    // A condition without a message is no .WARNING this page can hold.
    return RestIsBlank(c) ? 0 : kCommandRefused;
  }
  const char* firstAt = c;
  // Whether this is the name or the message isn't known until the next character has been seen:
  // followed by another quoted text it is the name, otherwise the message.
  const std::string first = TakeQuoted(c);
  CommandField run;
  ReadBlankRun(run, c, true);
  if (*c == '"') {
    nameBlank = blank;
    name.text = first;
    CaptureAt(name, firstAt);
    messageBlank = run;
    const char* messageAt = c;
    message.text = TakeQuoted(c);
    CaptureAt(message, messageAt);
    ReadBlankRun(run, c, true);
  } else {
    // With one quoted text both blanks get the same run, so a name entered later is still set
    // apart from the message.
    nameBlank = messageBlank = blank;
    name.text.clear();
    message.text = first;
    CaptureAt(message, firstAt);
  }
  conditionBlank = run;
  ReadExpressionField(condition, c);
  ReadBlankRun(separator, c, true);
  second.text.clear();
  // At the end of the text the second expression stays empty, and Build then leaves out the
  // separator as well.
  if (*c) ReadExpressionField(second, c);
  // Two expressions parted by blanks alone are written with a comma, and a second one entered
  // later finds its separator ready.
  if (separator.text.find(',') == std::string::npos) separator.text += ",";
  Normalize();
  // Text the page has no field for is not dropped silently.
  return RestIsBlank(c) ? 0 : kCommandRefused;
}

// The message is written even when empty, as a pair of quotes, since the parser accepts no
// condition without one; an empty name is omitted.
void WarningCommandBuilder::Build(CommandText& out) const {
  out.Append(keyword);
  if (!analysis.Empty()) {
    AppendBlank(out, analysisBlank);
    AppendField(out, analysis);
  }
  if (!name.Empty()) {
    AppendBlank(out, nameBlank);
    out.Append(QuoteText(name));
  }
  AppendBlank(out, messageBlank);
  out.Append(QuoteText(message));
  AppendBlank(out, conditionBlank);
  AppendField(out, condition);
  if (!second.Empty()) {
    AppendBlank(out, separator);
    AppendField(out, second);
  }
}

// ---- .DEFINE ---------------------------------------------------------------

DefineCommandBuilder::DefineCommandBuilder() : CommandBuilderPage(kDotDefine) {}

void DefineCommandBuilder::Activate() {
  if (!activated_) {
    // Fixed signs are kept as fields so that they can carry formats; their texts are preset for a
    // definition entered without parsing.
    activated_ = true;
    openBrace.text = "{";
    lotKeyword.text = "LOT";
    lotSlash.text = "/";
    closeBrace.text = "}";
    percent.text = "%";
  }
  Normalize();
}

void DefineCommandBuilder::Normalize() {
  if (IndexIn(kDistributions, distribution.text) <= 0) distribution.text.clear();
}

// Keeps the number within 1 to 99: "0" and a text without a number give "1", "250" gives "99". A
// number in range is returned as typed, so "07" keeps its zero.
std::string DefineCommandBuilder::ClampedLotNumber(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value <= 0) return "1";
  if (value >= 100) return "99";
  return text;
}

// Reads an optional tolerance group, then the name and the rest of the text as its value, as in
// "{LOT/3/GAUSS=5%} r 10".
int DefineCommandBuilder::ParseCommand(const char* text) {
  Activate();
  const char* c = text;
  CommandField blank;
  ReadBlankRun(blank, c, false);
  if (*c == '{') {
    groupBlank = blank;
    openBrace.text = "{";
    CaptureAt(openBrace, c);
    ++c;
    SkipWhite(c);
    if (StartsNoCase(c, "LOT")) {
      lotOn = true;
      lotKeyword.text.assign(c, 3);
      CaptureAt(lotKeyword, c);
      c += 3;
      // A slash may introduce a number or a distribution. For "LOT/GAUSS" the slash is consumed
      // first, no digit follows, and the cursor returns here so that "/GAUSS" matches with its
      // slash.
      const char* afterLot = c;
      if (*c == '/') {
        lotSlash.text = "/";
        CaptureAt(lotSlash, c);
        ++c;
      }
      if (std::isdigit(static_cast<unsigned char>(*c))) {
        const char* digits = c;
        while (std::isdigit(static_cast<unsigned char>(*c))) ++c;
        lotNumber.text.assign(digits, c);
        CaptureAt(lotNumber, digits);
      } else {
        lotNumber.text.clear();
        c = afterLot;
      }
      distribution.text.clear();
      for (const char* d : {"/GAUSS", "/UNIFORM", "/WCASE"})
        if (StartsNoCase(c, d)) {
          distribution.text.assign(c, std::strlen(d));
          CaptureAt(distribution, c);
          c += std::strlen(d);
          break;
        }
      SkipWhite(c);
      if (*c == '=') {
        toleranceEquals.text = "=";
        CaptureAt(toleranceEquals, c);
        ++c;
      }
      ReadExpressionField(tolerance, c);
      SkipWhite(c);
      if (*c == '%') {
        percentOn = true;
        percent.text = "%";
        CaptureAt(percent, c);
        ++c;
      } else {
        // The sign's text stays ready while percentOn alone decides whether it is written.
        percent.text = "%";
        percentOn = false;
      }
    }
    SkipWhite(c);
    // A group left open (its tolerance ran to the end of the text) would be
    // written back closed, around a different text: refused.
    if (*c != '}') return kCommandRefused;
    closeBrace.text = "}";
    CaptureAt(closeBrace, c);
    ++c;
    ReadBlankRun(nameBlank, c, false);
  } else {
    nameBlank = blank;
  }
  if (std::isalpha(static_cast<unsigned char>(*c)) || *c == '_') {
    const char* start = c++;
    while (std::isalnum(static_cast<unsigned char>(*c)) || *c == '_') ++c;
    // A parenthesised argument list directly after the name belongs to it, so f(a,b) is stored as
    // one name.
    if (*c == '(') c = str_skip_group(c);
    name.text.assign(start, c);
    CaptureAt(name, start);
  } else if (StartsNoCase(c, kPlaceholderName)) {
    // Steps over the name placeholder, so this number must equal its length, as in
    // PlaceholderLength.
    c += 6;
    name.text.clear();
  } else {
    // A name the page cannot hold would lose the definition: refused.
    if (!RestIsBlank(c)) return kCommandRefused;
    Normalize();
    return 0;
  }
  ReadBlankRun(valueBlank, c, false);
  // The value runs to the end of the text, so this page needs no tail.
  TakeChars(value, c, std::strlen(c));
  Normalize();
  return 0;
}

void DefineCommandBuilder::Build(CommandText& out) const {
  out.Append(keyword);
  if (lotOn) {
    AppendBlank(out, groupBlank);
    AppendField(out, openBrace);
    AppendField(out, lotKeyword);
    // The slash before the number is written together with it, while a distribution brings its
    // own: number 3, "/GAUSS" and tolerance 5 with percent give {LOT/3/GAUSS=5%}.
    if (!lotNumber.Empty()) {
      AppendField(out, lotSlash);
      // Clamped while writing; the field itself keeps what was typed.
      out.Append(ClampedLotNumber(lotNumber.text), lotNumber.formats);
    }
    if (!distribution.Empty()) out.Append(distribution);
    AppendEquals(out, toleranceEquals);
    AppendField(out, tolerance);
    if (percentOn) AppendField(out, percent);
    AppendField(out, closeBrace);
  }
  AppendBlank(out, nameBlank);
  AppendName(out, name);
  AppendBlank(out, valueBlank);
  AppendField(out, value);
}

// ---- .HELP -----------------------------------------------------------------

HelpCommandBuilder::HelpCommandBuilder() : CommandBuilderPage(kDotHelp) { helpPage_ = true; }

void HelpCommandBuilder::Activate() {
  // Collects once and keeps a non-empty list, so CollectParameterNames must be called directly
  // after the grid texts change.
  if (parameterNames.empty()) CollectParameterNames();
}

// Takes the names from the first .PARAMETERS text in the grid and returns after it, even if that
// text has no usable list; later ones are not looked at.
void HelpCommandBuilder::CollectParameterNames() {
  parameterNames.clear();
  for (const std::string& gridText : pageGridTexts) {
    const std::size_t k = MatchDotKeyword(gridText, kDotParameters);
    if (k == 0) continue;
    if (gridText.find('(') == std::string::npos) return;
    const std::string rest = Trim(gridText.substr(k));
    if (rest.empty() || rest.front() != '(') return;
    // Items separated by commas outside nested parentheses, up to the ')'
    // that closes the list.
    int depth = 0;
    std::string item;
    // Keeps the part before the first equals sign, at most 999 characters, and drops items with no
    // name.
    auto add = [this](const std::string& raw) {
      std::string t = raw.substr(0, 999);
      const std::size_t eq = t.find('=');
      if (eq != std::string::npos) t.resize(eq);
      t = Trim(t);
      if (!t.empty()) parameterNames.push_back(t);
    };
    for (std::size_t i = 1; i < rest.size(); ++i) {
      const char ch = rest[i];
      if (ch == '(') ++depth;
      // The test comes before the decrement: at depth 0 this is the list's own closing
      // parenthesis, otherwise it closes a nested one. "(a=f(1,2), b=3)" thus splits into a=f(1,2)
      // and b=3, giving the names a and b.
      if (ch == ')' && depth-- == 0) break;
      if (ch == ',' && depth == 0) {
        add(item);
        item.clear();
      } else {
        item += ch;
      }
    }
    // The last item has no comma after it and would be lost without this call.
    add(item);
    return;
  }
}

int HelpCommandBuilder::ParseCommand(const char* text) {
  Activate();
  const char* c = text;
  CommandField blank;
  ReadBlankRun(blank, c, false);
  std::string word = ReadWord(c, true);
  const int found = IndexIn(parameterNames, word);
  if (found >= 0) {
    parameterBlank = blank;
    // Takes the spelling from the list, so a name typed in another case is written back as the
    // .PARAMETERS command has it.
    parameter.text = parameterNames[static_cast<std::size_t>(found)];
    CaptureBefore(parameter, c);
  } else if (word.empty()) {
    // With no parameter given, the first listed one is preselected; without a list the field stays
    // empty and Build writes the placeholder.
    parameter.text = parameterNames.empty() ? std::string() : parameterNames.front();
    parameterBlank = blank;
  } else {
    // A parameter the page does not list stays as written.
    parameterBlank = blank;
    parameter.text = word;
    CaptureBefore(parameter, c);
  }
  ReadBlankRun(blank, c, false);
  if (*c == '"') {
    textBlank = blank;
    const char* at = c;
    // The argument hides the member of the same name, hence the explicit this.
    this->text.text = TakeQuoted(c);
    CaptureAt(this->text, at);
  }
  return RestIsBlank(c) ? 0 : kCommandRefused;
}

void HelpCommandBuilder::Build(CommandText& out) const {
  out.Append(keyword);
  AppendBlank(out, parameterBlank);
  if (parameter.Empty())
    out.Append(kPlaceholderParameter);
  else
    out.Append(parameter);
  AppendBlank(out, textBlank);
  out.Append(QuoteText(text));
}

// ---- .PARAMETERS -----------------------------------------------------------

ParametersCommandBuilder::ParametersCommandBuilder() : CommandBuilderPage(kDotParameters) {}

// Refills just what is empty and provides at least one pair, so an editor has a row to show.
void ParametersCommandBuilder::Activate() {
  if (openParen.Empty()) openParen.text = "(";
  if (closeParen.Empty()) closeParen.text = ")";
  if (pairs.empty()) pairs.emplace_back();
  Normalize();
}

// Commas belong between pairs, so they are rebuilt from the positions after pairs have been added
// or removed. The last separator is empty, which Build skips.
void ParametersCommandBuilder::Normalize() {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i].equals.text = "=";
    pairs[i].separator.text = i + 1 < pairs.size() ? "," : "";
  }
}

void ParametersCommandBuilder::SetValue(std::size_t index, const std::string& value) {
  if (index >= pairs.size()) return;
  pairs[index].value.text = value;
  // Removes the equals sign along with the value, though Normalize restores it; Build checks the
  // value too, so a name alone is written without a sign.
  pairs[index].equals.text = value.empty() ? "" : "=";
}

int ParametersCommandBuilder::ParseCommand(const char* text) {
  Activate();
  const char* c = text;
  ReadBlankRun(openBlank, c, false);
  // Drops the pair that Activate has just provided, which would otherwise stand before the parsed
  // ones.
  pairs.clear();
  tail.text.clear();
  if (*c == '(') {
    openParen.text = "(";
    CaptureAt(openParen, c);
    ++c;
  }
  while (true) {
    ParameterPair pair;
    // The name ends at the first of these characters or at the end of the text, and TakeChars
    // trims it.
    std::size_t n = std::strcspn(c, "),=");
    TakeChars(pair.name, c, n);
    if (*c == '=') {
      pair.equals.text = "=";
      CaptureAt(pair.equals, c);
      ++c;
      // A comma inside parentheses, braces or quotes belongs to the value. In "a={f(1,2)},b=3" the
      // first comma is met with one brace and one parenthesis open and is kept; the second, with
      // none open, ends the value {f(1,2)}.
      int parens = 0, braces = 0;
      bool quoted = false;
      const char* v = c;
      for (; *v; ++v) {
        if (*v == ')' && parens == 0) break;
        if (*v == ',' && parens == 0 && braces == 0 && !quoted) break;
        if (*v == '"') quoted = !quoted;
        if (quoted) continue;
        if (*v == '(') ++parens;
        if (*v == ')') --parens;
        if (*v == '{') ++braces;
        if (*v == '}') --braces;
      }
      TakeChars(pair.value, c, static_cast<std::size_t>(v - c));
    }
    if (*c == ',') {
      pair.separator.text = ",";
      CaptureAt(pair.separator, c);
      ++c;
    }
    pairs.push_back(pair);
    if (*c == ')') {
      closeParen.text = ")";
      CaptureAt(closeParen, c);
      ++c;
      break;
    }
    // Ends a list left open; closeParen already holds its default, so Build writes the list
    // closed. Otherwise a comma has just been consumed, so the loop advances on each pass.
    if (!*c) break;
  }
  if (pairs.empty()) pairs.emplace_back();
  // What follows the list is kept as it was.
  if (!RestIsBlank(c)) {
    tail.text = c;
    CaptureAt(tail, c);
  }
  Normalize();
  return 0;
}

void ParametersCommandBuilder::Build(CommandText& out) const {
  out.Append(keyword);
  // No blank is forced here, unlike in AppendBlank: a list written directly after the keyword
  // stays there.
  if (!openBlank.Empty()) out.Append(openBlank);
  AppendField(out, openParen);
  for (const ParameterPair& p : pairs) {
    AppendField(out, p.name);
    if (!p.equals.Empty() && !p.value.Empty()) {
      AppendField(out, p.equals);
      AppendField(out, p.value);
    }
    if (!p.separator.Empty()) out.Append(p.separator);
  }
  AppendField(out, closeParen);
  out.Append(tail);
}

// ---- the host --------------------------------------------------------------

CommandBuilder::CommandBuilder(CThread* context) {
  pages_[0] = std::make_unique<MeasureCommandBuilder>();
  pages_[1] = std::make_unique<WarningCommandBuilder>();
  pages_[2] = std::make_unique<DefineCommandBuilder>();
  pages_[3] = std::make_unique<HelpCommandBuilder>();
  pages_[4] = std::make_unique<ParametersCommandBuilder>();
  // The pages get the bare pointer and don't own it, so the context must outlive their parsing.
  for (auto& page : pages_) page->context = context;
}

void CommandBuilder::Choose(int row, const std::string& keywordText) {
  // A row outside the table is ignored and the current page stays.
  if (row < 0 || row >= kCommandBuilderCount) return;
  current_ = row;
  Current().keyword.text = keywordText;
  Current().Activate();
}

// On false the current page may already have changed and hold part of what was read, so the result
// must be checked before using the fields.
bool CommandBuilder::ParseInitialText(const std::string& text) {
  if (!ReadStartText(text)) return false;
  // The pages write some fields in another form than they read them (a
  // quoted expression in braces). Where that form reads as another command
  // (a quoted text holding braces, a quote left open, braces that run on
  // into an operator the quote ended before) the text is refused, so the
  // user's command is never rewritten into a different one: what the pages
  // write must read back into the same text.
  const std::string written = BuildCommandText();
  // A second builder does the check because parsing again would overwrite this one's fields. It
  // has no capture, so just texts are compared.
  CommandBuilder probe(Current().context);
  // The help page replaces names by their listed spelling, so the probe needs the same grid texts
  // and names to give the same result.
  probe.Help().pageGridTexts = Help().pageGridTexts;
  probe.Help().parameterNames = Help().parameterNames;
  return probe.ReadStartText(written) && probe.BuildCommandText() == written;
}

bool CommandBuilder::ReadStartText(const std::string& text) {
  const char* c = text.c_str();
  SkipWhite(c);
  std::string word;
  const char* wordAt = c;
  if (StartsNoCase(c, kPlaceholderExpr) || StartsNoCase(c, kPlaceholderName))
    c += 6;
  else
    ReadIdentifier(word, c, false);
  for (int row = 0; row < kCommandBuilderCount && !word.empty(); ++row) {
    // The match must cover the whole word, otherwise a longer word that merely begins with a
    // keyword would be accepted.
    if (MatchDotKeyword(word, CommandBuilderTable[static_cast<std::size_t>(row)].keywordIndex) != word.size())
      continue;
    current_ = row;
    Current().keyword.text = word;
    Current().keyword.formats.clear();
    // Set just while ParseInitialRtf runs. The word was read here rather than by a page, so its
    // formats are copied here by its offset in the text.
    if (capture_.formats) {
      const std::size_t at = static_cast<std::size_t>(wordAt - text.c_str());
      for (std::size_t i = at; i < at + word.size() && i < capture_.formats->size(); ++i)
        Current().keyword.formats.push_back((*capture_.formats)[i]);
    }
    return Current().ParseCommand(c) == 0;
  }
  // A word that is no known command is refused; with no word at all, as for an empty text, the
  // .MEASURE page opens with its defaults.
  if (!word.empty()) return false;
  Choose(0, DotKeywordName(kDotMeasure));
  return true;
}

}  // namespace orvx

namespace orvx {

void MeasureCommandBuilder::MakeKeywordsBold(const RichFormat& defaultFormat) {
  // Includes preset keywords that may not be in use; Build decides which of them appear.
  for (CommandField* f : {&keyword, &analysis, &side[0].keyword, &side[1].keyword, &side[0].conditionKeyword,
                          &side[1].conditionKeyword, &side[0].delayKeyword, &side[1].delayKeyword,
                          &side[0].edgeKeyword, &side[1].edgeKeyword, &fromKeyword, &toKeyword})
    f->MakeBold(defaultFormat);
}

void WarningCommandBuilder::MakeKeywordsBold(const RichFormat& defaultFormat) {
  keyword.MakeBold(defaultFormat);
  analysis.MakeBold(defaultFormat);
}

void DefineCommandBuilder::MakeKeywordsBold(const RichFormat& defaultFormat) {
  keyword.MakeBold(defaultFormat);
  lotKeyword.MakeBold(defaultFormat);
  distribution.MakeBold(defaultFormat);
}

namespace {

// What every character of the text has in common; an effect some lack is
// off, a colour, font or size some differ in is not given.
RichFormat CommonFormat(const std::vector<RichFormat>& formats) {
  if (formats.empty()) return {};
  // Starts from the first character and weakens it with the others: bold, bold, plain gives not
  // bold. A cleared colour, font or size can't come back, because its marker (0, or -1 for the
  // font) differs from any real value met later.
  RichFormat common = formats.front();
  for (const RichFormat& f : formats) {
    common.bold = common.bold && f.bold;
    common.italic = common.italic && f.italic;
    common.underline = common.underline && f.underline;
    common.strikeOut = common.strikeOut && f.strikeOut;
    common.superscript = common.superscript && f.superscript;
    common.subscript = common.subscript && f.subscript;
    if (common.colour != f.colour) common.colour = 0;
    if (common.background != f.background) common.background = 0;
    if (common.font != f.font) common.font = -1;
    if (common.halfPoints != f.halfPoints) common.halfPoints = 0;
  }
  return common;
}

}  // namespace

bool CommandBuilder::ParseInitialRtf(const std::string& rtf) {
  rich_ = true;
  RichText loaded;
  std::string text;
  std::vector<RichFormat> formats;
  colours_.clear();
  fonts_.clear();
  // If loading fails, text and formats stay empty and the parse below opens the default page.
  if (loaded.Load(rtf)) {
    // A line break reads as a blank, so every character keeps its position.
    text = loaded.Plain();
    for (char& ch : text)
      if (ch == '\n' || ch == '\r') ch = ' ';
    formats = loaded.Formats();
    // The table's first entry is left out; the test for emptiness keeps begin() + 1 within the
    // range.
    if (!loaded.Colours().empty()) colours_.assign(loaded.Colours().begin() + 1, loaded.Colours().end());
    // The written font table is numbered from 0: the fonts the text uses
    // are renumbered in order of first use.
    std::vector<int> numbers;
    for (RichFormat& f : formats) {
      // A negative number means no font is given, so it must not claim a place in the table.
      if (f.font < 0) continue;
      std::size_t k = 0;
      while (k < numbers.size() && numbers[k] != f.font) ++k;
      if (k == numbers.size()) {
        numbers.push_back(f.font);
        fonts_.push_back(loaded.FontName(f.font));
      }
      // Fonts used in the order 4, 2, 4 become 0, 1, 0, and fonts_ holds the names of 4 and 2 at
      // those positions.
      f.font = static_cast<int>(k);
    }
  }
  // Taken after the renumbering, so that the default's font number refers to fonts_ as well.
  defaultFormat_ = CommonFormat(formats);
  // The capture points into the local text and formats, and ParseInitialText must get this same
  // string for the offsets to hold. Both the pages' pointers and the capture are reset before
  // returning, or they would dangle.
  capture_ = RichCapture{text.c_str(), &formats};
  for (auto& page : pages_) page->capture = &capture_;
  const bool read = ParseInitialText(text);
  for (auto& page : pages_) page->capture = nullptr;
  capture_ = RichCapture{};
  return read;
}

std::string CommandBuilder::BuildCommandRtf() const {
  CommandText out;
  // Setting the default makes Append record a format for each character, as WriteRichText needs;
  // placeholders and added signs take this one.
  out.defaultFormat = &defaultFormat_;
  pages_[static_cast<std::size_t>(current_)]->Build(out);
  return WriteRichText(out.text, out.formats, colours_, fonts_);
}

}  // namespace orvx
