// [Comp], [Attr] and [Wire]: components, the attributes of the item read or
// written last, and wires; with the position conventions every drawing-item
// section shares.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit/component_library.h"
#include "circuit/file/file_internal.h"
#include "circuit/file/old_circuit_format.h"
#include "core/files/file_codes.h"
#include "core/mem/mem.h"
#include "core/profile/palette.h"
#include "core/profile/value_encodings.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {
namespace circuit_file {

void SetFontMarkers(FontDesc* font) {
  font->colour = kFontColourMarker;
  font->height = 0;
  font->face = kFontFaceMarker;
  font->style = kFontStyleMarker;
}

void ResolveFontMarkers(FontDesc* font, const FontDesc& page) {
  if (font->colour == static_cast<ColorValue>(kFontColourMarker)) font->colour = page.colour;
  if (font->height == 0) font->height = page.height;
  if (font->face == kFontFaceMarker) font->face = page.face;
  if (font->style == kFontStyleMarker) font->style = page.style;
}

FontDesc PageAttributeFont(CCirThread& circuit, int section, int page) {
  if (CircuitPage* p = circuit.GetPage(section, page)) return p->display.attributeFont;
  return FactoryPageSettings().attributeFont;
}

FontDesc PageGridTextFont(CCirThread& circuit, int section, int page) {
  if (CircuitPage* p = circuit.GetPage(section, page)) return p->display.gridTextFont;
  return FactoryPageSettings().gridTextFont;
}

bool NextKey(CircuitFileContext& file, char** key, char** value) {
  if (!file.NextEntry()) return false;
  file.SplitCurrentLine(key, value);
  return true;
}

long ToLong(const char* text) { return text ? std::strtol(text, nullptr, 10) : 0; }

std::int32_t FileIndex(CircuitFileContext& file, const char* value) {
  const long v = ToLong(value);
  if (v < 0 || file.IsPaste()) return 0;
  return static_cast<std::int32_t>(std::min<long>(v, 0x7FFFFFFF));
}

}  // namespace circuit_file

using namespace circuit_file;

// ---------------------------------------------------------------- conventions

std::int32_t GridTruncated(std::int32_t v) { return v / 8; }

void ValidateItemPosition(CircuitFileContext& file, std::int32_t* x, std::int32_t* y) {
  if (file.Has(kOpenKeepPositions)) return;
  bool moved = false;
  if (*x < 1 || *x > kLargestCoordinate) *x = kRepairedCoordinate, moved = true;
  if (*y < 1 || *y > kLargestCoordinate) *y = kRepairedCoordinate, moved = true;
  if (moved) file.positionsMoved = true;
}

bool IsRotationOutOfRange(long rotation, std::uint32_t openFlags) {
  return static_cast<unsigned long>(rotation) >= 8 && !(openFlags & kOpenKeepPositions);
}

void ClampAttributeOffset(AttributeNode* attribute) {
  attribute->offsetX = std::clamp(attribute->offsetX, -1000, 1000);
  attribute->offsetY = std::clamp(attribute->offsetY, -1000, 1000);
}

void AddNotFoundText(CCirThread& circuit, ComponentItem* component, const char* name) {
  char text[50];
  std::snprintf(text, sizeof text, "Component '%.50s' Not Found", name ? name : "");
  const AttributeId textId = LookupAttributeIndex("TEXT");
  if (AttributeNode* node = circuit.SetAttribute(component, textId, text, false)) {
    SetFontMarkers(&node->font);
    node->displayFlags |= kAttrShowValue;
  }
}

// ---------------------------------------------------------------- [Comp]

