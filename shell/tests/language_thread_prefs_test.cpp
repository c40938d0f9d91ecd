/*
 * Checks how catalogue texts become the entries of a language list, and how one numbered string is
 * read from such a text. Listing goes through the given names, fetches each text by callback,
 * drops those of another program or version, and builds the label from strings 38 and 39 and the
 * code from string 37.
 */
#include "shell/prefs/language_thread_prefs.h"

#include <gtest/gtest.h>

#include <map>

#include "shell/main_window/language_catalogue.h"

namespace orvx {
namespace {

std::string Catalogue(const char* version, const char* description, const char* translation, const char* code,
                      const char* name, const char* own) {
  return std::string("ProductVersion=") + version + "\nFileDescription=" + description + "\nTranslation=" +
         translation + "\n[Strings]\n37=" + code + "\n38=" + name + "\n39=" + own + "\n";
}

TEST(LanguageThreadPrefs, CataloguesOfThisProgramAreListedByTheCodePageRule) {
  const std::string program = kProgramVersionText;
  std::map<std::string, std::string> files = {
      {"ov11GER.cat", Catalogue(program.c_str(), "Orvane 11 German", "0x0407 0x04e4", "GER", "German", "Deutsch")},
      {"ov11JPN.cat", Catalogue(program.c_str(), "Orvane 11 Japanese", "0x0411 0x03a4", "JPN", "Japanese",
                                "Nihongo")},
      // Another program's file and an older version are left out.
      {"ov11FRA.cat", Catalogue(program.c_str(), "Other 3 French", "0x040c 0x04e4", "FRA", "French", "Francais")},
      {"ov11ITA.cat", Catalogue("10.0.0.1", "Orvane 11 Italian", "0x0410 0x04e4", "ITA", "Italian", "Italiano")},
  };
  // XXX has no text, so the callback returns null and the name is passed over. With English built
  // in, three entries remain.
  const std::vector<std::string> names = {"ov11GER.cat", "ov11FRA.cat", "ov11JPN.cat", "ov11ITA.cat",
                                          "ov11XXX.cat"};
  const auto read = [&](const std::string& name) -> const std::string* {
    const auto it = files.find(name);
    return it == files.end() ? nullptr : &it->second;
  };
  // A language's own name is shown only if the catalogue's code page is the system's: 0x04e4 is
  // 1252 and 0x03a4 is 932, so here Japanese appears under its English name alone.
  const std::vector<LanguageChoice> western = ListLanguageCatalogues(names, read, 1252);
  ASSERT_EQ(western.size(), 3u);
  EXPECT_EQ(western[0].text, "English");  // the program's own, built in
  EXPECT_EQ(western[1].text, "Deutsch (German)");
  EXPECT_EQ(western[1].code, "GER");
  EXPECT_EQ(western[2].text, "Japanese");
  const std::vector<LanguageChoice> japanese = ListLanguageCatalogues(names, read, 932);
  EXPECT_EQ(japanese[1].text, "German");
  EXPECT_EQ(japanese[2].text, "Nihongo (Japanese)");

  // Names that differ only in case are not repeated in brackets.
  EXPECT_EQ(LanguageListText("German", "german", 1252, 1252), "German");
  EXPECT_EQ(SystemCodePage(0x411), 932);
  EXPECT_EQ(SystemCodePage(0x407), 1252);
  EXPECT_TRUE(IsAutoLanguage("AUTO"));
  EXPECT_FALSE(IsAutoLanguage("GER"));
}

TEST(LanguageThreadPrefs, CatalogueStringsComeOnlyFromTheStringsPart) {
  // Each line tests one rule: 37 before [Strings] and 38 after [Dialogs] are ignored, spaces
  // around key and value are trimmed, and 370 is not taken for 37.
  const std::string text = "37=head\n[Strings]\n 37 = GER \n370=no\nx=1\n[Dialogs]\n38=late\n";
  EXPECT_EQ(CatalogueString(text, 37), "GER");
  EXPECT_EQ(CatalogueString(text, 38), "");
  EXPECT_EQ(CatalogueString("", 37), "");
}

}  // namespace
}  // namespace orvx
