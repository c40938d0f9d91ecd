// A command the command builder composed, put into the circuit where the
// window stands: at the caret of a Text or Info page, or as a new grid text
// near the top left of a schematic page's pane.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class CCirDoc;

inline constexpr const char* kBuildCommandUndoLabel = "Build Command";
// Drawing units right of and below the pane's scroll origin.
inline constexpr int kBuiltCommandOffset = 24;

// Into the page the pane shows (section and page of the view's pane, at
// macro level `level`): a text page gets "\r\n", the command and "\r\n" in
// place of its selection; a schematic page a new grid text under one undo
// step. 0; 1 when the pane shows no page (nothing changes); 15002 when
// memory runs out (nothing changes).
int InsertBuiltCommand(CCirDoc& document, int pane, int level, const std::string& command);

// The texts of the grid texts on the page the pane shows, in list order.
std::vector<std::string> PaneGridTexts(CCirDoc& document, int pane, int level);

}  // namespace orvx
