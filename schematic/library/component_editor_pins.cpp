#include "schematic/library/component_editor_pins.h"

#include <algorithm>
#include <cstdio>

#include "catalog/component_type.h"
#include "core/report/report_message.h"
#include "core/str/str.h"

namespace orvx {

namespace {

std::string Number(long long value) { return std::to_string(value); }

}  // namespace

bool DefinitionStoresPinNames(int type) {
  return IsDefinitionIndex(type) && ComponentTypeRow(type).pinScheme == kPinsStored;
}

int ComputePinCount(const ComponentDef& def, std::int32_t data1, std::int32_t data2) {
  ComponentDef probe;
  probe.type = def.type;
  probe.data1 = data1;
  probe.data2 = data2;
  probe.pins = def.pins;
  return probe.GetPinCount();
}

CountFields DescribeCountFields(ComponentDef& def) {
  CountFields f;
  if (!IsDefinitionIndex(def.type)) return f;
  const std::uint32_t flags = ComponentTypeRow(def.type).flags;
  const bool digital =
      def.type == kRowLogicExpression || def.type == kRowPinDelayDef || def.type == kRowConstraintDef;
  def.CountDigitalPinKinds();
  f.readOnly = digital;
  if (def.type == kRowNPort) {
    f.firstCaption = "Ports";
  } else if (def.type == kRowLogicExpression || def.type == kRowPinDelayDef) {
    f.firstCaption = "Pins";
  } else if (def.type == kRowConstraintDef) {
    f.firstCaption = "Pins";
  } else if (flags & kFlagData1Address) {
    f.firstCaption = "Address";
  } else if (flags & kFlagData1Inputs) {
    f.firstCaption = "Inputs";
  } else if (flags & kFlagData1Bits) {
    f.firstCaption = "Bits";
  }
  f.firstShown = f.captionShown = !f.firstCaption.empty();
  if (def.type == kRowSubckt) {
    // The caption labels the IBIS list there.
    f.captionShown = true;
    f.firstCaption = "Type";
  }
  if (def.type == kRowLogicExpression)
    f.firstText = "(" + Number(def.data1) + "," + Number(def.data2) + ")";
  else if (def.type == kRowPinDelayDef)
    f.firstText = "(" + Number(def.data1) + "," + Number(def.CountPinsOfKind('e')) + "," +
                  Number(def.CountPinsOfKind('r')) + ")";
  else if (def.type == kRowConstraintDef)
    f.firstText = "(" + Number(def.PinCount()) + ")";
  else
    f.firstText = Number(def.data1);
  if (!digital && (flags & (kFlagData2OutputsMemory | kFlagData2Outputs | kFlagData2Width))) {
    f.secondShown = true;
    f.secondCaption = (flags & (kFlagData2OutputsMemory | kFlagData2Outputs)) ? "Outputs" : "Width";
    f.secondText = Number(def.data2);
  }
  return f;
}

bool ApplyIbisPinSet(ComponentDef& def, int set) {
  static const std::vector<std::vector<const char*>> kNames = {
      {}, {"In"}, {"In", "Vcc", "Vee"}, {"In", "En", "Out"}, {"In", "En", "Out", "Vcc", "Vee"}};
  if (set <= 0 || set >= static_cast<int>(kNames.size())) {
    def.flags &= ~kMaskPinSetClass;
    return true;
  }
  def.flags |= kMaskPinSetClass;
  const std::vector<const char*>& names = kNames[static_cast<std::size_t>(set)];
  std::vector<bool> met(names.size(), false);
  std::vector<GridPoint> freed;
  std::vector<PinDef> kept;
  for (PinDef pin : def.pins) {
    pin.kind = 'a';
    bool stays = false;
    for (std::size_t n = 0; n < names.size() && !stays; ++n)
      if (!met[n] && str_equal_nocase(pin.name, names[n])) met[n] = stays = true;
    if (stays)
      kept.push_back(pin);
    else
      freed.push_back({pin.x, pin.y});
  }
  for (std::size_t n = 0; n < names.size(); ++n) {
    if (met[n]) continue;
    PinDef pin;
    pin.name = names[n];
    pin.kind = 'a';
    if (!freed.empty()) {
      pin.x = freed.back().x;
      pin.y = freed.back().y;
      freed.pop_back();
    } else if (!kept.empty()) {
      pin.x = kept.back().x;
      pin.y = kept.back().y + 1;
    }
    kept.push_back(pin);
  }
  def.pins = std::move(kept);
  if (def.type != kRowSubckt || def.ClassifyPinSet() == 0) {
    def.flags &= ~kMaskPinSetClass;
    return false;
  }
  return true;
}

char& DefaultNewPinKind() {
  static char kind = 0;
  return kind;
}

void AddPinAt(ComponentDef& def, char kind, const std::string& name, const std::string& second,
              std::int32_t x, std::int32_t y) {
  const int n = def.PinCount();
  if (def.SetPinCount(n + 1) != 0) return;
  const bool named = def.type == kRowMacro || def.type == kRowSubckt;
  def.SetPin(n, kind, name.c_str(), named && !second.empty() ? second.c_str() : nullptr);
  def.pins[static_cast<std::size_t>(n)].x = x;
  def.pins[static_cast<std::size_t>(n)].y = y;
  def.SortDigitalPins();
}

void AddDelayPairAt(ComponentDef& def, const std::string& input, const std::string& output, std::int32_t x,
                    std::int32_t y) {
  AddPinAt(def, 'o', output, "", x, y + 1);
  AddPinAt(def, 'i', input, "", x, y);
}

std::int32_t SegmentGrid(std::int32_t drawing) { return drawing >= 0 ? (drawing + 4) / 8 : drawing / 8; }

bool PointOnGridSegment(std::int32_t px, std::int32_t py, const PreviewSegment& s) {
  const std::int32_t x = SegmentGrid(px), y = SegmentGrid(py);
  const std::int32_t x1 = SegmentGrid(s.x1), x2 = SegmentGrid(s.x2);
  const std::int32_t y1 = SegmentGrid(s.y1), y2 = SegmentGrid(s.y2);
  const std::int32_t xmin = std::min(x1, x2), xmax = std::max(x1, x2);
  const std::int32_t ymin = std::min(y1, y2), ymax = std::max(y1, y2);
  const bool inY = ymin <= y && y <= ymax, inX = xmin <= x && x <= xmax;
  return (x == xmin && inY) || (y == ymin && inX) || (x == xmax && inY) || (y == ymax && inX);
}

void FindPinLeadEnds(std::vector<PreviewSegment>& segments) {
  for (PreviewSegment& line : segments) {
    if (line.mark != 0) continue;
    for (const PreviewSegment& outline : segments) {
      if (outline.mark != 1) continue;
      const bool first = PointOnGridSegment(line.x1, line.y1, outline);
      const bool second = PointOnGridSegment(line.x2, line.y2, outline);
      if (first == second) continue;
      line.mark = 2;
      if (first) {
        std::swap(line.x1, line.x2);
        std::swap(line.y1, line.y2);
      }
      break;
    }
  }
}

void PlacePinsFromShape(ComponentDef& def, std::vector<PreviewSegment>& segments) {
  // A definition like it already has its pins where the symbol wants them.
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& other : GetComponentLibrary(i)->definitions)
      if (other.get() != &def && other->type == def.type && other->PinCount() == def.PinCount() &&
          other->shape == def.shape && def.PinCount() > 0) {
        def.CopyPins(*other);
        return;
      }
  FindPinLeadEnds(segments);
  std::size_t next = 0;
  std::int32_t lowest = 0;
  bool any = false;
  for (const PreviewSegment& s : segments) {
    if (s.mark != 2 || next >= def.pins.size()) continue;
    PinDef& pin = def.pins[next++];
    pin.x = SegmentGrid(s.x1);
    pin.y = SegmentGrid(s.y1);
    lowest = any ? std::max(lowest, pin.y) : pin.y;
    any = true;
  }
  for (std::int32_t step = 2; next < def.pins.size(); ++next, step += 2) def.pins[next].y = lowest + step;
}

