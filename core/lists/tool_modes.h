// Every tool mode of the documents' views, by name: the commands a view
// takes as its tool, in id order.
#pragma once

#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"

namespace orvx {

inline constexpr int kToolModes[] = {
    kCmdSelect,       kCmdComponent,  kCmdText,        kCmdWire,
    kCmdWireDiagonal, kCmdBus,        kCmdHelp,        kCmdLine,
    kCmdEllipse,      kCmdRect,       kCmdDiam,       kCmdArc,
    kCmdLeftBrk,     kCmdRightBrk,  kCmdBothBrk,     kCmdScale,
    kCmdCursor,       kCmdPie,        kCmdFlag,        kCmdPanelComponentInfo,
    kCmdMeasureH,     kCmdMeasureV,   kCmdTag,         kCmdDigTrc,
    kCmdDigTrc2,      kCmdGraphic,    kCmdPictureTool, kCmdPolyClosedTool,
    kToolTag2,        kCmdProbe,      kCmdPTag,        kCmdLink,
    kCmdRegionEnable, kCmdTitleBlockTool};

}  // namespace orvx
