/*
 * Checks how a language catalogue is judged and chosen, and how English text gets British
 * spelling. A catalogue is a text whose head gives version, description and translation;
 * CheckLanguageDll turns that head into a verdict. ChooseLanguageCatalogue combines such verdicts
 * with the language setting, the user's language and the names in the folder, and may put a
 * question to the user. Folder supplies all of this from memory: its check callback looks a name
 * up in a map and its ask callback records the question and returns a fixed answer.
 */
#include "shell/main_window/language_catalogue.h"

#include <gtest/gtest.h>

#include <map>

namespace orvx {
namespace {

std::string Head(const char* version, const char* description, const char* translation) {
  return std::string("ProductVersion=") + version + "\nFileDescription=" + description +
         "\nTranslation=" + translation + "\n[Strings]\n";
}

TEST(LanguageCatalogue, VersionPartsAreKeptInEightBits) {
  VersionNumber v;
  // The leading " = " is skipped and reading stops at the line end.
  ParseVersionNumber(v, " = 11.2.0.259\r\nrest");
  EXPECT_EQ(v.text, "11.2.0.259");
  VersionNumber program;
  ParseVersionNumber(program, kProgramVersionText);
  // The text keeps 259, but the part is cut to eight bits: 259 - 256 = 3, which equals the
  // program's 11.2.0.3.
  EXPECT_EQ(SameVersion(v, program), 1);
  ParseVersionNumber(v, "11.2");
  EXPECT_EQ(v.parts[0], 11);
  EXPECT_EQ(v.parts[1], 2);
  // Parts that are not given count as 0, so 11.2 differs from 11.2.0.3.
  EXPECT_EQ(v.parts[2], 0);
  EXPECT_EQ(SameVersion(v, program), 0);

  LanguageDllInfo info;
  std::string head = Head("11.2.0.3", "Orvane 11 German", "0x0407 0x04e4");
  CheckLanguageDll(info, &head);
  EXPECT_TRUE(info.usable);
  // The language fills the upper 16 bits and the code page the lower: 0x0407 and 0x04e4 give
  // 0x040704e4.
  EXPECT_EQ(info.translationKey, 0x040704e4u);
  head = Head("11.2.0.3", "orvane 11", "0x0407 0x04e4");
  CheckLanguageDll(info, &head);
  // The program name is compared with its case, so "orvane" marks the catalogue as another
  // program's.
  EXPECT_TRUE(info.foreign);
  head = "FileDescription=Orvane 11\n";  // no version, no translation
  CheckLanguageDll(info, &head);
  EXPECT_TRUE(info.missing);
  // A null head stands for a file that could not be found and gives the same verdict as an
  // incomplete one.
  CheckLanguageDll(info, nullptr);
  EXPECT_TRUE(info.missing);
}

TEST(LanguageCatalogue, UserLanguageAndBritishSpelling) {
  struct Case {
    std::uint16_t lang;
    int primary, sub;
    bool british;
  } cases[] = {
      {0x0409, 9, 1, false},  // United States
      {0x0809, 9, 2, true},   // United Kingdom
      {0x1009, 9, 4, false},  // Canada
      {0x1409, 9, 5, true},   {0x3009, 9, 12, true},
      {0x3409, 9, 13, false}, {0x040c, 9, 1, false},  // French counts as English
      {0x000f, 9, 1, false},                          // primary 15 too
      {0x0407, 7, 1, false},  {0x0411, 17, 1, false},
  };
  for (const Case& c : cases) {
    // A Windows language id holds the primary language in its low ten bits and the sublanguage
    // above them: 0x0809 gives 9 and 2, 0x3009 gives 9 and 12. Where a language counts as English
    // the sublanguage becomes 1, so French 0x040c yields 9 and 1.
    UserLanguage user = UserLanguageOf(c.lang);
    EXPECT_EQ(user.primary, c.primary) << std::hex << c.lang;
    EXPECT_EQ(user.sub, c.sub) << std::hex << c.lang;
    EXPECT_EQ(BritishSpellingFor(0x0409, user), c.british) << std::hex << c.lang;
  }
  // British spelling needs an English catalogue as well as a British user; a German catalogue is
  // left alone.
  EXPECT_FALSE(BritishSpellingFor(0x0407, UserLanguageOf(0x0809)));
  // The region matters only for English here: Austrian German maps to plain German 0x0407, while
  // en_GB and en_CA keep their own ids. French and an empty locale fall back to 0x0409.
  EXPECT_EQ(LangIdOfLocale("de_AT.UTF-8"), 0x0407);
  EXPECT_EQ(LangIdOfLocale("en_GB.UTF-8"), 0x0809);
  EXPECT_EQ(LangIdOfLocale("en_CA"), 0x1009);
  EXPECT_EQ(LangIdOfLocale("fr_FR"), 0x0409);
  EXPECT_EQ(LangIdOfLocale(""), 0x0409);
}

TEST(LanguageCatalogue, ColourSpellingChangesWholeWordsOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Colors", "Colours"},
      {"Color, COLOR.", "Colour, COLOUR."},
      {"COLOR", "COLOR"},  // no lower-case "olor"
      {"Colorimeter", "Colorimeter"},
      {"watercolor", "watercolor"},
      {"Line color/Fill colors", "Line colour/Fill colours"},
  };
  // The lower-case condition is about the whole text, not the single word: "COLOR" alone stays,
  // yet in "Color, COLOR." both words change because the first contains "olor".
  for (const Case& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(ColourSpellingIf(true, text), std::string(c.in) != c.out) << c.in;
    EXPECT_EQ(text, c.out);
    // The call above edited the text in place, so it is reset before the switched-off case.
    text = c.in;
    EXPECT_EQ(ColourSpellingIf(false, text), 0);
  }
}

struct Folder {
  std::map<std::string, std::string> files;
  std::vector<CatalogueQuestion> asked;
  // In the Windows dialog answers 6 is Yes and 7 is No.
  int answer = 6;
  // Both callbacks capture this Folder, so it has to outlive the environment it returns.
  CatalogueEnvironment Env(const char* setting, std::uint16_t lang) {
    CatalogueEnvironment env;
    env.languageSetting = setting;
    env.userLangId = lang;
    // Only names of the form "ov11", three letters and ".cat" are listed, 4 + 3 + 4 = 11
    // characters. Other names in the map stay reachable through check.
    for (auto& [name, text] : files)
      if (name.size() == 11 && name.compare(0, 4, "ov11") == 0) env.folderCatalogues.push_back(name);
    env.check = [this](const std::string& name) {
      LanguageDllInfo info;
      auto it = files.find(name);
      CheckLanguageDll(info, it == files.end() ? nullptr : &it->second);
      return info;
    };
    env.ask = [this](const CatalogueQuestion& q) {
      asked.push_back(q);
      return answer;
    };
    return env;
  }
};

TEST(LanguageCatalogue, ChoiceOverSettingUserAndFolder) {
  const std::string eng = Head("11.2.0.3", "Orvane 11", "0x0409 0x04e4");
  const std::string deu = Head("11.2.0.3", "Orvane 11", "0x0407 0x04e4");
  const std::string oldJpn = Head("11.1.0.0", "Orvane 11", "0x0411 0x03a4");
  const std::string oldDeu = Head("11.1.0.0", "Orvane 11", "0x0407 0x04e4");
  // The candidate is the file settled on even when nothing is loaded, and the setting changes only
  // when the user agrees to English. An old Japanese catalogue offers that switch; an old German
  // one only warns, so the same answer 6 leaves it in place.
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    const char* setting;
    std::uint16_t lang;
    int answer;
    int loaded;
    const char* candidate;
    const char* setting_after;
    std::size_t questions;
    const char* caption;
  } cases[] = {
      {"auto french user: english without a search",
       {{"ov11ENG.cat", eng}, {"ov11DEU.cat", deu}},
       "AUTO",
       0x040c,
       6,
       1,
       "ov11ENG.cat",
       "AUTO",
       0,
       ""},
      {"auto german user finds german",
       {{"ov11ENG.cat", eng}, {"ov11DEU.cat", deu}},
       "auto",
       0x0407,
       6,
       1,
       "ov11DEU.cat",
       "auto",
       0,
       ""},
      {"auto german user, english only",
       {{"ov11ENG.cat", eng}},
       "AUTO",
       0x0407,
       6,
       1,
       "ov11ENG.cat",
       "AUTO",
       0,
       ""},
      {"japanese named, old, answered yes",
       {{"ov11ENG.cat", eng}, {"ov11jpn.cat", oldJpn}},
       "jpn",
       0x0411,
       6,
       1,
       "ov11ENG.cat",
       "eng",
       1,
       "Warning"},
      {"japanese named, old, kept",
       {{"ov11ENG.cat", eng}, {"ov11jpn.cat", oldJpn}},
       "jpn",
       0x0411,
       7,
       1,
       "ov11jpn.cat",
       "jpn",
       1,
       "Warning"},
      {"german named, old: warned and kept",
       {{"ov11ENG.cat", eng}, {"ov11DEU.cat", oldDeu}},
       "DEU",
       0x0407,
       6,
       1,
       "ov11DEU.cat",
       "DEU",
       1,
       "Warning"},
      {"named missing, english declined",
       {{"ov11ENG.cat", eng}},
       "FRA",
       0x0409,
       7,
       0,
       "ov11FRA.cat",
       "FRA",
       1,
       "Error"},
      {"named missing, english taken",
       {{"ov11ENG.cat", eng}},
       "FRA",
       0x0409,
       6,
       1,
       "ov11ENG.cat",
       "eng",
       1,
       "Error"},
      {"english missing: ends", {}, "AUTO", 0x0409, 6, 0, "ov11ENG.cat", "AUTO", 1, "Error"},
      {"a setting naming another folder",
       {{"ov11ENG.cat", eng}, {"ov11/../x.cat", deu}},
       "/../x",
       0x0409,
       7,
       0,
       "ov11/../x.cat",
       "/../x",
       1,
       "Error"},
  };
  // In the last row the map does hold a German catalogue under the odd name, yet it is treated
  // like a missing one: the error question appears and nothing is loaded.
  for (const Case& c : cases) {
    Folder folder;
    folder.files = c.files;
    folder.answer = c.answer;
    CatalogueChoice choice = ChooseLanguageCatalogue(folder.Env(c.setting, c.lang));
    EXPECT_EQ(choice.loaded, c.loaded) << c.name;
    EXPECT_EQ(choice.candidate, c.candidate) << c.name;
    EXPECT_EQ(choice.languageSetting, c.setting_after) << c.name;
    // This has to stop the test on a mismatch, since the caption check below indexes the first
    // question.
    ASSERT_EQ(folder.asked.size(), c.questions) << c.name;
    if (c.questions) {
      EXPECT_STREQ(folder.asked[0].caption, c.caption) << c.name;
    }
  }
}

