// The rich-text model: plain text out of RTF, and plain ranges replaced in
// place with the formatting around them kept.
#include "core/text/rich_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvx {
namespace {

TEST(RichText, PlainTextOfTheControlWordsTheProgramMeets) {
  struct Case {
    const char* rtf;
    const char* plain;
  } cases[] = {
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 R=\\b "
       "[1k]\\b0\\par}",
       "R=[1k]\n"},
      {"{\\rtf1 a\\tab b\\line c\\'e9\\{x\\}\\\\}", "a\tb\nc\xe9{x}\\"},
      {"{\\rtf1{\\*\\generator Writer;}\\uc1\\u8364?x}", "?x"},
      {"{\\rtf1 one\r\ntwo}", "onetwo"},
  };
  for (const Case& c : cases) {
    RichText r;
    ASSERT_TRUE(r.Load(c.rtf)) << c.rtf;
    EXPECT_EQ(r.Plain(), c.plain) << c.rtf;
  }
  RichText r;
  EXPECT_FALSE(r.Load("plain text"));
  EXPECT_FALSE(r.Load("{\\rtf1 never closed"));
  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 5000; ++i) deep += "{";
  EXPECT_FALSE(r.Load(deep));
}

TEST(RichText, ReplacingKeepsTheFormattingAround) {
  RichText r;
  ASSERT_TRUE(r.Load("{\\rtf1\\f0 R=\\b [1k*2]\\b0  ohm\\par}"));
  ASSERT_EQ(r.Plain(), "R=[1k*2] ohm\n");
  r.Replace(2, 8, "2K");
  EXPECT_EQ(r.Rtf(), "{\\rtf1\\f0 R=\\b {2K}\\b0  ohm\\par}");
  EXPECT_EQ(r.Plain(), "R=2K ohm\n");
  // Text right after a control word does not run into it.
  ASSERT_TRUE(r.Load("{\\rtf1 a\\par[x]}"));
  r.Replace(2, 5, "7{}");
  EXPECT_EQ(r.Rtf(), "{\\rtf1 a\\par{7\\{\\}}}");
  EXPECT_EQ(r.Plain(), "a\n7{}");
  // Past the end: appended before the closing brace.
  r.Replace(99, 99, "!\r\n");
  EXPECT_EQ(r.Plain(), "a\n7{}!\n");
  EXPECT_EQ(EscapeRtfText("a\\b\t\xe9"), "a\\\\b\\tab \\'e9");
  // Taking the first characters of a group must not leave "\*" leading it,
  // which would hide the rest of the group.
  ASSERT_TRUE(r.Load("{\\rtf1 a{1\\*b}c}"));
  ASSERT_EQ(r.Plain(), "a1bc");
  r.Replace(1, 2, "");
  EXPECT_EQ(r.Plain(), "abc");
  // Nor may an unfinished hex escape take the characters after the cut.
  ASSERT_TRUE(r.Load("{\\rtf1 a\\'zz9b}"));
  ASSERT_EQ(r.Plain(), "azz9b");
  r.Replace(1, 3, "");
  EXPECT_EQ(r.Plain(), "a9b");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(RichTextFormats, EachCharacterKeepsItsFormatAndTheTablesAreRead) {
  RichText text;
  ASSERT_TRUE(text.Load(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}"
      "{\\colortbl;\\red128\\green0\\blue0;\\red0\\green128\\blue0;}"
      "\\f1\\fs20 a{\\b\\cf1 b}{\\i\\ul c\\ul0 d}\\super e\\nosupersub\\strike f\\strike0\\plain g}"));
  EXPECT_EQ(text.Plain(), "abcdefg");
  ASSERT_EQ(text.Formats().size(), 7u);
  const std::vector<RichFormat>& f = text.Formats();
  EXPECT_EQ(f[0].font, 1);
  EXPECT_EQ(f[0].halfPoints, 20);
  EXPECT_TRUE(f[1].bold);
  EXPECT_EQ(f[1].colour, 1);
  EXPECT_FALSE(f[2].bold);
  EXPECT_TRUE(f[2].italic && f[2].underline);
  EXPECT_TRUE(f[3].italic && !f[3].underline);
  EXPECT_TRUE(f[4].superscript);
  EXPECT_TRUE(f[5].strikeOut && !f[5].superscript);
  EXPECT_EQ(f[6], RichFormat{});
  EXPECT_EQ(text.Colours(), (std::vector<std::uint32_t>{kAutoRichColour, 0x000080, 0x008000}));
  EXPECT_EQ(text.FontName(1), "Courier New");
  EXPECT_EQ(text.FontName(0), "Arial");
  EXPECT_EQ(text.FontName(7), "");
}

