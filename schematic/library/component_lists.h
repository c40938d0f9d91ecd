// Lists of component types, palettes, shapes and marked definitions that the
// component editor, the component wizards and the package dialogs fill; the
// names of a definition's model attribute; the editor's hint texts. The
// controls are reached through IListTarget, which the window layer
// implements for its list and combo boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/component_library.h"
#include "circuit/drawing_item.h"

namespace orvx {

class IListTarget {
 public:
  virtual ~IListTarget() = default;
  virtual void Clear() = 0;
  // The new entry's position.
  virtual int Add(const std::string& text) = 0;
  virtual int Add(const std::string& text, std::uint64_t value) = 0;
  // Position of the entry of that text, case ignored; -1 none.
  virtual int FindExact(const std::string& text) const = 0;
};

// Fills one target control; a filler without a target does nothing.
class ListFiller {
 public:
  explicit ListFiller(IListTarget* target = nullptr, bool leaveOutBuiltinShapes = false)
      : target_(target), leaveOutBuiltinShapes_(leaveOutBuiltinShapes) {}
  virtual ~ListFiller() { target_ = nullptr; }

  int Clear();
  int Add(const std::string& text);
  int Add(const std::string& text, std::uint64_t value);
  int FindExact(const std::string& text) const;

  // Every component-type row with a name and without the array-form flag,
  // valued by its index.
  void FillComponentTypes();
  // "None", then the nine palette names.
  void FillPaletteNames();
  // "AutoMacro" and "Shape not Found" (unless left out), then every loaded
  // shape whose name has no "." and is not listed yet (case ignored),
  // valued by the shape.
  void FillShapeNames();

 private:
  IListTarget* target_;
  bool leaveOutBuiltinShapes_;
};

// One row of a component list: its definition, its three column texts and
// whether it is selected.
struct CompListRow {
  const void* value = nullptr;  // a ComponentDef, or a shape in shape lists
  std::string columns[3];
  bool selected = false;
  bool isShape = false;  // value is a shape
};

// The list control of the component wizards and the editor's shape-use list.
class CompListCtrl {
 public:
  explicit CompListCtrl(bool shapeFirst = false) : shapeFirst_(shapeFirst) {}

  std::vector<CompListRow> rows;

  void AddComponentRow(const ComponentDef* def, const ComponentShape* shape, int at);
  // "Unknown" first when asked, then every marked definition of every
  // library; the row count.
  int FillMarkedComponents(bool withUnknown);
  // The first selected row's definition; null none or not a definition.
  const ComponentDef* GetSelectedComponent() const;
  // The shape of the first selected row: a shape row's shape; for a
  // definition the alias whose shape the first column names, else its own.
  const ComponentShape* GetSelectedListShape() const;
  // One row per distinct shape in use: each shape's first user in library
  // order, then every unused dot-free shape (with a definition naming it
  // through an alias when there is one). The first row is selected.
  void FillShapeUseList();

 private:
  bool shapeFirst_;
};

// Marks the list builders set.
void ClearListMarks();
void ClearComponentListMarks();
void ClearComponentSearchMarks();

// Name of the attribute that holds a type's model: TIMING MODEL for digital
// primitives with a model type, MODEL for other types with one, for Macro
// and Subckt the first default attribute; null when none.
const char* GetModelAttributeName(int type);
const char* GetModelAttributeNameOfType(int type);
const char* GetFirstDefaultAttributeName(int type);

// Facts of a component-type row.
bool DefinitionHasModelType(int type);
// False only for Short, Ground and Jumper.
bool DefinitionShowsPart(int type);
bool DefinitionHasDefaultAttribute(int type);

// While the definition's shape name holds a '.', the next shape of that
// library takes its place (the first shape of the first library when the
// list ends). Whether it changed; true as well without a shape.
bool FixShapeName(ComponentDef& def);
// FixShapeName and the alias check; a library that changed is marked
// modified.
void FixShapeNames(ComponentLibrary* library, ComponentDef& def);

// Hint line texts of the editor: a tree item (definition, group or root)
// and the shape-group list of a definition ("" without one).
std::string TreeItemHint(const ComponentDef* def, const ComponentGroup* group);
std::string ShapeGroupsHint(const ComponentDef* def);
// The hint of another control of the editor for the current definition:
// the model attribute (12307), the first default attribute (12309), the
// macro or plain prompt of 12310, the shape groups (12379), else the
// control's own prompt.
std::string EditorControlHint(int controlId, const ComponentDef* current);

// The rectangle a placed component's symbol takes before turning: its own
// auto-macro box for the auto-macro shape (false without one), else its
// shape's bounds, else the placeholder's.
bool GetComponentShapeRect(const ComponentItem* item, Rect* rect);

}  // namespace orvx
