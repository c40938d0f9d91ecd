// The component editor's pin rules without its window: the count fields'
// captions and texts, the pin count a definition would have with other
// counts, the IBIS pin sets of subcircuits, the pins added by a click in the
// preview, and the placement of pins on the free ends of the symbol's leads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/component_library.h"

namespace orvx {

inline constexpr int kRowLogicExpression = 120;
inline constexpr int kRowPinDelayDef = 121;
inline constexpr int kRowConstraintDef = 122;

// Messages of the count fields, the IBIS list and the pin dialogs.
inline constexpr int kMsgConverterCount = 13860;
inline constexpr int kMsgFirstCount = 13627;
inline constexpr int kMsgStimCount = 13624;
inline constexpr int kMsgSecondCount = 13628;
inline constexpr int kMsgGeneratedPinNames = 13625;

// The pin dialogs: Macro and Subckt (name, second name, analog or digital),
// CONSTRAINT, LOGICEXP, a PINDLY pin of another kind, the PINDLY pair, a
// new PINDLY pin.
inline constexpr int kPinDlgMacroSub = 3109;
inline constexpr int kPinDlgConstraint = 3110;
inline constexpr int kPinDlgLogic = 3111;
inline constexpr int kPinDlgDelayPin = 3112;
inline constexpr int kPinDlgDelayPair = 3113;
inline constexpr int kPinDlgDelayNew = 3114;
inline constexpr int kPinDlgDelete = 25;

// Only these definitions keep the names of their pins; the others make
// them from their counts.
bool DefinitionStoresPinNames(int type);

// The pin count the definition would have with these counts; -1 when they
// give none.
int ComputePinCount(const ComponentDef& def, std::int32_t data1, std::int32_t data2);

// What the two count fields show for a definition.
struct CountFields {
  bool firstShown = false;     // the first field
  bool captionShown = false;   // its caption (also "Type" over the IBIS list)
  std::string firstCaption;
  std::string firstText;
  bool secondShown = false;
  std::string secondCaption;
  std::string secondText;
  bool readOnly = false;  // LOGICEXP, PINDLY and CONSTRAINT count their pins
};
// The captions and texts; Data1 and Data2 of the digital primitives are
// counted from their pins first, and an N-port without ports gets 2.
CountFields DescribeCountFields(ComponentDef& def);

// The IBIS sets a subcircuit's pins may form: "Standard" (0) and four.
inline constexpr const char* kIbisSetNames[5] = {"Standard", "IBIS Input", "IBIS Input with Supplies",
                                                 "IBIS Output", "IBIS Output with Supplies"};
// Makes the pins the set's (all analog): pins of the set's names stay, the
// others go and lend their places to the names missing. False when the
// result is not an IBIS set of a subcircuit (the mark is then cleared).
bool ApplyIbisPinSet(ComponentDef& def, int set);

// The kind letter a new pin takes when its dialog does not say; the last
// one chosen, for every definition.
char& DefaultNewPinKind();

// A new pin at grid point (x, y) of that kind and names (the second for
// Macro and Subckt), the digital primitives' pins sorted again.
void AddPinAt(ComponentDef& def, char kind, const std::string& name, const std::string& second,
              std::int32_t x, std::int32_t y);
// The PINDLY pair: the output one grid unit below the point, then its input.
void AddDelayPairAt(ComponentDef& def, const std::string& input, const std::string& output, std::int32_t x,
                    std::int32_t y);

// A line or outline the preview drew, in drawing units: mark 0 a line, 1 a
// rectangle or block outline, 2 a line found to be a pin lead (its first
// point then the lead's free end).
struct PreviewSegment {
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int mark = 0;
};
// A drawing coordinate in grid units: halves up for values from 0, negative
// ones truncated toward zero.
std::int32_t SegmentGrid(std::int32_t drawing);
// Whether the point lies on an edge of the segment's box, in grid units.
bool PointOnGridSegment(std::int32_t x, std::int32_t y, const PreviewSegment& segment);
// Marks the lines with exactly one end on an outline as leads, their free
// end first.
void FindPinLeadEnds(std::vector<PreviewSegment>& segments);
// After a change of definition or count: the pins of another definition of
// the same definition, pin count and shape; else the leads' free ends in
// drawing order, the rest two grid units apart below the lowest.
void PlacePinsFromShape(ComponentDef& def, std::vector<PreviewSegment>& segments);

// --- Auto-macro blocks -------------------------------------------------------
// Whether the definition is drawn as a box made from its pins.
bool IsAutoMacroDef(const ComponentDef& def);
// A block without width or height gets 6 grid units of it.
void GiveDefaultBlock(ComponentDef& def);
// The handle of the block (AutoRect, grid units) within 4 drawing units of
// the point: 0 the top left corner, then clockwise 1 top, 2 top right, 3
// right, 4 bottom right, 5 bottom, 6 bottom left, 7 left; -1 none.
int HitBlockHandle(const Rect& autoRect, std::int32_t x, std::int32_t y);
// The handle dragged to grid point (x, y) from the block and pins as they
// were at the press: the handle's edges follow the point, the block is kept
// normalised, and the pins whose leads end on a moved edge move with it.
void DragBlockHandle(ComponentDef& def, const Rect& startRect, const std::vector<PinDef>& startPins, int handle,
                     std::int32_t x, std::int32_t y);
// Whether a pin at grid point (x, y) has a lead straight onto the block's
// border: outside the box, facing one of its sides.
bool PinFacesBlock(const Rect& autoRect, std::int32_t x, std::int32_t y);

}  // namespace orvx
