// Drawing items, grid texts and attributes of a circuit context.
#include <climits>
#include <cstring>
#include <string>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "core/mem/mem.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {

CCirThread::CCirThread() {
  items.Init();
  items.nodeSize = sizeof(DrawingItem);
  items.freeCallback = FreeDrawingItem;
  gridTexts.Init();
  gridTexts.nodeSize = sizeof(GridTextItem);
  gridTexts.freeCallback = FreeGridTextNode;
}

CCirThread::~CCirThread() {
  // A view borrowing this table, or lending one to this circuit, gives it
  // back first: each table is freed once, by its own context.
  ReleaseLentLevels(*this);
  ForgetLevelReleases(*this);
  FreeRenameList();
  FreeAllObjects();
  FreeSections();
  if (instances) {
    for (int i = 0; i < instanceCount; ++i) {
      FreeSectionArray(&instances[i].sections, &instances[i].sectionCount);
      str_free(&instances[i].name);
    }
    mem_detail::FreeBlock(instances);
    instances = nullptr;
    instanceCount = 0;
  }
}

GridTextItem* CCirThread::CreateGridText() {
  return documentKind == kDocSchematic ? NewGridTextOnPage() : NewGridText();
}

DrawingItem* CCirThread::CreateItem(int kind) {
  return documentKind == kDocSchematic ? NewItem(kind) : NewItemByTable(kind);
}

DrawingItem* AllocateItemRecord(CNodeList& list, int kind) {
  std::int32_t size = ItemRecordSize(kind);
  if (size == 0) return nullptr;
  list.nodeSize = size;
  auto* item = static_cast<DrawingItem*>(list.NewNode(kTagDrawingItem));
  list.nodeSize = sizeof(DrawingItem);
  if (!item) return nullptr;
  item->kind = static_cast<std::int16_t>(kind);
  InitAttributeList(&item->attributes);
  item->place.placeKind = kPlaceDrawingItem;
  item->place.macroInstance = 1;
  item->spiceDialect = kDialectNone;
  item->boundsDirty = 1;
  if (kind == kItemWire) item->nodes = &static_cast<WireItem*>(item)->node;
  return item;
}

DrawingItem* CCirThread::NewItem(int kind) {
  switch (static_cast<std::int16_t>(kind)) {
    case kItemComponent:
      return NewComponent();
    case kItemWire:
      return NewWire();
    case kItemGraphicObject:
      return NewGraphicObject();
    case kItemBus:
      return NewBus();
    default:
      return nullptr;
  }
}

namespace {
void PlaceOnCurrentPage(const CCirThread& circuit, DrawingItem* item) {
  if (circuit.sectionCount > 0) {
    int section = circuit.GetCurrentSection();
    item->place.section = section < 0 ? 0 : section;
    int page = circuit.GetCurrentSchematicPage(item->place.section);
    item->place.page = page < 0 ? 0 : page;
  }
  item->place.fileIndex = circuit.fileNameIndex;
}
}  // namespace

ComponentItem* CCirThread::NewComponent() {
  auto* item = static_cast<ComponentItem*>(AllocateItemRecord(items, kItemComponent));
  if (!item) return nullptr;
  PlaceOnCurrentPage(*this, item);
  item->style = ItemStyle{nullptr, ColorDefault, ColorDefault, 1, 0, 0, 0, 0};
  item->showCurrent = item->showPower = item->showCondition = 1;
  if (CircuitServices::Environment().generating) item->style.flags |= kStyleGenerated;
  items.AddTail(item);
  return item;
}

WireItem* CCirThread::NewWire() {
  auto* item = static_cast<WireItem*>(AllocateItemRecord(items, kItemWire));
  if (!item) return nullptr;
  PlaceOnCurrentPage(*this, item);
  item->style = ItemStyle{nullptr, ColorDefault, ColorNone, 1, 0, 0, 0, 0};
  items.AddTail(item);
  return item;
}

