// The page header of the text reports (the numeric output file, the Monte
// Carlo and worst-case reports): three texts, left, centred and right,
// expanded, word-wrapped to the report's line width and written line by
// line, framed in asterisks or plain. A line break inside a text is the two
// characters backslash and "n".
#pragma once

#include <functional>
#include <string>

namespace orvx {

class CG2DDoc;

struct PageHeader {
  std::string left, center, right;
};

// The document macros of a header text ("$date", "$time", "$name",
// "$path", "$user", "$company" ...). They are title-block fields of the
// schematic editor, which registers their expansion; headless a text keeps
// them as written. Returns the expander it replaces.
using DocumentMacroExpander = std::function<std::string(CG2DDoc* document, const std::string& text)>;
DocumentMacroExpander SetDocumentMacroExpander(DocumentMacroExpander expander);

// A header text for a line width: at most 999 characters of it, "$analysis"
// replaced by the current analysis's name ("Monte Carlo <name>" in a Monte
// Carlo header), the document macros expanded, then word-wrapped so no line
// is longer than the width where a blank allows it.
std::string ExpandHeaderText(const std::string& text, CG2DDoc* document, bool monteCarlo, int width);

// Line n of the three expanded texts in a line of width blanks: the left
// text from column 0, the centre text centred, the right text flush right;
// trailing blanks cut. False when none of the texts has a line n.
bool ComposeHeaderLine(std::string& line, int width, int n, const std::string& left,
                       const std::string& center, const std::string& right);

// The whole header for a line width. Framed: a row of width asterisks, each
// line as "*** %-*s ***\n" in width - 8, the row again; plain: each line as
// "%s\n" (nothing when the three texts are empty).
std::string PageHeaderText(const PageHeader& header, CG2DDoc* document, bool monteCarlo, int width,
                           bool framed);

}  // namespace orvx
