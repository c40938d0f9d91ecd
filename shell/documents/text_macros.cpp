/*
 * Expands "$" words in a text by comparing a list of name and value pairs at each position and
 * copying everything else through. DocumentMacros builds the base list from the clock, the
 * settings and the document's path and file time; the page functions append their own pairs before
 * the same single pass runs. The list is built anew for each expansion, so times and settings are
 * those of the call. Order in the list does not decide between names of different length, so pairs
 * can be appended freely.
 */
#include "shell/documents/text_macros.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/version/program_version.h"
#include "shell/documents/io_document.h"
#include "shell/settings/settings_file.h"

namespace orvx {

namespace {

// An empty name never matches; otherwise the replacing loop would advance by zero characters and
// never end. The subtraction needs at <= text.size(), which the caller's loop condition
// guarantees.
bool MatchesAt(std::string_view text, std::size_t at, std::string_view name) {
  if (name.empty() || text.size() - at < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

// Gives local time in the current C locale's form for "%x" and "%X". The result is empty when the
// time cannot be converted or the text does not fit the buffer, since strftime then returns 0.
std::string Formatted(std::int64_t when, const char* format) {
  const std::time_t t = static_cast<std::time_t>(when);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  char buffer[100];
  const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, n);
}

// The file name shown for a document: without folder and without a leading
// group prefix in angle brackets.
std::string ShownFileName(const CDoc* document) {
  std::string name = GetFileName(document->pathName);
  // "<grp>amp.cir" becomes "amp.cir"; a name with "<" but no closing ">" stays whole.
  if (!name.empty() && name[0] == '<') {
    const std::size_t close = name.find('>');
    if (close != std::string::npos) name.erase(0, close + 1);
  }
  return name;
}

}  // namespace

std::string ReplaceTextMacros(std::string_view text, const MacroValues& macros) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::pair<std::string, std::string>* best = nullptr;
    // With both "$date" and "$datesaved" in the list, the text "$datesaved" matches both and the
    // longer one is taken; otherwise "saved" would be left behind the date. Among equal lengths
    // the earlier entry stays.
    for (const auto& macro : macros)
      if (MatchesAt(text, i, macro.first) && (!best || macro.first.size() > best->first.size())) best = &macro;
    if (best) {
      out += best->second;
      // Only the input index moves on, past the name. The value went straight to the output, so a
      // "$" inside it is not expanded.
      i += best->first.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string ReplaceTextMacro(std::string_view text, std::string_view name, std::string_view value) {
  return ReplaceTextMacros(text, {{std::string(name), std::string(value)}});
}

std::string ProgramLabel() {
  return std::string("Orvane ") + kProgramVersion + (sizeof(void*) == 8 ? " (64 bit)" : " (32 bit)");
}

MacroValues DocumentMacros(const CDoc* document) {
  // One clock reading serves both "$date" and "$time", so the two cannot fall on different sides
  // of midnight.
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  const SettingsState& settings = Settings();
  MacroValues values = {
      {"$ov", ProgramLabel()},
      {"$date", Formatted(now, "%x")},
      {"$time", Formatted(now, "%X")},
      {"$user", settings.userName},
      {"$company", settings.companyName},
  };
  std::string saved, savedTime, path, nameExt, name;
  if (document) {
    const auto* io = dynamic_cast<const CIODoc*>(document);
    // Zero stands for no known file time, also for documents that are not a CIODoc; both saved
    // macros then read "NA".
    const std::int64_t when = io ? io->fileTime : 0;
    saved = when ? Formatted(when, "%x") : "NA";
    savedTime = when ? Formatted(when, "%X") : "NA";
    path = GetFolder(document->pathName);
    nameExt = ShownFileName(document);
    // Cuts at the first dot: "amp.v2.cir" gives "amp". Without a dot, find returns npos and the
    // whole name is kept.
    name = nameExt.substr(0, nameExt.find('.'));
  }
  // Added even without a document, so that these words vanish from the text instead of staying in
  // it as typed.
  values.insert(values.end(), {{"$datesaved", saved},
                               {"$timesaved", savedTime},
                               {"$path", path},
                               {"$nameext", nameExt},
                               {"$name", name}});
  return values;
}

std::string ExpandDocumentMacros(std::string_view text, const CDoc* document) {
  // Every document macro starts with "$", so a text without one skips the clock, settings and path
  // work.
  if (text.find('$') == std::string_view::npos) return std::string(text);
  return ReplaceTextMacros(text, DocumentMacros(document));
}

std::string ExpandPageNumberMacros(const CDoc* document, std::string_view text, int page, int pageCount) {
  if (text.find('$') == std::string_view::npos) return std::string(text);
  MacroValues values = DocumentMacros(document);
  // The page comes in counted from 0: page 0 of 3 gives "1" and "3".
  values.insert(values.end(), {{"$page", std::to_string(page + 1)}, {"$maxpage", std::to_string(pageCount)}});
  return ReplaceTextMacros(text, values);
}

std::string ExpandPageMacros(const CDoc* document, std::string_view text, const PageMacroPlace& place) {
  if (text.find('$') == std::string_view::npos) return std::string(text);
  MacroValues values = DocumentMacros(document);
  const bool na = place.sheetsNotApplicable;
  // Page and section are indexes and get 1 added; the sheet number is printed just as passed.
  values.insert(values.end(), {{"$page", std::to_string(place.page + 1)},
                               {"$maxpage", std::to_string(place.pageCount)},
                               {"$pagename", place.pageName},
                               {"$sectionname", place.sectionName},
                               {"$section", std::to_string(place.section + 1)},
                               {"$maxsection", std::to_string(place.sectionCount)},
                               {"$sheet", na ? std::string("NA") : std::to_string(place.sheet)},
                               {"$maxsheet", na ? std::string("NA") : std::to_string(place.sheetCount)}});
  return ReplaceTextMacros(text, values);
}

}  // namespace orvx