int TakeFreeOffsetRecord(ComponentItem* part, int* slot) {
  *slot = -1;
  for (int i = 0; i < part->offsetRecordCount && *slot < 0; ++i)
    if (part->offsetRecords[i].values[0] == 0) *slot = i;
  // Records are made on first use; the layout of a part shows a few value
  // texts at most, so a file with more is not followed further.
  if (*slot < 0 && part->offsetRecordCount < kMaxConditionOffsets) {
    const auto count = static_cast<std::uint64_t>(part->offsetRecordCount);
    if (!CRealloc(&part->offsetRecords, (count + 1) * sizeof(ComponentOffsetRecord),
                  count * sizeof(ComponentOffsetRecord)))
      return kErrOutOfMemory;
    part->offsetRecords[count] = ComponentOffsetRecord{};
    *slot = part->offsetRecordCount++;
  }
  return 0;
}

int ReadWriteConditionOffsets(CircuitFileContext& file) {
  CCirThread* circuit = file.circuit;
  if (!circuit) return 0;
  if (file.Writing()) {
    // Files of 9.0 and later keep the offsets with their components.
    if (file.version >= FileVersion(9, 0)) return 0;
    bool header = false;
    for (CNode* n = circuit->items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent) continue;
      auto* part = static_cast<ComponentItem*>(item);
      for (int i = 0; i < part->offsetRecordCount; ++i) {
        const std::int32_t* v = part->offsetRecords[i].values;
        if (!v[0] || (!v[3] && !v[4])) continue;
        if (!header) {
          file.Printf("\n[%s]\n", "Condition Offsets");
          header = true;
        }
        char line[200];
        std::snprintf(line, sizeof line, "%s,%d,%d,%d,%d,%d", GetAttributeText(item, kAttrIdPart), v[0], v[1],
                      v[2], v[3], v[4]);
        file.WriteValue("Offset", line);
      }
    }
    return file.status;
  }
  while (file.NextEntry()) {
    char* key = nullptr;
    char* value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || std::strcmp(key, "OFFSET") != 0 || !value) continue;
    const char* comma = std::strchr(value, ',');
    const std::string name(value, comma ? static_cast<std::size_t>(comma - value) : std::strlen(value));
    ComponentItem* part = nullptr;
    for (CNode* n = circuit->items.head; n && !part; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && str_equal_nocase(GetAttributeText(item, kAttrIdPart), name.c_str()))
        part = static_cast<ComponentItem*>(item);
    }
    if (!part) continue;
    // Fields missing at the line's end read as 0; a part whose slots are
    // all taken keeps what it has.
    std::int64_t v[5] = {0, 0, 0, 0, 0};
    if (comma) ReadIntegers(comma + 1, v, 5);
    int slot = -1;
    if (TakeFreeOffsetRecord(part, &slot)) return kErrOutOfMemory;
    if (slot < 0) continue;
    for (int k = 0; k < 5; ++k) part->offsetRecords[slot].values[k] = static_cast<std::int32_t>(v[k]);
  }
  return file.status == kEndOfData ? 0 : file.status;
}

