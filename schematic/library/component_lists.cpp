/*
 * Fills the lists of a component editor from the loaded component and shape libraries, and answers
 * questions about a definition's type, shapes and hint texts. List entries and rows carry plain
 * pointers to definitions and shapes, so they must be refilled once those objects go away. The
 * marks on definitions and shapes are shared state: FillMarkedComponents shows what was marked
 * beforehand, while FillShapeUseList uses the shape marks as scratch space and leaves both the
 * shape marks and the list marks cleared. The selection getters then read the rows back.
 */
#include "schematic/library/component_lists.h"

#include "catalog/attribute_names.h"
#include "catalog/component_type.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "schematic/library/shape_library.h"
#include "shell/settings/settings_file.h"

namespace orvx {

namespace {

constexpr std::size_t kMaxLabelLength = 500;

std::uint64_t ValueOf(const void* p) { return reinterpret_cast<std::uint64_t>(p); }

// Looks at the aliases only; a definition whose main shape has this name does not count.
bool NamesShapeByAlias(const ComponentDef& def, const std::string& shapeName) {
  for (const ShapeAlias& alias : def.aliases)
    if (EqualNoCase(alias.shapeName.c_str(), shapeName.c_str())) return true;
  return false;
}

}  // namespace

int ListFiller::Clear() {
  if (!target_) return 0;
  target_->Clear();
  return 0;
}

int ListFiller::Add(const std::string& text) { return target_ ? target_->Add(text) : 0; }

int ListFiller::Add(const std::string& text, std::uint64_t value) {
  return target_ ? target_->Add(text, value) : 0;
}

// Without a target the answer is 0, which callers testing for a negative result take as found.
int ListFiller::FindExact(const std::string& text) const { return target_ ? target_->FindExact(text) : 0; }

void ListFiller::FillComponentTypes() {
  Clear();
  const auto table = ComponentTypeTable();
  for (int i = 0; i < kComponentTypeCount; ++i) {
    const ComponentTypeEntry& row = table[static_cast<std::size_t>(i)];
    // The value is the type's table index, not its place in the list: if row 2 is skipped, row 3
    // follows row 1 but still carries 3.
    if (row.name && *row.name && !(row.flags & kFlagArrayForm)) Add(row.name, static_cast<std::uint64_t>(i));
  }
}

void ListFiller::FillPaletteNames() {
  Clear();
  Add("None");
  for (const std::string& name : Settings().paletteNames) Add(name);
}

void ListFiller::FillShapeNames() {
  Clear();
  if (!leaveOutBuiltinShapes_) {
    // The built-in shapes go in first, so a library shape with the same name is then skipped by
    // the FindExact test below. Among libraries the first one holding a name wins.
    Add(kAutoMacroDisplayName, ValueOf(&AutoMacroShape()));
    Add(PlaceholderShape().name, ValueOf(&PlaceholderShape()));
  }
  if (!target_) return;
  for (const auto& library : ShapeLibraries().libraries)
    for (const auto& shape : library->shapes)
      if (shape->name.find('.') == std::string::npos && FindExact(shape->name) < 0)
        Add(shape->name, ValueOf(shape.get()));
}

void CompListCtrl::AddComponentRow(const ComponentDef* def, const ComponentShape* shape, int at) {
  if (!def) return;
  CompListRow row;
  row.value = def;
  const bool isAutoMacro = shape == &AutoMacroShape();
  const std::string shapeText = isAutoMacro ? kAutoMacroDisplayName : shape ? shape->name : std::string();
  // With shapeFirst_ the first two columns trade places. The shape column then shows the shape
  // passed in, which may be an alias shape, while the other layout shows the definition's whole
  // shape list.
  row.columns[0] = shapeFirst_ ? shapeText : def->name;
  if (shape) row.columns[1] = shapeFirst_ ? def->name : def->GetShapeListText();
  if (!def->memo.empty()) row.columns[2] = def->memo;
  // A mark of 2 means listed and selected; any other non-zero mark means listed only.
  row.selected = def->listMark == 2;
  row.isShape = false;
  // A negative position, or one past the end, appends the row.
  const std::size_t pos =
      at < 0 || static_cast<std::size_t>(at) > rows.size() ? rows.size() : static_cast<std::size_t>(at);
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(pos), std::move(row));
}

int CompListCtrl::FillMarkedComponents(bool withUnknown) {
  // Existing rows are kept, so the result counts only the rows added by this call.
  const int before = static_cast<int>(rows.size());
  if (withUnknown) {
    CompListRow unknown;
    unknown.value = &BuiltinComponentDef();
    unknown.columns[0] = "Unknown";
    unknown.selected = BuiltinComponentDef().listMark == 2;
    rows.push_back(std::move(unknown));
  }
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& def : GetComponentLibrary(i)->definitions)
      if (def->listMark) AddComponentRow(def.get(), def->shape, -1);
  return static_cast<int>(rows.size()) - before;
}

