// Text macros: case, longer names first, values put in verbatim, the file
// macros of a document never saved and of a name with several dots.
#include "shell/documents/text_macros.h"

#include <gtest/gtest.h>

#include "shell/documents/io_document.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

class TextMacrosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Settings();
    Settings().userName = "Ann $name";
    Settings().companyName = "Acme";
  }
  void TearDown() override { Settings() = saved_; }
  SettingsState saved_;
};

TEST_F(TextMacrosTest, ExpandsInOnePassLongestNameFirst) {
  CIODoc doc;
  doc.pathName = "/home/user/cir/my.first.cir";
  doc.fileTime = 0;  // never read or written
  struct Case {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"$NAMEEXT / $name / $Name", "my.first.cir / my / my"},
      {"$DATESAVED $timesaved", "NA NA"},
      {"$path", "/home/user/cir/"},
      {"by $user of $company", "by Ann $name of Acme"},  // the value is not searched again
      {"$nam $ $", "$nam $ $"},
      {"$ov", "Orvane 11.2.0.3 (64 bit)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandDocumentMacros(c.text, &doc), c.expanded) << c.text;
  // "$date" also expands beside "$datesaved", which is never split.
  const std::string both = ExpandDocumentMacros("$date|$DateSaved", &doc);
  EXPECT_EQ(both.substr(both.find('|')), "|NA");
  EXPECT_EQ(both.find('$'), std::string::npos);

  // Without a document the file macros are empty.
  EXPECT_EQ(ExpandDocumentMacros("[$name][$datesaved][$path]", nullptr), "[][][]");
  // A group prefix in angle brackets is no part of the name.
  doc.pathName = "/x/<lib>amp.cir";
  EXPECT_EQ(ExpandDocumentMacros("$nameext", &doc), "amp.cir");
}

TEST_F(TextMacrosTest, PagesSectionsAndSheets) {
  PageMacroPlace place;
  place.pageName = "Power";
  place.sectionName = "Main";
  place.section = 0, place.sectionCount = 2;
  place.page = 1, place.pageCount = 3;
  place.sheet = 4, place.sheetCount = 6;
  EXPECT_EQ(ExpandPageMacros(nullptr, "$pagename $page/$maxpage $sectionname $section/$maxsection $sheet/$maxsheet",
                             place),
            "Power 2/3 Main 1/2 4/6");
  place.sheetsNotApplicable = true;
  EXPECT_EQ(ExpandPageMacros(nullptr, "Sheet $sheet of $MAXSHEET", place), "Sheet NA of NA");
  EXPECT_EQ(ExpandPageNumberMacros(nullptr, "Page $page of $maxpage", 0, 5), "Page 1 of 5");
  EXPECT_EQ(ReplaceTextMacro("#Field1 #FIELD1x", "#field1", "v"), "v vx");
}

}  // namespace
}  // namespace orvx
