// Text macros: "$" words inside titles, headers, footers and title-block
// fields that stand for the date, the document's name, the page number ...
// Case does not matter ("$DATE" is "$date"). A text is expanded in one pass:
// at each "$" the longest macro name that matches is replaced, and what a
// macro puts in is never searched again (a user named "$name" stays so).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvx {

class CDoc;

using MacroValues = std::vector<std::pair<std::string, std::string>>;

// Every occurrence of each name (compared without case) replaced by its
// value, in one pass over the text; the longest name wins where several
// match.
std::string ReplaceTextMacros(std::string_view text, const MacroValues& macros);
// One macro: every occurrence of the name, without case.
std::string ReplaceTextMacro(std::string_view text, std::string_view name, std::string_view value);

// The document macros ("$datesaved", "$timesaved", "$path", "$ov", "$date",
// "$time", "$user", "$company", "$nameext", "$name"); without a document
// the ones of its file are empty. A document whose file was never read or
// written has "NA" for "$datesaved" and "$timesaved".
MacroValues DocumentMacros(const CDoc* document);
std::string ExpandDocumentMacros(std::string_view text, const CDoc* document);
// Also "$page" (index + 1) and "$maxpage" (the count).
std::string ExpandPageNumberMacros(const CDoc* document, std::string_view text, int page, int pageCount);

// Everything a page of a schematic knows: its name, its section's name,
// number and count, the page number and count, the printed sheet and sheet
// count ("NA" for both when sheets do not apply).
struct PageMacroPlace {
  std::string pageName, sectionName;
  int section = 0, sectionCount = 1;
  int page = 0, pageCount = 1;
  int sheet = 0, sheetCount = 0;
  bool sheetsNotApplicable = false;
};
std::string ExpandPageMacros(const CDoc* document, std::string_view text, const PageMacroPlace& place);

// The program's label as "$ov" gives it.
std::string ProgramLabel();

}  // namespace orvx