const ComponentDef* CompListCtrl::GetSelectedComponent() const {
  // The first selected row decides: if it is a bare shape the answer is null, even when a
  // component row further down is selected.
  for (const CompListRow& row : rows)
    if (row.selected) return row.isShape ? nullptr : static_cast<const ComponentDef*>(row.value);
  return nullptr;
}

const ComponentShape* CompListCtrl::GetSelectedListShape() const {
  for (const CompListRow& row : rows) {
    if (!row.selected) continue;
    if (row.isShape) return static_cast<const ComponentShape*>(row.value);
    const auto* def = static_cast<const ComponentDef*>(row.value);
    if (!def) return nullptr;
    // A row made for an alias shape holds the definition but shows the alias shape's name in
    // column 0 when shapes come first. A part with main shape Res and alias shape ResIEC, listed
    // as ResIEC, must therefore give ResIEC and not Res.
    for (const ShapeAlias& alias : def->aliases)
      if (EqualNoCase(alias.shapeName.c_str(), row.columns[0].c_str()))
        return FindShapeDef(ShapeLibraries(), alias.shapeName.c_str());
    return def->shape;
  }
  return nullptr;
}

void CompListCtrl::FillShapeUseList() {
  for (const auto& library : ShapeLibraries().libraries)
    for (const auto& shape : library->shapes) shape->usedMark = 0;
  std::vector<const ComponentDef*> users;
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& def : GetComponentLibrary(i)->definitions) {
      // The cast gives null for a missing shape and for one that is not a ShapeDef, which has no
      // usedMark to set. The mark lets only the first definition using a shape stand for it.
      auto* shape = dynamic_cast<ShapeDef*>(def->shape);
      if (!shape || shape == &AutoMacroShape() || shape->usedMark) continue;
      shape->usedMark = 1;
      users.push_back(def.get());
    }
  rows.clear();
  for (const ComponentDef* def : users) AddComponentRow(def, def->shape, -1);
  for (const auto& library : ShapeLibraries().libraries)
    for (const auto& shape : library->shapes) {
      // Second pass, over shapes that are no definition's main shape. Names with a dot are left
      // out here, though the first pass lists them when a definition uses them.
      if (shape->usedMark || shape->name.find('.') != std::string::npos) continue;
      const ComponentDef* aliasUser = nullptr;
      for (int i = 0; i < ComponentLibraryCount() && !aliasUser; ++i)
        for (const auto& def : GetComponentLibrary(i)->definitions)
          if (NamesShapeByAlias(*def, shape->name)) {
            aliasUser = def.get();
            break;
          }
      if (aliasUser) {
        // Passes the alias shape instead of the definition's own, so that the row shows the shape
        // it was made for.
        AddComponentRow(aliasUser, shape.get(), -1);
      } else {
        CompListRow row;
        row.value = shape.get();
        row.isShape = true;
        row.columns[0] = shape->name;
        rows.push_back(std::move(row));
      }
    }
  // Replaces the selection AddComponentRow took from the list marks: the first row alone is
  // selected, and an empty list has none.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].selected = i == 0;
  for (const auto& library : ShapeLibraries().libraries)
    for (const auto& shape : library->shapes) shape->usedMark = 0;
  ClearComponentListMarks();
}

bool DefinitionHasModelType(int type) {
  // The index test must come first, since it guards the table access. A negative modelType means
  // the type has no model.
  return IsDefinitionIndex(type) && ComponentTypeRow(type).modelType >= 0;
}

bool DefinitionShowsPart(int type) { return type != 14 && type != kRowGround && type != kRowJumper; }

bool DefinitionHasDefaultAttribute(int type) {
  return IsDefinitionIndex(type) && type != 0 && ComponentTypeRow(type).pinScheme != kPinsConnector &&
         GetFirstDefaultAttributeName(type) != nullptr;
}

// False means the name has no dot and nothing was done. True also covers a definition without a
// shape, which is left as it is.
bool FixShapeName(ComponentDef& def) {
  if (!def.shape) return true;
  if (def.shape->name.find('.') == std::string::npos) return false;
  const ShapeLibrary* owner = nullptr;
  for (const auto& library : ShapeLibraries().libraries)
    for (const auto& shape : library->shapes)
      if (shape.get() == def.shape) owner = library.get();
  if (owner) {
    // Only shapes after the current one in its own library are tried. With A, B.1, B.2, C a
    // definition on B.1 moves to C; A is never considered.
    bool after = false;
    for (const auto& shape : owner->shapes) {
      if (shape.get() == def.shape) {
        after = true;
        continue;
      }
      if (after && shape->name.find('.') == std::string::npos) {
        def.SetShape(shape.get());
        return true;
      }
    }
  }
  // Reached when no later shape fits or when no library owns the shape. The first shape of the
  // first library is taken whatever its name, and without one the definition keeps its shape.
  const ShapeLibrary* first = ShapeLibraries().At(0);
  if (first && !first->shapes.empty()) def.SetShape(first->shapes.front().get());
  return true;
}