namespace {

// A definition of the automatic-macro kind carries a pin block.
bool IsAutoMacroDef(const ComponentDef* def) { return def && def->type == 154; }

void WriteComp(CircuitFileContext& file, ComponentItem* part) {
  file.WriteSectionHeader("Comp");
  file.WriteValue("Name", part->definition ? part->definition->name.c_str() : "");
  if (part->displayFlags & 0x8000) file.WriteValue("Style", "ShowPinText");
  if (AtLeast(file, 7)) {
    if (part->showPinMarkers) file.WriteBool("ShowPinMarkers", true);
    if (!part->showCurrent) file.WriteBool("ShowCurrent", false);
    if (!part->showPower) file.WriteBool("ShowPower", false);
    if (!part->showCondition) file.WriteBool("ShowCondition", false);
  }
  if (AtLeast(file, 8) && part->style.borderColour != ColorDefault)
    file.WriteColor("Color", part->style.borderColour);
  if (AtLeast(file, 10) && part->style.fillColour != ColorDefault)
    file.WriteColor("FColor", part->style.fillColour);
  if (AtLeast(file, 9) && part->style.disabled) file.WriteBool("Enable", false);
  if (part->showPackagePins) file.WriteBool("ShowPackagePins", true);
  file.WritePoint("Grid", "Px", part->x, part->y, AtLeast(file, 11));
  if (part->rotation) file.WriteInt("Rot", part->rotation);
  if (AtLeast(file, 9) && part->place.section) file.WriteInt("Section", part->place.section);
  if (part->place.page) file.WriteInt("Page", part->place.page);
  if (AtLeast(file, 6) && part->autoMacroPins && IsAutoMacroDef(part->definition)) {
    const AutoMacroPinBlock* block = part->autoMacroPins;
    const Rect& r = block->frame;
    if (AtLeast(file, 11))
      file.Printf("AutoMacroRectPx=%d,%d,%d,%d\n", r.left, r.top, r.right, r.bottom);
    else
      file.Printf("AutoMacroRect=%d,%d,%d,%d\n", GridSteps(r.left), GridSteps(r.top), GridSteps(r.right),
                  GridSteps(r.bottom));
    file.WriteInt("AutoMacroPinCnt", block->pinCount);
    for (int i = 0; i < block->pinCount; ++i) {
      const AutoMacroPin& pin = block->pins[i];
      file.Printf("AutoMacroPin=\"%s\",%d,%d,%d,%d\n", pin.name ? pin.name : "", pin.x1, pin.y1, pin.x2,
                  pin.y2);
    }
  }
  if (AtLeast(file, 9))
    for (int i = 0; i < part->offsetRecordCount; ++i) {
      const std::int32_t* v = part->offsetRecords[i].values;
      if (v[0] && (v[3] || v[4])) file.Printf("COff=%d,%d,%d,%d,%d\n", v[0], v[1], v[2], v[3], v[4]);
    }
  WriteItemAttributes(file);
}

// The pin block of an automatic-macro component, made on the first pin line.
struct PendingPins {
  Rect rect{};
  long count = 0;
};

int MakePinBlock(ComponentItem* part, const PendingPins& pending) {
  const int pins = static_cast<int>(std::max<long>(pending.count, part->definition->PinCount()));
  auto* block = static_cast<AutoMacroPinBlock*>(MyMalloc(sizeof(AutoMacroPinBlock)));
  if (!block) return kErrOutOfMemory;
  std::memset(block, 0, sizeof *block);
  block->pins = static_cast<AutoMacroPin*>(MyMalloc(sizeof(AutoMacroPin) * static_cast<std::size_t>(pins)));
  if (!block->pins) {
    mem_detail::FreeBlock(block);
    return kErrOutOfMemory;
  }
  std::memset(block->pins, 0, sizeof(AutoMacroPin) * static_cast<std::size_t>(pins));
  block->pinCount = pins;
  block->frame = pending.rect;
  part->autoMacroPins = block;
  return 0;
}

int ReadComp(CircuitFileContext& file) {
  if (file.Has(kOpenSkipDefinitions)) return file.SkipSection();
  CCirThread& cir = *file.circuit;
  ComponentItem* part = cir.NewComponent();
  if (!part) return kErrOutOfMemory;
  part->place.section = 0;
  part->place.page = 0;
  file.currentObject = nullptr;
  PendingPins pending;
  bool named = false;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "NAME")) {
      named = true;
      // A definition the file brought under a name taken by another part
      // was imported renamed: its parts follow the rename.
      const std::string current = CurrentComponentName(file, value);
      const ComponentDef* def = FindRenamedComponent(file, current.c_str());
      if (!def) def = FindComponentDef(current.c_str());
      if (!def) {
        def = PlaceholderComponentDef(value);
        auto& missing = file.missingComponents;
        if (std::find(missing.begin(), missing.end(), value) == missing.end()) missing.emplace_back(value);
        part->definition = def;
        AddNotFoundText(cir, part, value);
        continue;
      }
      part->definition = def;
      if (!file.Has(kOpenNoObjects)) {
        // The definition's attributes first; the [Attr] sections then set
        // their values. Fonts not given by the file come from the page.
        cir.AddDefaultAttributes(part, "", "", "", "", "", nullptr, Before(file, 8) ? 2 : 1, false);
        for (CNode* n = part->attributes.head; n; n = n->next)
          SetFontMarkers(&static_cast<AttributeNode*>(n)->font);
      }
    } else if (!std::strcmp(key, "STYLE")) {
      std::uint16_t style = part->displayFlags;
      std::uint8_t weight = part->style.weight, pattern = part->style.pattern;
      ParseStyleWords(value, &style, &weight, &pattern);
      part->displayFlags = style;
      if (Before(file, 7)) part->showPinMarkers = (style & 0x8000) ? 1 : 0;
    } else if (!std::strcmp(key, "SHOWCURRENT")) {
      part->showCurrent = IsTrue(value);
    } else if (!std::strcmp(key, "SHOWPOWER")) {
      part->showPower = IsTrue(value);
    } else if (!std::strcmp(key, "SHOWCONDITION")) {
      part->showCondition = IsTrue(value);
    } else if (!std::strcmp(key, "SHOWPACKAGEPINS")) {
      part->showPackagePins = IsTrue(value);
    } else if (!std::strcmp(key, "SHOWPINMARKERS")) {
      part->showPinMarkers = IsTrue(value);
    } else if (!std::strcmp(key, "COLOR")) {
      part->style.borderColour = DecodeColor(value);
      if (Before(file, 10)) part->style.fillColour = part->style.borderColour;
    } else if (!std::strcmp(key, "FCOLOR")) {
      part->style.fillColour = DecodeColor(value);
    } else if (!std::strcmp(key, "ENABLE")) {
      part->style.disabled = IsTrue(value) ? 0 : 1;
    } else if (!std::strcmp(key, "GRID") || !std::strcmp(key, "PX")) {
      std::int64_t v[2] = {0, 0};
      ReadIntegers(value, v, 2);
      const long scale = key[0] == 'G' ? 8 : 1;
      part->x = ScaledToInt32(v[0], scale);
      part->y = ScaledToInt32(v[1], scale);
      if (!file.IsPaste()) ValidateItemPosition(file, &part->x, &part->y);
    } else if (!std::strcmp(key, "ROT")) {
      const long rot = ToLong(value);
      part->rotation = IsRotationOutOfRange(rot, file.OpenFlags()) ? 0 : static_cast<std::int16_t>(rot);
    } else if (!std::strcmp(key, "SECTION")) {
      part->place.section = FileIndex(file, value);
    } else if (!std::strcmp(key, "PAGE")) {
      part->place.page = FileIndex(file, value);
    } else if (!std::strcmp(key, "AUTOMACRORECT") || !std::strcmp(key, "AUTOMACRORECTPX")) {
      std::int64_t v[4] = {0, 0, 0, 0};
      ReadIntegers(value, v, 4);
      const long scale = std::strcmp(key, "AUTOMACRORECT") == 0 ? 8 : 1;
      pending.rect = {ScaledToInt32(v[0], scale), ScaledToInt32(v[1], scale),
                      ScaledToInt32(v[2], scale), ScaledToInt32(v[3], scale)};
    } else if (!std::strcmp(key, "AUTOMACROPINCNT")) {
      pending.count = ToLong(value);
      if (pending.count < 0 || pending.count > kMaxAutoMacroPins) return kErrNotCircuitFile;
    } else if (!std::strcmp(key, "AUTOMACROPIN")) {
      if (!part->autoMacroPins && IsAutoMacroDef(part->definition) && pending.count > 0)
        if (int rc = MakePinBlock(part, pending)) return rc;
      AutoMacroPinBlock* block = part->autoMacroPins;
      if (!block) continue;
      char name[256];
      char* rest = value;
      ParseQuotedToken(name, sizeof name, rest, false);
      const char* comma = std::strchr(value + (value[0] == '"' ? std::strcspn(value + 1, "\"") + 1 : 0), ',');
      const int pin = [&] {
        for (int i = 0; i < part->definition->PinCount(); ++i)
          if (EqualNoCase(part->definition->GetPinName(i).c_str(), name)) return i;
        return -1;
      }();
      if (pin < 0 || pin >= block->pinCount || !comma) continue;
      std::int64_t v[4] = {0, 0, 0, 0};
      ReadIntegers(comma + 1, v, 4);
      AutoMacroPin& p = block->pins[pin];
      if (!p.name) p.name = str_dup(name);
      p.x1 = static_cast<std::int32_t>(v[0]), p.y1 = static_cast<std::int32_t>(v[1]);
      p.x2 = static_cast<std::int32_t>(v[2]), p.y2 = static_cast<std::int32_t>(v[3]);
    } else if (!std::strcmp(key, "COFF")) {
      std::int64_t v[5] = {0, 0, 0, 0, 0};
      ReadIntegers(value, v, 5);
      int slot = -1;
      if (TakeFreeOffsetRecord(part, &slot)) return kErrOutOfMemory;
      if (slot >= 0)
        for (int k = 0; k < 5; ++k) part->offsetRecords[slot].values[k] = static_cast<std::int32_t>(v[k]);
    }
  }
  if (!named || !part->definition) {
    cir.DeleteItem(part);
    return file.status;
  }
  file.currentObject = part;
  return file.status;
}

}  // namespace