GraphicObjectItem* CCirThread::NewGraphicObject() {
  auto* item = static_cast<GraphicObjectItem*>(AllocateItemRecord(items, kItemGraphicObject));
  if (!item) return nullptr;
  PlaceOnCurrentPage(*this, item);
  item->style = ItemStyle{nullptr, ColorNone, ColorNone, 1, 0, 0, 10, 0};
  item->words[2] = 3;
  item->words[3] = 1;
  items.AddTail(item);
  return item;
}

BusItem* CCirThread::NewBus() {
  auto* item = static_cast<BusItem*>(AllocateItemRecord(items, kItemBus));
  if (!item) return nullptr;
  PlaceOnCurrentPage(*this, item);
  item->style = ItemStyle{nullptr, ColorDefault, ColorNone, 1, 0, 0, 0, 0};
  item->spiceDialect = 0;
  item->spacing = 2;
  item->nodePlacement = kBusPlacementTop;
  item->wireNodeAlignment = kWireAlignStraight;
  items.AddTail(item);
  return item;
}

DrawingItem* CCirThread::NewItemByTable(int kind) {
  DrawingItem* item = AllocateItemRecord(items, static_cast<std::int16_t>(kind));
  if (!item) return nullptr;
  item->place.fileIndex = fileNameIndex;
  item->style.fillPattern = 10;
  if (CircuitServices::Environment().generating) item->style.flags |= kStyleGenerated;
  items.AddTail(item);
  return item;
}

DrawingItem* CCirThread::NewItemInInstance(int kind, int instance) {
  DrawingItem* item = CreateItem(kind);
  if (!item) return nullptr;
  item->place.macroInstance = instance;
  if (instance >= 1 && instance < instanceCount && !instances[instance].firstItem)
    instances[instance].firstItem = item;
  return item;
}

GridTextItem* CCirThread::NewGridTextInInstance(int instance) {
  GridTextItem* text = CreateGridText();
  if (!text) return nullptr;
  text->place.macroInstance = instance;
  if (instance >= 1 && instance < instanceCount && !instances[instance].firstGridText)
    instances[instance].firstGridText = text;
  return text;
}

void CCirThread::DeleteItem(DrawingItem* item) {
  if (!item) return;
  for (int i = 0; i < instanceCount; ++i)
    if (instances[i].firstItem == item) instances[i].firstItem = nullptr;
  // A deleted formula box hides nothing any more.
  for (CNode* n = gridTexts.head; n; n = n->next)
    if (static_cast<GridTextItem*>(n)->formulaBox == item) static_cast<GridTextItem*>(n)->formulaBox = nullptr;
  items.RemoveAndFree(item);
}

void CCirThread::DeleteGridText(GridTextItem* text) {
  if (!text) return;
  for (int i = 0; i < instanceCount; ++i)
    if (instances[i].firstGridText == text) instances[i].firstGridText = nullptr;
  gridTexts.RemoveAndFree(text);
}

void CCirThread::FreeAllObjects() {
  items.FreeAll();
  gridTexts.FreeAll();
  for (int i = 0; i < instanceCount; ++i) instances[i].firstItem = instances[i].firstGridText = nullptr;
}

int CCirThread::ContainsObject(const void* pointer) const {
  if (!pointer) return 0;
  for (CNode* n = items.head; n; n = n->next)
    if (n == pointer) return 1;
  for (CNode* n = gridTexts.head; n; n = n->next)
    if (n == pointer) return 1;
  return 0;
}

DrawingItem* CCirThread::GetTopLevelOwner(DrawingItem* item) const {
  // Bounded by the instance count so a broken owner chain cannot loop.
  for (int guard = 0; item && item->place.macroInstance >= 2 && guard <= instanceCount; ++guard) {
    int instance = item->place.macroInstance;
    if (instance >= instanceCount || !instances[instance].owner) break;
    item = instances[instance].owner;
  }
  return item;
}

