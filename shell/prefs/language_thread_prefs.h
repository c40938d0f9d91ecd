// What the language and thread pages of the preferences decide without a
// window: the languages the program folder's catalogues offer (read as
// text, never loaded as code), how each is named in the list, and the
// release of simulation contexts a smaller thread count no longer needs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

// String `id` of a catalogue's "[Strings]" part ("37=GER" lines); empty
// when the catalogue has none.
std::string CatalogueString(std::string_view catalogueText, int id);

// A language's text in the list: its own name followed by its name in
// English in parentheses when its code page is the system's and the two
// names differ (ignoring case), else the English name.
std::string LanguageListText(const std::string& name, const std::string& ownName, int libraryCodePage,
                             int systemCodePage);
// The system's 8-bit code page for a user LANGID: 932 for Japanese, 1252
// for every other language the catalogues serve.
int SystemCodePage(std::uint16_t userLangId);

struct LanguageChoice {
  std::string text;
  std::string code;
};
// The catalogues of `names` (as the folder lists them) that belong to this
// program and version, in that order; `read` gives a catalogue's text (or
// null when it cannot be read). The program's built-in English counts as
// one when the folder has no English catalogue of its own.
std::vector<LanguageChoice> ListLanguageCatalogues(const std::vector<std::string>& names,
                                                   const std::function<const std::string*(const std::string&)>& read,
                                                   int systemCodePage);

// The language setting's "automatic" value in any case.
bool IsAutoLanguage(const std::string& setting);

// The thread page's OK and Cancel: with a count (raised to 1) other than
// the one the page started with, every open circuit and text document runs
// with it and its contexts from that index up are released (made again by
// the next run that needs them). Returns the count applied.
int ApplyThreadCount(int count, int countAtOpening);
// The most contexts a document may hold: twice the processors.
int MaxSimulationContexts();

}  // namespace orvx
