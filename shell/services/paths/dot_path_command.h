// The .Path command of the Paths dialog: the folder lists as the dialog
// holds them written into a circuit or SPICE text document as .PATH
// statements, so that after it every chosen kind has its statements exactly
// once, in place of its first grid-text statement or at the end of the
// active section's first text page. One undo step ".Path".
#pragma once

#include <string>

namespace orvx {

class CCTDoc;
class CCirThread;
class CDoc;

// Most lines of old statements taken out of one text page.
inline constexpr int kDotPathMaxDeletedLines = 200;

// What the command writes: per kind (Data, Library, Picture, Document)
// whether it is chosen and the folder list it writes.
struct DotPathChoice {
  bool chosen[4] = {true, true, true, true};
  std::string lists[4];
};

// What the command did.
struct DotPathResult {
  int gridTextsReplaced = 0;
  int gridTextsDeleted = 0;
  int linesDeleted = 0;
  int kindsAppended = 0;
  // Chosen kinds that had no grid-text statement while the section has no
  // text page: nothing was written for them.
  int kindsWithoutPlace = 0;
};

// The command on the circuit of the document (context 0 of a text
// document, the circuit of a circuit document), in its active section:
// .PATH grid texts on its schematic pages and .PATH statements of its text
// pages. Statements naming a user group, and kinds not chosen, stay. False
// when the undo step could not be saved (then nothing changed).
bool WriteDotPathStatements(CDoc& doc, CCirThread& circuit, const DotPathChoice& choice,
                            DotPathResult* result = nullptr);
// The same over a SPICE text document's first context; the document is
// marked changed.
bool WriteDotPathStatements(CCTDoc& doc, const DotPathChoice& choice, DotPathResult* result = nullptr);

}  // namespace orvx
