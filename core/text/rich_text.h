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
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class RichText {
 public:
  // Reads an RTF text; false when it is no RTF (it must open with "{\rtf").
  // Group depth is limited; deeper groups make the text unreadable.
  bool Load(std::string_view rtf);
  const std::string& Rtf() const { return rtf_; }
  // The plain text: breaks as "\n".
  const std::string& Plain() const { return plain_; }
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
  std::string rtf_;
  std::string plain_;
  std::vector<Span> spans_;
  std::size_t textEnd_ = 0;  // where text appended at the end goes (before the last "}")
};

// Writes plain text as RTF text: "\", "{" and "}" escaped, line ends as
// "\par ", tabs as "\tab ", bytes above 127 as "\'hh".
std::string EscapeRtfText(std::string_view text);

}  // namespace orvx
