/*
 * Offers one attribute's new value to other parts and writes it into the chosen ones.
 * AttChangeCandidates walks the circuit's item list and copies the texts of matching parts into
 * rows, which CompareAttChangeRows orders by the column and direction that ClickAttChangeColumn
 * changes. The rows carry plain pointers to the circuit's own parts, so those parts must still
 * exist when ApplyAttChange gets them. Column and direction live in one shared settings object
 * that ExchangeAttChangeSection writes to and reads from the settings file.
 */
#include "schematic/model_dialogs/attribute_change.h"

#include <strings.h>

#include "circuit/cir_thread.h"
#include "core/profile/profile_file.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"

namespace orvx {

namespace {

constexpr AttributeId kShapeGroupAttribute = 95;
// Indexed by AttChangeColumn, so the order must follow that enum; the words are also what the
// settings file holds.
const char* const kColumnNames[] = {"Section", "Part", "Value"};

// Gives -1 for anything that is not a component or has no definition; the kind is tested before
// the cast.
int ComponentTypeOf(const DrawingItem* item) {
  if (item->kind != kItemComponent) return -1;
  const ComponentDef* def = static_cast<const ComponentItem*>(item)->definition;
  return def ? def->type : -1;
}

int Natural(const std::string& a, const std::string& b) { return CompareNatural(a.c_str(), b.c_str()); }

}  // namespace

AttChangeSettings& AttChangeRemembered() {
  static AttChangeSettings settings;
  return settings;
}

int ExchangeAttChangeSection(CProfileFile& file, AttChangeSettings& settings) {
  if (file.mode == 1) {
    file.WriteValue("Sort", settings.descending ? "descending" : "ascending");
    // A column outside 0 to 2 is written as Part, which also keeps the index inside kColumnNames.
    const int column = settings.column >= 0 && settings.column <= 2 ? settings.column : kAttChangeByPart;
    file.WriteValue("Column", kColumnNames[column]);
    file.WriteRect("Rect", settings.rect);
    return file.status;
  }
  // An entry absent from the section leaves its setting as it was.
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    if (strcasecmp(key, "Sort") == 0) {
      settings.descending = strcasecmp(value, "descending") == 0;
    } else if (strcasecmp(key, "Column") == 0) {
      // An unknown column name ends as Part, not as the column held before.
      settings.column = kAttChangeByPart;
      for (int c = 0; c < 3; ++c)
        if (strcasecmp(value, kColumnNames[c]) == 0) settings.column = c;
    } else if (strcasecmp(key, "Rect") == 0) {
      ParseRect(value, settings.rect);
    }
  }
  return file.status;
}

std::vector<AttChangeRow> AttChangeCandidates(const CCirThread& circuit, int section, AttributeId attribute,
                                              const std::string& newValue, int componentType,
                                              const ComponentItem* excluded) {
  std::vector<AttChangeRow> rows;
  const bool sections = circuit.HasMultipleSections();
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item == excluded || ComponentTypeOf(item) != componentType) continue;
    // With several sections the section argument plays no role.
    if (!sections && item->place.section != section) continue;
    const AttributeNode* node = FindAttribute(item, attribute);
    if (!node) continue;
    // A null value counts as empty, so such a part is listed unless the new value is empty too.
    const std::string value = node->value ? node->value : "";
    if (value == newValue) continue;
    AttChangeRow row;
    row.part = static_cast<ComponentItem*>(item);
    // Without several sections the section text stays empty in every row and never decides the
    // order.
    if (sections) {
      const char* name = circuit.GetSectionName(item->place.section);
      row.section = name ? name : "";
    }
    row.name = GetAttributeText(item, kAttrIdPart);
    row.value = value;
    rows.push_back(std::move(row));
  }
  return rows;
}

// The first comparison that is not 0 decides, so R2 comes before R10 whatever their values.
// Descending negates the tie-breakers along with the main column.
int CompareAttChangeRows(const AttChangeRow& a, const AttChangeRow& b, int column, bool descending) {
  int result = 0;
  if (column == kAttChangeBySection) {
    if (!(result = Natural(a.section, b.section)) && !(result = Natural(a.name, b.name)))
      result = Natural(a.value, b.value);
  } else if (column == kAttChangeByValue) {
    if (!(result = Natural(a.value, b.value))) result = Natural(a.section, b.section);
  } else {
    if (!(result = Natural(a.name, b.name)) && !(result = Natural(a.section, b.section)))
      result = Natural(a.value, b.value);
  }
  return descending ? -result : result;
}

// Another column keeps the present direction: from Part descending, a click on Value gives Value
// descending, and a second click Value ascending.
void ClickAttChangeColumn(AttChangeSettings& settings, int column) {
  if (settings.column == column)
    settings.descending = !settings.descending;
  else
    settings.column = column;
}

int ApplyAttChange(CCirDoc& document, const std::vector<ComponentItem*>& parts, AttributeId attribute,
                   const std::string& value) {
  int written = 0;
  for (ComponentItem* part : parts) {
    AttributeNode* node = part ? FindAttribute(part, attribute) : nullptr;
    // A null part, a missing attribute or a failed SetValue skips this part only; the rest are
    // still written and the count leaves it out.
    if (!node || SetValue(node, value.c_str()) != 0) continue;
    part->attributesDirty = 1;
    // Runs after SetValue, so the part already carries the new group.
    if (attribute == kShapeGroupAttribute) document.circuit.ApplyShapeGroup(part, document.shapeGroups);
    ++written;
  }
  return written;
}

}  // namespace orvx
