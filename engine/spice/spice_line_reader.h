// Logical lines of SPICE text. Every SPICE text the program reads (a text
// document, a circuit's text page, an included file, a model library, a
// deciphered block) goes through ReadSpiceLine, which joins a statement with
// its "+" continuation lines, removes comments, normalises blanks and, unless
// asked otherwise, upper-cases it. Conditional text is decided line by line
// while a logical line is assembled.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvx {

class CTextFile;
struct IfBlockState;

// Flags of ReadSpiceLine.
inline constexpr unsigned kLineKeepStructure =
    0x01;                                       // line breaks, "+" marks and ";" comments stay; no blank work
inline constexpr unsigned kLineDotOnly = 0x02;  // memory and page sources: other lines come back as none
inline constexpr unsigned kLineKeepTrailing = 0x04;  // trailing blanks stay
inline constexpr unsigned kLineLeaveComments =
    0x08;                                         // trailing comment and empty lines stay for the next read
inline constexpr unsigned kLineUpperCase = 0x10;  // upper case even while the keep-case switch is on
inline constexpr unsigned kLineKeepStars = 0x20;  // "*" comment lines stay
inline constexpr unsigned kLineDropCR = 0x40;     // carriage returns are dropped, not made blanks
// Readers that only take dot statements: a line that cannot become one (its
// first character is not a point and not one the blank and comment work may
// remove) comes back as none, unassembled (memory and page sources).
inline constexpr unsigned kLineDotStatementsOnly = 0x80;

// The flag sets of the common callers.
inline constexpr unsigned kReadStatement = 0x10;      // statements
inline constexpr unsigned kReadSubcktHeaders = 0x12;  // scanning for .SUBCKT headers
inline constexpr unsigned kReadRawBlock = 0x65;       // raw lines of a protected block

// The next logical line of the source into `line` (none when flag 0x02 skips
// it). Result 0; 15007 at the end of a file source with nothing read; 15055
// after an out-of-memory report; the conditional state's error otherwise. A
// memory source at its end gives an empty line with result 0 (test
// HasMoreLines first).
int ReadSpiceLine(CTextFile& source, std::optional<std::string>& line, unsigned flags,
                  IfBlockState* conditions);

// CTextFile::ReadNextSpiceLine: decides the dialect first when it is not yet
// decided, then reads a statement (flag 0x10); a failure marks the line as the
// error place.
int ReadNextSpiceLine(CTextFile& source, std::optional<std::string>& line, IfBlockState* conditions);

// CTextFile::HasMoreLines: false once the source has a status; true while a
// pending block is left; memory and page sources: the read position is
// before the end; file sources: not at the end of the file.
bool HasMoreLines(CTextFile& source);

// The comment handling of a logical line, in place over `length` bytes: tabs
// become spaces; unless the structure is kept, a line feed with the blanks
// after it (and a "+" after them) becomes spaces; a "*" first on a physical
// line blanks that line unless star lines are kept; unless the structure is
// kept, a ";" comment is blanked to the line end, except a ";$OVE" marker
// comment when marker comments are kept.
void BlankSpiceComments(char* text, std::size_t length, bool keepStructure, bool keepMarkers,
                        bool keepStarLines);

// Length of the keyword at the start of the text when it matches without
// regard to case and is followed by a blank, the end of the text or "(";
// 0 otherwise.
std::size_t KeywordLength(std::string_view text, std::string_view keyword);

// Line tests: the text starts with the keyword (any case), followed by the
// end, a blank or ";".
bool IsSubcktLine(std::string_view text);
bool IsEndsLine(std::string_view text);  // false for .ENDSPICE
bool IsModelLine(std::string_view text);
bool IsSpiceLine(std::string_view text);
bool IsEndSpiceLine(std::string_view text);
bool IsEncryptedStartLine(std::string_view text);
bool IsEncryptedEndLine(std::string_view text);

// Whether the text from `at` begins with the marker ";$OVE" of program data
// (any case).
bool IsMarkerComment(std::string_view at);

}  // namespace orvx
