// Opening the digital path-delay dialog from a schematic window: the
// circuit of the section is generated for the purpose (no run), its paths
// and delays computed, and the dialog shows them; a selected path is
// highlighted in the schematic, with the wires and buses between its parts.
// Also the page layout the dialog prints.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "circuit/component_def.h"
#include "core/commands/command_ids.h"
#include "digital/path_delay.h"

namespace orvx {

class CCirHostView;
class CCirThread;
class CPathDelayDlg;
struct DrawingItem;

// The window command listing every path (the two digital trace tools of
// the schematic's input list the paths from a clicked part, or from a
// first clicked part to a second).

// OpenPathDelayDialog: with start and end, both must lie in one section
// (else nothing happens); a failed generation is reported with its code and
// opens nothing. A second request brings the open dialog to the front. The
// dialog, or null.
CPathDelayDlg* OpenPathDelayDialog(CCirHostView& view, DrawingItem* start, DrawingItem* end);

// Closes the dialog when it shows the paths of this window's circuit (the
// window is going, and the generated circuit with it).
void ClosePathDelayDialogOf(CCirHostView& view);

// The route over the page's wires and buses from one point to another
// (drawing units); the items on it, empty when there is none. A bus is
// entered at its main connection and left through each line, or entered at
// a line and left through its main connection.
std::vector<DrawingItem*> TraceRoute(CCirThread& circuit, int section, int page, GridPoint from, GridPoint to);

// Marks the parts of a path, and the routes between consecutive parts over
// the pins they share a node on, as a digital path of the page (earlier
// marks cleared first).
void HighlightPath(CCirThread& circuit, int section, int page, const std::vector<DrawingItem*>& parts);

// The printed pages: "Page %-2d  %s" with the document's name, a line of
// the four column titles, then each row (its number and delays on its first
// line, the path text broken at the last blank that fits its column).
struct PrintedText {
  int x = 0;  // device units from the left
  std::string text;
};
using PrintedLine = std::vector<PrintedText>;
using PrintedPage = std::vector<PrintedLine>;
std::vector<PrintedPage> LayOutPathDelayPages(const std::vector<PathRowTexts>& rows, const std::string& document,
                                              int pageWidth, int linesPerPage,
                                              const std::function<int(const std::string&)>& textWidth);

}  // namespace orvx
