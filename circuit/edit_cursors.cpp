#include "circuit/edit_cursors.h"

#include <cstdint>

#include "circuit/pane_geometry.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"

namespace orvx {
namespace {


}  // namespace

int ToolCursor(int tool) {
  switch (tool) {
    case kCmdText:
    case kCmdTextTool:
      return kCursorText;
    case kCmdComponent:
      return kCursorComponent;
    case kCmdSelect:
      return kCursorSelect;
    case kCmdColor:
      return kCursorColour;
    case kCmdWire:
      return kCursorWire;
    case kCmdHandTool:
      return kCursorPan;
    case kCmdPanelComponentInfo:
      return kCursorInfo;
    case kCmdLeftBrk:
    case kCmdRightBrk:
    case kCmdBothBrk:
    case kCmdMeasureH:
    case kCmdMeasureV:
    case kCmdTag:
    case kCmdPictureTool:
    case kCmdPolyClosedTool:
    case kCmdPTag:
      return kCursorMeasure;
    case kCmdWireDiagonal:
      return kCursorWireDiagonal;
    case kCmdBus:
      return kCursorBus;
    case kCmdFlag:
      return kCursorFlag;
    case kCmdDiam:
      return kCursorDiamond;
    case kCmdEllipse:
      return kCursorEllipse;
    case kCmdArc:
      return kCursorArc;
    case kCmdLine:
      return kCursorLine;
    case kCmdRect:
    case kCmdTitleBlockTool:
      return kCursorRect;
    case kCmdPie:
      return kCursorPie;
    case kCmdLink:
      return kCursorLink;
    case kCmdRegionEnable:
      return kCursorRegionEnable;
    case kCmdHelp:
      return kCursorHelp;
    default:
      return kCursorArrow;
  }
}

int CrossHairPixel(int px, int scroll, double zoom) {
  if (!(zoom > 0)) return px;
  const std::int32_t grid = RoundHalfAway((scroll + px * zoom) * 0.125);
  return static_cast<int>((static_cast<double>(grid) * 8 - scroll) * (1 / zoom));
}

int ProbeLetterCursor(char letter) {
  switch (letter) {
    case '.':
      return 1930;
    case 'B':
      return 1928;
    case 'C':
      return 1925;
    case 'E':
      return 1922;
    case 'G':
      return 1932;
    case 'H':
      return 1929;
    case 'I':
      return 1920;
    case 'L':
      return 1927;
    case 'P':
      return 1923;
    case 'Q':
      return 1924;
    case 'R':
      return 1921;
    case 'V':
      return 1919;
    case 'X':
      return 1926;
    case 'Z':
      return kCursorProbeZ;
    default:
      return kCursorKeep;
  }
}

int UpdateCursor(const CursorFacts& f) {
  int cursor;
  if ((f.viewKind == 1 || f.viewKind == 2) && f.probeRunBusy)
    cursor = kCursorWait;
  else if (f.viewKind == 4 && f.viewBusy)
    cursor = kCursorWait;
  else if (f.viewKind == 3 || f.viewKind == 14)
    cursor = kCursorArrow;
  else if (f.tool == kCmdComponent)
    cursor = f.componentCursorOff ? kCursorNone : kCursorComponent;
  else
    cursor = ToolCursor(f.tool);
  // While the application waits only the wait cursor may be set.
  if (f.appBusy && cursor != kCursorWait) return kCursorKeep;
  return cursor;
}

int ChooseCursor(const CursorFacts& f) {
  if (f.appBusy) return kCursorKeep;
  if (f.probeRunBusy) return kCursorWait;
  if (f.panning) return kCursorPan;
  if (!f.noSplitterZones) {
    if (f.splitterHit == kHitSplitCrossing) return kCursorSizeAll;
    if (f.splitterHit == kHitVerticalBar || f.splitterHit == kHitVerticalBox) return kCursorSizeWE;
    if (f.splitterHit == kHitHorizontalBar || f.splitterHit == kHitHorizontalBox) return kCursorSizeNS;
  }
  if (f.probeCursor != kCursorKeep) return f.probeCursor;
  if (!f.inPane) return kCursorArrow;
  if (f.tool == kCmdSelect && f.printEdge == 1) return kCursorSizeWE;
  if (f.tool == kCmdSelect && f.printEdge == 2) return kCursorSizeNS;
  if (f.dragState) return kCursorDrag;
  if (f.shiftOrControl) return kCursorSelect;
  return UpdateCursor(f);
}

int StandardCursorShape(int id) {
  constexpr int kArrow = 0, kCross = 2, kWait = 3, kIBeam = 4, kSizeVer = 5, kSizeHor = 6, kSizeAll = 9,
                kBlank = 10, kPointingHand = 13, kWhatsThis = 15, kOpenHand = 17, kDragMove = 20;
  switch (id) {
    case kCursorNone:
      return kBlank;
    case kCursorArrow:
    case kCursorSelect:
      return kArrow;
    case kCursorWait:
      return kWait;
    case kCursorSizeNS:
      return kSizeVer;
    case kCursorSizeWE:
      return kSizeHor;
    case kCursorSizeAll:
      return kSizeAll;
    case kCursorText:
      return kIBeam;
    case kCursorPan:
      return kOpenHand;
    case kCursorDrag:
      return kDragMove;
    case kCursorHelp:
      return kWhatsThis;
    case kCursorPointer:
      return kPointingHand;
    default:
      return kCross;
  }
}

}  // namespace orvx