TEST(RichTextFormats, WrittenFormatsReadBackTheSame) {
  RichFormat bold, red, small;
  bold.bold = true;
  red.colour = 1;
  red.subscript = true;
  small.font = 0;
  small.halfPoints = 16;
  const std::vector<RichFormat> formats = {bold, bold, red, small, small, RichFormat{}};
  const std::string rtf = WriteRichText("ab{x\n}", formats, {0x0000FF}, {"Arial"});
  RichText text;
  ASSERT_TRUE(text.Load(rtf)) << rtf;
  EXPECT_EQ(text.Plain(), "ab{x\n}");
  EXPECT_EQ(text.Formats(), formats);
  EXPECT_EQ(text.Colours(), (std::vector<std::uint32_t>{kAutoRichColour, 0x0000FF}));
  EXPECT_EQ(text.FontName(0), "Arial");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// What the text holds besides its characters' formats is read where it is.
TEST(RichTextExtras, ParagraphsBreaksGroupsWideCharactersAndFontWords) {
  RichText text;
  ASSERT_TRUE(
      text.Load("{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                "{\\f1\\froman{\\*\\panose 02020603} Times;}}{\\*\\generator W;}"
                "\\pard\\qc\\li720\\fi-360 a\\line b{\\pict\\pngblip 89}\\u937?c{\\*\\bkmkstart m}\\par"
                "\\pard\\sa120 d}"));
  EXPECT_EQ(text.Plain(), "a\nb?c\nd");
  const RichExtras& x = text.Extras();
  ASSERT_EQ(x.paragraphs.size(), 2u);
  EXPECT_EQ(x.paragraphs[0], (RichParagraph{1, 720, 0, -360, 0, 0}));
  EXPECT_EQ(x.paragraphs[1], (RichParagraph{0, 0, 0, 0, 0, 120}));
  EXPECT_EQ(x.lineBreaks, std::vector<std::size_t>{1});
  EXPECT_TRUE(text.IsLineBreak(1));
  EXPECT_FALSE(text.IsLineBreak(5));
  ASSERT_EQ(x.unicode.size(), 1u);
  EXPECT_EQ(x.unicode[0], (std::pair<std::size_t, std::uint16_t>{3, 937}));
  // The head's generator is no part of the text; the picture and the
  // bookmark are, where they were.
  ASSERT_EQ(x.embeds.size(), 2u);
  EXPECT_EQ(x.embeds[0].at, 3u);
  EXPECT_EQ(x.embeds[0].rtf, "{\\pict\\pngblip 89}");
  EXPECT_TRUE(x.embeds[0].picture);
  EXPECT_EQ(x.embeds[1].at, 5u);
  EXPECT_EQ(x.embeds[1].rtf, "{\\*\\bkmkstart m}");
  EXPECT_EQ(text.FontWords(0), "\\fswiss\\fcharset0");
  EXPECT_EQ(text.FontName(1), "Times");  // the panose digits are no part of the name
  EXPECT_EQ(text.DefaultFont(), 1);
  // Written with them, they read back the same.
  std::vector<std::string> fonts{"Arial", "Times"};
  RichExtras extras = x;
  extras.fontWords = {"\\fswiss\\fcharset0", "\\froman"};
  RichText again;
  ASSERT_TRUE(again.Load(WriteRichText(text.Plain(), text.Formats(), {}, fonts, &extras)));
  EXPECT_EQ(again.Plain(), text.Plain());
  EXPECT_EQ(again.Extras().paragraphs, x.paragraphs);
  EXPECT_EQ(again.Extras().lineBreaks, x.lineBreaks);
  EXPECT_EQ(again.Extras().unicode, x.unicode);
  ASSERT_EQ(again.Extras().embeds.size(), 2u);
  EXPECT_EQ(again.Extras().embeds[1].rtf, x.embeds[1].rtf);
  EXPECT_EQ(again.FontWords(1), "\\froman");
  EXPECT_EQ(again.DefaultFont(), 1);
}

}  // namespace
}  // namespace orvx