namespace {
// Section and page flags that decide whether a top-level object takes part.
bool PlaceTakesPart(const CCirThread& circuit, const PlaceRecord& place, int section) {
  if (section != -1 && place.section != section) return false;
  if (place.section < 0 || place.section >= circuit.sectionCount) return false;
  const CircuitSection& s = circuit.sections[place.section];
  if (!s.Enable || s.Type == kSectionPlaceholder) return false;
  if (!s.ValidPage(place.page)) return false;
  const CircuitPage& page = s.pages[place.page];
  return page.Enable && page.Type == kPageSchematic;
}
}  // namespace

bool CCirThread::IsComponentEnabled(const DrawingItem* item, int section) const {
  if (!item || IsSwitchedOff(item->style)) return false;
  if (item->place.macroInstance != 1 || item->place.placeKind != kPlaceDrawingItem) return true;
  return PlaceTakesPart(*this, item->place, section);
}

bool CCirThread::IsGridTextEnabled(const GridTextItem* text, int section) const {
  if (!text || IsSwitchedOff(text->style)) return false;
  if (text->place.macroInstance != 1 || text->place.placeKind != kPlaceGridText) return true;
  return PlaceTakesPart(*this, text->place, section);
}

ComponentItem* CCirThread::FindComponentAt(int section, const char* part, GridPoint position,
                                           const ComponentDef* def) const {
  for (CNode* n = items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || !IsComponentEnabled(item, section)) continue;
    auto* component = static_cast<ComponentItem*>(item);
    if (component->definition != def || item->x != position.x || item->y != position.y) continue;
    if (EqualNoCase(GetAttributeText(item, kAttrIdPart), part)) return component;
  }
  return nullptr;
}

const ComponentItem* CCirThread::FindPartByName(const char* name, int instance) const {
  if (!name) return nullptr;
  for (CNode* n = items.head; n; n = n->next) {
    auto* item = static_cast<const DrawingItem*>(n);
    if (item->kind != kItemComponent || (instance != -1 && item->place.macroInstance != instance)) continue;
    if (EqualNoCase(GetAttributeText(item, kAttrIdPart), name)) return static_cast<const ComponentItem*>(item);
  }
  return nullptr;
}

GraphicObjectItem* CCirThread::FindFormulaObjectAt(int section, const char* text, GridPoint position) const {
  for (CNode* n = items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemGraphicObject || static_cast<GraphicObjectItem*>(item)->objectType != 18) continue;
    if (!IsComponentEnabled(item, section) || item->x != position.x || item->y != position.y) continue;
    if (EqualNoCase(GetAttributeText(item, kAttrIdFormula), text))
      return static_cast<GraphicObjectItem*>(item);
  }
  return nullptr;
}

int CCirThread::GetEffectiveType(const ComponentItem* item) const {
  if (!item || !item->definition) return 0;
  int type = item->definition->type;
  // Function and table sources take the type their generated device chose.
  bool variable = type == 35 || type == 37 || (type >= 39 && type <= 42);
  const CircuitEnvironment& env = CircuitServices::Environment();
  if (variable && env.generatedDeviceType) {
    int deviceType = env.generatedDeviceType(item);
    if (deviceType >= 0) return deviceType;
  }
  return type;
}

void CCirThread::SetFileNameIndex(const char* path) {
  fileNameIndex = AddSourceName(path ? path : "");
  for (CNode* n = items.head; n; n = n->next) static_cast<DrawingItem*>(n)->place.fileIndex = fileNameIndex;
  for (CNode* n = gridTexts.head; n; n = n->next)
    static_cast<GridTextItem*>(n)->place.fileIndex = fileNameIndex;
}

