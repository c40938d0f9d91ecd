/*
 * Finds the "#" names used in a title-block shape's texts, removes unused attributes from the
 * title blocks of a circuit, and carries the settings section "Printer" in both directions.
 * Pruning looks each block's shape up by its NAME attribute and compares the remaining attributes
 * with the names collected from that shape. The section exchange works on two shared records: the
 * title-block defaults, whose item holds the fields as attributes, and the general settings with
 * the page and header values. RegisterPrinterSettings ties the exchange to the function that
 * resets those defaults.
 */
#include "schematic/library/title_blocks.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "circuit/title_block_defaults.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"
#include "schematic/library/shape_def.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_object.h"
#include "shell/settings/settings_file.h"

namespace orvx {

namespace {

// The cast is needed because std::isalnum is undefined for negative values, which a plain char
// above 127 can have.
bool IsFieldCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The kind is tested before the cast: only a graphic object has an objectType to read.
bool IsTitleBlock(const DrawingItem* item) {
  return item->kind == kItemGraphicObject &&
         static_cast<const GraphicObjectItem*>(item)->objectType == kObjectTitleBlock;
}

// Looked up once at the first call and kept, since pruning asks for it once per block and again
// for each attribute.
AttributeId NameId() {
  static const AttributeId id = LookupAttributeIndex("NAME");
  return id;
}

std::string AttributeNameOf(const AttributeNode* node) {
  const char* name = GetAttributeName(node->identity);
  return name ? name : "";
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (str_equal_nocase(n, name)) return true;
  return false;
}

}  // namespace

// For "#Field1 / #field1 # #Field10" it returns #Field1 and #Field10: the second name matches the
// first without case, and the lone "#" is followed by no name character.
std::vector<std::string> CollectShapeFields(const ShapeDef& shape) {
  std::vector<std::string> names;
  for (const ShapeObject& o : shape.objects) {
    if (o.kind != kKindText) continue;
    const std::string& t = o.text;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] != '#') continue;
      std::size_t end = i + 1;
      while (end < t.size() && IsFieldCharacter(t[end])) ++end;
      if (end == i + 1) continue;
      const std::string name = t.substr(i, end - i);
      if (!Contains(names, name)) names.push_back(name);
      // The loop's own increment then lands on the first character after the name, so in "#A#B"
      // the second "#" is still seen.
      i = end - 1;
    }
  }
  return names;
}

int PruneTitleBlockFields(CCirThread& circuit) {
  int removed = 0;
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (!IsTitleBlock(item)) continue;
    const char* shapeName = GetAttributeText(item, NameId());
    const ShapeDef* shape =
        shapeName && *shapeName ? FindShapeDef(TitleBlockLibraries(), shapeName) : nullptr;
    // Without a shape there is no list of used names, and pruning against an empty list would
    // strip the block of everything but its name.
    if (!shape) continue;
    const std::vector<std::string> used = CollectShapeFields(*shape);
    // RemoveAndFree works through the list's callback, so one is put in place first where the list
    // has none.
    if (!item->attributes.freeCallback) item->attributes.freeCallback = FreeAttributeNode;
    for (CNode* a = item->attributes.head; a;) {
      // Read before the node may be freed; a->next is gone afterwards.
      CNode* next = a->next;
      auto* node = static_cast<AttributeNode*>(a);
      // NAME is kept whatever the texts use, because it is what links the block to its shape.
      if (node->identity != NameId() && !Contains(used, AttributeNameOf(node))) {
        item->attributes.RemoveAndFree(node);
        item->attributesDirty = 1;
        ++removed;
      }
      a = next;
    }
  }
  return removed;
}