int ReadWriteCompSection(CircuitFileContext& file) {
  if (!file.Writing()) return ReadComp(file);
  auto* part = static_cast<ComponentItem*>(file.currentObject);
  if (part) WriteComp(file, part);
  return file.status;
}

// ---------------------------------------------------------------- [Attr]

namespace {

std::string WithoutBreaks(const char* text) {
  std::string s(text ? text : "");
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

void WriteAttr(CircuitFileContext& file, DrawingItem* item, AttributeNode* node, AttributeId identity) {
  static const AttributeId kColorRef = LookupAttributeIndex("COLOR_REF");
  static const AttributeId kInputExpr = LookupAttributeIndex("INPUT EXPR");
  std::string name = GetAttributeName(identity) ? GetAttributeName(identity) : "";
  if (identity >= 256)
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ',' || c == '='; }),
               name.end());
  const char* value = node->value ? node->value : "";
  std::string converted;
  // Older files know the colour of a part only as a palette number.
  if (identity == kColorRef && (Before(file, 9) || !*value)) {
    name = "COLOR_INDEX";
    converted =
        std::to_string(NearestPaletteIndex(static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10))));
    value = converted.c_str();
  }
  if (identity == kInputExpr && file.version == FileVersion(5, 20)) name = "EXPR";
  file.WriteSectionHeader("Attr");
  if (Before(file, 10)) {
    std::string v = Before(file, 8) ? WithoutBreaks(value) : std::string(value);
    char head[64];
    std::snprintf(head, sizeof head, "%d,%d,", node->offsetX, node->offsetY);
    file.WriteValue("ONV", (head + name + "," + v).c_str());
  } else {
    file.Printf("ON=%d,%d,%s\n", node->offsetX, node->offsetY, name.c_str());
    if (*value) {
      std::string line;
      for (const char* p = value;; ++p) {
        if (*p == 0 || *p == '\r' || *p == '\n') {
          file.Printf("V=%s\n", line.c_str());
          line.clear();
          if (*p == 0) break;
          if (*p == '\r' && p[1] == '\n') ++p;
          if (p[1] == 0) break;
          continue;
        }
        line += *p;
      }
    }
  }
  if (node->displayFlags) file.WriteInt("Style", node->displayFlags);
  if (file.IsPaste()) {
    file.WriteFontDiff(node->font, nullptr);
  } else {
    const FontDesc page = PageAttributeFont(*file.circuit, item->place.section, item->place.page);
    file.WriteFontDiff(node->font, &page);
  }
}

