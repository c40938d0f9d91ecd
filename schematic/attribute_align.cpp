#include "schematic/attribute_align.h"

#include "circuit/attributes.h"
#include "circuit/file/circuit_file.h"
#include "core/str/str.h"

namespace orvx {
namespace {

constexpr std::uint16_t kVisibilityBits = 0x3000;
constexpr std::uint16_t kShowPinNames = 0x8000;

bool IsBusWire(const DrawingItem& item) {
  return item.kind == kItemWire && static_cast<const WireItem&>(item).extra > 0;
}

void CopyStyle(DrawingItem& to, const DrawingItem& from) {
  to.style.borderColour = from.style.borderColour;
  to.style.fillColour = from.style.fillColour;
  to.style.weight = from.style.weight;
  to.style.pattern = from.style.pattern;
  to.style.fillPattern = from.style.fillPattern;
}

int Width(const Rect& r) { return r.right - r.left; }
int Height(const Rect& r) { return r.bottom - r.top; }

AttributeNode* NthAttribute(DrawingItem& item, int index) {
  int i = 0;
  for (CNode* n = item.attributes.head; n; n = n->next, ++i)
    if (i == index) return static_cast<AttributeNode*>(n);
  return nullptr;
}

// The attributes of source given to target, as the options ask; true when
// anything was copied.
void CopyAttributes(DrawingItem& target, const DrawingItem& source, const AttributeAlignOptions& o) {
  const int s = source.rotation & 7, t = target.rotation & 7;
  int index = 0;
  for (CNode* n = source.attributes.head; n; n = n->next, ++index) {
    const auto* a = static_cast<const AttributeNode*>(n);
    AttributeNode* b = NthAttribute(target, index);
    if (!b) continue;  // a target never gets attributes it lacks
    if (o.colours) b->font = a->font;
    if (o.visibility) b->displayFlags = (b->displayFlags & ~kVisibilityBits) | (a->displayFlags & kVisibilityBits);
    if (o.positions) {
      if ((s ^ t) & 1) {
        // A quarter turn apart: only a fresh layout fits the target.
        if (o.turned) LayoutAttributeTexts(&target);
        continue;
      }
      std::int32_t x = a->offsetX, y = a->offsetY;
      if (s != t) {
        std::int32_t bx = 0, by = 0;
        RotateOffset(InverseRotation(s), &bx, &by, x, y);
        RotateOffset(t, &x, &y, bx, by);
        const int d = s ^ t;
        if (!((d & 4) && (d & ~4))) y -= Height(a->textRect);
        if (d != 4) x -= Width(a->textRect);
      }
      b->offsetX = x;
      b->offsetY = y;
    }
  }
  target.attributesDirty = 1;
}

}  // namespace

AttributeAlignOptions& AttributeAlignRemembered() {
  static AttributeAlignOptions options;
  return options;
}

int InverseRotation(int code) {
  static constexpr int kInverse[8] = {0, 3, 2, 1, 4, 5, 6, 7};
  return kInverse[code & 7];
}

void AlignmentNames(const DrawingItem& item, std::string* name, std::string* plural) {
  switch (item.kind) {
    case kItemComponent: {
      const auto& part = static_cast<const ComponentItem&>(item);
      const std::string definition = part.definition ? part.definition->name : std::string();
      *name = GetAttributeText(&item, kAttrIdPart);
      if (name->empty()) *name = definition;
      *plural = str_equal_nocase(definition.c_str(), "Battery") ? std::string("Batteries") : definition + "s";
      return;
    }
    case kItemWire:
      *name = IsBusWire(item) ? "Selected Bus Wire" : "Selected Wire";
      *plural = IsBusWire(item) ? "Bus Wires" : "Wires";
      return;
    case kItemBus:
      *name = "Selected Bus";
      *plural = "Buses";
      return;
    default: {
      const char* type = ObjectTypeName(static_cast<const GraphicObjectItem&>(item).objectType);
      const std::string t = type ? type : "Object";
      *name = "Selected " + t;
      *plural = t + "s";
      return;
    }
  }
}

std::string AlignmentDescription(const DrawingItem& item) {
  std::string name, plural;
  AlignmentNames(item, &name, &plural);
  return "Align All " + plural + " like " + name;
}

std::string AlignAttributesMenuText(const DrawingItem* selected) {
  if (!selected) return "Align &Attributes";
  return AlignmentDescription(*selected) + "...";
}

int AlignAttributes(CCirDoc& document, DrawingItem& source, const AttributeAlignOptions& o) {
  document.SaveUndo(kAlignAttributesUndo);
  int changed = 0;
  const bool sourceWire = source.kind == kItemWire;
  for (CNode* n = document.circuit.items.head; n; n = n->next) {
    auto& target = *static_cast<DrawingItem*>(n);
    if (&target == &source || target.place.macroInstance != 1) continue;
    if (source.kind == kItemComponent && target.kind == kItemComponent) {
      const auto& s = static_cast<const ComponentItem&>(source);
      auto& t = static_cast<ComponentItem&>(target);
      if (s.definition != t.definition) continue;
      CopyAttributes(target, source, o);
      if (o.colours) CopyStyle(target, source);
      if (o.display) {
        t.showPinMarkers = s.showPinMarkers;
        t.displayFlags = (t.displayFlags & ~kShowPinNames) | (s.displayFlags & kShowPinNames);
        t.showPackagePins = s.showPackagePins;
        t.showCurrent = s.showCurrent;
        t.showPower = s.showPower;
        t.showCondition = s.showCondition;
      }
      ++changed;
    } else if (source.kind == kItemBus && target.kind == kItemBus) {
      CopyAttributes(target, source, o);
      if (o.colours) CopyStyle(target, source);
      if (o.display) {
        target.showPinMarkers = source.showPinMarkers;
        target.displayFlags = (target.displayFlags & ~kShowPinNames) | (source.displayFlags & kShowPinNames);
      }
      ++changed;
    } else if (sourceWire && target.kind == kItemWire && IsBusWire(source) == IsBusWire(target)) {
      if (o.colours) CopyStyle(target, source), ++changed;
    } else if (source.kind == kItemGraphicObject && target.kind == kItemGraphicObject &&
               static_cast<const GraphicObjectItem&>(source).objectType ==
                   static_cast<const GraphicObjectItem&>(target).objectType) {
      if (o.colours) CopyStyle(target, source), ++changed;
    }
    target.boundsDirty = 1;
  }
  if (changed) document.DocumentChanged();
  return changed;
}

}  // namespace orvx
