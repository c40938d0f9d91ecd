/*
 * Checks the trailer of a text document: ";$key=value" lines at its end that hold colours, font
 * and SPICE type. LoadTextFile reads the file, has it deciphered if it is protected, then walks
 * back from the end, takes the trailer lines out of the text and stores their values through a
 * TextLoadTarget. ComposeTextFile does the reverse, and the last test sends its result through a
 * load again. Most tests use the Load helper, which passes bytes through a temporary file.
 */
#include "schematic/ctwindow/txtedit/text_trailer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/spice_dialect.h"
#include "core/profile/font_faces.h"
#include "core/services/services.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"

namespace orvx {
namespace {

// Loads bytes as a text document's file would be loaded.
struct Loaded {
  std::string text;
  TextDisplaySettings settings;
  TextLoadTarget target;
  int result = 0;
};

// The defaults are a document kind whose trailer is read (kind 1 keeps it as text) and a type that
// tests can recognise as unchanged.
Loaded Load(const std::string& bytes, const char* name = "deck.cir", int documentKind = 2,
            int spiceType = kSpice3) {
  Loaded out;
  SetTextPageDefaults(&out.settings);
  // Set before the load, which writes the colours and the font through this pointer.
  out.target.settings = &out.settings;
  out.target.documentKind = documentKind;
  out.target.spiceType = spiceType;
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Writing leaves the position at the end. The stream must also be repositioned before it changes
  // from writing to reading.
  std::rewind(file);
  TextBuffer editor;
  out.result = LoadTextFile(editor, file, static_cast<std::int64_t>(bytes.size()), name, nullptr, out.target);
  std::fclose(file);
  out.text = editor.Text();
  return out;
}

TEST(TextTrailer, ColourLinesLeaveTheTextAndSetTheColours) {
  Loaded l = Load("R1 1 0 1k\r\n;$version=9.00\r\n;$text=#FF0000\r\n");
  EXPECT_EQ(l.result, 0);
  EXPECT_EQ(l.text, "R1 1 0 1k\r\n");
  // The file gives red first, while the stored value has red in its low byte, so #FF0000 becomes
  // 0x0000FF.
  EXPECT_EQ(l.settings.textFont.colour, 0x0000FF);  // red
  EXPECT_TRUE(l.target.trailerFlag);
  EXPECT_EQ(l.target.spiceType, kSpice3);  // unchanged: no type line, a plain extension
}

TEST(TextTrailer, WithoutVersionOldByteOrderSwapsThreeColours) {
  // With no version line, the digits of these three colours go into the value as they stand:
  // #112233 gives 0x112233. The keyword colour is still read red first. The last line counts
  // although it has no line end.
  Loaded l = Load(
      "R1 1 0 1k\r\n;$text=#FF0000\r\n;$bgcolor=#0000FE\r\n;$comment_text=#112233\r\n;$KeyWordColor=#FF0000");
  EXPECT_EQ(l.settings.textFont.colour, 0xFF0000);  // blue
  EXPECT_EQ(l.settings.background, 0x0000FEu);
  EXPECT_EQ(l.settings.comment, 0x112233u);
  EXPECT_EQ(l.settings.keyword, 0x0000FFu);  // only text, background and comment swap
}

// The walk takes known lines from the end upwards and stops at the first that does not belong. In
// the first case it takes ErrorColor and version, then stops at ";$other", so the ";$text" line
// above stays in the text. In the second, the line after the bare LF stops it, and that LF becomes
// CR LF in the editor.
TEST(TextTrailer, TheBackwardWalkStops) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
    std::uint32_t colour;  // text colour after the load
  } cases[] = {
      {"unknown key between trailer lines",
       "a\r\n;$text=#00FF00\r\n;$other=1\r\n;$version=9.00\r\n;$ErrorColor=#000001",
       "a\r\n;$text=#00FF00\r\n;$other=1\r\n", 0},
      {"trailer line after a bare LF", "a\r\n;$version=9.00\n;$text=#0000FF\r\n;$version=9.00",
       "a\r\n;$version=9.00\r\n;$text=#0000FF\r\n", 0},
      {"empty lines at the end are passed over", "a\r\n;$version=9.00\r\n;$text=#00FF00\r\n\r\n\r\n", "a\r\n",
       0x00FF00},
      {"only trailer lines", ";$version=9.00\r\n;$text=#00FF00\r\n;$SpiceType=HSPICE", "", 0x00FF00},
  };
  for (const Case& c : cases) {
    Loaded l = Load(c.bytes);
    EXPECT_EQ(l.text, c.text) << c.name;
    // A colour of 0 in the table means "not checked", not black.
    if (c.colour) {
      EXPECT_EQ(static_cast<std::uint32_t>(l.settings.textFont.colour), c.colour) << c.name;
    }
  }
}

