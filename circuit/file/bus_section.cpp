// [Bus]: a bus connector, its settings and then its attributes as [Attr]
// sections. Files before 9.0 know no buses.
#include <algorithm>
#include <cstring>

#include "circuit/file/file_internal.h"
#include "core/profile/palette.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"

namespace orvx {

using namespace circuit_file;

namespace {

// Writes a bus connector as keyed lines and reads one back into a new item of the circuit. The
// writer takes the bus from the context's currentObject and lets its attributes follow as sections
// of their own. The reader creates the bus, clears currentObject, fills the bus key by key and
// sets currentObject to it only at the end, so that later sections can attach to it. A refused
// line count deletes the half-read bus. Targets before 9.0 get nothing, and such files have the
// section skipped.
const char* PlacementWord(int placement) {
  switch (placement) {
    case kBusPlacementMiddle:
      return "Middle";
    case kBusPlacementBottom:
      return "Bottom";
    default:
      return "Top";
  }
}

// A value other than up or down is written as Straight, so the file carries one of the three words
// ReadBus knows.
const char* AlignmentWord(int alignment) {
  switch (alignment) {
    case kWireAlignUp:
      return "Up";
    case kWireAlignDown:
      return "Down";
    default:
      return "Straight";
  }
}

void WriteBus(CircuitFileContext& file, BusItem* bus) {
  file.WriteSectionHeader("Bus");
  if (bus->displayFlags & 0x8000) file.WriteBool("ShowPinNames", true);
  if (bus->showPinMarkers) file.WriteBool("ShowPinMarkers", true);
  if (bus->style.borderColour != ColorDefault) file.WriteColor("Color", bus->style.borderColour);
  if (bus->style.disabled) file.WriteBool("Enable", false);
  // ReadBus accepts the position under either key, so it needs no version test.
  file.WritePoint("Grid", "Px", bus->x, bus->y, AtLeast(file, 11));
  if (bus->rotation) file.WriteInt("Rot", bus->rotation);
  // Zero is left out here and for the page; ReadBus sets both indexes to 0 before it reads, and
  // the two must stay in step.
  if (bus->place.section) file.WriteInt("Section", bus->place.section);
  if (bus->place.page) file.WriteInt("Page", bus->place.page);
  file.WriteInt("PinCnt", bus->nodeCount);
  file.WriteInt("Spacing", bus->spacing);
  file.WriteValue("BusNodePlacement", PlacementWord(bus->nodePlacement));
  file.WriteValue("WireNodeAlignment", AlignmentWord(bus->wireNodeAlignment));
  WriteItemAttributes(file);
}

int ReadBus(CircuitFileContext& file) {
  CCirThread& cir = *file.circuit;
  BusItem* bus = cir.NewBus();
  if (!bus) return kErrOutOfMemory;
  bus->place.section = 0;
  bus->place.page = 0;
  file.currentObject = nullptr;
  bool gridPosition = false;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "BUSNODEPLACEMENT")) {
      // An unknown word matches none of the three tests and leaves the placement the new bus
      // started with.
      if (str_equal_nocase(value, "Top")) bus->nodePlacement = kBusPlacementTop;
      if (str_equal_nocase(value, "Middle")) bus->nodePlacement = kBusPlacementMiddle;
      if (str_equal_nocase(value, "Bottom")) bus->nodePlacement = kBusPlacementBottom;
    } else if (!std::strcmp(key, "WIRENODEALIGNMENT")) {
      if (str_equal_nocase(value, "Up")) bus->wireNodeAlignment = kWireAlignUp;
      if (str_equal_nocase(value, "Straight")) bus->wireNodeAlignment = kWireAlignStraight;
      if (str_equal_nocase(value, "Down")) bus->wireNodeAlignment = kWireAlignDown;
    } else if (!std::strcmp(key, "COLOR")) {
      bus->style.borderColour = DecodeColor(value);
    } else if (!std::strcmp(key, "ENABLE")) {
      bus->style.disabled = IsTrue(value) ? 0 : 1;
    } else if (!std::strcmp(key, "GRID") || !std::strcmp(key, "PX")) {
      std::int64_t v[2] = {0, 0};
      ReadIntegers(value, v, 2);
      // Grid counts steps of 8 drawing units, while Px is already in those units: a Grid of 12,5
      // becomes x 96, y 40.
      const long scale = key[0] == 'G' ? 8 : 1;
      bus->x = ScaledToInt32(v[0], scale);
      bus->y = ScaledToInt32(v[1], scale);
      gridPosition = true;
    } else if (!std::strcmp(key, "PAGE")) {
      bus->place.page = FileIndex(file, value);
    } else if (!std::strcmp(key, "SECTION")) {
      bus->place.section = FileIndex(file, value);
    } else if (!std::strcmp(key, "PINCNT")) {
      // The count sizes three arrays: a damaged file must not ask for
      // billions of lines.
      const long count = ToLong(value);
      // The bounds are tested on the long, before the cast to int could change the value. The bus
      // already belongs to the circuit, so both failing exits delete it first.
      if (count < 0 || count > kMaxBusLines) {
        cir.DeleteItem(bus);
        return kErrNotCircuitFile;
      }
      if (int rc = SetBusLineCount(bus, static_cast<int>(count))) {
        cir.DeleteItem(bus);
        return rc;
      }
    } else if (!std::strcmp(key, "ROT")) {
      // An accepted rotation is cut to its low three bits, 0 to 7; one out of range becomes 0.
      const long rot = ToLong(value);
      bus->rotation = IsRotationOutOfRange(rot, file.OpenFlags()) ? 0 : static_cast<std::int16_t>(rot & 7);
    } else if (!std::strcmp(key, "SHOWPINNAMES")) {
      // Both branches touch this one bit, so the other display flags survive.
      if (IsTrue(value))
        bus->displayFlags |= 0x8000;
      else
        bus->displayFlags &= static_cast<std::uint16_t>(~0x8000);
    } else if (!std::strcmp(key, "SHOWPINMARKERS")) {
      bus->showPinMarkers = IsTrue(value) ? 1 : 0;
    } else if (!std::strcmp(key, "SPACING")) {
      // The spacing scales every line offset: held to what a page can show.
      bus->spacing = static_cast<std::int32_t>(std::clamp<long>(ToLong(value), 1, kMaxBusSpacing));
    }
  }
  // A drawing-unit position is checked as a grid one: a coordinate beyond
  // the drawing area would overflow the line offsets later.
  if (gridPosition && !file.IsPaste()) ValidateItemPosition(file, &bus->x, &bus->y);
  // Set last: the [Attr] sections that follow belong to this bus, and an early return must not
  // leave a deleted bus here.
  file.currentObject = bus;
  return file.status;
}

}  // namespace

int ReadWriteBusSection(CircuitFileContext& file) {
  if (Before(file, 9)) return file.Writing() ? 0 : file.SkipSection();
  if (file.Writing()) {
    auto* bus = static_cast<BusItem*>(file.currentObject);
    if (bus) WriteBus(file, bus);
    return file.status;
  }
  // An open without objects must still get past the section's lines, so they are skipped and no
  // bus is made.
  if (file.Has(kOpenNoObjects)) return file.SkipSection();
  return ReadBus(file);
}

}  // namespace orvx