int CCirThread::CountSelected(int flags, void** last) const {
  int total = 0;
  void* found = nullptr;
  if (flags & 1)
    for (CNode* n = items.head; n; n = n->next)
      if (static_cast<DrawingItem*>(n)->style.flags & kStyleSelected) {
        ++total;
        found = n;
      }
  if (flags & 8)
    for (CNode* n = items.head; n; n = n->next)
      for (CNode* a = static_cast<DrawingItem*>(n)->attributes.head; a; a = a->next)
        if (static_cast<AttributeNode*>(a)->state & 1) {
          ++total;
          found = a;
        }
  if (flags & 2)
    for (CNode* n = gridTexts.head; n; n = n->next)
      if (static_cast<GridTextItem*>(n)->style.flags & kStyleSelected) {
        ++total;
        found = n;
      }
  if (last) *last = found;
  return total;
}

namespace {
template <class Bits>
bool SetBit(Bits& word, Bits bit, bool on) {
  Bits before = word;
  word = on ? static_cast<Bits>(word | bit) : static_cast<Bits>(word & ~bit);
  return word != before;
}
}  // namespace

int CCirThread::SetSelection(int section, int page, int flags, bool select) {
  if (document) document->ForgetViewObjects();
  bool changed = false;
  if (!select && section >= 0 && section < sectionCount) {
    CircuitSection& s = sections[section];
    for (int i = 0; s.nodeTable && i <= s.nodeCount && i < s.nodeCapacity; ++i)
      changed |= SetBit<std::uint16_t>(s.nodeTable[i].flags, 1, false);
  }
  if (!(flags & (1 | 2 | 8))) return changed ? 1 : 0;
  auto onPage = [&](const PlaceRecord& place) {
    return place.macroInstance == 1 && place.section == section && place.page == page;
  };
  if (flags & 1)
    for (CNode* n = items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      bool change = !select || onPage(item->place);
      // A graphic object of type 19 whose mode is not 4 is never selected
      // by a page-wide selection, only deselected.
      if (select && item->kind == kItemGraphicObject) {
        auto* object = static_cast<GraphicObjectItem*>(item);
        if (object->objectType == 19 && !(object->object && object->object->mode == 4)) change = false;
      }
      if (change) changed |= SetBit<std::uint16_t>(item->style.flags, kStyleSelected, select);
    }
  if (flags & 8)
    for (CNode* n = items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (select && !onPage(item->place)) continue;
      for (CNode* a = item->attributes.head; a; a = a->next)
        changed |= SetBit<std::uint16_t>(static_cast<AttributeNode*>(a)->state, 1, select);
    }
  if (flags & 2)
    for (CNode* n = gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (!select || onPage(text->place))
        changed |= SetBit<std::uint16_t>(text->style.flags, kStyleSelected, select);
    }
  return changed ? 1 : 0;
}

GridPoint CCirThread::GetSelectionOrigin() const {
  GridPoint origin{kNoSelectionOrigin, kNoSelectionOrigin};
  int section = GetCurrentSection(), page = GetCurrentPageIndex();
  bool any = false;
  auto take = [&](std::int32_t x, std::int32_t y) {
    if (!any || x < origin.x) origin.x = x;
    if (!any || y < origin.y) origin.y = y;
    any = true;
  };
  for (CNode* n = items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if ((item->style.flags & kStyleSelected) && item->place.macroInstance == 1 &&
        item->place.section == section && item->place.page == page)
      take(item->x, item->y);
  }
  for (CNode* n = gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if ((text->style.flags & kStyleSelected) && text->place.macroInstance == 1 &&
        text->place.section == section && text->place.page == page)
      take(text->x, text->y);
  }
  return origin;
}

void CCirThread::ApplyShapeGroup(ComponentItem* item, const std::vector<std::string>& groups) {
  ChooseShapeAlias(item, groups);
  item->boundsDirty = 1;
}

void CCirThread::ApplyShapeGroups(const std::vector<std::string>& groups) {
  for (CNode* n = items.head; n; n = n->next)
    if (static_cast<DrawingItem*>(n)->kind == kItemComponent)
      ApplyShapeGroup(static_cast<ComponentItem*>(n), groups);
}

