/*
 * Turns the lines of a text page's editor into printed or previewed sheets. LayOutTextSheets
 * measures the page font on a printer and fixes the sheet count; DrawTextSheet then draws one
 * sheet from that layout, so printing and preview break pages at the same lines. The header and
 * footer live in one program-wide object, read both when lines are counted and when they are
 * drawn, so they must not change in between. PrintTextPagesOf picks pages and hands each to
 * PrintTextPage, which runs a whole print job per page.
 */
#include "desktop/windows/documents/text_print.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/services/services.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "desktop/gui/draw_context.h"
#include "desktop/gui/printing.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"

namespace orvx {
namespace {

constexpr std::size_t kMaxHeaderPart = 111;
constexpr std::size_t kMaxPrintPart = 499;
constexpr double kBindingMarginInches = 0.7;

// A function-local static, so the expander exists on first use whatever the start-up order. It
// starts empty, and ExpandTextPrintMacros tests for that before calling it.
TextPrintFieldExpander& FieldExpander() {
  static TextPrintFieldExpander expander;
  return expander;
}

// Only the text is lowered, so word must be given in lower case. at must not exceed text.size(),
// or the unsigned subtraction wraps and the length test lets the loop read past the end.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

// The lines of a stored header or footer (split at backslash-n pairs).
std::vector<std::string_view> StoredLines(std::string_view text) {
  // The views point into the caller's text, which must outlive the result. "A\nB", with the break
  // as two stored characters, gives "A" and "B"; a text that ends in a break gives a last empty
  // line, which still takes up height on the sheet.
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\\' && text[i + 1] == 'n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 2;
      // Steps over the "n" as well, the loop adding the other step, so that i lands on start.
      ++i;
    }
  lines.push_back(text.substr(start));
  return lines;
}

// Characters past the limit are dropped without a report; callers go on reading the line, so later
// markers in it still take effect.
void Append(std::string& part, char c, std::size_t limit) {
  if (part.size() < limit) part += c;
}

}  // namespace

TextPrintTexts& TextPrintHeaderFooter() {
  static TextPrintTexts texts;
  return texts;
}

void SetTextPrintFieldExpander(TextPrintFieldExpander expander) { FieldExpander() = std::move(expander); }

std::string ExpandTextPrintMacros(std::string_view text, int page, int pageCount) {
  std::string out;
  // One pass over the source text: what a macro is replaced by is not scanned again for page
  // macros. "Page $Page of $MAXPAGE" on sheet 2 of 5 becomes "Page 2 of 5".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && StartsWithNoCase(text, i, "$maxpage")) {
      out += std::to_string(pageCount);
      // "$maxpage" has eight characters; the loop's own step skips the eighth. The 4 below does
      // the same for the five of "$page".
      i += 7;
    } else if (text[i] == '$' && StartsWithNoCase(text, i, "$page")) {
      out += std::to_string(page);
      i += 4;
    } else {
      out += text[i];
    }
  }
  // Runs last and on the whole string, so the expander sees the page numbers already filled in and
  // may change the text in place. Alignment markers are still present here, since splitting
  // happens at drawing time.
  if (FieldExpander()) FieldExpander()(out);
  return out;
}

int HeaderFooterLineCount(std::string_view text) { return static_cast<int>(StoredLines(text).size()); }

// Text before the first marker goes to the left part. "Draft$|Amp$>3" gives left "Draft", centre
// "Amp" and right "3". A marker met twice goes on adding to its part instead of starting it
// afresh.
HeaderFooterParts SplitHeaderFooterLine(std::string_view line) {
  HeaderFooterParts parts;
  std::string* current = &parts.left;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A "$" as the last character has nothing after it to select a part, so it is kept as text.
    if (line[i] == '$' && i + 1 < line.size()) {
      const char next = line[i + 1];
      std::string* target = next == '<'   ? &parts.left
                            : next == '|' ? &parts.centre
                            : next == '>' ? &parts.right
                                          : nullptr;
      if (target) {
        current = target;
        ++i;
        continue;
      }
    }
    Append(*current, line[i], kMaxHeaderPart);
  }
  return parts;
}

