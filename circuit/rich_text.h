// Plain-text ranges of a rich text: the grid-text copy of a label's rich text
// is kept in line with its plain text by replacing the range that changed.
// Ranges are offsets into the plain text, where a paragraph or line break is
// the pair CR LF and a Unicode character (with its fallback characters, as
// many as \ucN says) is one character.
#pragma once

#include <string>

namespace orvx {

// Replaces the plain characters [start, end) of the rich text by the text
// (escaped as rich text needs). False, with the rich text unchanged, when
// the range lies outside its plain text or splits a line break.
bool ReplaceRichTextRange(std::string& rich, int start, int end, const std::string& text);

// The plain text of a rich text (paragraph and line breaks as CR LF).
std::string RichTextToPlain(const std::string& rich);

}  // namespace orvx