// ---- Attributes of the context -----------------------------------------

AttributeNode* CCirThread::AddAttribute(DrawingItem* item) { return orvx::AddAttribute(item); }

AttributeNode* CCirThread::SetAttribute(DrawingItem* item, AttributeId identity, const char* text,
                                        bool takePageFont) {
  if (!item) return nullptr;
  if (AttributeNode* node = FindAttribute(item, identity)) {
    if (text && text != node->value) {
      if (SetValue(node, text)) return nullptr;
    }
    return node->value ? node : nullptr;
  }
  AttributeNode* node = AddAttribute(item);
  if (!node) return nullptr;
  if (takePageFont && documentKind == kDocSchematic) ApplyPageFont(item, node);
  if (Set(node, identity, text)) {
    item->attributes.RemoveAndFree(node);
    return nullptr;
  }
  return node;
}

void CCirThread::ApplyPageFont(DrawingItem* item, AttributeNode* node) {
  if (!item || !node || item->place.macroInstance != 1) return;
  if (CircuitPage* page = GetPage(item->place.section, item->place.page))
    node->font = page->display.attributeFont;
}

void CCirThread::RemoveWarnings() {
  for (CNode* n = items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent) continue;
    if (AttributeNode* warning = FindAttribute(item, kAttrIdWarning)) item->attributes.RemoveAndFree(warning);
  }
}

void CCirThread::RemoveAllTransientAttributes() {
  for (CNode* n = items.head; n; n = n->next) RemoveTransientAttributes(static_cast<DrawingItem*>(n));
}

// ---- Grid texts ---------------------------------------------------------

GridTextItem* CCirThread::NewGridText() {
  auto* text = static_cast<GridTextItem*>(gridTexts.NewNode(kTagGridText));
  if (!text) return nullptr;
  text->block.Init();
  text->block.delimiters[0] = '[';
  text->block.delimiters[1] = ']';
  SetGridTextStyleDefaults(&text->style);
  text->place = PlaceRecord{kPlaceGridText, 1, nullptr, 0, 0, 0, fileNameIndex};
  text->word1 = text->labelNode = -1;
  text->gridSnap = 1;
  gridTexts.AddTail(text);
  return text;
}

GridTextItem* CCirThread::NewGridTextOnPage() {
  GridTextItem* text = NewGridText();
  if (!text || sectionCount <= 0) return text;
  int section = GetCurrentSection();
  text->place.section = section < 0 ? 0 : section;
  int page = GetCurrentSchematicPage(text->place.section);
  text->place.page = page < 0 ? 0 : page;
  if (CircuitPage* p = GetPage(text->place.section, text->place.page)) {
    const CircuitDisplaySettings& d = p->display;
    text->font = d.gridTextFont;
    text->block.angle = d.gridTextAngle;
    text->gridSnap = d.gridTextSnap;
    text->pinIt = d.gridTextPinIt;
    text->block.justifyH = d.gridTextJustifyH;
    text->block.justifyV = d.gridTextJustifyV;
  }
  return text;
}

GridTextItem* CCirThread::FindGridTextByName(const char* name) const {
  for (CNode* n = gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->block.text && EqualNoCase(text->block.text, name)) return text;
  }
  return nullptr;
}

int CCirThread::GridTextNameExists(int section, const char* name) const {
  for (CNode* n = gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->labelNode != -1 && text->block.text && IsGridTextEnabled(text, section) &&
        EqualNoCase(text->block.text, name))
      return 1;
  }
  return 0;
}

GridTextItem* CCirThread::FindGridTextAt(int section, const char* textWanted, GridPoint position) const {
  for (CNode* n = gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (IsGridTextEnabled(text, section) && text->x == position.x && text->y == position.y &&
        EqualNoCase(text->block.text, textWanted))
      return text;
  }
  return nullptr;
}

