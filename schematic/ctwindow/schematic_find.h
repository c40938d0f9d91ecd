// Find and replace over the circuit a circuit window shows (window-free):
// the text matching with its word classes, counting the matches, stepping
// from match to match in a kind or through every kind in turn, replacing
// the selected match or every match as one undo step.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class CCirDoc;
struct AttributeNode;
struct DrawingItem;
struct GridTextItem;
struct SchematicNode;

// Search kinds, in the order of the dialog's option buttons.
enum SchematicFindKind : int {
  kFindPartNames = 0,
  kFindNodeNames = 1,
  kFindAttributeText = 2,
  kFindComponentNames = 3,
  kFindGridText = 4,
  kFindAll = 5,
  kFindKindCount = 6
};

// The letter kept with a recent search text ("PNACGa"), and back: any other
// letter, or none, is kind all.
char FindKindLetter(int kind);
int FindKindOfLetter(char letter);

// "1 Match", "%d Matches", or "No Matches Found" for 0 (and below).
std::string MatchCountText(int count);

// Whether the text holds the search text (case ignored). With whole word the
// match must start at the start of the text or at a change of character
// class, and end at a change of class; the classes are letters, digits, "_"
// and "." (1), white space (2), "=" (3) and everything else including the
// end of the text (4). An empty text or search text never matches.
bool TextMatches(const char* text, const char* search, bool wholeWord);
// Every match replaced, left to right, the scan going on after the inserted
// text.
std::string ReplaceMatches(const char* text, const char* search, const char* replacement, bool wholeWord);
// Whether the text, once replaced, holds nothing but line breaks, tabs and
// blanks.
bool ReplacementEmpties(const char* text, const char* search, const char* replacement, bool wholeWord);

// One match: the object found and the kind it was found in.
struct FindHit {
  int kind = -1;
  DrawingItem* item = nullptr;         // part and component names, attribute owners
  AttributeNode* attribute = nullptr;  // part names and attribute texts
  GridTextItem* text = nullptr;        // grid texts and node labels
  SchematicNode* node = nullptr;       // node numbers
  int section = -1, nodeIndex = -1;    // the node's section and entry
  const void* Object() const;
};

// The search state kept for the process: the last search, the kind the
// dialog last used, the kind a search of all kinds goes on in, and one
// cursor per kind (the object found last; null: the beginning).
struct SchematicFindState {
  std::string lastText;
  bool wholeWord = false;
  int dialogKind = kFindAll;
  int currentKind = kFindGridText;
  const void* cursor[kFindKindCount] = {};
  void ResetCursors();
};
SchematicFindState& FindState();

// The matches of the text in the circuit's shown instance, in search order
// of one kind (not kind all). Node names are the nodes of the shown
// sections by their number text (renumbered first when out of date), then
// the grid texts that label nodes.
int CollectMatches(CCirDoc& doc, int kind, const char* text, bool wholeWord, std::vector<FindHit>* hits);
// The number of matches in the kind (all: grid texts, component names,
// attribute texts and node numbers together; node names: the nodes), each
// given the find mark after every earlier mark was cleared.
int CountMatches(CCirDoc& doc, const char* text, int kind, bool wholeWord);
// Clears the find marks of the shown instance: items, their attributes,
// grid texts, nodes.
void ClearFindMarks(CCirDoc& doc);

// The next match after the cursors, selected and shown in the circuit's
// window; with a replacement every match is replaced instead (one undo step
// "Replace All", each object at most once). Not quiet: a search that finds
// or replaces nothing says so. Returns the number found (0 or 1) or
// replaced.
int FindInSchematic(CCirDoc& doc, const char* text, int kind, bool restart, bool quiet, bool wholeWord,
                    const char* replacement, FindHit* found = nullptr);

// Replace of the dialog: the one selected attribute or grid text, when it
// matches, is replaced (undo "Replace"), or deleted when the replacement
// empties a grid text (undo "Delete"). 1 when replaced, 2 when deleted, 0
// when nothing was.
int ReplaceSelected(CCirDoc& doc, const char* text, int kind, bool wholeWord, const char* replacement);

// The names the dialog lists for a kind, each once, in no order: component
// definition names, PART texts, attribute texts, grid texts, the node
// numbers of the active section and node labels (kind all: all of them but
// the PART texts on their own).
std::vector<std::string> FindListNames(CCirDoc& doc, int kind);

// Whether the kind's matches may be replaced (component names may not).
inline bool FindKindReplaces(int kind) { return kind != kFindComponentNames; }

}  // namespace orvx
