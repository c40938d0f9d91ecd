/*
 * Picks the language catalogue to load at start-up and applies the British spelling of "color".
 * CheckLanguageDll judges one catalogue by the head of its text, using ReadFileVersionInfo and
 * ParseVersionNumber, and ChooseLanguageCatalogue combines such verdicts with the setting and the
 * user's language, asking through the caller's callbacks. Its result says whether to go on, which
 * file to load and in which language. The spelling flag is shared by the whole process:
 * ColourSpelling changes nothing until SetBritishSpelling has turned it on.
 */
#include "shell/main_window/language_catalogue.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/str/str.h"

namespace orvx {

namespace {

bool g_britishSpelling = false;

constexpr std::size_t kHeadLimit = 64 * 1024;

// Carriage returns are stripped at the end only, which is enough for lines split at the newline of
// a CR LF pair.
std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r')) --e;
  return std::string(text.substr(b, e - b));
}

// The leading decimal number of a segment (blanks and a sign allowed), kept in
// 8 bits.
std::uint8_t LeadingNumber(std::string_view segment) {
  std::size_t i = 0;
  while (i < segment.size() && (segment[i] == ' ' || segment[i] == '\t')) ++i;
  bool negative = false;
  if (i < segment.size() && (segment[i] == '+' || segment[i] == '-')) negative = segment[i++] == '-';
  unsigned long value = 0;
  // Wrapping at 32 bits leaves the low 8 bits correct however many digits follow. "260" gives 4,
  // "-1" gives 255, and a segment without digits gives 0.
  for (; i < segment.size() && std::isdigit(static_cast<unsigned char>(segment[i])); ++i)
    value = (value * 10 + static_cast<unsigned>(segment[i] - '0')) & 0xFFFFFFFFUL;
  if (negative) value = 0UL - value;
  return static_cast<std::uint8_t>(value & 0xFF);
}

std::string Format(const char* format, const std::string& a) {
  char buffer[1024];
  // snprintf cuts the result at 1023 characters, so a very long name shortens the message instead
  // of overrunning the buffer.
  std::snprintf(buffer, sizeof buffer, format, a.c_str());
  return buffer;
}

std::string VersionText(const char* format, const std::string& candidate, const std::string& version,
                        const std::string& program) {
  char buffer[2048];
  // The format must hold exactly five %s, in this order: the file in the sentence, the file with
  // its version, the executable with the program's version.
  std::snprintf(buffer, sizeof buffer, format, candidate.c_str(), candidate.c_str(), version.c_str(),
                (program + ".exe").c_str(), kProgramVersionText);
  return buffer;
}

bool WordEdge(char c) { return c == ' ' || c == ',' || c == '.' || c == '/'; }

}  // namespace

void InitVersionNumber(VersionNumber& version) {
  version.text.clear();
  for (auto& part : version.parts) part = 0;
}

void ParseVersionNumber(VersionNumber& version, std::string_view text) {
  InitVersionNumber(version);
  std::size_t end = text.find_first_of("\r\n");
  if (end != std::string_view::npos) text = text.substr(0, end);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '=') ++i;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string_view rest = text.substr(i);
  version.text = Trim(rest);
  for (int part = 0; part < 4; ++part) {
    if (part == 3) {
      // The fourth part takes the whole remainder, and LeadingNumber stops at the first character
      // that is not a digit, so anything after it is ignored.
      version.parts[part] = LeadingNumber(rest);
      break;
    }
    std::size_t dot = rest.find('.');
    version.parts[part] = LeadingNumber(rest.substr(0, dot));
    if (dot == std::string_view::npos) break;
    rest = rest.substr(dot + 1);
  }
}

int SameVersion(const VersionNumber& a, const VersionNumber& b) {
  for (int i = 0; i < 4; ++i)
    if (a.parts[i] != b.parts[i]) return 0;
  return 1;
}

