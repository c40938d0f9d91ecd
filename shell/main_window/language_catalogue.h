// The language catalogue: every menu, string table and dialog text of the
// program comes from one catalogue file per language, "ov11ENG.cat" for
// English and "ov11" + a language code + ".cat" for the others. The choice
// at start-up is a pure function of the "Language" setting, the user's
// language and what the catalogues found say about themselves; the file
// reading, the questions and the log lines go through the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/version/program_version.h"

namespace orvx {

inline constexpr const char* kProgramVersionText = kProgramVersion;
inline constexpr const char* kEnglishCatalogue = "ov11ENG.cat";
inline constexpr const char* kCataloguePattern = "ov11???.cat";
inline constexpr const char* kCatalogueDescriptionPrefix = "Orvane 11";

inline constexpr int kLangGerman = 7;
inline constexpr int kLangEnglish = 9;
inline constexpr int kLangJapanese = 17;

// A version as read: the trimmed text and four parts of 8 bits each.
struct VersionNumber {
  std::string text;
  std::uint8_t parts[4] = {0, 0, 0, 0};
};
void InitVersionNumber(VersionNumber& version);
void ParseVersionNumber(VersionNumber& version, std::string_view text);
// 1 when all four parts are equal (the text takes no part).
int SameVersion(const VersionNumber& a, const VersionNumber& b);

// What one catalogue file says about itself.
struct LanguageDllInfo {
  int missing = 0;  // no file, no version block or no translation entry
  int foreign = 0;  // description does not begin with "Orvane 11"
  int otherVersion = 0;
  int usable = 0;
  VersionNumber version;
  std::uint16_t language = 0;
  std::uint16_t codePage = 0;
  std::uint32_t translationKey = 0;
  std::string description;
};

// The head of a catalogue file: "key=value" lines up to a line "[Strings]"
// (or the end); ProductVersion, FileDescription and Translation
// ("0x0409 0x04e4") are the keys read. At most the first 64 KB are looked
// at. 0 when the text has no version or no translation entry.
int ReadFileVersionInfo(LanguageDllInfo& info, std::string_view fileText);
// Fills info for the file's text (nullptr: the file does not exist).
void CheckLanguageDll(LanguageDllInfo& info, const std::string* fileText);

// The user language: primary id (low 10 bits of the LANGID) and
// sublanguage (high 6 bits), German, English or Japanese; any other
// primary language (15 too) counts as English, sublanguage 1.
struct UserLanguage {
  int primary = kLangEnglish;
  int sub = 1;
};
UserLanguage UserLanguageOf(std::uint16_t langId);
// The user's LANGID from a locale name such as "de_DE.UTF-8" or "en_GB":
// the languages and English countries the catalogues and the spelling
// rule tell apart; anything else reads as United States English.
std::uint16_t LangIdOfLocale(std::string_view locale);
// British spelling of colour: English catalogue, English user outside the
// United States (1) and Canada (4).
bool BritishSpellingFor(std::uint16_t libraryLangId, const UserLanguage& user);

void SetBritishSpelling(bool on);
bool BritishSpelling();
// "color" becomes "colour" as a whole word (plural "s" allowed), keeping the
// case of its "O"; only while British spelling is on and the text holds a
// lower-case "olor". 1 when something was inserted.
int ColourSpelling(std::string& text);
// The same rule with the flag given, for callers that decide it themselves.
int ColourSpellingIf(bool british, std::string& text);

// The start-up choice of the catalogue.
struct CatalogueQuestion {
  std::string text;
  const char* caption;  // "Error" or "Warning"
  int style;            // 0x10 OK with error icon, 0x14 Yes/No with error icon
};
struct CatalogueEnvironment {
  std::string languageSetting = "AUTO";
  std::uint16_t userLangId = 0x409;
  // The catalogue names of the program folder matching the pattern, in the
  // order the folder lists them.
  std::vector<std::string> folderCatalogues;
  // The check of one catalogue by name; the English name may be asked more
  // than once.
  std::function<LanguageDllInfo(const std::string& name)> check;
  // A message box: returns the answer (6 Yes). Unset: OK/No to everything.
  std::function<int(const CatalogueQuestion&)> ask;
  // The executable's name without extension (the version texts name it).
  std::string programName = "orvx";
};
struct CatalogueChoice {
  int loaded = 0;         // 1 go on loading `candidate`, 0 start-up ends
  std::string candidate;  // the catalogue to load
  std::string languageSetting;
  std::uint16_t libraryLangId = 0;
  std::vector<std::string> log;  // the lines for the diagnostic log, in order
};
CatalogueChoice ChooseLanguageCatalogue(const CatalogueEnvironment& env);
// The error shown when the chosen catalogue does not load.
CatalogueQuestion CatalogueLoadFailed(const std::string& candidate);

}  // namespace orvx