// Mode 1 writes the section; the other modes read it. Reading changes only the keys that are
// present, so the rest keep the values they had before.
int ExchangePrinterSection(SettingsFileContext& file) {
  TitleBlockDefaults& d = TitleBlockDefaultsRecord();
  GraphicObjectItem& item = d.item;
  SettingsState& s = Settings();
  if (file.mode == 1) {
    for (CNode* a = item.attributes.head; a; a = a->next) {
      auto* node = static_cast<AttributeNode*>(a);
      file.Printf("Field=%s,%s\n", AttributeNameOf(node).c_str(), node->value ? node->value : "");
    }
    file.WriteYesNo("One Title", item.oneTitle != 0);
    file.WriteValue("Title_Block_Border", TitleBlockModeName(d.borderMode));
    file.WriteYesNo("Title_Block", d.titleBlockShown != 0);
    file.WriteValue("Placement", PlacementName(item.placement));
    file.WriteYesNo("KeepAspectRatio", item.keepAspectRatio != 0);
    file.WriteColor("TBK Color", item.style.borderColour);
    file.WriteColor("TBK FillColor", item.style.fillColour);
    file.WriteInt("Orientation", s.pageOrientation);
    file.WriteYesNo("ForceBlackandWhite", s.forceBlackAndWhite);
    file.WriteInt("PrinterPaperSize", s.printerPaperSize);
    file.WriteValue("Header", s.printHeader.c_str());
    file.WriteValue("Footer", s.printFooter.c_str());
    return file.status;
  }
  // The section inside a document's file is not the program's.
  if (file.documentContext) return file.SkipSection();
  // Anything but "Yes" in any case counts as no, including "TRUE" and "1".
  auto yes = [](const char* v) { return v && str_equal_nocase(v, "Yes"); };
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    // The underscore matters: "FIELD_OLD" is dropped here, while a plain "Field" goes on to the
    // next test.
    if (strncasecmp(key, "FIELD_", 6) == 0) continue;
    if (strcasecmp(key, "Field") == 0) {
      const char* comma = std::strchr(value, ',');
      // A field needs a name before the comma: "x" and ",x" are skipped, while "#TITLE," is
      // accepted with an empty value.
      if (!comma || comma == value) continue;
      const std::string name(value, static_cast<std::size_t>(comma - value));
      SetAttribute(&item, LookupAttributeIndex(name.c_str()), comma + 1);
    } else if (strcasecmp(key, "One Title") == 0) {
      item.oneTitle = yes(value) ? 1 : 0;
    } else if (strcasecmp(key, "Title_Block_Border") == 0) {
      d.borderMode = TitleBlockModeFromName(value);
    } else if (strcasecmp(key, "Title_Block") == 0) {
      d.titleBlockShown = yes(value) ? 1 : 0;
    } else if (strcasecmp(key, "Placement") == 0) {
      item.placement = PlacementFromName(value);
    } else if (strcasecmp(key, "KeepAspectRatio") == 0) {
      item.keepAspectRatio = yes(value) ? 1 : 0;
    } else if (strcasecmp(key, "TBK Color") == 0) {
      item.style.borderColour = DecodeColor(value);
    } else if (strcasecmp(key, "TBK FillColor") == 0) {
      item.style.fillColour = DecodeColor(value);
    } else if (strcasecmp(key, "Orientation") == 0) {
      // Text that does not start with a number reads as 0.
      s.pageOrientation = static_cast<int>(std::strtol(value, nullptr, 10));
    } else if (strcasecmp(key, "ForceBlackandWhite") == 0) {
      s.forceBlackAndWhite = yes(value);
    } else if (strcasecmp(key, "PrinterPaperSize") == 0) {
      s.printerPaperSize = static_cast<int>(std::strtol(value, nullptr, 10));
    } else if (strcasecmp(key, "Header") == 0) {
      s.printHeader = value;
    } else if (strcasecmp(key, "Footer") == 0) {
      s.printFooter = value;
    }
  }
  return file.status;
}

void RegisterPrinterSettings() {
  RegisterSettingsSection("Printer", ExchangePrinterSection, ResetTitleBlockDefaults);
}

}  // namespace orvx
