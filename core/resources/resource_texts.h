// Reading texts out of the current string catalogue by number: string-table
// entries and the caption or a control's text of a dialog template.
#pragma once

#include <cstddef>
#include <string>

namespace orvx {

// String id into buffer (at most size - 1 characters, terminated; empty when
// the id has no text). A leading "%E"/"%W" becomes "#E"/"#W", the error and
// warning marks of message reporting.
char* LoadResString(char* buffer, int size, int id);
// The same without the mark conversion; returns the characters copied.
int LoadResText(char* buffer, int size, int id);
// Caption (itemId 0) or the text of the first control with that id of a
// dialog template of the catalogue; 1 when found, else out is emptied and 0
// returned.
int LoadDialogItemText(std::string& out, int dialogId, int itemId);

// The walk of LoadDialogItemText over the bytes of an extended dialog
// template (the layout whose second 16-bit word is 0xFFFF). Bytes come from
// a file, so every read is bounds-checked.
int DialogTemplateItemText(const unsigned char* data, std::size_t size, int itemId, std::string& out);

// 16-bit text to the program's 8-bit text (Windows-1252; '?' for characters
// it cannot hold).
std::string Utf16ToProgramText(const char16_t* text, std::size_t length);

}  // namespace orvx