// Expects macros to be expanded already, as it only splits and places. The widths come from the
// font selected in ctx, so the sheet's font must be selected before the call.
void DrawHeaderFooterLines(CDrawContext& ctx, int left, int top, int right, std::string_view text,
                           double pitch) {
  if (!ctx.dc) return;
  const std::vector<std::string_view> lines = StoredLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const HeaderFooterParts parts = SplitHeaderFooterLine(lines[i]);
    // Multiplied out from the top for each line instead of adding a rounded step, so a fractional
    // pitch does not drift: at 10.5 the lines fall at 0, 10, 21 and 31.
    const int y = top + static_cast<int>(pitch * static_cast<double>(i));
    if (!parts.left.empty()) ctx.dc->TextOut(left, y, parts.left);
    // With left 100, right 900 and a text 200 wide the centre part starts at (800 - 200) / 2 + 100
    // = 400.
    if (!parts.centre.empty())
      ctx.dc->TextOut((right - left - ctx.GetTextWidth(parts.centre)) / 2 + left, y, parts.centre);
    if (!parts.right.empty()) ctx.dc->TextOut(right - ctx.GetTextWidth(parts.right), y, parts.right);
  }
}

// "R1 1 2 1k ; load" gives main "R1 1 2 1k " and comment "; load"; the starting character belongs
// to the comment. In "V=a*b" the "*" follows other characters and stays in main. Once a comment
// has begun it runs to the end of the line.
PrintLineParts SplitPrintLine(std::string_view line) {
  PrintLineParts parts;
  bool leadingBlanks = true, inComment = false;
  for (const char c : line) {
    // Must come before leadingBlanks is updated: the "*" is itself no blank and would otherwise
    // clear the flag that lets it start a comment.
    if (!inComment && (c == ';' || (c == '*' && leadingBlanks))) inComment = true;
    if (c != ' ' && c != '\t') leadingBlanks = false;
    std::string& part = inComment ? parts.comment : parts.main;
    if (c == '\t') {
      Append(part, ' ', kMaxPrintPart);
      Append(part, ' ', kMaxPrintPart);
    } else {
      Append(part, c, kMaxPrintPart);
    }
  }
  return parts;
}

// Rounds up: 120 lines at 60 a sheet need 2 sheets, 121 need 3. A bodyLines below 1 is raised to
// 1, which also keeps the division from failing.
int TextSheetCount(int lines, int bodyLines) {
  if (lines <= 0) return 0;
  bodyLines = std::max(bodyLines, 1);
  return (lines + bodyLines - 1) / bodyLines;
}

