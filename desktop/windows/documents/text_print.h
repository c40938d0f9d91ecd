// Printing the Text and Info pages of circuit and text windows: the lines
// of a page's editor in the page's font, a comment part of each line in the
// page's comment colour, and a header and footer block on every sheet.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvx {

class CCTDoc;
class CDC;
class CWnd;
struct CDrawContext;
struct CircuitPage;
struct CircuitSection;
struct RectI;

// The program-wide header and footer, in their stored form (a line break
// is a backslash and an "n"). Alignment markers inside a line: "$<" left
// (the start), "$|" centre, "$>" right.
struct TextPrintTexts {
  std::string header = "$<$user\\n$company";
  std::string footer = "$|Page $Page";
};
TextPrintTexts& TextPrintHeaderFooter();

// The title-block fields of a header or footer ("$user", "$company", ...)
// are expanded by the schematic side when it installs its expander; the
// page number and count are always expanded here.
using TextPrintFieldExpander = std::function<void(std::string& text)>;
void SetTextPrintFieldExpander(TextPrintFieldExpander expander);
// "$maxpage" becomes the count, "$page" the number (any case), then the
// installed expander runs.
std::string ExpandTextPrintMacros(std::string_view text, int page, int pageCount);

// Lines of a header or footer: 0 for an empty text, else one more than its
// backslash-n pairs.
int HeaderFooterLineCount(std::string_view text);
// The three parts of one header or footer line (each at most 111
// characters); a "$" before any other character is an ordinary one.
struct HeaderFooterParts {
  std::string left, centre, right;
};
HeaderFooterParts SplitHeaderFooterLine(std::string_view line);
// Draws the lines of an expanded header or footer, line i at
// y = top + int(pitch * i): the left part from left, the centre part
// centred between left and right, the right part ending at right.
void DrawHeaderFooterLines(CDrawContext& ctx, int left, int top, int right, std::string_view text,
                           double pitch);

// A printed line split into what is drawn in the text colour and the
// comment part after it: a ";" anywhere, or a "*" with only blanks and tabs
// before it, starts the comment. Tabs become two blanks; each part holds at
// most 499 characters.
struct PrintLineParts {
  std::string main, comment;
};
PrintLineParts SplitPrintLine(std::string_view line);

// Sheets a page of lines needs with bodyLines lines a sheet (at least one
// line a sheet).
int TextSheetCount(int lines, int bodyLines);

// Prints a Text or Info page on the printer: the range dialog unless
// skipRangeDialog (and never in a batch), then one sheet per page of body
// lines. 0 when the page has no lines, no printer device can be had, a
// sheet failed, the user aborted or the job did not start (that is
// reported); 1 when printed or cancelled in the range dialog.
int PrintTextPage(CWnd* owner, CircuitPage& page, bool skipRangeDialog);
// The preview of one sheet (from 0; held to the page's sheets) of a Text
// or Info page inside sheetArea, the sample's printable area, of a sample
// sampleHeight pixels high, laid out as the printer would print it; the
// number of sheets the page needs (0: no lines).
int PreviewTextPage(CDrawContext& ctx, CDC& printer, CircuitPage& page, int sheet, const RectI& sheetArea,
                    int sampleHeight);
// Every Text or Info page of the document (sections of every kind but the
// placeholder) whose print flag is set, or every one of the given page
// index; section -1 for all. The result of the last page printed, 0 when
// none was.
int PrintTextPages(CWnd* owner, CCTDoc& document, int section, int pageIndex);
// The sections of a circuit or text document's context (null: none).
CircuitSection* DocumentSections(CCTDoc& document, int* count);
// The same over a circuit's sections.
int PrintTextPagesOf(CWnd* owner, CircuitSection* sections, int sectionCount, int section, int pageIndex);

}  // namespace orvx