bool AttributeWanted(CircuitFileContext& file, DrawingItem* item, AttributeNode* node,
                     AttributeId* identity) {
  static const AttributeId kOptional = LookupAttributeIndex("OPTIONAL:");
  static const AttributeId kGate = LookupAttributeIndex("GATE");
  static const AttributeId kCompName = LookupAttributeIndex("COMPNAME");
  static const AttributeId kPackage = LookupAttributeIndex("PACKAGE");
  if (node->displayFlags & kAttrTransient) return false;
  AttributeId id = node->identity;
  if (id == 0) return false;
  // The slider's own values are never saved.
  const char* attributeName = GetAttributeName(id);
  for (const char* slider : {"SLIDER_ORG", "SLIDERVALUEFORMAT", " SLIDERORGFORMAT", "SLIDERORGFORMAT"})
    if (attributeName && str_equal_nocase(attributeName, slider)) return false;
  const bool isPackage = id < 256 && id == kPackage;
  if (Before(file, 9) && (id == kAttrIdResistance || id == kAttrIdInductance || id == kAttrIdCapacitance))
    id = kAttrIdValue;
  if (id < 256) {
    if (id == kOptional && Before(file, 10)) return false;
    if ((id == kGate || id == kCompName) && file.version == FileVersion(5, 20)) return false;
    if (isPackage && Before(file, 5, 21)) return false;
    if (id == kAttrIdShapeGroup) {
      const char* v = node->value ? node->value : "";
      if (Before(file, 9) || !*v || str_equal_nocase(v, "Default")) return false;
    }
  }
  static const AttributeId kSampleExpr = LookupAttributeIndex("SAMPLE EXPR");
  if (id == kSampleExpr && file.version == FileVersion(5, 20)) return false;
  if (item->kind == kItemGraphicObject) {
    auto* object = static_cast<GraphicObjectItem*>(item);
    const char* name = GetAttributeName(id);
    if (object->objectType == 19 && name && name[0] && name[1] == ' ') return false;
    if (object->objectType == 10 && AtLeast(file, 11) && id == kAttrIdFile) return false;
  }
  *identity = id;
  const bool hasValue = node->value && node->value[0];
  bool fontDiffers = false;
  if (!file.IsPaste()) {
    const FontDesc page = PageAttributeFont(*file.circuit, item->place.section, item->place.page);
    fontDiffers = page.DiffersWithColour(node->font);
  }
  return hasValue || node->displayFlags != 0 || fontDiffers || id >= 256 || isPackage;
}

}  // namespace

