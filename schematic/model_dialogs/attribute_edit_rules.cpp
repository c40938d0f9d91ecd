// The attribute dialog's pure rules: value forms of model and choice
// attributes, the go-to rule that picks the next part of a type, and the
// layout arithmetic of the parameter grid and the dialog's place.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "catalog/component_type.h"
#include "circuit/cir_thread.h"
#include "circuit/edit_mark.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "schematic/model_dialogs/attribute_edit_helpers.h"
#include "schematic/model_dialogs/attribute_edit_session.h"

namespace orvx {

using namespace attribute_edit;

namespace {

// A word of the list equal to the text ignoring case keeps the text as typed.
bool OneOf(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (str_equal_nocase(text, w)) return true;
  return false;
}

}  // namespace

bool IsModelAttribute(AttributeId identity) {
  return identity == kAttrIdModel || identity == kAttrIdTimingModel || identity == kAttrIdIoModel;
}

// Model names of 50 or more characters are cut to 49. A gate becomes one capital letter: "b2"
// gives "B" and "7" gives "A", while an empty gate stays empty.
std::string NormalizeAttrValue(AttributeId identity, std::string text) {
  if (IsModelAttribute(identity)) {
    if (text.size() >= 50) text.resize(49);
  } else if (identity == kAttrIdGate && !text.empty()) {
    // The cast to unsigned char matters because toupper is undefined for negative char values.
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    text = std::string(1, first >= 'A' && first <= 'Z' ? first : 'A');
  }
  return text;
}

// A limit of 0 means no limit. The cut comes before the spaces are removed, so they use up room:
// with limit 4, "ab cd" is cut to "ab c" and can keep only three characters.
std::string CleanTypedModelName(std::string_view text, int modelType, std::size_t limit) {
  if (limit > 0 && text.size() > limit) text = text.substr(0, limit);
  std::string out = CleanModelName(modelType, text, ' ');
  out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
  return out;
}

// True means the attribute takes a fixed set of words on this component type, not that the text
// was changed. False leaves the text untouched, as free text.
bool CorrectValueChoice(AttributeId identity, int componentType, std::string* text) {
  const auto pick = [&](std::initializer_list<const char*> words, const char* otherwise) {
    if (!OneOf(*text, words)) *text = otherwise;
    return true;
  };
  if (identity == kAttrIdState) {
    if (componentType == kTypeDigitalSwitch) return pick({"1", "0"}, "1");
    if (componentType == kTypeSpstSwitch || componentType == kTypeDpstSwitch)
      return pick({"Open", "Closed"}, "Open");
    if (componentType == kTypeSpdtSwitch) return pick({"Up", "Down"}, "Up");
  }
  if (identity == kAttrIdOnState && componentType == kTypeSevenSegment) return pick({"High", "Low"}, "High");
  if (identity == kAttrIdBidirectional && componentType == kTypeRelay) return pick({"Yes", "No"}, "No");
  if (componentType == kTypeAnimatedMeter) {
    if (identity == kAttrIdAmpsOrVolts) return pick({"Volts", "Amps"}, "Volts");
    if (identity == kAttrIdAnalogOrDigital) return pick({"Analog", "Digital"}, "Analog");
    if (identity == kAttrIdAutoscale) return pick({"On", "Off"}, "On");
    if (identity == kAttrIdScale) {
      // The one-letter prefixes are told apart by case (m milli, M not a
      // scale at all); the words ignore it.
      static const char* const letters[] = {"T", "G", "K", "m", "u", "n", "p", "f"};
      // The exact comparison of letters turns "M" and "k" into "None", while "meg" passes and
      // keeps its spelling.
      bool ok = str_equal_nocase(*text, "None") || str_equal_nocase(*text, "Meg");
      for (const char* l : letters) ok = ok || *text == l;
      if (!ok) *text = "None";
      return true;
    }
  }
  if (identity == kAttrIdDerivative && (componentType == kTypeNfi || componentType == kTypeNfv))
    return pick({"Numeric", "Algebraic", "Default", "Zero"}, "Default");
  return false;
}

// ---- the go-to rule

// ---- the go-to rule

namespace {

// Tells whether the go-to rule may stop at an item: a component of the type that has a definition
// and is not already being edited.
bool IsCandidate(const CCirThread& circuit, const DrawingItem* item, int type) {
  if (item->kind != kItemComponent || !static_cast<const ComponentItem*>(item)->definition) return false;
  if (IsBeingEdited(item)) return false;
  if (TypeOf(item) != type || item->place.macroInstance != 1) return false;
  if (circuit.sectionCount == 1) {
    // The section number is checked against the count before it indexes the sections array.
    const int s = item->place.section;
    if (s < 0 || s >= circuit.sectionCount || circuit.sections[s].Enable == 0) return false;
  }
  return true;
}

}  // namespace

// Never returns null for a non-null current: when no other part qualifies, current itself comes
// back. If several flags are set, a type step wins over a step within the type, and next wins over
// previous.
ComponentItem* PickGoToItem(const CCirThread& circuit, ComponentItem* current, int goTo) {
  if (!current) return nullptr;
  const int own = TypeOf(current);
  if (goTo & (kGoToNextType | kGoToPrevType)) {
    const int step = (goTo & kGoToNextType) ? 1 : -1;
    int t = own;
    // The count bounds the walk even when the own type is -1, which the wrapped numbers never
    // reach.
    for (int guard = 0; guard < kComponentTypeCount; ++guard) {
      t += step;
      // The walk wraps around and leaves out type 0: down from 1 comes the last type, up from the
      // last type comes 1.
      if (t <= 0) t = kComponentTypeCount - 1;
      if (t >= kComponentTypeCount) t = 1;
      // Short, jumper and tie only join nodes; ground is still worth a look.
      if (t != kRowGround && t != own && ComponentTypeRow(t).pinScheme == kPinsConnector) continue;
      for (CNode* n = circuit.items.head; n; n = n->next)
        if (IsCandidate(circuit, static_cast<DrawingItem*>(n), t)) return static_cast<ComponentItem*>(n);
      // The own type is tested after its search, so once all other types have failed, another part
      // of the same type can still be chosen.
      if (t == own) break;
    }
    return current;
  }
  if (goTo & kGoToNextSame) {
    // Remembers the first match ahead of current. It is used only if nothing follows current,
    // which makes the search wrap around in a single pass.
    ComponentItem* first = nullptr;
    bool after = false;
    for (CNode* n = circuit.items.head; n; n = n->next) {
      if (n == current) {
        after = true;
        continue;
      }
      if (!IsCandidate(circuit, static_cast<DrawingItem*>(n), own)) continue;
      if (after) return static_cast<ComponentItem*>(n);
      if (!first) first = static_cast<ComponentItem*>(n);
    }
    return first ? first : current;
  }
  if (goTo & kGoToPrevSame) {
    // The mirror image of the search above, walking from the tail; last is the match nearest the
    // list's end.
    ComponentItem* last = nullptr;
    bool before = false;
    for (CNode* n = circuit.items.tail; n; n = n->prev) {
      if (n == current) {
        before = true;
        continue;
      }
      if (!IsCandidate(circuit, static_cast<DrawingItem*>(n), own)) continue;
      if (before) return static_cast<ComponentItem*>(n);
      if (!last) last = static_cast<ComponentItem*>(n);
    }
    return last ? last : current;
  }
  return current;
}

// ---- layout arithmetic

int GridRowsNeeded(int parameterCount, int ioParameterCount) {
  // Rounds up to whole rows of three fields: 7 parameters give (7 + 2) / 3 = 3 rows. A negative
  // ioParameterCount is left out of the maximum.
  int rows = (std::max(0, parameterCount) + 2) / 3;
  if (ioParameterCount >= 0) rows = std::max(rows, (ioParameterCount + 2) / 3);
  return rows;
}

// Tests the first field of each row of three and stops at the first row reaching more than 3 below
// lowestBottom. If that is field 30, fields 0 to 29 are in use. At least one row stays, and 60
// means that all rows fit.
int GridFieldsInUse(const std::function<int(int)>& valueBottom, int lowestBottom) {
  for (int i = 0; i <= 57; i += 3)
    if (valueBottom(i) > lowestBottom + 3) return std::max(i, 3);
  return 60;
}

// Shares the width left of the scroll bar among three name and value pairs. With baseUnit 8,
// nameWidth 60 and scrollBarLeft 400, the gaps are 12 and 6, valueWidth is (396 - 226) / 3 cut to
// 56, stride 130 and valueOffset 78.
GridColumns ComputeGridColumns(int baseUnit, int nameWidth, int scrollBarLeft) {
  GridColumns c;
  const double u = baseUnit;
  c.nameLeftGap = 1.5 * u;
  c.gap = 0.75 * u;
  c.valueWidth = static_cast<int>(
      std::trunc((scrollBarLeft - 0.5 * u - (3.0 * nameWidth + c.nameLeftGap + 3 * c.gap + 2 * u)) / 3));
  c.stride = nameWidth + c.gap + c.valueWidth + u;
  c.valueOffset = nameWidth + c.nameLeftGap + c.gap;
  return c;
}

// The remainder by 3 is the column; with the numbers above, field 4 is in column 1, its name at
// 130 + 12 = 142 and its value at 208.
int GridColumns::NameLeft(int field) const {
  return static_cast<int>(std::trunc((field % 3) * stride + nameLeftGap));
}
int GridColumns::ValueLeft(int field) const {
  return static_cast<int>(std::trunc((field % 3) * stride + valueOffset));
}

// Puts the window's right edge on the main window's right edge, with the tops level.
PointXY FirstOpeningPosition(int mainRight, int mainTop, int width) { return {mainRight - width, mainTop}; }

BoxXY KeepInWorkArea(BoxXY w, BoxXY area) {
  const int areaBottom = area.top + area.height;
  if (w.top + w.height > areaBottom) w.top = areaBottom - 1 - w.height;
  // Comes last so that a window taller than the area keeps its top visible and runs over the
  // bottom instead. The horizontal place is never changed.
  if (w.top < area.top) w.top = area.top;
  return w;
}

// Finds the scroll position that centres the item in the wider strip of the pane beside the
// dialog; equal strips choose the right one. With a 1000 by 600 pane at 0, a dialog from 600 to
// 1000 and scale 1, item (500, 400) gives 500 - 300 = 200 and 400 - 300 = 100.
PointXY ScrollBesideDialog(BoxXY pane, BoxXY dialog, double scale, int itemX, int itemY) {
  const int paneRight = pane.left + pane.width, dialogRight = dialog.left + dialog.width;
  int left = pane.left, right = paneRight;
  double offset = 0;
  if (dialog.left - pane.left > paneRight - dialogRight) {
    // Clamping keeps the strip inside the pane when the dialog lies partly or wholly outside it.
    right = std::clamp(dialog.left, pane.left, paneRight);
  } else {
    left = std::clamp(dialogRight, pane.left, paneRight);
    // The right strip starts away from the pane's edge, so the scroll must shrink by that
    // distance, scaled to the item's units.
    offset = (left - pane.left) * scale;
  }
  const double half = scale / 2;
  const int x = static_cast<int>(std::trunc(itemX - (right - left) * half - offset));
  const int y = static_cast<int>(std::trunc(itemY - pane.height * half));
  // Near the drawing's origin the position stops at 0, so the item may end up off centre.
  return {std::max(0, x), std::max(0, y)};
}

}  // namespace orvx