int CCirThread::HasDuplicateGridText(const GridTextItem* text) const {
  if (!text || !text->block.text) return 0;
  for (CNode* n = gridTexts.head; n; n = n->next) {
    auto* other = static_cast<GridTextItem*>(n);
    if (other != text && other->block.text && other->place.section == text->place.section &&
        EqualNoCase(other->block.text, text->block.text))
      return 1;
  }
  return 0;
}

int CCirThread::NewRenameList() {
  FreeRenameList();
  if (gridTexts.count <= 0) return 0;
  renameList =
      static_cast<RenameRecord*>(alloc1(static_cast<std::uint64_t>(gridTexts.count), sizeof(RenameRecord)));
  if (!renameList) return kErrOutOfMemory;
  renameCapacity = gridTexts.count;
  return 0;
}

void CCirThread::FreeRenameList() {
  for (int i = 0; renameList && i < renameCount; ++i) {
    str_free(&renameList[i].oldText);
    str_free(&renameList[i].newText);
  }
  mem_detail::FreeBlock(renameList);
  renameList = nullptr;
  renameCapacity = renameCount = 0;
}

namespace {

bool SectionHasText(const CCirThread& circuit, const GridTextItem* except, int section,
                    const std::string& candidate) {
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    auto* other = static_cast<GridTextItem*>(n);
    if (other != except && other->place.section == section &&
        EqualNoCase(other->block.text, candidate.c_str()))
      return true;
  }
  return false;
}

}  // namespace

int CCirThread::RenumberPastedLabel(GridTextItem* text) {
  if (!text || !text->block.text) return 0;
  if (!CircuitServices::Environment().renumberCopiedLabels && !(text->flags & kGridTextFlagMarker)) return 0;
  return ApplyNodeRename(text);
}

int CCirThread::ApplyNodeRename(GridTextItem* text) {
  if (!text || !text->block.text) return 0;
  for (int i = 0; i < renameCount; ++i)
    if (EqualNoCase(renameList[i].oldText, text->block.text)) {
      char* replacement = str_dup(renameList[i].newText);
      if (!replacement) return kErrOutOfMemory;
      str_free(&text->block.text);
      text->block.text = replacement;
      text->ReplaceRichText(renameList[i].start, renameList[i].end);
      text->UpdateFlags();
      return 0;
    }
  std::string old = text->block.text;
  std::size_t digits = old.size();
  while (digits > 0 && HasClass(old[digits - 1], CC_DIGIT)) --digits;
  std::string stem = old.substr(0, digits);
  // Numbers too long for an int restart the count instead of overflowing.
  long long n = 0;
  for (std::size_t i = digits; i < old.size(); ++i) {
    n = n * 10 + (old[i] - '0');
    if (n > INT_MAX - 1) {
      n = 0;
      break;
    }
  }
  std::string candidate;
  do {
    ++n;
    candidate = stem + std::to_string(n);
  } while (SectionHasText(*this, text, text->place.section, candidate) && n < INT_MAX);
  char* oldCopy = str_dup(old.c_str());
  char* newCopy = str_dup(candidate.c_str());
  char* replacement = str_dup(candidate.c_str());
  if (!oldCopy || !newCopy || !replacement) {
    str_free(&oldCopy);
    str_free(&newCopy);
    str_free(&replacement);
    return kErrOutOfMemory;
  }
  str_free(&text->block.text);
  text->block.text = replacement;
  int start = static_cast<int>(digits), end = static_cast<int>(old.size());
  text->ReplaceRichText(start, end);
  text->UpdateFlags();
  if (renameList && renameCount < renameCapacity) {
    renameList[renameCount++] = RenameRecord{oldCopy, newCopy, start, end};
  } else {
    str_free(&oldCopy);
    str_free(&newCopy);
  }
  return 0;
}

}  // namespace orvx