namespace {

// How a page's lines fall on the printer's sheets.
struct TextSheetLayout {
  LogFont font;  // the page font at the printer's resolution, fixed pitch
  int lines = 0, headerLines = 0, footerLines = 0, bodyLines = 1, sheets = 0;
};

// Leaves the printer's selected font as it found it. The result holds for this printer's
// resolution and height and for the header and footer as they are now; each extra header or footer
// line takes one from the body.
TextSheetLayout LayOutTextSheets(TextBuffer& buffer, const CircuitPage& page, CDC& printer) {
  TextSheetLayout layout;
  // An empty buffer counts as no lines here, whatever GetLineCount() says, so that it needs no
  // sheets.
  layout.lines = buffer.GetTextLength() > 0 ? buffer.GetLineCount() : 0;
  const int screenDpi = std::max(Services::Display().LogPixelsY(), 1);
  page.display.textFont.ToLogFont(&layout.font);
  LogFont& font = layout.font;
  // Keeps the font's physical size: a height of 16 at 96 dots an inch becomes 16 * 600 / 96 = 100
  // on a printer with 600. The product is formed in 64 bits, and the sign is put back below
  // because it is part of what a font height means.
  const long long magnitude =
      static_cast<long long>(std::abs(font.lfHeight)) * printer.DeviceCaps(kCapLogPixelsY) / screenDpi;
  font.lfHeight = static_cast<std::int32_t>(font.lfHeight < 0 ? -magnitude : magnitude);
  // The low two bits hold the pitch and the rest the family, which is kept.
  font.lfPitchAndFamily = static_cast<std::uint8_t>((font.lfPitchAndFamily & ~3) | 1);  // fixed pitch
  // The metrics are those of the selected font, so the scaled font has to be in the printer
  // context while they are read.
  const LogFont before = printer.SelectFont(font);
  const TextMetrics metrics = printer.GetTextMetrics();
  printer.SelectFont(before);
  const TextPrintTexts& texts = TextPrintHeaderFooter();
  layout.headerLines = HeaderFooterLineCount(texts.header);
  layout.footerLines = HeaderFooterLineCount(texts.footer);
  const int vertRes = printer.DeviceCaps(kCapVertRes);
  // A font too large for one body line still prints a line a sheet.
  layout.bodyLines = std::max(vertRes / std::max(metrics.height + metrics.externalLeading, 1) -
                                  layout.footerLines - layout.headerLines,
                              1);
  layout.sheets = TextSheetCount(layout.lines, layout.bodyLines);
  return layout;
}

// One sheet: background, header, the sheet's body lines split into text
// and comment colours, footer.
void DrawTextSheet(CDrawContext& ctx, TextBuffer& buffer, const TextSheetLayout& layout, const RectI& area,
                   double pitch, int sheet, ColorValue background, ColorValue textColour,
                   ColorValue commentColour) {
  CDC& dc = *ctx.dc;
  const TextPrintTexts& texts = TextPrintHeaderFooter();
  ctx.FillColor(area, background);
  dc.SetTextColor(textColour);
  DrawHeaderFooterLines(ctx, area.left, area.top, area.right,
                        ExpandTextPrintMacros(texts.header, sheet + 1, layout.sheets), pitch);
  const std::string_view text = buffer.Text();
  for (int i = 0; i < layout.bodyLines; ++i) {
    const int line = layout.bodyLines * sheet + i;
    // The last sheet is usually not full; the footer still goes to its fixed place below bodyLines
    // lines.
    if (line >= layout.lines) break;
    const std::int64_t start = buffer.LineIndex(line);
    // Cuts the source line before it is split, and SplitPrintLine limits each part again because
    // tabs grow to two blanks.
    const std::int64_t length = std::min<std::int64_t>(buffer.LineLength(start), kMaxPrintPart);
    const PrintLineParts parts =
        SplitPrintLine(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
    const int y = area.top + static_cast<int>((layout.headerLines + i) * pitch);
    if (!parts.main.empty()) dc.TextOut(area.left, y, parts.main);
    if (!parts.comment.empty()) {
      dc.SetTextColor(commentColour);
      // The comment continues where main ended, measured in the same font; an empty main puts it
      // at the left edge. The text colour is set back at once, since the next line and the footer
      // are drawn in it.
      dc.TextOut(area.left + ctx.GetTextWidth(parts.main), y, parts.comment);
      dc.SetTextColor(textColour);
    }
  }
  DrawHeaderFooterLines(ctx, area.left,
                        area.top + static_cast<int>((layout.headerLines + layout.bodyLines) * pitch),
                        area.right, ExpandTextPrintMacros(texts.footer, sheet + 1, layout.sheets), pitch);
}

ColorValue SheetBackground(const CircuitPage& page) {
  // The background only in colour on a printer that prints in colour.
  return ForceBlackAndWhitePrint() ? ColorValue{0xFFFFFF} : static_cast<ColorValue>(page.display.background);
}

}  // namespace

// Measures first, because the range dialog needs the number of sheets, and opens the job's own
// device context only after the dialog was accepted.
int PrintTextPage(CWnd* owner, CircuitPage& page, bool skipRangeDialog) {
  auto* editor = dynamic_cast<TextPageEditor*>(page.textWindow);
  if (!editor) return 0;
  TextBuffer& buffer = editor->buffer;
  if (buffer.GetTextLength() <= 0 || buffer.GetLineCount() == 0) return 0;

  // Measuring on the printer with the page font scaled from the screen.
  std::unique_ptr<CDC> printer;
  if (!GetPrinterDC(&printer)) return 0;
  const TextSheetLayout layout = LayOutTextSheets(buffer, page, *printer);
  const ColorValue background = SheetBackground(page);
  // The measuring context is given back before the dialog and the job; only the layout and
  // background are used from here on.
  printer.reset();

  // The range counts from 1 and includes both ends. A last page outside 1 to layout.sheets means
  // up to the end.
  int first = 1, last = layout.sheets;
  if (!PrintDialogWithPages(&first, &last, layout.sheets,
                            kPdNoSelection | kPdUseDevModeCopiesAndCollate | kPdHidePrintToFile,
                            skipRangeDialog))
    return 1;
  if (last < 1 || last > layout.sheets) last = layout.sheets;
  std::unique_ptr<CDC> dc;
  // A job that did not start printed nothing (it was reported).
  if (!printWindowSetup(&dc, owner, PrintHost().ActiveWindow(), nullptr)) return 0;

  CDrawContext ctx(dc.get());
  // The colour options reach the text and comment colours too, not the
  // background alone.
  ctx.SetColorMode(PrintOptions().second != 0, PrintOptions().first != 0, ctx.monochrome, background);
  dc->SetBkMode(kBkTransparent);
  const LogFont oldFont = dc->SelectFont(layout.font);
  // The left edge is moved in for binding: 0.7 inch at 600 dots an inch is 420 dots. The other
  // three edges are the printer's own.
  const RectI area{static_cast<int>(kBindingMarginInches * dc->DeviceCaps(kCapLogPixelsX)), 0,
                   dc->DeviceCaps(kCapHorzRes), dc->DeviceCaps(kCapVertRes)};
  int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
  GetPrintableMargins(ctx, &marginLeft, &marginTop, &marginRight, &marginBottom);
  // Spreads the lines over the usable height instead of stacking them by font height. With 6600
  // dots, margins that add up to 201 and 64 lines the pitch is (6600 + 1 - 201) / 64 = 100.
  const double pitch = static_cast<double>(area.bottom + 1 - (marginTop + marginBottom)) /
                       static_cast<double>(layout.headerLines + layout.bodyLines + layout.footerLines);
  ctx.SetClipRect(area.left, area.top, area.right, area.bottom);
  ctx.RealizePalette();
  const ColorValue textColour = ctx.MapColor(page.display.textFont.colour, true);
  const ColorValue commentColour = ctx.MapColor(static_cast<ColorValue>(page.display.commentColor), true);
  bool succeeded = true;
  // Turns the range into sheet indexes from 0: pages 2 to 4 draw sheets 1, 2 and 3.
  for (int sheet = first - 1; sheet < last && succeeded; ++sheet) {
    dc->StartPage();
    DrawTextSheet(ctx, buffer, layout, area, pitch, sheet, background, textColour, commentColour);
    // The abort check comes after the sheet is ended, so a started sheet is closed before the loop
    // stops.
    if (dc->EndPage() <= 0 || !PrintAbortProc()) succeeded = false;
  }
  // Reached after a failed sheet too: the clip and font are put back while dc still lives, and
  // EndPrinting closes the job in either case.
  ctx.ResetClip();
  dc->SelectFont(oldFont);
  EndPrinting(ctx);
  return succeeded && !PrintJobAborted() ? 1 : 0;
}

// The printer is only measured; drawing goes to ctx. Line breaks over sheets therefore match the
// print, while font and pitch are worked out anew for the sample.
int PreviewTextPage(CDrawContext& ctx, CDC& printer, CircuitPage& page, int sheet, const RectI& sheetArea,
                    int sampleHeight) {
  auto* editor = dynamic_cast<TextPageEditor*>(page.textWindow);
  if (!editor || !ctx.dc) return 0;
  TextBuffer& buffer = editor->buffer;
  TextSheetLayout layout = LayOutTextSheets(buffer, page, printer);
  if (layout.sheets == 0) return 0;
  CDC& dc = *ctx.dc;
  // The printer's font shrunk as the sheet is into the sample.
  const int vertRes = std::max(printer.DeviceCaps(kCapVertRes), 1);
  const int ctxDpi = std::max(dc.DeviceCaps(kCapLogPixelsY), 1);
  LogFont font = layout.font;
  // Takes the page's unscaled height again, as layout.font is already at the printer's resolution,
  // and then restores the fixed pitch.
  page.display.textFont.ToLogFont(&font);
  font.lfPitchAndFamily = layout.font.lfPitchAndFamily;
  // A height of 16 at 96 dots an inch, a printer of 600 dots an inch and 6600 high, and a sample
  // 659 high give 16 * 660 * 600 / (6600 * 96) = 10. The lower bound of 1 below keeps a tiny
  // sample from ending at height 0.
  const long long magnitude = static_cast<long long>(std::abs(font.lfHeight)) * (sampleHeight + 1) *
                              printer.DeviceCaps(kCapLogPixelsY) / (static_cast<long long>(vertRes) * ctxDpi);
  font.lfHeight =
      static_cast<std::int32_t>(font.lfHeight < 0 ? -std::max(magnitude, 1LL) : std::max(magnitude, 1LL));
  const RectI area{sheetArea.left + 1, sheetArea.top + 1, sheetArea.right - 1, sheetArea.bottom - 1};
  const double pitch = static_cast<double>(area.bottom - area.top + 1) /
                       static_cast<double>(layout.headerLines + layout.bodyLines + layout.footerLines);
  const ColorValue background = SheetBackground(page);
  ctx.SetColorMode(PrintOptions().second != 0, PrintOptions().first != 0, ctx.monochrome, background);
  const int oldMode = dc.SetBkMode(kBkTransparent);
  const LogFont oldFont = dc.SelectFont(font);
  ctx.SetClipRect(area.left, area.top, area.right, area.bottom);
  // Asking for sheet 9 of 3 shows the last one. The upper bound is never below 0, since a layout
  // without sheets has returned above.
  const int shown = std::clamp(sheet, 0, layout.sheets - 1);
  DrawTextSheet(ctx, buffer, layout, area, pitch, shown, background,
                ctx.MapColor(page.display.textFont.colour, true),
                ctx.MapColor(static_cast<ColorValue>(page.display.commentColor), true));
  ctx.ResetClip();
  dc.SelectFont(oldFont);
  dc.SetBkMode(oldMode);
  return layout.sheets;
}

int PrintTextPages(CWnd* owner, CCTDoc& document, int section, int pageIndex) {
  CThread* context = GetDocThread(&document);
  if (!context) return 0;
  int sectionCount = 0;
  CircuitSection* sections = context->GetSections(&sectionCount);
  return PrintTextPagesOf(owner, sections, sectionCount, section, pageIndex);
}

// The count is set to 0 first, so a caller that loops over it does nothing when there is no
// context.
CircuitSection* DocumentSections(CCTDoc& document, int* count) {
  *count = 0;
  CThread* context = GetDocThread(&document);
  return context ? context->GetSections(count) : nullptr;
}

// A page index of 0 or more overrides the print flag; with -1 the flag decides. Each page is its
// own job, started without the range dialog.
int PrintTextPagesOf(CWnd* owner, CircuitSection* sections, int sectionCount, int section, int pageIndex) {
  int result = 0;
  for (int s = 0; s < sectionCount && sections; ++s) {
    if ((section >= 0 && s != section) || sections[s].Type == kSectionPlaceholder) continue;
    for (int p = 0; p < sections[s].pageCount; ++p) {
      if (pageIndex >= 0 && p != pageIndex) continue;
      CircuitPage& page = sections[s].pages[p];
      if (!IsTextPageType(page.Type) || (pageIndex < 0 && !page.Print)) continue;
      // An empty page prints nothing and leaves the result as it was.
      auto* editor = dynamic_cast<TextPageEditor*>(page.textWindow);
      // Tested here as well as in PrintTextPage, whose 0 for an empty page would replace the
      // result of a page printed before it.
      if (!editor || editor->buffer.GetTextLength() == 0) continue;
      result = PrintTextPage(owner, page, true);
    }
  }
  return result;
}

}  // namespace orvx