bool IsAutoMacroDef(const ComponentDef& def) {
  return def.shape && str_equal_nocase(def.shape->name, kAutoMacroShapeName);
}

void GiveDefaultBlock(ComponentDef& def) {
  if (def.autoRect.right == def.autoRect.left) def.autoRect.right = def.autoRect.left + 6;
  if (def.autoRect.bottom == def.autoRect.top) def.autoRect.bottom = def.autoRect.top + 6;
}

namespace {

struct HandleEdges {
  bool left, top, right, bottom;
};
constexpr HandleEdges kHandleEdges[8] = {{true, true, false, false},  {false, true, false, false},
                                         {false, true, true, false},  {false, false, true, false},
                                         {false, false, true, true},  {false, false, false, true},
                                         {true, false, false, true},  {true, false, false, false}};

}  // namespace

int HitBlockHandle(const Rect& r, std::int32_t x, std::int32_t y) {
  const std::int32_t l = r.left * 8, t = r.top * 8, rt = r.right * 8, b = r.bottom * 8;
  const std::int32_t mx = (l + rt) / 2, my = (t + b) / 2;
  const std::int32_t hx[8] = {l, mx, rt, rt, rt, mx, l, l};
  const std::int32_t hy[8] = {t, t, t, my, b, b, b, my};
  for (int h = 0; h < 8; ++h)
    if (hx[h] - 4 <= x && x < hx[h] + 4 && hy[h] - 4 <= y && y < hy[h] + 4) return h;
  return -1;
}

void DragBlockHandle(ComponentDef& def, const Rect& start, const std::vector<PinDef>& startPins, int handle,
                     std::int32_t x, std::int32_t y) {
  if (handle < 0 || handle > 7) return;
  const HandleEdges& e = kHandleEdges[handle];
  Rect r = start;
  if (e.left) r.left = x;
  if (e.right) r.right = x;
  if (e.top) r.top = y;
  if (e.bottom) r.bottom = y;
  // Pins follow the edge their lead ends on.
  const std::int32_t dl = r.left - start.left, dr = r.right - start.right;
  const std::int32_t dt = r.top - start.top, db = r.bottom - start.bottom;
  for (std::size_t i = 0; i < def.pins.size() && i < startPins.size(); ++i) {
    const PinDef& was = startPins[i];
    PinDef& pin = def.pins[i];
    pin.x = was.x;
    pin.y = was.y;
    if (was.x <= start.left)
      pin.x += dl;
    else if (was.x >= start.right)
      pin.x += dr;
    if (was.y <= start.top)
      pin.y += dt;
    else if (was.y >= start.bottom)
      pin.y += db;
  }
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  def.autoRect = r;
}

bool PinFacesBlock(const Rect& r, std::int32_t x, std::int32_t y) {
  const bool beside = (x < r.left || x > r.right) && r.top <= y && y <= r.bottom;
  const bool aboveOrBelow = (y < r.top || y > r.bottom) && r.left <= x && x <= r.right;
  return beside || aboveOrBelow;
}

}  // namespace orvx
