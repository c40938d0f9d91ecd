/*
 * Checks reading RTF as plain text and replacing a plain-text range inside RTF, where edits must
 * leave the surrounding control words intact.
 */
#include "circuit/rich_text.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

TEST(RichText, PlainTextSkipsControlWordsAndTables) {
  const std::string rich =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\generator x;}\\f0\\fs20 IN\\'e97\\par B\\{\\}}";
  // The literal is split because a hex escape takes as many hex digits as follow: unsplit, the 7
  // would join \xe9.
  EXPECT_EQ(RichTextToPlain(rich),
            "IN\xe9"
            "7\r\nB{}");
}

TEST(RichText, ReplaceRanges) {
  struct Case {
    const char* rich;
    // Offsets count plain characters, end exclusive; equal offsets insert. In AB, 1 to 5 runs past
    // the two characters and is refused.
    int start, end;
    const char* text;
    bool ok;
    const char* expected;
  } cases[] = {
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 IN7\\par}", 2, 3, "9", true,
       "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 IN9\\par}"},
      {"{\\rtf1 \\b OUT\\b0}", 3, 3, "1", true,
       "{\\rtf1 \\b OUT1\\b0}"},  // appended after the last character
      {"{\\rtf1 N5}", 1, 2, "{6}", true, "{\\rtf1 N\\{6\\}}"},
      {"{\\rtf1 AB}", 1, 5, "x", false, "{\\rtf1 AB}"},
      // Plain offsets count CR LF as two characters.
      {"{\\rtf1 A\\par OUT7}", 6, 7, "8", true, "{\\rtf1 A\\par OUT8}"},
      {"{\\rtf1 A\\line \\par B}", 3, 6, "C", true, "{\\rtf1 A\\line C}"},
      // Unicode characters with one, none or two fallback characters.
      {"{\\rtf1 \\u220?ber5}", 4, 5, "6", true, "{\\rtf1 \\u220?ber6}"},
      {"{\\rtf1\\uc0 \\u220 ber5}", 4, 5, "6", true, "{\\rtf1\\uc0 \\u220 ber6}"},
      {"{\\rtf1{\\uc2 \\u8364\\'80\\'80}x\\u8364?5}", 3, 4, "6", true,
       "{\\rtf1{\\uc2 \\u8364\\'80\\'80}x\\u8364?6}"},
      {"{\\rtf1 }", 0, 0, "x", false, "{\\rtf1 }"},
  };
  for (const Case& c : cases) {
    std::string rich = c.rich;
    // A refused edit must leave the string unchanged, so failing rows repeat their input as the
    // expected text.
    EXPECT_EQ(ReplaceRichTextRange(rich, c.start, c.end, c.text), c.ok) << c.rich;
    EXPECT_EQ(rich, c.expected);
  }
}

}  // namespace
}  // namespace orvx
