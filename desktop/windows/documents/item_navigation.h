// Help, Info and Link on what a user clicks: a part or grid text of a
// circuit window (its HELP, INFO and LINK modes) and the statement at the
// caret of a text window (Info).
#pragma once

#include <optional>
#include <string>

namespace orvx {

class CCirDoc;
class CCirThread;
class CThread;
class TextBuffer;
struct ViewHit;
struct PlaceRecord;
struct InfoTarget;

// HELP: the help topic of a part's component type, or of the dot command a
// grid text begins with.
void ShowItemHelp(const ViewHit& hit);
// LINK: a part's own link or its web search address, a grid text's web
// address or document; a link that would start a program is refused.
void OpenItemLink(const ViewHit& hit);
// INFO: what defines the part (data file, macro, subcircuit, digital
// definition, WAV file, model) or the statement of a grid text.
void OpenItemDefinition(CCirDoc* document, const ViewHit& hit);
// Info on the statement at a line of a text window (continuation lines
// joined) whose document's context is `context` (null: none); ownFile is
// the text's path.
void InfoFromTextLine(CThread* context, TextBuffer& buffer, int line, const std::string& ownFile);
// Info on an X line of a text window while a run is on: the index of the
// run's instance it names (its first word, under the shown level's name
// unless the top level is shown) among `context`'s instances; 0 when none
// matches, -1 when the line is no such call (Info goes its other ways).
int TextLineInstance(const CThread* context, TextBuffer& buffer, int line, int shownLevel);
// A run's instance as a text window shows it as a level: its name, the name
// of the file it was read from, the line (from 0) of its header when the
// definition stands in the text the run read (else -1), and the level its
// call stands on. None when the context holds no such instance.
struct TextInstanceLevel {
  std::string name, source;
  int headerLine = -1;
  int parent = 1;
};
std::optional<TextInstanceLevel> TextInstance(const CThread* context, int level);
// The whole text in which the run of `source` found the definition of its
// subcircuit instance `level` (a library or included file, a Text page, the
// deck itself); false when there is none.
bool InstanceDefinitionText(const CCirThread* source, int level, std::string& text);
// A simulation context seen as the circuit it holds (null for none).
CCirThread* ContextCircuit(CThread* context);
// How often `context` has let go of its levels so far: a shown level whose
// count has moved is gone, whatever names the next run's instances bear.
unsigned TextLevelReleases(const CThread* context);
// Info on the statement at a line of one of a schematic's Text pages: a
// library, include or macro file opens; an X line names its subcircuit's
// definition (the circuit's own pages first, then the libraries), or,
// while a run is on, the window shows that instance's level.
void InfoFromCircuitTextLine(CCirDoc& document, TextBuffer& buffer, int line);
// Opens what Info found for a statement; text is the circuit's own text
// (searched first for a subcircuit's definition).
void OpenInfoTarget(const InfoTarget& target, const std::string& text, const std::string& ownFile);
// Opens a file found in the library folders (a circuit file as a circuit,
// anything else as text) and selects the line (1-based) of a text.
void OpenFileAtDefinition(const std::string& file, int line);
// A definition in a circuit's own Text and Info pages: the page and its
// line (1-based).
struct CircuitTextDefinition {
  int section = -1;
  int page = -1;
  int line = 0;
};
// The first ".SUBCKT name" or ".MODEL name" of the circuit's Text and Info
// pages, in section and page order; false when none has it.
bool FindCircuitTextDefinition(const CCirThread& circuit, const std::string& name,
                               CircuitTextDefinition& out);
// Where a model found for Info stands: a line of a text (the circuit's own
// Text page, or a library or included file), a binary model library, or a
// grid text of the schematic.
struct ModelPlaceShown {
  enum Kind { kNone, kTextLine, kLibrary, kGridText } kind = kNone;
  std::string file;  // the source file; empty when none is named
  int section = 0, page = 0;
  int line = 0;                // kTextLine: 1-based
  const void* item = nullptr;  // kGridText: the grid text
};
// The place of a generated model statement (its source position).
ModelPlaceShown ModelPlaceOf(const PlaceRecord& place);
// Shows it: the line selected in the circuit's page or in the file opened,
// the library in its library window, the grid text brought into view.
void ShowModelPlace(CCirDoc* document, const ModelPlaceShown& place);
// Opens a resolved link unless it would start a program (then says why).
void OpenCheckedLink(const std::string& link);

}  // namespace orvx
