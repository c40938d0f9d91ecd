// Rich text (RTF) as the program stores it with text objects and grid
// texts: its plain text, each character mapped to the bytes that make it,
// so that a range of the plain text can be replaced while the formatting
// around it stays. Only what the program needs is read: groups, control
// words and symbols, hex and Unicode escapes, paragraph and line breaks
// (one character "\n" each, as the rich-edit control counts them), tabs;
// font, colour and style tables, pictures and "\*" destinations are kept
// as written but are no text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvx {

// The character format of one plain character: effects, the colour and
// background as indexes into the colour table (0: automatic), the font as
// an index into the font table (-1: none given) and the size in half points
// (0: none given).
struct RichFormat {
  bool bold = false, italic = false, underline = false, strikeOut = false;
  bool superscript = false, subscript = false;
  int colour = 0;
  int background = 0;
  int font = -1;
  int halfPoints = 0;
  bool operator==(const RichFormat&) const = default;
};

// The format of one paragraph: alignment (0 left, 1 centred, 2 right, 3
// justified), indents (left, right, first line) and spacing (before,
// after) in twips.
struct RichParagraph {
  int align = 0;
  int left = 0, right = 0, first = 0;
  int before = 0, after = 0;
  bool operator==(const RichParagraph&) const = default;
};

// A group held in the text that is no text of its own (a picture, an
// object, a "\*" destination), kept as written before plain character `at`.
struct RichEmbed {
  std::size_t at = 0;
  std::string rtf;
  bool picture = false;
};

// What a rich text holds besides its characters' formats, so that text read
// and written again keeps it: one format per paragraph, the "\n" that are
// line breaks within a paragraph, the embedded groups (in order), the
// characters above 255 (plain index and UTF-16 unit; the plain byte is the
// fallback written after it), the font table's words before each face
// (by font number) and the default font.
struct RichExtras {
  std::vector<RichParagraph> paragraphs;
  std::vector<std::size_t> lineBreaks;
  std::vector<RichEmbed> embeds;
  std::vector<std::pair<std::size_t, std::uint16_t>> unicode;
  std::vector<std::string> fontWords;
  int defaultFont = 0;
};

// A colour-table entry: 0x00BBGGRR, or kAutoRichColour for the automatic
// entry the table starts with.
inline constexpr std::uint32_t kAutoRichColour = 0xFFFFFFFF;

class RichText {
 public:
  // Reads an RTF text; false when it is no RTF (it must open with "{\rtf").
  // Group depth is limited; deeper groups make the text unreadable.
  bool Load(std::string_view rtf);
  const std::string& Rtf() const { return rtf_; }
  // The plain text: breaks as "\n".
  const std::string& Plain() const { return plain_; }
  // One format per plain character; the colour and font tables by number
  // (a font number the table lacks has an empty name).
  const std::vector<RichFormat>& Formats() const { return formats_; }
  const std::vector<std::uint32_t>& Colours() const { return colours_; }
  std::string FontName(int font) const;
  // The font table's words before font `font`'s face ("\fswiss\fcharset0"),
  // and the default font (\deff; -1 when none is given).
  std::string FontWords(int font) const;
  int DefaultFont() const { return defaultFont_; }
  // Paragraph formats, line breaks, embedded groups and wide characters.
  const RichExtras& Extras() const { return extras_; }
  bool IsLineBreak(std::size_t at) const;
  // Replaces plain characters [start, end) (held to the text) by text,
  // written in the formatting of the first replaced character (or of the
  // character before an empty range).
  void Replace(std::size_t start, std::size_t end, std::string_view text);

  static constexpr int kMaxDepth = 200;

 private:
  struct Span {
    std::size_t begin, end;  // bytes of the RTF that make the character
  };
  void Parse();
  // Whether an embedded group is read again on its own before it is kept
  // (off for that reading itself).
  bool checkEmbeds_ = true;
  std::string rtf_;
  std::string plain_;
  std::vector<Span> spans_;
  std::vector<RichFormat> formats_;
  std::vector<std::uint32_t> colours_;
  std::vector<std::pair<int, std::string>> fonts_;
  std::vector<std::pair<int, std::string>> fontWords_;
  int defaultFont_ = -1;
  RichExtras extras_;
  std::size_t textEnd_ = 0;  // where text appended at the end goes (before the last "}")
};

// Writes formatted text as RTF: a font table of the faces, a colour table
// of the colours, then the characters, a group for each run of one format.
// formats[i] is the format of text[i]: colour k (k >= 1) is colours[k - 1],
// 0 automatic; font k is fonts[k]. A missing format is the plain one.
// Breaks "\n" become \par. With extras, paragraphs get their formats, line
// breaks become \line, embedded groups go back where they were, wide
// characters are written as \u with their fallback, faces get their words
// and \deff names the default font.
std::string WriteRichText(std::string_view text, const std::vector<RichFormat>& formats,
                          const std::vector<std::uint32_t>& colours, const std::vector<std::string>& fonts,
                          const RichExtras* extras = nullptr);

// Writes plain text as RTF text: "\", "{" and "}" escaped, line ends as
// "\par ", tabs as "\tab ", bytes above 127 as "\'hh".
std::string EscapeRtfText(std::string_view text);

}  // namespace orvx
