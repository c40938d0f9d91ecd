// The password command of a SPICE text window: the subcircuit bodies of the
// text become enciphered blocks, or the blocks plain text again.
#pragma once

namespace orvx {

class CTxtDoc;

// Decrypts when the first page holds a block inside a subcircuit, else
// encrypts; asks for the password first (nothing happens without one).
// When the command went through, the text is saved to the document's file
// (when it has one), the undo list is emptied (its records would bring the
// other form back), the file time is recorded and the password kept. 0
// also when nothing was done, or a code (reported).
int OnTextFilePassword(CTxtDoc& document);

}  // namespace orvx
