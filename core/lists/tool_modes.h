// Every tool mode of the documents' views, by name: the commands a view
// takes as its tool (kToolFirst .. kToolLast of doc_list.h, each named).
#pragma once

#include "core/lists/doc_list.h"

namespace orvx {

inline constexpr int kToolModes[] = {
    kToolSelect,   kToolComp,    kToolText,   kToolWire,    kToolWireDiagonal, kToolBus,       kToolHelp,
    kToolLine,     kToolEllipse, kToolRect,   kToolDiam,    kToolArc,          kToolLeftBrk,   kToolRightBrk,
    kToolBothBrk,  kToolScale,   kToolCursor, kToolPie,     kToolFlag,         kToolInfo,      kToolMeasureH,
    kToolMeasureV, kToolTag,     kToolDigTrc, kToolDigTrc2, kToolGraphic,      kToolMeta,      kToolPolyClos,
    kToolTag2,     kToolProbe,   kToolPTag,   kToolLink,    kToolRegionEnable, kToolTitleBlock};

}  // namespace orvx
