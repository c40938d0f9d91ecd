// The character-class table: one word of class bits for each byte value, and
// the upper- and lower-case maps. Every reader of circuit, netlist, expression
// and settings text classifies characters through it.
#pragma once

#include <array>
#include <cstdint>

namespace orvx {

// Class bits. Masks passed between modules are unions of these.
enum CharClassBits : std::uint32_t {
  CC_NAME = 1u << 0,          // letters, digits, _ $ % * + - /
  CC_IDENT = 1u << 1,         // letters, digits, _
  CC_IDENT_START = 1u << 2,   // letters, _
  CC_NAME_POINT = 1u << 3,    // CC_NAME and .
  CC_NUMBER = 1u << 4,        // digits + - . E e
  CC_END_OR_OPEN = 1u << 5,   // NUL, the six blanks, (
  CC_NUMBER_START = 1u << 6,  // digits + - .
  CC_SEPARATOR = 1u << 7,     // space " ( ) , = { | }
  CC_ALNUM = 1u << 8,         // letters, digits
  // bit 9 is carried by no character
  CC_POINT = 1u << 10,        // .
  CC_DIGIT = 1u << 11,        // 0-9
  CC_ARITH = 1u << 12,        // & * + - / ^ | ~
  CC_RELATION = 1u << 13,     // ! < = >
  CC_LOGIC_STATE = 1u << 14,  // 0 1 F R X
  CC_CLOSE_PAREN = 1u << 15,  // )
  CC_DELIM = 1u << 16,        // NUL , = ( ) [ ] < >
  CC_DELIM_SPACE = 1u << 17,  // CC_DELIM, % and space
  CC_BLANK = 1u << 18,        // tab, LF, VT, FF, CR, space
  CC_NUL = 1u << 19,          // NUL
  CC_HEX = 1u << 20,          // 0-9 A-F a-f
  CC_OPEN_PAREN = 1u << 21,   // (
  CC_EQUALS = 1u << 22,       // =
  CC_LOWER = 1u << 23,        // a-z
  CC_UPPER = 1u << 24,        // A-Z
  CC_PRINT = 1u << 25,        // 32-255
  CC_TOKEN_BREAK = 1u << 26,  // NUL, 1, 2, blanks, ! & ' ( ) * + , - / < = > [ ] ^ | ~
  CC_SPACE = 1u << 27,        // space
  CC_COMMA = 1u << 28,        // ,
  CC_OPEN_BRACE = 1u << 29,   // {
  CC_CLOSE_BRACE = 1u << 30,  // }
  CC_OCTAL = 1u << 31,        // 0-7
};

namespace char_class_detail {

struct Tables {
  std::array<std::uint32_t, 256> classes{};
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
};

constexpr bool In(const char* set, int c) {
  for (; *set; ++set)
    if (static_cast<unsigned char>(*set) == c) return true;
  return false;
}

constexpr Tables Build() {
  Tables t;
  for (int c = 0; c < 256; ++c) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    const bool letter = upper || lower;
    const bool digit = c >= '0' && c <= '9';
    const bool blank = c == ' ' || (c >= 9 && c <= 13);
    const bool nul = c == 0;
    std::uint32_t w = 0;
    if (letter || digit || In("_$%*+-/", c)) w |= CC_NAME;
    if (letter || digit || c == '_') w |= CC_IDENT;
    if (letter || c == '_') w |= CC_IDENT_START;
    if ((w & CC_NAME) || c == '.') w |= CC_NAME_POINT;
    const bool numberStart = digit || In("+-.", c);
    if (numberStart || c == 'E' || c == 'e') w |= CC_NUMBER;
    if (blank || nul || c == '(') w |= CC_END_OR_OPEN;
    if (numberStart) w |= CC_NUMBER_START;
    if (In(" \"(),={|}", c)) w |= CC_SEPARATOR;
    if (letter || digit) w |= CC_ALNUM;
    if (c == '.') w |= CC_POINT;
    if (digit) w |= CC_DIGIT;
    if (In("&*+-/^|~", c)) w |= CC_ARITH;
    if (In("!<=>", c)) w |= CC_RELATION;
    if (In("01FRX", c)) w |= CC_LOGIC_STATE;
    if (c == ')') w |= CC_CLOSE_PAREN;
    if (nul || In(",=()[]<>", c)) w |= CC_DELIM;
    if (nul || In(",=()[]<>% ", c)) w |= CC_DELIM_SPACE;
    if (blank) w |= CC_BLANK;
    if (nul) w |= CC_NUL;
    if (digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) w |= CC_HEX;
    if (c == '(') w |= CC_OPEN_PAREN;
    if (c == '=') w |= CC_EQUALS;
    if (lower) w |= CC_LOWER;
    if (upper) w |= CC_UPPER;
    if (c >= 32) w |= CC_PRINT;
    if (nul || c == 1 || c == 2 || blank || In(" ,=()[]<>^~*/+-='!|&", c)) w |= CC_TOKEN_BREAK;
    if (c == ' ') w |= CC_SPACE;
    if (c == ',') w |= CC_COMMA;
    if (c == '{') w |= CC_OPEN_BRACE;
    if (c == '}') w |= CC_CLOSE_BRACE;
    if (c >= '0' && c <= '7') w |= CC_OCTAL;
    t.classes[c] = w;
    t.upper[c] = static_cast<unsigned char>(lower ? c - 'a' + 'A' : c);
    t.lower[c] = static_cast<unsigned char>(upper ? c - 'A' + 'a' : c);
  }
  return t;
}

// Built at compile time, so the tables are complete before any static
// initialiser or thread reads them, and never written afterwards.
inline constexpr Tables kTables = Build();

}  // namespace char_class_detail

// Separator mask of SPICE and netlist lines, as the readers pass it to
// FieldSplitter::Next.
inline constexpr std::uint32_t kSpiceLineMask =
    CC_SPACE | CC_COMMA | CC_EQUALS | CC_OPEN_PAREN | CC_CLOSE_PAREN | CC_OPEN_BRACE | CC_CLOSE_BRACE;

// Class word of a byte (the byte taken unsigned).
inline std::uint32_t CharClass(unsigned char c) { return char_class_detail::kTables.classes[c]; }
inline std::uint32_t CharClass(char c) { return CharClass(static_cast<unsigned char>(c)); }
inline bool HasClass(char c, std::uint32_t mask) { return (CharClass(c) & mask) != 0; }

// Case maps: only the ASCII letters change; every other byte maps to itself.
inline unsigned char UpperCaseMap(unsigned char c) { return char_class_detail::kTables.upper[c]; }
inline unsigned char LowerCaseMap(unsigned char c) { return char_class_detail::kTables.lower[c]; }
inline char ToUpperChar(char c) { return static_cast<char>(UpperCaseMap(static_cast<unsigned char>(c))); }
inline char ToLowerChar(char c) { return static_cast<char>(LowerCaseMap(static_cast<unsigned char>(c))); }

// The start-up step that makes the tables ready. They are constant data, so
// this only confirms they are in place; it may be called any number of times.
void InitCharClasses();

}  // namespace orvx
