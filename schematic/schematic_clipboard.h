// Cut, Copy and Paste of the schematic through the program's clipboard, and
// the named clipboard list's circuit entries: the selection is copied with
// its top-left corner at the origin, and pasted at the page's paste
// position, which then steps on so that repeated pastes cascade across and
// down the visible part of the page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "circuit/cir_thread.h"

namespace orvx {

struct ClipCircuit;

// A paste beyond the largest drawing position (message code "PE").
inline constexpr int kMsgPasteTooFar = 13557;
inline constexpr std::int32_t kLargestPastePosition = 256000;

// Where the schematic objects on the program clipboard came from: set by
// Copy, cleared by Cut; empty path and -1 when none.
struct SchematicClipboardSource {
  std::string path;
  int section = -1;
  int page = -1;
};
SchematicClipboardSource& ClipboardSource();

// The visible part of the pane pasted into (drawing units) and the paste
// position, which Paste steps on.
struct PasteArea {
  std::int32_t x = 8, y = 8;
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  // Where the pane should scroll vertically to show the block; -1: stays.
  std::int32_t scrollTo = -1;
  // The program brings the definitions the objects use along (its option,
  // and no run under way); set by the caller.
  bool transferDefinitions = false;
  // How many definitions (macro sections included) the last paste brought,
  // and how many macro sections it added.
  int definitionsPasted = 0;
  int sectionsAdded = 0;
};

// The selection of the current section and page onto the program clipboard
// (its grid texts also onto the system clipboard as text). Cut also removes
// it (one undo step "Cut") and clears the source; Copy records this
// document, section and page as the source. The number of objects taken.
int CutSchematicSelection(CCirDoc& document);
int CopySchematicSelection(CCirDoc& document);
// The program clipboard's objects at the paste position as one undo step
// "Paste", with fresh names where a part's is taken (the pasted texts
// follow the renames); they are left selected. Objects copied from another
// circuit, or another section of this one, bring the definitions they use
// that the section lacks. 0, or kMsgPasteTooFar (reported, nothing pasted).
int PasteIntoSchematic(CCirDoc& document, PasteArea* area);
// Whether the program clipboard holds schematic objects.
bool ProgramClipboardHoldsObjects();

// The selected objects of the current section and page, moved so that
// their top-left lies at the origin, into a new fragment; null when
// nothing is selected (or memory ran out).
std::unique_ptr<ClipCircuit> CopySelectionToFragment(CCirDoc& document);
// A fragment pasted at a drawing point (one undo step "Paste From Clipboard
// List"), the copies selected; the number of objects placed.
int PasteFragment(CCirDoc& document, ClipCircuit& fragment, std::int32_t x, std::int32_t y);
// A text entry as a new grid text at a drawing point (same undo step);
// rtf holds the rich-text source for an RTF entry, else empty.
void PasteTextAsGridText(CCirDoc& document, const std::string& text, const std::string& rtf, std::int32_t x,
                         std::int32_t y);

// A picture of the image table's row as a new picture object at a drawing
// point, selected, at the picture's own size (same undo step).
void PastePictureRow(CCirDoc& document, int row, const std::string& name, std::int32_t x, std::int32_t y);

}  // namespace orvx