namespace circuit_file {

void WriteItemAttributes(CircuitFileContext& file) {
  auto* item = static_cast<DrawingItem*>(file.currentObject);
  if (!item) return;
  if (item->kind == kItemGraphicObject) {
    auto* object = static_cast<GraphicObjectItem*>(item);
    if (object->objectType == 10 && Before(file, 11) && object->picture) {
      file.WriteSectionHeader("Attr");
      if (AtLeast(file, 10)) {
        file.Printf("ON=0,0,FILE\n");
        file.WriteValue("V", object->picture->sourceName.c_str());
      } else {
        file.Printf("ONV=0,0,FILE,%s\n", object->picture->sourceName.c_str());
      }
    }
  }
  for (CNode* n = item->attributes.head; n; n = n->next) {
    auto* node = static_cast<AttributeNode*>(n);
    AttributeId id = 0;
    if (AttributeWanted(file, item, node, &id)) WriteAttr(file, item, node, id);
  }
}

}  // namespace circuit_file

namespace {

// Files before 9.0 name the value of resistors, inductors and capacitors VALUE.
AttributeId MapValueAttributeName(DrawingItem* item, AttributeId id) {
  if (id != kAttrIdValue || item->kind != kItemComponent) return id;
  const ComponentDef* def = static_cast<ComponentItem*>(item)->definition;
  if (!def) return id;
  switch (def->type) {
    case 2:
      return kAttrIdResistance;
    case 3:
      return kAttrIdInductance;
    case 4:
      return kAttrIdCapacitance;
    default:
      return id;
  }
}

void FinishAttribute(CircuitFileContext& file, DrawingItem* item, AttributeNode* node, std::string& text,
                     bool gathered) {
  if (!node) return;
  if (gathered && !text.empty()) SetValue(node, text.c_str());
  text.clear();
  if (node->identity == 0) {
    item->attributes.RemoveAndFree(node);
    return;
  }
  if (!node->value) SetValue(node, "");
  ClampAttributeOffset(node);
  // Pictures of files up to 11.0 name their file in a FILE attribute.
  if (item->kind == kItemGraphicObject && node->identity == kAttrIdFile &&
      file.version <= FileVersion(11, 0)) {
    auto* object = static_cast<GraphicObjectItem*>(item);
    if (object->objectType == 10) {
      if (!object->picture) object->picture = new PictureRecord;
      if (object->picture->sourceName.empty()) object->picture->sourceName = node->value ? node->value : "";
      item->attributes.RemoveAndFree(node);
    }
  }
}

int ReadAttr(CircuitFileContext& file) {
  auto* item = static_cast<DrawingItem*>(file.currentObject);
  if (!item) return file.SkipSection();
  static const AttributeId kColorIndex = LookupAttributeIndex("COLOR_INDEX");
  static const AttributeId kColorRef = LookupAttributeIndex("COLOR_REF");
  AttributeNode* node = nullptr;
  std::string text;
  bool gathered = false;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "ON") || !std::strcmp(key, "ONV")) {
      FinishAttribute(file, item, node, text, gathered);
      node = nullptr;
      gathered = false;
      long offsets[2] = {0, 0};
      char* cursor = value;
      for (long& o : offsets) {
        char* field = NextCommaField(&cursor, false);
        o = ToLong(field);
      }
      std::string name, attrValue;
      if (key[2] == 'V') {
        const char* comma = cursor ? std::strchr(cursor, ',') : nullptr;
        name =
            comma ? std::string(static_cast<const char*>(cursor), comma) : std::string(cursor ? cursor : "");
        attrValue = comma ? comma + 1 : "";
      } else {
        name = cursor ? cursor : "";
      }
      while (!name.empty() && name.back() == ' ') name.pop_back();
      while (!name.empty() && name.front() == ' ') name.erase(name.begin());
      if (name.empty()) continue;  // no name: the lines that follow are passed over
      AttributeId id = LookupAttributeIndex(name.c_str());
      if (id < 256 && id == kColorIndex && kColorIndex < 256) {
        id = kColorRef;
        attrValue = std::to_string(PaletteColor(ToLong(attrValue.c_str())));
      }
      if (Before(file, 9)) id = MapValueAttributeName(item, id);
      if (id == kAttrIdShapeGroup && item->kind == kItemComponent)
        if (const char* renamed =
                FindRenamedAlias(file, static_cast<ComponentItem*>(item)->definition, attrValue.c_str()))
          attrValue = renamed;
      node = file.circuit->SetAttribute(item, id, attrValue.c_str(), false);
      if (!node) continue;
      node->offsetX = static_cast<std::int32_t>(offsets[0]);
      node->offsetY = static_cast<std::int32_t>(offsets[1]);
      SetFontMarkers(&node->font);
      continue;
    }
    if (!node) continue;
    if (!std::strcmp(key, "COLOR")) {
      node->font.colour = static_cast<int>(DecodeColor(value));
    } else if (!std::strcmp(key, "FSTYLE")) {
      node->font.style = static_cast<std::uint8_t>(ToLong(value));
    } else if (!std::strcmp(key, "FONT")) {
      node->font.face = static_cast<std::int16_t>(FontFaceIndex(value));
    } else if (!std::strcmp(key, "HEIGHT")) {
      node->font.height = static_cast<std::int16_t>(ToLong(value));
    } else if (!std::strcmp(key, "STYLE")) {
      node->displayFlags = static_cast<std::uint16_t>(ToLong(value));
    } else if (!std::strcmp(key, "V")) {
      if (gathered) text += "\r\n";
      text += value;
      gathered = true;
    }
  }
  FinishAttribute(file, item, node, text, gathered);
  return file.status;
}

}  // namespace

