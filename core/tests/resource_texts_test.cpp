/*
 * Checks how program texts reach their callers: by id from the string table service, from the
 * built-in table when none is installed, and out of binary dialog templates. The template tests
 * build their input with a small byte writer, so each field lies where the reader expects it, and
 * then look up the caption or a control by id. Misses must clear the output as well as report 0,
 * which is why buffers often start with stale text.
 */
#include "core/resources/resource_texts.h"

#include <gtest/gtest.h>

#include <map>

#include "core/resources/program_string_tables.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"

using namespace orvx;

TEST(ResourceTexts, MarksAreConvertedOnlyByLoadResString) {
  ScopedServicesReset reset;
  doubles::MapStrings strings;
  strings.texts = {{1, "%Eabc"}, {2, "%Wcareful"}, {3, "%sname"}, {4, "plain"}};
  Services::SetStrings(&strings);
  struct Case {
    int id;
    const char* converted;
  };
  for (const Case& c :
       {Case{1, "#Eabc"}, Case{2, "#Wcareful"}, Case{3, "%sname"}, Case{4, "plain"}, Case{9, ""}}) {
    // Filled with junk so that the missing id 9 has to empty the buffer, not merely leave it
    // alone.
    char buffer[32] = "junk";
    EXPECT_STREQ(LoadResString(buffer, sizeof buffer, c.id), c.converted) << c.id;
  }
  // Room for three characters and the closing null: "%Eabc" is cut to "%Ea", the result counts the
  // three, and the mark keeps its percent sign.
  char buffer[4];
  EXPECT_EQ(LoadResText(buffer, sizeof buffer, 1), 3);
  EXPECT_STREQ(buffer, "%Ea");
  EXPECT_EQ(LoadResText(buffer, sizeof buffer, 9), 0);
}

TEST(ResourceTexts, ProgramTableIsTheHeadlessDefault) {
  ScopedServicesReset reset;
  EXPECT_EQ(Services::Strings().GetString(15218), std::string(ProgramString(15218)));
  // Without this the comparison above would also pass with two empty texts.
  EXPECT_FALSE(ProgramString(15218).empty());
  EXPECT_TRUE(ProgramString(-3).empty());
}

// The lookup stops at the first part that holds an id, so an id written in
// two parts would hide one of its texts.
TEST(ResourceTexts, AnIdStandsInOnePartOfTheProgramTable) {
  std::map<int, std::string_view> texts;
  for (auto part : {program_strings::Messages(), program_strings::Hints(), program_strings::Labels()})
    for (const program_strings::Entry& e : part) {
      // emplace refuses an id that is already in the map, and EXPECT lets the loop go on, so one
      // run names every duplicate.
      EXPECT_TRUE(texts.emplace(e.id, e.text).second) << "string id " << e.id << " is written twice";
      EXPECT_EQ(ProgramString(e.id), e.text) << e.id;
    }
}

