// The ";$" trailer lines at the end of a SPICE text file: the page's colours
// and font and the text's SPICE dialect. Reading them while a file is loaded
// into an editor, deciding the dialect from the file name when the file does
// not state it, and writing them back after the text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/utilities/small_dialogs.h"

namespace orvx {

class TextBuffer;

// Colours (COLORREF, red in the low byte) and font of a Text or Info page.
struct TextDisplaySettings {
  FontDesc textFont;  // its colour is the text colour
  std::uint32_t comment = 0;
  std::uint32_t background = 0xFFFFFF;
  std::uint32_t disabled = 0x808080;
  std::uint32_t keyword = 0;
  std::uint32_t encrypted = 0;
  std::uint32_t search = 0;
  std::uint32_t error = 0;
};

// The program's default settings of text pages (the preferences fill them);
// a new Text or Info page starts from a copy (SetTextPageDefaults).
TextDisplaySettings& DefaultTextPageSettings();
void SetTextPageDefaults(TextDisplaySettings* settings);

// What a load reads into and out of the document.
struct TextLoadTarget {
  int documentKind = 2;  // 2: a text document, whose file carries the trailer
  TextDisplaySettings* settings = nullptr;
  int spiceType = 19607;     // in: the document's type; out: the type decided
  bool trailerFlag = false;  // out: a colour or font line was read
};

// Reads size bytes of an open file into the editor and interprets the
// trailer (text documents only). A protected file (name and password given,
// "CRP" header) is deciphered first; its error code is returned. 0 otherwise,
// also when memory ran short (the editor is then empty; the message was given).
int LoadTextFile(TextBuffer& editor, std::FILE* file, std::int64_t size, const char* fileName,
                 const char* password, TextLoadTarget& target);

// Which trailer lines a load met.
struct TrailerSeen {
  bool version = false, spiceType = false, text = false, comment = false, background = false;
};

// Takes the trailer lines off the end of bytes [0, length): the new length.
std::int64_t TakeTextTrailer(const char* bytes, std::int64_t length, TextLoadTarget& target,
                             TrailerSeen* seen);

// 1 when the file name's extension makes a text plain text: an output file
// of the program, an extension of string 10109, or S/Y/Z, digits, P.
bool IsPlainTextExtension(const char* fileName);

// The bytes of a saved text document: the text, CR LF when a trailer line
// follows and the text does not end with LF, the colour and font lines when
// trailerFlag is set, and "SpiceType=" unless the type is plain text.
std::string ComposeTextFile(std::string_view text, const TextDisplaySettings& settings, bool trailerFlag,
                            int spiceType);

}  // namespace orvx