int ReadWriteAttrSection(CircuitFileContext& file) {
  if (!file.Writing()) return ReadAttr(file);
  WriteItemAttributes(file);
  return file.status;
}

// ---------------------------------------------------------------- [Wire]

int ReadWriteWireSection(CircuitFileContext& file) {
  if (file.Writing()) {
    auto* wire = static_cast<WireItem*>(file.currentObject);
    if (!wire) return 0;
    file.WriteSectionHeader("Wire");
    if (AtLeast(file, 11))
      file.Printf("Pxs=%d,%d,%d,%d\n", wire->x, wire->y, wire->endX, wire->endY);
    else
      file.Printf("Grids=%d,%d,%d,%d\n", GridTruncated(wire->x), GridTruncated(wire->y),
                  GridTruncated(wire->endX), GridTruncated(wire->endY));
    if (AtLeast(file, 9) && wire->place.section) file.WriteInt("Section", wire->place.section);
    if (wire->place.page) file.WriteInt("Page", wire->place.page);
    if (AtLeast(file, 7) && wire->style.weight >= 2) file.WriteInt("Weight", wire->style.weight);
    if (AtLeast(file, 8) && wire->style.borderColour != ColorDefault)
      file.WriteColor("Color", wire->style.borderColour);
    if (AtLeast(file, 9) && wire->style.disabled) file.WriteBool("Enable", false);
    return file.status;
  }
  if (file.Has(kOpenNoObjects)) return file.SkipSection();
  WireItem* wire = file.circuit->NewWire();
  if (!wire) return kErrOutOfMemory;
  wire->place.section = 0;
  wire->place.page = 0;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "GRIDS") || !std::strcmp(key, "PXS")) {
      std::int64_t v[4] = {0, 0, 0, 0};
      ReadIntegers(value, v, 4);
      const std::int64_t scale = key[0] == 'G' ? 8 : 1;
      wire->x = ScaledToInt32(v[0], scale);
      wire->y = ScaledToInt32(v[1], scale);
      wire->endX = ScaledToInt32(v[2], scale);
      wire->endY = ScaledToInt32(v[3], scale);
    } else if (!std::strcmp(key, "PAGE")) {
      // A negative index would reach past the page array: 0 as for the other items.
      wire->place.page = FileIndex(file, value);
    } else if (!std::strcmp(key, "SECTION")) {
      wire->place.section = FileIndex(file, value);
    } else if (!std::strcmp(key, "ENABLE")) {
      wire->style.disabled = IsTrue(value) ? 0 : 1;
    } else if (!std::strcmp(key, "WEIGHT")) {
      wire->style.weight = static_cast<std::uint8_t>(std::clamp<long>(ToLong(value), 0, 255));
    } else if (!std::strcmp(key, "COLOR")) {
      wire->style.borderColour = DecodeColor(value);
    }
  }
  if (!file.IsPaste()) {
    ValidateItemPosition(file, &wire->x, &wire->y);
    ValidateItemPosition(file, &wire->endX, &wire->endY);
  }
  file.currentObject = wire;
  return file.status;
}

}  // namespace orvx