namespace {

// Builds dialog templates byte by byte, little-endian.
struct TemplateBuilder {
  std::vector<unsigned char> bytes;
  void Word(unsigned w) {
    bytes.push_back(static_cast<unsigned char>(w & 0xFF));
    bytes.push_back(static_cast<unsigned char>(w >> 8));
  }
  void Dword(unsigned d) {
    Word(d & 0xFFFF);
    Word(d >> 16);
  }
  void String(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  // Controls start on a multiple of four bytes, counted from the start of the template.
  void Align() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
  void Control(unsigned id, const std::u16string& text, unsigned extra = 0, bool classAsString = false) {
    Align();
    Dword(0);                             // help id
    Dword(0);                             // extended style
    Dword(0x50000000);                    // style
    for (int i = 0; i < 4; ++i) Word(0);  // x y cx cy
    Dword(id);
    // A class is either a zero-ended name or 0xFFFF followed by a number; the reader has to step
    // over both forms to reach the text.
    if (classAsString) {
      String(u"Button");
    } else {
      Word(0xFFFF);
      Word(0x0080);
    }
    String(text);
    Word(extra);
    for (unsigned i = 0; i < extra; ++i) bytes.push_back(0xAB);
  }
};

std::vector<unsigned char> ExtendedTemplate(bool withFont) {
  TemplateBuilder b;
  // These two words tell the extended layout from the older one.
  b.Word(1);
  b.Word(0xFFFF);
  b.Dword(0);
  b.Dword(0);
  // The two styles differ in 0x40, the bit that announces the font block. It has to agree with the
  // block written below, or everything after the caption is read from the wrong place.
  b.Dword(withFont ? 0x80C800C0u : 0x80C80080u);
  // Has to match the number of Control calls below.
  b.Word(3);
  for (int i = 0; i < 4; ++i) b.Word(0);
  b.Word(0);  // no menu
  b.Word(0);  // default class
  b.String(u"Select Pages");
  if (withFont) {
    b.Word(8);
    b.Word(400);
    b.Word(0x0100);
    b.String(u"MS Shell Dlg");
  }
  b.Control(1, u"OK");
  b.Control(109, u"", 4);  // creation data is skipped
  b.Control(1435, u"Select \u00C4ll \u20AC\u4E2D", 0, true);
  return b.bytes;
}

}  // namespace

TEST(DialogTemplate, CaptionAndControlTexts) {
  for (bool withFont : {true, false}) {
    auto bytes = ExtendedTemplate(withFont);
    std::string out;
    // Id 0 stands for the dialog's own caption.
    EXPECT_EQ(DialogTemplateItemText(bytes.data(), bytes.size(), 0, out), 1);
    EXPECT_EQ(out, "Select Pages");
    EXPECT_EQ(DialogTemplateItemText(bytes.data(), bytes.size(), 1, out), 1);
    EXPECT_EQ(out, "OK");
    // The last control is reached only if the creation data of 109 was skipped correctly.
    EXPECT_EQ(DialogTemplateItemText(bytes.data(), bytes.size(), 1435, out), 1);
    EXPECT_EQ(out, "Select \xC4ll \x80?");  // Windows-1252, '?' for what it cannot hold
    out = "stale";
    EXPECT_EQ(DialogTemplateItemText(bytes.data(), bytes.size(), 777, out), 0);
    EXPECT_EQ(out, "");
  }
}

TEST(DialogTemplate, OldLayoutAndDamagedBytesGiveNothing) {
  TemplateBuilder old;
  old.Dword(0x80C80080);  // the older layout starts with its style
  old.Dword(0);
  for (int i = 0; i < 5; ++i) old.Word(0);
  std::string out = "stale";
  EXPECT_EQ(DialogTemplateItemText(old.bytes.data(), old.bytes.size(), 0, out), 0);
  EXPECT_EQ(out, "");

  auto bytes = ExtendedTemplate(true);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {  // every truncation stays in bounds
    std::string text;
    // Whether the text is found is left open, since a cut in the final two bytes leaves it whole;
    // a miss, though, must give empty text.
    int found = DialogTemplateItemText(bytes.data(), cut, 1435, text);
    if (!found) {
      EXPECT_EQ(text, "");
    }
  }
  EXPECT_EQ(DialogTemplateItemText(nullptr, 0, 0, out), 0);
}

TEST(DialogTemplate, LoadedThroughTheStringTableService) {
  ScopedServicesReset reset;
  doubles::MapStrings strings;
  strings.templates[12207] = ExtendedTemplate(true);
  Services::SetStrings(&strings);
  std::string out;
  EXPECT_EQ(LoadDialogItemText(out, 12207, 0), 1);
  EXPECT_EQ(out, "Select Pages");
  // A template that does not exist counts as a miss and clears the caption left from the call
  // before.
  EXPECT_EQ(LoadDialogItemText(out, 999, 0), 0);
  EXPECT_EQ(out, "");
}