// Walks the head line by line and succeeds only when both a version and a complete translation
// entry were seen. For a repeated ProductVersion or FileDescription the last one counts, for
// Translation the first that parses.
int ReadFileVersionInfo(LanguageDllInfo& info, std::string_view fileText) {
  if (fileText.size() > kHeadLimit) fileText = fileText.substr(0, kHeadLimit);
  bool haveVersion = false, haveTranslation = false;
  std::string version;
  std::size_t pos = 0;
  while (pos < fileText.size()) {
    std::size_t end = fileText.find('\n', pos);
    std::string line =
        Trim(fileText.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    pos = end == std::string_view::npos ? fileText.size() : end + 1;
    // The string table may hold "=" lines of its own, so reading stops before it.
    if (line == "[Strings]") break;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(std::string_view(line).substr(0, eq));
    std::string value = Trim(std::string_view(line).substr(eq + 1));
    if (key == "ProductVersion") {
      version = value;
      haveVersion = true;
    } else if (key == "FileDescription") {
      info.description = value;
    } else if (key == "Translation" && !haveTranslation) {
      char* next = nullptr;
      // Base 0 accepts hexadecimal with 0x as well as decimal. An entry lacking either number is
      // skipped without setting haveTranslation, so a later one can still count.
      unsigned long language = std::strtoul(value.c_str(), &next, 0);
      if (next == value.c_str()) continue;
      char* after = nullptr;
      unsigned long codePage = std::strtoul(next, &after, 0);
      if (after == next) continue;
      info.language = static_cast<std::uint16_t>(language);
      info.codePage = static_cast<std::uint16_t>(codePage);
      haveTranslation = true;
    }
  }
  if (!haveVersion || !haveTranslation) {
    info.translationKey = 0;
    info.description.clear();
    return 0;
  }
  // Language in the high half, code page in the low half: 0x0409 and 0x04e4 give 0x040904E4.
  info.translationKey = (static_cast<std::uint32_t>(info.language) << 16) | info.codePage;
  ParseVersionNumber(info.version, version);
  return 1;
}

void CheckLanguageDll(LanguageDllInfo& info, const std::string* fileText) {
  // Starting from a fresh record keeps results of an earlier check out; a missing file then has
  // missing as its only flag set.
  info = LanguageDllInfo();
  if (!fileText || !ReadFileVersionInfo(info, *fileText)) {
    info.missing = 1;
    return;
  }
  VersionNumber program;
  ParseVersionNumber(program, kProgramVersionText);
  // All four parts must agree, so a difference in the last number alone makes the catalogue
  // unusable.
  info.otherVersion = SameVersion(info.version, program) ? 0 : 1;
  const std::string_view prefix = kCatalogueDescriptionPrefix;
  info.foreign = info.description.compare(0, prefix.size(), prefix) == 0 ? 0 : 1;
  info.usable = !info.foreign && !info.otherVersion;
}

UserLanguage UserLanguageOf(std::uint16_t langId) {
  UserLanguage user;
  const int primary = langId & 0x3FF;
  if (primary == kLangGerman || primary == kLangEnglish || primary == kLangJapanese) {
    user.primary = primary;
    // 0x0809 splits into primary 9 and sublanguage 2; an unsupported primary keeps the defaults of
    // UserLanguage, its own sublanguage being dropped.
    user.sub = langId >> 10;
  }
  return user;
}

std::uint16_t LangIdOfLocale(std::string_view locale) {
  auto starts = [&](std::string_view prefix) {
    return locale.size() >= prefix.size() && str_equal_nocase(locale.substr(0, prefix.size()), prefix);
  };
  if (starts("de")) return 0x0407;
  if (starts("ja")) return 0x0411;
  if (starts("en_")) {
    // Sublanguages of English by country.
    struct Country {
      const char* code;
      std::uint16_t sub;
    } static constexpr kCountries[] = {{"US", 1}, {"GB", 2}, {"AU", 3},  {"CA", 4},  {"NZ", 5}, {"IE", 6},
                                       {"ZA", 7}, {"JM", 8}, {"BZ", 10}, {"TT", 11}, {"ZW", 12}};
    // Only the two letters after "en_" are compared, so "en_GB.UTF-8" finds sublanguage 2 and
    // gives 0x0809. An unlisted country falls through to 0x0409.
    for (const Country& c : kCountries)
      if (locale.size() >= 5 && str_equal_nocase(locale.substr(3, 2), c.code))
        return static_cast<std::uint16_t>((c.sub << 10) | kLangEnglish);
  }
  return 0x0409;
}

bool BritishSpellingFor(std::uint16_t libraryLangId, const UserLanguage& user) {
  if ((libraryLangId & 0x3FF) != kLangEnglish || user.primary != kLangEnglish) return false;
  // Sublanguages above 12 are left out too, not just 1 and 4.
  return user.sub == 2 || user.sub == 3 || (user.sub >= 5 && user.sub <= 12);
}

void SetBritishSpelling(bool on) { g_britishSpelling = on; }
bool BritishSpelling() { return g_britishSpelling; }

int ColourSpelling(std::string& text) { return ColourSpellingIf(g_britishSpelling, text); }

int ColourSpellingIf(bool british, std::string& text) {
  // This quick test looks for lower case, so a text with "COLOR" alone stays as it is, while
  // "Color COLOR" passes and has both words changed.
  if (!british || text.find("olor") == std::string::npos) return 0;
  int changed = 0;
  std::size_t i = 0;
  while (i + 5 <= text.size()) {
    if (!str_equal_nocase(std::string_view(text).substr(i, 5), "color")) {
      ++i;
      continue;
    }
    const bool startOk = i == 0 || WordEdge(text[i - 1]);
    std::size_t after = i + 5;
    bool endOk = after == text.size() || WordEdge(text[after]);
    // Reading text[after] is in range here, since endOk is already true when the word ends the
    // text. "Colors," is accepted and "colored" is not.
    if (!endOk && (text[after] == 's' || text[after] == 'S'))
      endOk = after + 1 == text.size() || WordEdge(text[after + 1]);
    if (!startOk || !endOk) {
      ++i;
      continue;
    }
    const std::size_t o = i + 3;  // the second "o"
    // The new letter follows the case of the "O" before it, giving "Colour" or "COLOUR". The scan
    // resumes at the "r", behind the insertion.
    text.insert(o + 1, 1, text[o] == 'O' ? 'U' : 'u');
    changed = 1;
    i = o + 2;
  }
  return changed;
}

// Works in three steps: name a candidate, check it, and settle what to do when it is not usable.
// Each early end leaves loaded at 0, which tells the caller to stop start-up.
CatalogueChoice ChooseLanguageCatalogue(const CatalogueEnvironment& env) {
  CatalogueChoice out;
  out.languageSetting = env.languageSetting;
  // Without an ask callback the answer is 1, which is not the 6 for Yes, so an offer of English
  // counts as declined.
  auto ask = [&](const CatalogueQuestion& q) { return env.ask ? env.ask(q) : 1; };
  // A setting that would name a file outside the program folder names no
  // catalogue.
  auto check = [&](const std::string& name) {
    LanguageDllInfo missing;
    missing.missing = 1;
    if (!env.check || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
      return missing;
    return env.check(name);
  };
  const UserLanguage user = UserLanguageOf(env.userLangId);

  out.log.push_back("start LoadDLL\n");
  std::string candidate = kEnglishCatalogue;
  const bool automatic = str_equal_nocase(env.languageSetting, "AUTO");
  char line[200];
  std::snprintf(line, sizeof line, "Auto=%d g_LangID=%d\n", automatic ? 1 : 0, user.primary);
  out.log.push_back(line);
  // An English user needs no search, as the candidate is already the English catalogue. It also
  // remains the candidate when no file in the folder fits.
  if (automatic && user.primary != kLangEnglish) {
    for (const std::string& name : env.folderCatalogues) {
      out.log.push_back(Format("test=%s\n", name));
      const LanguageDllInfo info = check(name);
      // The first usable match in folder order wins, and only the primary language has to agree,
      // not the sublanguage.
      if (info.usable && (info.language & 0x3FF) == user.primary) {
        candidate = name;
        break;
      }
    }
  } else if (!automatic) {
    // The setting is used as the language code in the file name: "ger" gives "ov11ger.cat".
    candidate = Format("ov11%s.cat", env.languageSetting);
  }
  out.log.push_back(Format("dll=%s\n", candidate));
  const LanguageDllInfo info = check(candidate);
  bool toEnglish = false;
  if (info.usable) {
    out.libraryLangId = info.language;
  } else {
    out.log.push_back("TestDLL=FALSE\n");
    // False when the candidate is itself the English file, whatever its case, so a failed
    // catalogue is not offered as its own replacement.
    const bool englishUsable =
        !str_equal_nocase(candidate, kEnglishCatalogue) && check(kEnglishCatalogue).usable;
    // Returns whether start-up goes on, and sets toEnglish when it goes on in English. With
    // automatic choice the switch is silent; with an explicit setting the user has to agree.
    auto missingOrForeign = [&](const char* fatal, const char* offer) {
      if (!englishUsable) {
        ask({Format(fatal, candidate), "Error", 0x10});
        return false;
      }
      if (automatic) return toEnglish = true;
      if (ask({Format(offer, candidate), "Error", 0x14}) == 6) return toEnglish = true;
      return false;
    };
    bool goOn = true;
    // The order matters: a foreign file usually differs in version as well, and must be handled as
    // foreign, not as merely outdated.
    if (info.missing) {
      goOn = missingOrForeign(
          "Error the file '%s' is missing. Orvane 11 must exit",
          "Error the file '%s' is missing\nDo you want try the English DLL?\nOtherwise you must exit.");
    } else if (info.foreign) {
      goOn = missingOrForeign("Error the file '%s' is not a Orvane 11 dll. Orvane 11 must exit",
                              "Error the file '%s' is not a Orvane 11 dll\nDo you want try the English "
                              "DLL?\nOtherwise you must exit.");
    } else if (englishUsable) {
      if (automatic) {
        toEnglish = true;
      } else if (user.primary == kLangJapanese) {
        toEnglish =
            ask({VersionText(
                     "The file '%s' is not the same version as Orvane 11.\n%s\t=%s\n%s\t=%s\nYou need "
                     "to contact your distributor to get the new dll.\nDo you want to use the English "
                     "version in the mean time?",
                     candidate, info.version.text, env.programName),
                 "Warning", 0x14}) == 6;
      } else {
        ask({VersionText("The file '%s' is not the same version as Orvane 11.\n%s\t=%s\n%s\t=%s\nYou should "
                         "immediately go to 'Check for Updates' under the Help menu, and download the "
                         "correct version.\n",
                         candidate, info.version.text, env.programName),
             "Warning", 0x10});
      }
    } else {
      ask({VersionText("The file '%s' is not the same version as Orvane 11 \n%s\t=%s\n%s\t=%s\nYou should "
                       "immediately "
                       "go to 'Check for Updates' under the Help menu, and download the correct version.",
                       candidate, info.version.text, env.programName),
           "Warning", 0x10});
    }
    if (!goOn) {
      out.candidate = candidate;
      return out;
    }
    if (toEnglish) {
      // The setting in the result changes along with the file, so it no longer names the language
      // that failed.
      out.languageSetting = "eng";
      out.libraryLangId = kLangEnglish;
      candidate = kEnglishCatalogue;
    } else {
      out.libraryLangId = info.language;
    }
  }
  out.candidate = candidate;
  out.loaded = 1;
  out.log.push_back(Format("LoadLibrary %s\n", candidate));
  return out;
}

CatalogueQuestion CatalogueLoadFailed(const std::string& candidate) {
  return {Format("Error the file '%s' did not load. Orvane 11 must exit", candidate), "Error", 0x10};
}

}  // namespace orvx
