// How the structured values of profile files are spelled and read back:
// colours, fills, fonts, graphic and curve styles, window placements,
// number lists and string lists, and the text-splitting helpers the readers
// of many file kinds share. Decoders accept any letter case.
#pragma once

#include <cstdint>
#include <string>

#include "core/profile/font_faces.h"
#include "core/profile/value_records.h"

namespace orvx {

// "NONE", a font description ("Height=..."), "#RRGGBB" or a palette index.
std::uint32_t DecodeColor(const char* text);
// "NONE" for no colour; "#RRGGBB" (asHex) or the nearest palette index.
// The marks 0xD000000 and 0xB000000 have no hexadecimal form and are written
// as their decimal value, which reads back as the mark.
std::string FormatColor(std::uint32_t color, bool asHex);

// "NONE", "#RRGGBB", a picture ("\"file\",mode") or a pattern
// ("number,colour,colour"); the fill-table index with bit 0x10000000, or
// 0xC0C0C0 when the table refuses the record.
std::uint32_t DecodeFill(const char* text);

// A yes/no value: "Yes", "True", "On" or "1" in any case is yes.
bool DecodeYesNo(const char* text);

// Items "Height", "FStyle", "Color" and "Name"; absent items leave their fields.
void DecodeFont(const char* text, FontDesc* font, bool unquote);
void ParseGraphicStyle(const char* text, GraphicStyle* style);
void ParseCurveStyle(const char* text, CurveStyle* style);
void ParseWindowPlacement(const char* text, WindowPlacement* placement);
void ParseRect(const char* text, std::int32_t rect[4]);
void ParseIntPair(const char* text, std::int32_t pair[2]);
void ParseOnOffValues(const char* text, std::int32_t* flag, double values[4]);
void ParseStringList(const char* text, StringList* list);

// Up to n comma-separated decimal integers (blanks allowed around them);
// the number read. Reading stops at the first field that is no number.
int ReadIntegers(const char* text, std::int64_t* out, int n);

// Cuts the next comma field at *cursor (blanks skipped first; with
// parentheses, commas inside them do not count) and moves the cursor past it.
char* NextCommaField(char** cursor, bool parentheses);
// Value of the item "key=value" of a comma list (a comma inside double quotes
// belongs to the value), trimmed; "" when there is none.
char* GetKeyFromList(char* out, int outSize, const char* list, const char* key);
// Key (upper case) and value at the first "=", both trimmed; returns value.
char* SplitKeyValue(const char* text, char* key, int keySize, char* value, int valueSize);
// Takes a leading double-quoted token off text (or a leading comma); with
// the flag the byte 0xFE becomes CR LF. Returns out ("" without a token).
char* ParseQuotedToken(char* out, int outSize, char* text, bool lineBreakByte);

}  // namespace orvx