TEST(LanguageCatalogue, VersionWarningNamesBothVersionsAndTheLogIsPinned) {
  Folder folder;
  folder.files = {{"ov11ENG.cat", Head("11.2.0.3", "Orvane 11", "0x0409 0x04e4")},
                  {"ov11DEU.cat", Head("11.1.0.0", "Orvane 11", "0x0407 0x04e4")}};
  CatalogueChoice choice = ChooseLanguageCatalogue(folder.Env("DEU", 0x0407));
  ASSERT_EQ(folder.asked.size(), 1u);
  EXPECT_NE(folder.asked[0].text.find("ov11DEU.cat\t=11.1.0.0\norvx.exe\t=11.2.0.3\n"), std::string::npos);
  // 0x10 is the Windows error icon with a lone OK button, so the user has no choice to make and
  // the old catalogue is loaded anyway.
  EXPECT_EQ(folder.asked[0].style, 0x10);
  // The log is compared line by line, so wording and order are fixed. The 7 is the primary
  // language of 0x0407, and TestDLL is FALSE because of the old version.
  const std::vector<std::string> log = {"start LoadDLL\n", "Auto=0 g_LangID=7\n", "dll=ov11DEU.cat\n",
                                        "TestDLL=FALSE\n", "LoadLibrary ov11DEU.cat\n"};
  EXPECT_EQ(choice.log, log);
}

}  // namespace
}  // namespace orvx
