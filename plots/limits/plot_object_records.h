// The graphic objects of a plot document as the circuit file keeps them: a
// save gives the document's objects to its analysis settings, a load gives
// the settings' objects to the document.
#pragma once

#include <vector>

#include "circuit/file/plot_objects.h"

namespace orvx {

class CANDoc;
struct PlotGraphicObject;

// The file record of one object: kind, pen, curve references, points,
// font, formats and the user's text (a performance tag's expression: what
// it shows is worked out again from its curves).
PlotObject FileRecordOf(const PlotGraphicObject& object);
// Appends the object a record describes to the document; 15002 when memory
// runs out (nothing is appended then).
int AddGraphicObjectFromRecord(CANDoc& document, const PlotObject& record);

// Whether a file record has a plot-document object to live in (title blocks
// stay file records).
bool IsPlotDocumentRecord(const PlotObject& record);
// Before a save: the records the document keeps take the place of those
// read earlier; title blocks read from the file stay.
void GiveGraphicObjectsToFile(const CANDoc& document, std::vector<PlotObject>& records);
// After a load: the document's objects become those the records describe.
// 15002 when memory runs out.
int TakeGraphicObjectsFromFile(const std::vector<PlotObject>& records, CANDoc& document);

}  // namespace orvx