// A type line decides first, in either case of letters. An unknown name gives "not stated" and
// does not keep the type passed in. Without a type line the extension decides: s or y, digits and
// p, as in .S12P, means not stated, while .sxp and .sp have no digits and leave kSpice3.
TEST(TextTrailer, DialectFromTheTypeLineOrTheExtension) {
  struct Case {
    std::string bytes;
    const char* name;
    int type;
    bool flag;
  } cases[] = {
      {"x\r\n;$SpiceType=pspice", "a.cir", kPSpice, false},
      {"x\r\n;$SpiceType=NOSUCH", "a.cir", kSpiceTypeNotStated, false},
      {"x\r\n", "filter.s2p", kSpiceTypeNotStated, false},
      {"x\r\n", "amp.S12P", kSpiceTypeNotStated, false},
      {"x\r\n", "t.y3p", kSpiceTypeNotStated, false},
      {"x\r\n", "run.TNO", kSpiceTypeNotStated, false},
      {"x\r\n", "run.ind", kSpiceTypeNotStated, false},
      {"x\r\n", "notes.txt", kSpiceTypeNotStated, false},  // string 10109
      {"x\r\n", "t.sxp", kSpice3, false},
      {"x\r\n", "t.sp", kSpice3, false},
      {"x\r\n", "noextension", kSpice3, false},
      {"x\r\n;$SpiceType=HSPICE", "a.s2p", kHSpice, false},  // the line wins over the name
  };
  for (const Case& c : cases) {
    Loaded l = Load(c.bytes, c.name);
    EXPECT_EQ(l.target.spiceType, c.type) << c.name << " " << c.bytes;
    // False in each row: a type line alone does not set the flag.
    EXPECT_EQ(l.target.trailerFlag, c.flag) << c.name;
  }
}

TEST(TextTrailer, FontLinesAndMalformedValues) {
  Loaded l =
      Load("x\r\n;$version=9.00\r\n;$face=Courier New\r\n;$size=12\r\n;$style=6\r\n;$SearchColor=#zz\r\n");
  EXPECT_EQ(FontFaceName(l.settings.textFont.face), "Courier New");
  EXPECT_EQ(l.settings.textFont.height, 12);
  EXPECT_EQ(l.settings.textFont.style, 6);
  EXPECT_EQ(l.settings.search, 0u);  // no hexadecimal digits: 0
  Loaded bad = Load("x\r\n;$version=9.00\r\n;$size=big\r\n");
  // A size without digits is read as 0, like the colour above.
  EXPECT_EQ(bad.settings.textFont.height, 0);
}

TEST(TextTrailer, SizeIsBoundByTheFileAndCtrlZEndsIt) {
  TextDisplaySettings settings;
  TextLoadTarget target;
  target.settings = &settings;
  std::FILE* file = std::tmpfile();
  // The Ctrl+Z stands behind the trailer and must be dropped, or the walk back would meet it
  // before the trailer lines.
  std::fputs("a\r\n;$version=9.00\r\n;$text=#00FF00\r\n\x1a", file);
  std::rewind(file);
  TextBuffer editor;
  // The size passed is 2^40 bytes for a file of a few dozen. The capacity check below shows that
  // the buffer follows what the file really holds.
  EXPECT_EQ(LoadTextFile(editor, file, std::int64_t{1} << 40, "a.cir", nullptr, target), 0);
  std::fclose(file);
  EXPECT_EQ(editor.Text(), "a\r\n");
  EXPECT_EQ(settings.textFont.colour, 0x00FF00);
  EXPECT_LT(editor.capacity(), 1 << 20);
}

