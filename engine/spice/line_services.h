// SPICE line dispatch and the small services the line readers share: single
// quotes to braces, joining fields, the inductor list of a K line, the dialect
// of a file from its closing ";$SpiceType=" line, and the context the
// statement dispatchers of the catalog see.
#pragma once

#include <string>
#include <string_view>

#include "catalog/spice_dispatch.h"
#include "circuit/attributes.h"

namespace orvx {

class CTextFile;
class CThread;
struct DrawingItem;

// Outside double quotes, single quotes become "{" and "}" in turn. After the
// function name DIFD (not part of a longer name) quotes inside its
// parentheses stay, so DIFD('A') keeps them.
void ConvertQuotesToBraces(char* text);
void ConvertQuotesToBraces(std::string& text);

// The fields of the context's token line from `field` to the last, joined as
// an expression: "LOG" becomes "LN" except in SPICE3 and HSPICE text; a blank
// follows a field unless it begins with "(", "=" or ",", the next begins with
// ")", "=" or ",", or it is the last. `field` moves past the last field;
// `error` becomes 15002 when memory runs out.
std::string JoinFieldsAsExpression(CThread& context, int& field, int& error);

// The fields after `field` up to the end or to a field "TEXT:", "OPTIONAL:"
// or "PARAMS:", each followed by a blank, stored as the part's attribute;
// `field` is left on the keyword. 0 or 15002.
int JoinFieldsToAttribute(CThread& context, DrawingItem* part, AttributeId attribute, int& field);

// The text after a K line's name: the inductor names (words that start with
// L), the coupling (a braced or parenthesised group, or a word) and the model
// name, set as the attributes COUPLING, MODEL and INDUCTORS in this order.
// 0 or 15002.
int ReadCouplingText(CThread& context, DrawingItem* part, std::string_view text);

// CTextFile::DetectSpiceDialect: a page of a context's document takes the
// context's dialect; a text that states none (a page, or a file read from
// its stream) takes the name of its closing ";$SpiceType=" line; a dialect
// still undecided becomes the preferences' default, and AMBIGUOUS when that
// is undecided too.
void DetectSpiceDialect(CTextFile& source);

// The dialect of the text the context is reading.
int CurrentDialect(const CThread& context);

// The context the catalog's statement dispatchers and the statement readers
// see: the simulation context with its current text source.
class SpiceReadContext final : public SpiceStatementContext {
 public:
  explicit SpiceReadContext(CThread& thread) : thread_(thread) {}
  CThread& Thread() { return thread_; }

  int MacroInstanceIndex() const override;
  bool MeasureBlockOpen() const override;
  int SpiceDialect() const override;
  void ReportStatement(int messageId, std::string_view statement) override;
  void ListWarning(std::string_view text) override;
  void ConvertQuotesToBraces(std::string& statement) override;
  int SplitStatement(std::string_view statement) override;
  void MarkErrorPlace() override;

 private:
  CThread& thread_;
};

// CThread::DispatchSpiceLine: a logical line to its element or dot-statement
// reader.
int DispatchSpiceLine(CThread& context, std::string_view line);

// CThread::SelectTextLine: selects a whole line of a page's editor (to the
// start of the next line, or the end of the text) and scrolls it into view.
void SelectTextLine(CThread& context, int section, int page, int line);
// CThread::TextPageLineCount: the number of lines of a page's editor (0 when
// the page has none).
int TextPageLineCount(CThread& context, int section, int page);

// Mode of InsertTextLine: a CR LF follows the inserted text.
inline constexpr int kInsertWithLineEnd = 128;
// CThread::InsertTextLine: inserts the text into a page's editor before the
// line (-1: the caret's line; past the last line: at the end of the last
// line); lone CR or LF characters of the text become CR LF. Nothing happens
// for a page without an editor.
void InsertTextLine(CThread& context, int section, int page, int line, std::string_view text, int mode);

// CThread::ResolveIncludeFile: the name of an .INC or .LIB line, found in the
// library folders. 0 with the path, or 15055 after a report.
int ResolveIncludeFile(CThread& context, std::string& path, std::string_view line);

}  // namespace orvx
