/*
 * Turns the selected area of a schematic page into a macro circuit file of its own and puts one
 * box component with matching pins in its place. MakeMacroFromSelection settles the file and the
 * definition, then lets MacroRun move the items, label the points where the circuit was cut, place
 * the component and copy what the macro needs. The order of the labels in the new document ties
 * everything together: label i gives pin i of the definition, of the component and of the digital
 * flags. Once the undo step is recorded, a failure goes through MacroRun::Fail, which takes the
 * changes back.
 */
#include "schematic/library/make_macro.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/auto_macro_pins.h"
#include "circuit/cir_thread.h"
#include "circuit/component_group.h"
#include "circuit/component_library.h"
#include "circuit/file/circuit_file.h"
#include "circuit/grid_text.h"
#include "circuit/item_copy.h"
#include "circuit/node_numbering.h"
#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/utilities/time_texts.h"
#include "schematic/drag_selection.h"
#include "schematic/library/shape_library.h"
#include "schematic/paste_definitions.h"

namespace orvx {

namespace {

constexpr int kStyleYesNoQuestion = 36;
constexpr int kAnswerYes = 6;
constexpr std::uint16_t kShowPinTexts = 0x8000;
// In drawing units, as the box is: 16 is two grid steps of 8.
constexpr int kMacroPinInset = 16;
constexpr int kTitleMargin = 16;
// The step label: the command's menu text without its shortcut and "...".
constexpr const char* kMakeMacroLabel = "Make Macro";

// The folder a bare macro name goes into: the first library folder that
// exists.
std::string FirstLibraryFolder() {
  std::string folder = FirstExistingFolder(kPathLibrary);
  // An empty folder stays empty: a lone '/' would turn a bare macro name into a path at the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// An empty path equals nothing, so a circuit that has no file yet never matches. weakly_canonical
// also accepts a path whose last parts do not exist, which a new macro file needs.
bool SamePath(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  const auto ca = std::filesystem::weakly_canonical(a, ec);
  const auto cb = std::filesystem::weakly_canonical(b, ec);
  return ca == cb;
}

// Items with another macroInstance value never count as being on the page. Labels, moved copies
// and the macro component are therefore given the value 1 when they are made.
bool OnPage(const PlaceRecord& p, int section, int page) {
  return p.macroInstance == 1 && p.section == section && p.page == page;
}

GridPoint Grid(GridPoint p) { return GridPoint{ToGridSteps(p.x), ToGridSteps(p.y)}; }

// Components and wires of a page whose pins or wire ends lie on the grid
// point.
int CountAt(const CCirThread& c, int section, int page, GridPoint p) {
  // An item counts once, however often it meets the point: a wire with both ends there adds 1, and
  // a component stops at its first matching pin. A wire that merely runs through the point adds
  // nothing.
  int count = 0;
  for (CNode* n = c.items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    if (!OnPage(item->place, section, page)) continue;
    if (item->kind == kItemWire) {
      const GridPoint a = Grid({item->x, item->y}), b = Grid({item->endX, item->endY});
      count += (a.x == p.x && a.y == p.y) || (b.x == p.x && b.y == p.y);
    } else if (item->kind == kItemComponent) {
      const auto* part = static_cast<const ComponentItem*>(item);
      const int pins = part->definition ? part->definition->PinCount() : 0;
      for (int i = 0; i < pins; ++i) {
        const GridPoint q = Grid(GetPinPos(item, i));
        if (q.x == p.x && q.y == p.y) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

struct WirePoint {
  int x, y;
};

// The piece of the wire a-b inside the box (edges included), its ends where
// the wire crosses the edge, rounded to the grid with the crossed edge's
// own coordinate kept. *before / *after: a piece of the wire lies outside
// before the inner one (from a) / after it (to b). False when the wire does
// not pass through the box (it misses it or only touches it).
bool ClipWireToBox(const Rect& box, WirePoint a, WirePoint b, WirePoint* in0, WirePoint* in1, bool* before,
                   bool* after) {
  // Example: box x 80 to 160, y 0 to 80, wire (40,40) to (120,40). The left edge gives t = -40 /
  // -80 = 0.5, the right edge 120 / 80 = 1.5, which leaves t1 at 1. The inner piece is (80,40) to
  // (120,40), with *before true and *after false.
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t0 = 0, t1 = 1;
  // Each edge cuts the parameter range of the line a + t (b - a).
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {static_cast<double>(a.x - box.left), static_cast<double>(box.right - a.x),
                       static_cast<double>(a.y - box.top), static_cast<double>(box.bottom - a.y)};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;  // parallel to that edge and outside it
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  // Equal values mean a single common point, such as a corner or a wire that ends on the edge from
  // outside; that is no piece to cut out.
  if (t0 >= t1) return false;
  auto at = [&](double t) {
    const double x = a.x + t * dx, y = a.y + t * dy;
    WirePoint r{RoundToMacroGrid(static_cast<int>(std::lround(x))), RoundToMacroGrid(static_cast<int>(std::lround(y)))};
    // On the edge it crosses the point stays exactly on the edge line.
    if (std::abs(x - box.left) < 0.5) r.x = box.left;
    if (std::abs(x - box.right) < 0.5) r.x = box.right;
    if (std::abs(y - box.top) < 0.5) r.y = box.top;
    if (std::abs(y - box.bottom) < 0.5) r.y = box.bottom;
    return r;
  };
  *in0 = t0 > 0 ? at(t0) : a;
  *in1 = t1 < 1 ? at(t1) : b;
  *before = t0 > 0;
  *after = t1 < 1;
  // Rounding to the grid can pull both ends of a very short inner piece onto one point; such a
  // wire counts as not passing through.
  return in0->x != in1->x || in0->y != in1->y;
}

void SetText(GridTextItem* text, const std::string& value) {
  // The copy is made before the old text is freed, so the item keeps its old text when memory runs
  // out.
  if (char* copy = str_dup(value.c_str())) {
    str_free(&text->block.text);
    text->block.text = copy;
  }
}

std::string TextOf(const GridTextItem* text) { return text->block.text ? text->block.text : ""; }

// The working state of one run, undone as a whole on failure.
struct MacroRun {
  CCirDoc& src;
  MakeMacroHost& host;
  int section = 0, page = 0;
  Rect box{};      // rounded, drawing units
  Rect gridBox{};  // the same in grid units
  // Owned by the run until it ends; D() must not be used after a reset.
  std::unique_ptr<CCirDoc> dst;
  int dstSection = 0;
  std::vector<bool> digital;  // per text of dst: the pin is digital
  ComponentDef* def = nullptr;
  // Set once CreateAutoMacroDef has succeeded without an existing definition; it tells Fail to
  // remove `def` from its library again.
  bool created = false;
  // Contents of an existing definition, taken before it is cleared. Fail copies them back through
  // `reused`, so that the definition object itself stays the same.
  ComponentDef reusedSnapshot;
  ComponentDef* reused = nullptr;
  // True from the moment SaveUndo has succeeded, so Fail never drops an undo step that belongs to
  // an earlier command.
  bool undoRecorded = false;

  CCirThread& S() { return src.circuit; }
  CCirThread& D() { return dst->circuit; }

  // Used for component pins: a component is moved whole, so its pins may stick out beyond the box.
  bool OnOrOutside(GridPoint p) const {
    return p.x <= gridBox.left || p.x >= gridBox.right || p.y <= gridBox.top || p.y >= gridBox.bottom;
  }
  // Compares with the lines the sides lie on, without looking at how far each side reaches.
  bool OnEdgeLine(GridPoint p) const {
    return p.x == gridBox.left || p.x == gridBox.right || p.y == gridBox.top || p.y == gridBox.bottom;
  }

  // Returns kErrAlreadyReported whatever the code, so callers can pass the result straight on.
  // Code 0 and kErrAlreadyReported itself show no message, which keeps an error from being
  // reported twice.
  int Fail(int code) {
    if (code && code != kErrAlreadyReported) ReportMessage(nullptr, 0, "E", code);
    dst.reset();
    // The source first: its macro component goes before its definition.
    if (undoRecorded) src.DropLastUndo(1);
    undoRecorded = false;
    if (created && def) {
      if (ComponentLibrary* library = FindLibraryOfComponent(def)) {
        library->RemoveDef(def);
        library->RebuildIndex();
      }
    } else if (reused) {
      // A definition reused and cleared gets its contents back.
      const std::int32_t group = reused->group;
      reused->CopyFrom(reusedSnapshot);
      reused->group = group;
    }
    def = nullptr;
    return kErrAlreadyReported;
  }

  // A pin label at grid point p for node k (-1 unknown), digital g.
  int AddPinLabel(GridPoint p, int k, bool g) {
    // Two or more items of the macro meeting at the point count as a connection inside it, and no
    // pin is made.
    if (CountAt(D(), dstSection, 0, p) > 1) return 0;
    // The selected parts have left the source by now, so this counts what stayed behind. A pin
    // beyond the box with nothing left to connect to gets no label, while a point on an edge line
    // gets one even when nothing is attached.
    if (CountAt(S(), section, page, p) == 0 && !OnEdgeLine(p)) return 0;
    GridTextItem* label = D().NewGridText();
    if (!label) return kErrOutOfMemory;
    // Node 0 and the unknown -1 look for no name; their labels stay empty until NamePins numbers
    // them.
    if (k > 0) {
      std::vector<GridTextItem*> named;
      for (CNode* n = S().gridTexts.head; n; n = n->next) {
        auto* text = static_cast<GridTextItem*>(n);
        if (OnPage(text->place, section, page) && (text->flags & kGridTextNodeLabel) && text->labelNode == k)
          named.push_back(text);
      }
      // A single source label on the node gives its name without asking. With several the host
      // chooses, and an answer outside the list leaves the new label unnamed.
      GridTextItem* taken = named.size() == 1 ? named.front() : nullptr;
      if (named.size() > 1) {
        std::vector<std::string> names;
        for (const GridTextItem* text : named) names.push_back(TextOf(text));
        const int chosen = host.ChooseNodeName(names);
        if (chosen >= 0 && chosen < static_cast<int>(named.size())) taken = named[chosen];
      }
      if (taken) {
        // Deselected so that MoveTexts does not copy this label into the macro as well, beside the
        // new one with the same text.
        taken->style.flags = static_cast<std::uint16_t>(taken->style.flags & ~kStyleSelected);
        SetText(label, TextOf(taken));
        label->font = taken->font;
        label->block.angle = taken->block.angle;
        label->block.justifyH = taken->block.justifyH;
        label->block.justifyV = taken->block.justifyV;
      }
    }
    label->place.macroInstance = 1;
    label->place.section = dstSection;
    label->place.page = 0;
    label->x = 8 * p.x;
    label->y = 8 * p.y;
    label->UpdateFlags();
    // One entry for each label made, in the same order: the pin definitions later read digital[i]
    // for the i-th text of the document.
    digital.push_back(g);
    return 0;
  }

  // A copy of the item in the macro document with the source's node numbers.
  DrawingItem* MoveCopy(const DrawingItem& item) {
    DrawingItem* copy = CopyDrawingItem(D(), item, 1);
    if (!copy) return nullptr;
    copy->place.macroInstance = 1;
    copy->place.section = dstSection;
    copy->place.page = 0;
    // AddPinLabel searches the source labels by node number, so the copies must carry the source's
    // numbers until the macro document is renumbered just before it is saved.
    if (item.kind == kItemWire) {
      static_cast<WireItem*>(copy)->node = static_cast<const WireItem&>(item).node;
      static_cast<WireItem*>(copy)->nodeKind = static_cast<const WireItem&>(item).nodeKind;
    } else if (item.kind == kItemComponent && item.nodes) {
      const auto& part = static_cast<const ComponentItem&>(item);
      const int pins = part.definition ? part.definition->PinCount() : 0;
      if (pins > 0 && SizeNodeArray(copy, pins))
        for (int i = 0; i < pins; ++i) copy->nodes[i] = item.nodes[i];
    }
    return copy;
  }

  // Step 8: the selected items of the page into the macro document.
  int MoveSelection() {
    // Collected first, because the loop below deletes items from the list it would otherwise be
    // walking and adds new wires to it. Buses are not taken and stay in the source.
    std::vector<DrawingItem*> selected;
    for (CNode* n = S().items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (OnPage(item->place, section, page) && (item->style.flags & kStyleSelected) && item->kind != kItemBus)
        selected.push_back(item);
    }
    const Rect& b = box;
    for (DrawingItem* item : selected) {
      // Anything but a wire moves whole, even when the box edge cuts across it; MakePinLabels then
      // deals with pins that lie outside.
      if (item->kind != kItemWire) {
        if (!MoveCopy(*item)) return kErrOutOfMemory;
        S().DeleteItem(item);
        continue;
      }
      // A wire running along a side belongs neither inside nor outside, so the command is refused.
      // With a side from y = 0 to 80, a wire on it from -40 to 40 is refused, while one from -40
      // to 0 only touches the corner and goes on. Testing both flags keeps zero-length wires out
      // of this.
      const bool vertical = item->x == item->endX, horizontal = item->y == item->endY;
      if (vertical && !horizontal && (item->x == b.left || item->x == b.right) &&
          std::max(item->y, item->endY) > b.top && std::min(item->y, item->endY) < b.bottom)
        return kMsgWireOnBoxEdge;
      if (horizontal && !vertical && (item->y == b.top || item->y == b.bottom) &&
          std::max(item->x, item->endX) > b.left && std::min(item->x, item->endX) < b.right)
        return kMsgWireOnBoxEdge;
      // Edges count as inside, so a wire that ends exactly on a side moves whole and gets its pin
      // label there.
      auto inside = [&](int x, int y) { return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom; };
      if (inside(item->x, item->y) && inside(item->endX, item->endY)) {
        if (!MoveCopy(*item)) return kErrOutOfMemory;
        S().DeleteItem(item);
        continue;
      }
      // The part of the wire inside the box, straight or slanted; its ends
      // go onto the box edge at the grid.
      WirePoint in0{}, in1{};
      bool before = false, after = false;
      if (!ClipWireToBox(b, {item->x, item->y}, {item->endX, item->endY}, &in0, &in1, &before, &after)) continue;
      const WirePoint from{item->x, item->y}, to{item->endX, item->endY};
      auto set = [](DrawingItem* wire, WirePoint p, WirePoint q) {
        wire->x = p.x, wire->y = p.y;
        wire->endX = q.x, wire->endY = q.y;
        wire->boundsDirty = 1;
      };
      // Copied while the source wire still has its full length and node; only afterwards is the
      // original shortened.
      DrawingItem* middle = MoveCopy(*item);
      if (!middle) return kErrOutOfMemory;
      set(middle, in0, in1);
      middle->style.flags = static_cast<std::uint16_t>(middle->style.flags & ~kStyleSelected);
      // What lies outside stays: one part, or two when the wire crosses the
      // box twice (the second a new wire of the source).
      if (before && after) {
        // Example: box x 80 to 160, wire from x = 40 to 200. The macro gets 80 to 160, the
        // original wire keeps 40 to 80, and this new wire takes 160 to 200. Wires with both ends
        // inside were moved above, so at least one outside part exists here.
        DrawingItem* second = CopyDrawingItem(S(), *item, 1);
        if (!second) return kErrOutOfMemory;
        static_cast<WireItem*>(second)->node = static_cast<WireItem*>(item)->node;
        set(second, in1, to);
        second->style.flags = static_cast<std::uint16_t>(second->style.flags & ~kStyleSelected);
        set(item, from, in0);
      } else if (before) {
        set(item, from, in0);
      } else {
        set(item, in1, to);
      }
      item->style.flags = static_cast<std::uint16_t>(item->style.flags & ~kStyleSelected);
    }
    return 0;
  }

  // Step 9: a pin label where a pin or wire end meets the box edge.
  int MakePinLabels() {
    // Components come before wires, which puts their labels first in the pin order. A point where
    // a component pin and a wire end meet inside the macro is turned down by AddPinLabel in both
    // passes.
    std::vector<DrawingItem*> moved;
    for (CNode* n = D().items.head; n; n = n->next) moved.push_back(static_cast<DrawingItem*>(n));
    for (DrawingItem* item : moved) {
      if (item->kind != kItemComponent) continue;
      const auto* part = static_cast<const ComponentItem*>(item);
      const int pins = part->definition ? part->definition->PinCount() : 0;
      for (int i = 0; i < pins; ++i) {
        const GridPoint p = Grid(GetPinPos(item, i));
        if (!OnOrOutside(p)) continue;
        // Without a node array the node is unknown and the label starts without a name.
        const int k = item->nodes ? item->nodes[i] : -1;
        if (const int rc = AddPinLabel(p, k, IsDigitalPin(item, i))) return rc;
      }
    }
    for (DrawingItem* item : moved) {
      if (item->kind != kItemWire) continue;
      const auto* wire = static_cast<const WireItem*>(item);
      const GridPoint ends[2] = {Grid({item->x, item->y}), Grid({item->endX, item->endY})};
      for (int e = 0; e < 2; ++e) {
        if (!OnEdgeLine(ends[e])) continue;
        // The wire's own kind is only the starting value: a component pin at its other end decides
        // instead. A wire from grid (10,5) on the left side to (15,5) takes the kind of the pin at
        // (15,5). Just this one wire is followed, and with several pins there the last one found
        // wins.
        bool g = wire->nodeKind == 1;
        const GridPoint other = ends[1 - e];
        for (DrawingItem* part : moved) {
          if (part->kind != kItemComponent) continue;
          const ComponentDef* d = static_cast<const ComponentItem*>(part)->definition;
          for (int i = 0; d && i < d->PinCount(); ++i) {
            const GridPoint q = Grid(GetPinPos(part, i));
            if (q.x == other.x && q.y == other.y) g = IsDigitalPin(part, i);
          }
        }
        if (const int rc = AddPinLabel(ends[e], wire->node, g)) return rc;
      }
    }
    return 0;
  }

  // Step 10: every label named, uniquely.
  std::vector<GridTextItem*> NamePins() {
    // Must run before other texts enter the macro document: every text found here becomes a pin.
    std::vector<GridTextItem*> texts;
    for (CNode* n = D().gridTexts.head; n; n = n->next) texts.push_back(static_cast<GridTextItem*>(n));
    // The counter is shared by all labels and moves on only at a clash. Labels "", "" and "IN"
    // become "Pin1", then "Pin1" changed to "Pin2", and "IN". Case is ignored, so "Out" and "OUT"
    // clash; of two equal names the earlier label is renamed and the later one keeps its name.
    int counter = 1;
    auto pinName = [&] { return "Pin" + std::to_string(counter); };
    for (GridTextItem* text : texts) {
      if (TextOf(text).empty()) SetText(text, pinName());
      auto clashes = [&] {
        for (const GridTextItem* other : texts)
          if (other != text && str_equal_nocase(TextOf(other).c_str(), TextOf(text).c_str())) return true;
        return false;
      };
      while (clashes()) {
        ++counter;
        SetText(text, pinName());
      }
      text->UpdateFlags();
    }
    return texts;
  }

  // Steps 12-14: the macro component in the source and its block.
  int PlaceComponent(const std::vector<GridTextItem*>& texts, const std::string& path,
                     MakeMacroResult* result) {
    // Needs `def` with exactly one pin for each text, because the loop below writes def->pins[i]
    // directly.
    const int count = static_cast<int>(texts.size());
    ComponentItem* part = S().NewComponent();
    if (!part) return kErrOutOfMemory;
    part->definition = def;
    part->place.macroInstance = 1;
    part->place.section = section;
    part->place.page = page;
    part->x = box.left;
    part->y = box.top;
    part->displayFlags = static_cast<std::uint16_t>(part->displayFlags | kShowPinTexts);
    AutoMacroPinBlock* block = AllocAutoMacroPins(part, count);
    if (!block) return kErrOutOfMemory;
    S().AddAllDefaultAttributes(part);
    // Set after the default attributes, so that they cannot replace the path of the macro file.
    if (!S().SetAttribute(part, kAttrIdFile, path.c_str(), true)) return kErrOutOfMemory;
    if (!S().AddPartName(part)) return kErrOutOfMemory;
    part->attributesDirty = 1;
    bool left = false, right = false, top = false, bottom = false;
    for (int i = 0; i < count; ++i) {
      const GridTextItem* text = texts[i];
      // Pin positions count in grid steps from the top left corner of the box: with box.left = 80,
      // a label at x = 160 gives (160 - 80) / 8 = 10. Component block and definition get the same
      // values and must stay equal.
      const int dx = RoundToMacroGrid(text->x - box.left) / 8, dy = RoundToMacroGrid(text->y - box.top) / 8;
      block->pins[i].x1 = dx;
      block->pins[i].y1 = dy;
      def->pins[i].x = dx;
      def->pins[i].y = dy;
      left |= text->x <= box.left;
      right |= text->x >= box.right;
      top |= text->y <= box.top;
      bottom |= text->y >= box.bottom;
    }
    // Relative to the component's origin and drawn in by 16 on each side that has pins. A box 80
    // wide with pins left and right gets a frame from 16 to 64; one 32 wide would get 16 to 16,
    // which is refused as empty.
    Rect frame{0, 0, box.right - box.left, box.bottom - box.top};
    if (left) frame.left += kMacroPinInset;
    if (right) frame.right -= kMacroPinInset;
    if (top) frame.top += kMacroPinInset;
    if (bottom) frame.bottom -= kMacroPinInset;
    if (frame.right - frame.left < 1 || frame.bottom - frame.top < 1) return kMsgMacroBlockEmpty;
    block->frame = frame;
    // The definition keeps the frame in grid steps, the component in drawing units: 16 to 64
    // becomes 2 to 8.
    def->autoRect = Rect{frame.left / 8, frame.top / 8, frame.right / 8, frame.bottom / 8};
    UpdateAutoMacroBounds(block);
    // Filled in before the remaining steps have run, so it means something only when the whole
    // command returns 0.
    if (result) result->component = part;
    return 0;
  }

  // Step 15: the box's texts go with the macro.
  int MoveTexts() {
    // Gathered first, since deleting texts would disturb a walk along the list.
    std::vector<GridTextItem*> onPage;
    for (CNode* n = S().gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (OnPage(text->place, section, page)) onPage.push_back(text);
    }
    for (GridTextItem* text : onPage) {
      if (!(text->style.flags & kStyleSelected)) continue;
      GridTextItem* copy = CopyGridText(D(), *text, 1);
      if (!copy) return kErrOutOfMemory;
      copy->place.section = dstSection;
      copy->place.page = 0;
      copy->style.flags = 0;
      text->style.flags = 0;
    }
    // The comparisons are strict: a text whose position lies on a side stays in the source.
    for (GridTextItem* text : onPage)
      if (text->x > box.left && text->x < box.right && text->y > box.top && text->y < box.bottom)
        S().DeleteGridText(text);
    return 0;
  }

  // Step 16: the macros, text pages and statements the macro's parts need.
  int CopyDefinitions() {
    if (const int rc = host.RegenerateDefinitions(*dst)) return rc;
    // A macro part whose FILE names a section of the source (not the one
    // the macro is made from) and none of the macro file brings that
    // section along, hidden; the macro parts inside it bring theirs.
    std::vector<std::string> calls;
    for (CNode* n = D().items.head; n; n = n->next)
      if (IsMacroPart(D(), static_cast<DrawingItem*>(n)))
        calls.emplace_back(GetAttributeText(static_cast<DrawingItem*>(n), kAttrIdFile));
    // `calls` grows while it is worked through, hence the index loop and the copy of the name: an
    // added entry may move the vector's storage.
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const std::string file = calls[i];
      const int there = MacroSectionNamed(S(), file);
      // Skipping names the macro document already has also ends the loop when two macros call each
      // other: once both are copied, neither is copied again.
      if (there < 0 || there == section || MacroSectionNamed(D(), file) >= 0) continue;
      const int made = CopyIntoHiddenSection(D(), S(), there);
      if (made < 0) return kErrOutOfMemory;
      for (CNode* n = D().items.head; n; n = n->next) {
        const auto* item = static_cast<const DrawingItem*>(n);
        if (item->place.section == made && IsMacroPart(D(), item))
          calls.emplace_back(GetAttributeText(item, kAttrIdFile));
      }
    }
    int pages = 0;
    // Text pages are matched by name: a page of that name in the macro is reused and its text
    // replaced, otherwise one is added.
    CircuitPage* list = S().GetSectionPages(section, &pages);
    for (int i = 0; list && i < pages; ++i) {
      const CircuitPage& from = list[i];
      if (from.Type != kPageText) continue;
      const int at = D().FindOrAddPage(dstSection, kPageText, from.Name);
      CircuitPage* to = at >= 0 ? D().GetPage(dstSection, at) : nullptr;
      if (!to) return kErrOutOfMemory;
      if (CCirThread::SetPageText(*to, CCirThread::GetPageText(from))) return kErrOutOfMemory;
    }
    static const char* const kStatements[] = {".MODEL", ".DEFINE", ".ARRAY", ".PARAM", ".FUNC"};
    for (CNode* n = S().gridTexts.head; n; n = n->next) {
      const auto* text = static_cast<const GridTextItem*>(n);
      if (text->place.macroInstance != 1 || text->place.section != section || (text->style.flags & kStyleSelected))
        continue;
      const std::string body = TextOf(text);
      // The keyword must open the text, in any case, and must not run on into a letter or digit:
      // ".param X=1" and a bare ".MODEL" match, ".PARAMS" does not. The cast to unsigned char is
      // needed because isalnum is undefined for negative values.
      const bool statement = std::any_of(std::begin(kStatements), std::end(kStatements), [&](const char* k) {
        const std::size_t len = std::char_traits<char>::length(k);
        return body.size() >= len && str_equal_nocase(body.substr(0, len).c_str(), k) &&
               (body.size() == len || !std::isalnum(static_cast<unsigned char>(body[len])));
      });
      if (!statement) continue;
      // Statements come from all pages of the section, not just the current one, and go to a page
      // of the same name, or "Main" when the source page is not found.
      const CircuitPage* from = S().GetPage(section, text->place.page);
      const int at = D().FindOrAddPage(dstSection, kPageSchematic, from ? from->Name : "Main");
      GridTextItem* copy = CopyGridText(D(), *text, 1);
      if (!copy || at < 0) return kErrOutOfMemory;
      copy->place.section = dstSection;
      copy->place.page = at;
    }
    return 0;
  }

  // Called after ShiftIntoView, so the title keeps its fixed place at the top left. It also has to
  // follow NamePins, which would otherwise make a pin of it.
  int AddTitle(const std::string& name) {
    GridTextItem* title = D().NewGridText();
    if (!title) return kErrOutOfMemory;
    std::string body = name + " Macro";
    const std::string stamp = FormatDateTimeStamp(false, 256);
    if (!stamp.empty()) body += "\r\nCreated on " + stamp;
    SetText(title, body);
    title->place.macroInstance = 1;
    title->place.section = dstSection;
    title->place.page = 0;
    title->gridSnap = 0;
    // With a date stamp the title has two lines; at a font height of 10 its y is 2 * 10 + 16 = 36.
    const int lines = 1 + static_cast<int>(std::count(body.begin(), body.end(), '\n'));
    const int lineHeight = title->font.height > 0 ? title->font.height : 10;
    title->x = 8;
    title->y = lines * lineHeight + kTitleMargin;
    title->UpdateFlags();
    return 0;
  }
};

}  // namespace

// Rounds to a multiple of 8, upwards from a remainder of 4: 11 gives 8 and 12 gives 16. Negative
// values have no positive remainder and are cut towards zero, so -15 gives -8.
int RoundToMacroGrid(int v) { return 8 * (v / 8 + (v % 8 >= 4 ? 1 : 0)); }

// Prepares a macro definition with `pinCount` pins. An existing one is cleared and filled again in
// place, so pointers to it stay good, and `libraryFile` and `groupName` are then not used;
// otherwise one is added to that library and group. *out stays null unless everything succeeded,
// and *libraryIndex is -1 while the library is unknown.
int CreateAutoMacroDef(ComponentDef* existing, const char* libraryFile, const char* groupName, const char* name,
                       int type, int pinCount, ComponentDef** out, int* libraryIndex) {
  *out = nullptr;
  if (libraryIndex) *libraryIndex = -1;
  ComponentDef* def = existing;
  if (def) {
    ComponentLibrary* library = FindLibraryOfComponent(def);
    for (int i = 0; library && libraryIndex && i < ComponentLibraryCount(); ++i)
      if (GetComponentLibrary(i) == library) *libraryIndex = i;
    // The group is saved around Clear, so the definition stays where it was in the library's tree.
    const std::int32_t group = def->group;
    def->Clear();
    def->group = group;
  } else {
    const int index = FindOrLoadLibrary(libraryFile);
    ComponentLibrary* library = index >= 0 ? GetComponentLibrary(index) : nullptr;
    if (!library) return kErrOutOfMemory;
    ComponentGroup* group = FindOrCreateGroupByName(&library->root, groupName);
    if (!group) return kErrOutOfMemory;
    def = library->AddDef();
    if (!def) return kErrOutOfMemory;
    def->group = group->id;
    if (libraryIndex) *libraryIndex = index;
  }
  def->labelX1 = 24;
  def->labelY1 = 24;
  def->labelX2 = -24;
  def->labelY2 = 24;
  def->SetName(name);
  def->SetMemo("");
  def->SetLink("");
  def->flags |= kMaskFromBuiltin;
  def->type = type;
  def->SetShape(&AutoMacroShape());
  def->shapeName = kAutoMacroDisplayName;
  if (def->SetPinCount(pinCount)) return kErrOutOfMemory;
  *out = def;
  return 0;
}

// A circuit titled "amp" gives "amp.MAC" in the first library folder; without a title the name is
// "Macro.MAC". Nothing is checked here, so the file may already exist.
std::string ProposeMacroFileName(const CCirDoc& source) {
  std::string title = GetFileTitle(source.pathName);
  if (title.empty()) title = "Macro";
  return FirstLibraryFolder() + title + ".MAC";
}

bool CanMakeMacro(const CCirDoc& source) {
  const CCirThread& c = source.circuit;
  // A left edge of -1 stands for no selected area.
  if (source.selectionRect.left == -1 || c.sectionCount <= 0) return false;
  const int section = c.GetCurrentSection(), page = c.GetCurrentPageIndex();
  if (c.GetCurrentPageTypeOfView(c.GetCurrentPane()) != kPageSchematic) return false;
  for (CNode* n = c.items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    if (OnPage(item->place, section, page) && (item->style.flags & kStyleSelected)) return true;
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    if (OnPage(text->place, section, page) && (text->style.flags & kStyleSelected)) return true;
  }
  return false;
}

// Returns 0 or kErrAlreadyReported, so the caller has nothing more to report. The questions to the
// user all come before the first item is moved; an answer other than yes ends the run through Fail
// like an error.
int MakeMacroFromSelection(CCirDoc& source, std::string fileName, MakeMacroHost& host, MakeMacroResult* result) {
  if (!CanMakeMacro(source)) return kErrAlreadyReported;
  MacroRun run{source, host};
  CCirThread& s = source.circuit;
  run.section = s.GetCurrentSection();
  run.page = s.GetCurrentPageIndex();
  const DocRect& r = source.selectionRect;
  // The area may have been dragged in any direction, so the corners are sorted before rounding.
  // All sides are then multiples of 8, which makes the division for gridBox exact.
  run.box = Rect{RoundToMacroGrid(std::min(r.left, r.right)), RoundToMacroGrid(std::min(r.top, r.bottom)),
                 RoundToMacroGrid(std::max(r.left, r.right)), RoundToMacroGrid(std::max(r.top, r.bottom))};
  run.gridBox = Rect{run.box.left / 8, run.box.top / 8, run.box.right / 8, run.box.bottom / 8};

  // Pins and labels need their node numbers as they stand now.
  s.renumberFlag = 1;
  if (s.UpDateTheNodes(true, false, 1, run.section)) return kErrAlreadyReported;
  if (const int rc = source.SaveUndo(kMakeMacroLabel)) {
    if (rc == kErrOutOfMemory) ReportMessage(nullptr, 0, "E", rc);
    return kErrAlreadyReported;
  }
  // From here on every early return has to go through run.Fail, or the undo step and half-made
  // changes would remain.
  run.undoRecorded = true;

  // The file: a valid name whose folder exists, not the circuit's own.
  while (!fileName.empty() && fileName.back() == ' ') fileName.pop_back();
  if (GetFileTitle(fileName).empty()) return run.Fail(kMsgMacroFileInvalid);
  AddMacExtension(fileName);
  if (GetFolder(fileName).empty()) fileName = FirstLibraryFolder() + fileName;
  if (GetFolder(fileName).empty() || !IsFolder(GetFolder(fileName))) return run.Fail(kMsgMacroFileInvalid);
  const std::string name = GetFileTitle(fileName);
  // Writing the macro over the circuit it is cut from would replace that circuit's file.
  if (SamePath(fileName, source.pathName)) return run.Fail(kMsgMacroIsOwnFile);

  // Macro.cmp is the user's: it stands in the first library folder of the
  // path settings beside the macros (the program folder only when the
  // settings name none), never among the files the program came with.
  const std::string macroLibrary = FirstLibraryFolder() + kMacroLibraryName;
  // The libraries already loaded are searched first; Macro.cmp is brought in only when none of
  // them knows the name.
  ComponentDef* existing = FindComponentDef(name.c_str());
  if (!existing) {
    // Macro.cmp read from its file may hold the name already: that one is
    // replaced, never doubled.
    ComponentLibrary* library = GetComponentLibrary(FindOrLoadLibrary(macroLibrary.c_str()));
    if (!library) return run.Fail(kErrOutOfMemory);
    existing = library->FindDef(name.c_str(), nullptr, false, false);
  }
  if (existing) {
    // Refused without a question: the definition is about to be cleared and given new pins while
    // circuits still use it.
    if (IsDefinitionUsed(name.c_str())) {
      ReportMessage(nullptr, 0, "E", kMsgMacroDefInUse, name.c_str());
      return run.Fail(kErrAlreadyReported);
    }
    if (ReportMessage(nullptr, 0, "SE", kStyleYesNoQuestion, kMsgReplaceMacroDef, name.c_str()) != kAnswerYes)
      return run.Fail(kErrAlreadyReported);
  }
  const std::string extension = GetExtension(fileName);
  if (!str_equal_nocase(extension.c_str(), ".CIR") && !str_equal_nocase(extension.c_str(), ".MAC"))
    return run.Fail(kMsgMacroFileInvalid);

  // An open document counts as existing even when its file is not on disk. It is closed only after
  // the user has agreed to the replacement.
  const bool open = host.IsDocumentOpen(fileName);
  if (open || FileAccess(fileName.c_str(), 0) == 0) {
    if (ReportMessage(nullptr, 0, "SE", kStyleYesNoQuestion, kMsgReplaceMacroFile, fileName.c_str()) !=
        kAnswerYes)
      return run.Fail(kErrAlreadyReported);
    if (open) host.CloseDocument(fileName);
  }
  run.dst.reset(NewCircuitDocument());
  if (!run.dst) return run.Fail(kErrOutOfMemory);
  run.dst->pathName = fileName;
  run.D().SetFileNameIndex(fileName.c_str());
  run.dst->selectionRect = source.selectionRect;
  run.dst->shapeGroups = source.shapeGroups;
  run.dstSection = std::max(0, run.D().GetActiveSectionIndex());

  // The order matters: MakePinLabels compares the moved items with what is left in the source, and
  // NamePins has to see the finished set of labels. Its result fixes the number and order of the
  // pins for all later steps.
  if (const int rc = run.MoveSelection()) return run.Fail(rc);
  if (const int rc = run.MakePinLabels()) return run.Fail(rc);
  const std::vector<GridTextItem*> texts = run.NamePins();
  const int count = static_cast<int>(texts.size());

  if (existing) {
    // Has to come before CreateAutoMacroDef, which clears the existing definition; Fail could not
    // restore it afterwards.
    run.reusedSnapshot.CopyFrom(*existing);
    run.reusedSnapshot.group = existing->group;
    run.reused = existing;
  }
  int libraryIndex = -1;
  if (const int rc = CreateAutoMacroDef(existing, macroLibrary.c_str(), kMacroGroupName, name.c_str(), kRowMacro,
                                        count, &run.def, &libraryIndex))
    return run.Fail(rc);
  run.created = !existing;
  // Pins take the label names, 'd' for digital and 'a' for the rest; a text without an entry in
  // `digital` counts as 'a'.
  for (int i = 0; i < count; ++i)
    run.def->SetPin(i, i < static_cast<int>(run.digital.size()) && run.digital[i] ? 'd' : 'a',
                    TextOf(texts[i]).c_str(), nullptr);

  if (const int rc = run.PlaceComponent(texts, fileName, result)) return run.Fail(rc);
  if (const int rc = run.MoveTexts()) return run.Fail(rc);
  if (const int rc = run.CopyDefinitions()) return run.Fail(rc);

  // Only after PlaceComponent, which works out the pin positions from the labels and the original
  // box; shifting the drawing earlier would move every pin.
  ShiftIntoView(*run.dst, run.dstSection, 0, false);
  if (const int rc = run.AddTitle(name)) return run.Fail(rc);
  // The macro document has no window: it is numbered as a batch run does.
  run.D().numbering.batchMode |= 1;
  run.D().renumberFlag = 1;
  run.D().UpDateTheNodes(true, false, 1, -1);
  for (CNode* n = run.D().gridTexts.head; n; n = n->next)
    static_cast<GridTextItem*>(n)->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);

  // Written: the macro circuit first, then the library that names it.
  if (SaveCircuitFileCurrent(run.dst.get(), fileName.c_str(), 0)) return run.Fail(kErrAlreadyReported);
  ComponentLibrary* library = FindLibraryOfComponent(run.def);
  if (library) {
    // Marked as changed before saving and cleared only on success, so a failed save leaves the
    // library marked.
    library->header.changed = 1;
    if (const int rc = ComponentLibraryFiles().Save(*library, kComponentLibraryTextVersion)) {
      ReportMessage(nullptr, 0, "E", rc, library->header.fileName.c_str());
      return run.Fail(kErrAlreadyReported);
    }
    library->header.changed = 0;
    library->RebuildIndex();
  }
  run.dst.reset();
  source.ClearSelectionArea();
  source.DocumentChanged();
  // The source is numbered again because the macro component now stands where the moved parts
  // were.
  s.renumberFlag = 1;
  s.UpDateTheNodes(true, false, 1, run.section);
  if (result) {
    result->path = fileName;
    result->definition = run.def;
  }
  return 0;
}

}  // namespace orvx