// A cipher for tests: the plain text follows the 4-byte tag; password "pw".
class TagCipher : public IProtectedFileCipher {
 public:
  // Works in place on the loaded bytes, tag included; length goes in as the file's size and comes
  // out as that of the plain text.
  int Decrypt(std::FILE*, const char* password, std::string& used, char* buffer,
              std::int64_t& length) override {
    // The null test must come first, as a std::string cannot be built from a null pointer.
    if (!password || std::string(password) != "pw") return 15055;
    used = password;
    // Source and target overlap, which memmove allows and memcpy does not.
    std::memmove(buffer, buffer + 4, static_cast<std::size_t>(length - 4));
    length -= 4;
    return 0;
  }
};

TEST(TextTrailer, ProtectedFilesAreDecipheredFirst) {
  ScopedServicesReset reset;
  TagCipher cipher;
  Services::SetCipher(&cipher);
  // The explicit length keeps the zero byte of the tag; without it the string would end after
  // "CRP".
  const std::string bytes = std::string("CRP\0", 4) + "R1 1 0 1\r\n;$SpiceType=HSPICE\r\n";
  for (const char* password : {"pw", "wrong"}) {
    TextDisplaySettings settings;
    TextLoadTarget target;
    target.settings = &settings;
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    TextBuffer editor;
    const int result =
        LoadTextFile(editor, file, static_cast<std::int64_t>(bytes.size()), "a.cir", password, target);
    std::fclose(file);
    if (std::string(password) == "pw") {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(editor.Text(), "R1 1 0 1\r\n");
      EXPECT_EQ(target.spiceType, kHSpice);
    } else {
      EXPECT_EQ(result, 15055);  // the cipher's code goes back to the caller
      // A refused password leaves the editor empty, with none of the undeciphered bytes in it.
      EXPECT_EQ(editor.GetTextLength(), 0);
    }
  }
}

TEST(TextTrailer, OtherDocumentsKeepTheWholeText) {
  const std::string bytes = "x\r\n;$version=9.00\r\n;$text=#FF0000\r\n";
  Loaded l = Load(bytes, "a.cir", 1);
  EXPECT_EQ(l.text, bytes);
  EXPECT_FALSE(l.target.trailerFlag);
}

TEST(TextTrailer, SavingWritesTheTrailerBack) {
  Loaded l = Load("R1 1 0 1k\r\n;$version=9.00\r\n;$text=#FF0000\r\n;$SpiceType=PSPICE\r\n");
  // The text goes in without a line end, and one is added before the trailer. That is why the
  // reloaded text ends in CR LF.
  const std::string saved =
      ComposeTextFile("R1 1 0 1k", l.settings, l.target.trailerFlag, l.target.spiceType);
  // 11 characters of text, 16 of version line and 13 of the colour line, which cuts #FF0000 one
  // digit short.
  EXPECT_EQ(saved.substr(0, 40), "R1 1 0 1k\r\n;$version=9.00\r\n;$text=#FF000");
  EXPECT_NE(saved.find(";$comment_text=#"), std::string::npos);
  // The input has no face line, so this is the face from the page defaults.
  EXPECT_NE(saved.find("\r\n;$face=Arial\r\n"), std::string::npos);
  EXPECT_EQ(saved.substr(saved.size() - 20), ";$SpiceType=PSPICE\r\n");
  EXPECT_LT(saved.find("style="), saved.find("SpiceType="));
  // The saved file loads back to the same text, colours and type.
  Loaded again = Load(saved);
  EXPECT_EQ(again.text, "R1 1 0 1k\r\n");
  EXPECT_EQ(again.settings.textFont.colour, l.settings.textFont.colour);
  EXPECT_EQ(again.settings.comment, l.settings.comment);
  EXPECT_EQ(again.target.spiceType, kPSpice);

  // Without flag and type the text comes back unchanged. With a type, a text that ends in CR LF
  // gets no second one, and an empty text gets none before the type line.
  EXPECT_EQ(ComposeTextFile("a", l.settings, false, kSpiceTypeNotStated), "a");
  EXPECT_EQ(ComposeTextFile("a\r\n", l.settings, false, kSpice2G), "a\r\n;$SpiceType=SPICE2G\r\n");
  EXPECT_EQ(ComposeTextFile("", l.settings, false, kSpice2G), ";$SpiceType=SPICE2G\r\n");
}

}  // namespace
}  // namespace orvx
