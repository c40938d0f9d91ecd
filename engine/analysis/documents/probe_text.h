// Probing by clicking into SPICE text: whether a line of a Text page may be
// probed (inside a .SPICE block and outside any .SUBCKT, or at the shown
// subcircuit level of a SPICE instance), and the click itself: the word
// under the caret is probed with the statement's first token as the part
// name. The editor's caret and the probe operation are the window layer's
// (ProbeTextHooks); without them nothing is probed.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class CCTDoc;
class CG2DDoc;

// A statement of a page's text: its first and last line (from 0; "+"
// continuation lines and the comment lines among them included) and its
// lines joined into one line.
struct TextStatement {
  int firstLine = 0;
  int lastLine = 0;
  std::string text;
};
// The statements of a page's text in order; lines may end with CR LF or LF.
std::vector<TextStatement> SplitTextStatements(const std::string& pageText);
// The page's lines, carriage returns removed.
std::vector<std::string> SplitTextLines(const std::string& pageText);

struct ProbeTextHooks {
  // The caret of the page's editor: line and column from 0; false without one.
  bool (*caret)(CCTDoc& document, int section, int page, int* line, int* column) = nullptr;
  // The AC probe mode chosen needs no place.
  bool (*placeFreeProbe)(CG2DDoc& plot) = nullptr;
  // Adds the probe (part name, probed word, the word is the part name,
  // mouse flags, the statement's text).
  void (*addProbe)(CG2DDoc& plot, const std::string& head, const std::string& word, int isHead, int mouseFlags,
                   const std::string& statement) = nullptr;
  // The text the measurement processor gives for a .MEASURE statement
  // (default: the statement as it stands).
  std::string (*measurementText)(CCTDoc& document, const std::string& statement) = nullptr;
};
ProbeTextHooks& ProbeHooks();

// A click into a SPICE Text page while probe mode is on: 1 when the click
// was taken as a probe click (a click on a blank is taken and probes
// nothing), 0 to let the editor handle it.
int ProbeSpiceText(CCTDoc* document, int mouseFlags, int section, int page);

}  // namespace orvx
