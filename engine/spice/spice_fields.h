// Small readers of the fields of a SPICE statement, shared by the statement
// and element-line readers: blank and comment skipping, identifiers, values
// (braced or single-quoted expressions kept whole), a part name with its node
// fields, and the checks and edits of statement texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/attributes.h"

namespace orvx {

class CThread;
class CTxtEdit;
struct DrawingItem;
struct SourcePos;

inline constexpr int kMsgTextAfterStatement = 11903;

// The number of characters SkipBlanksAndComments would pass over.
int CountBlanksAndComments(const char* text, bool withComments);
// Without comments every blank becomes a space; with comments every run the
// skipping passes over (blanks, ";" comments, "*" lines, "+" marks) does.
void BlankCommentsInText(char* text, bool withComments);

// Whether a line is a statement: its first non-blank character is no "*"
// and no ";". The editor form reads line `line` of a page's editor (at most
// 2048 characters).
bool IsStatementLine(std::string_view text);
bool IsStatementLine(const CTxtEdit* editor, int line);

// 0 when only blanks and comments follow; else message 11903 with the rest
// at the place, result 15055.
int CheckNothingFollows(CThread* context, const char* text, const SourcePos& place);

// Skips blanks and comments, then copies identifier characters (letters,
// digits, $ % * + - / _ .) while fewer than size - 1 are stored; the cursor
// stops at the first character not copied. A null buffer only skips.
void ReadIdentifierField(char* buffer, std::size_t size, const char*& cursor, bool withComments);
// As ReadIdentifierField, but a field opening with "{" or "'" is taken whole
// up to its close, a single-quoted one stored with braces for the quotes.
void ReadValueField(char* buffer, std::size_t size, const char*& cursor, bool withComments);
// The growable forms. ReadValueToken also takes the parenthesised group that
// follows an identifier directly; ReadValueTokenInText only in HSPICE text.
void ReadIdentifier(std::string& out, const char*& cursor, bool withComments);
void ReadValueToken(std::string& out, const char*& cursor, bool withComments);
void ReadValueTokenInText(const CThread& context, std::string& out, const char*& cursor, bool withComments);

// The word at the cursor (to the first blank or comment, at most 99
// characters), then `count` fields: "(" and "," before a field are skipped,
// then blanks and comments; a field in "[...]" is read inside the brackets;
// a field is a run of identifier characters (at most 99); ")" and "," after
// it are skipped. `out` gets the word and the fields.
void ReadNameAndArgs(std::vector<std::string>& out, int count, const char*& cursor);

// Removes an opening "(" whose matching ")" is the last character, with it.
void StripOuterParens(std::string& text);

// A value of a SPICE element line in the program's form: leading blanks and
// comments skipped, "^" written "**" (unless the value begins with "^"),
// "LOG(" written "LN(" except in SPICE3 and HSPICE text, trimmed.
std::string ConvertSpiceValueText(std::string_view value, int dialect);
// ConvertSpiceExpression: the converted value stored as the part's attribute
// that holds its type's SPICE value (empty for a missing value). 0 or 15002.
int ConvertSpiceExpression(const CThread& context, DrawingItem* part, const char* value,
                           AttributeId attribute);

}  // namespace orvx