void FixShapeNames(ComponentLibrary* library, ComponentDef& def) {
  // Both results are taken before the test, because calling CheckAliases inside the || would skip
  // it whenever the shape had changed. A null library still gets the definition fixed, with no
  // header to mark.
  const bool shapeChanged = FixShapeName(def);
  const bool aliasesChanged = CheckAliases(def);
  if (library && (shapeChanged || aliasesChanged)) library->header.changed = 1;
}

void ClearComponentListMarks() {
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& def : GetComponentLibrary(i)->definitions) def->listMark = 0;
}

void ClearListMarks() {
  for (const auto& library : ShapeLibraries().libraries)
    for (const auto& shape : library->shapes) shape->usedMark = 0;
  ClearComponentListMarks();
}

void ClearComponentSearchMarks() {
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& def : GetComponentLibrary(i)->definitions) def->searchMark = 0;
  // The loop visits library definitions only, so the built-in one is cleared separately.
  BuiltinComponentDef().searchMark = 0;
}

const char* GetFirstDefaultAttributeName(int type) {
  if (!IsDefinitionIndex(type)) return nullptr;
  // A zero in the first slot means the type has no default attributes, and the result is null.
  const std::int64_t first = ComponentTypeRow(type).defaultAttributes[0];
  return first ? StandardAttributeName(first) : nullptr;
}

const char* GetModelAttributeNameOfType(int type) {
  if (!IsDefinitionIndex(type)) return nullptr;
  const ComponentTypeEntry& row = ComponentTypeRow(type);
  if (row.modelType < 0) return nullptr;
  return StandardAttributeName(row.digitalKind == 1 ? kAttrTimingModel : kAttrModel);
}

const char* GetModelAttributeName(int type) {
  if (const char* name = GetModelAttributeNameOfType(type)) return name;
  // Macro and subcircuit types without a model attribute of their own answer with their first
  // default attribute instead.
  if (type == kRowMacro || type == kRowSubckt) return GetFirstDefaultAttributeName(type);
  return nullptr;
}

std::string TreeItemHint(const ComponentDef* def, const ComponentGroup* group) {
  if (def) {
    std::string hint = FormatComponentLabel(def);
    // The label is cut before the shapes are added, so a very long label cannot push the shape
    // list out of the hint.
    if (hint.size() > kMaxLabelLength) hint.resize(kMaxLabelLength);
    const std::string shapes = def->GetShapeListText();
    if (!shapes.empty()) hint += ": Shape=" + shapes;
    return hint;
  }
  if (!group) return {};
  // The root group has no parent and stands for the library file itself.
  return (group->parent ? "Group=" : "File=") + group->text;
}

std::string ShapeGroupsHint(const ComponentDef* def) {
  if (!def) return {};
  // Main shape Res with an alias group IEC using ResIEC reads "Shape Groups = Main:Res,
  // IEC:ResIEC".
  std::string hint = "Shape Groups = Main:" + ShapeDisplayName(*def);
  for (const ShapeAlias& alias : def->aliases) hint += ", " + alias.group + ":" + alias.shapeName;
  return hint;
}

// Control ids double as string table ids, so a control without a case of its own shows the string
// of the same number. Hints that insert an attribute name are empty without a current definition,
// and a type lacking that attribute inserts empty text.
std::string EditorControlHint(int controlId, const ComponentDef* current) {
  constexpr int kModelHint = 12307, kDefaultAttributeHint = 12309, kPinSetHint = 12310,
                kMacroPinSetHint = 12329, kShapeGroupList = 12379;
  auto formatted = [](int id, const char* value) {
    const std::string format = Services::Strings().GetString(id);
    const char* text = value ? value : "";  // the argument keeps a pointer: no temporary
    const ReportArg args[] = {ReportArg(text)};
    return FormatReportText(format.c_str(), args);
  };
  switch (controlId) {
    case kModelHint:
      return current ? formatted(kModelHint, GetModelAttributeName(current->type)) : std::string();
    case kDefaultAttributeHint:
      return current ? formatted(kDefaultAttributeHint, GetFirstDefaultAttributeName(current->type))
                     : std::string();
    case kPinSetHint:
      return Services::Strings().GetString(current && current->type == kRowMacro ? kMacroPinSetHint
                                                                                 : kPinSetHint);
    case kShapeGroupList:
      return ShapeGroupsHint(current);
    default:
      return Services::Strings().GetString(controlId);
  }
}

bool GetComponentShapeRect(const ComponentItem* item, Rect* rect) {
  if (!item || !rect) return false;
  const ComponentDef* def = item->definition;
  if (def && def->shape && EqualNoCase(def->shape->name.c_str(), kAutoMacroShapeName)) {
    // An auto macro's frame depends on the pins of the placed item, so it is read from the item
    // and not from the shared shape. Without pins the call fails and rect stays untouched.
    if (!item->autoMacroPins) return false;
    *rect = item->autoMacroPins->frame;
    return true;
  }
  // An item whose shape cannot be found still gets a rectangle, the placeholder's, and the call
  // succeeds.
  const ComponentShape* shape = GetShape(item);
  *rect = shape ? shape->frame : PlaceholderShape().frame;
  return true;
}

}  // namespace orvx
