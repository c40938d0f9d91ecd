// The new-component wizard's rules without its windows: which pages a type
// visits, the names a library file offers, the .SUBCKT header of a name, the
// name check, the display options' Mask bits and what Finish does with the
// definition made.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class ComponentEditorData;
struct ComponentDef;

inline constexpr int kMsgEmptyComponentName = 12617;
inline constexpr int kMsgComponentNameUsed = 13621;
inline constexpr int kMsgSubcktNotInFile = 12626;
inline constexpr const char* kMacroPinPlaceholder = "Double_Click_to_set_Node_Name";
inline constexpr const char* kPartExistsNote = "(Part already exists)";

// The pages in the sheet's order.
enum NewComponentPage {
  kPageDef,
  kPageFile,
  kPageName,
  kPageShape,
  kPageMemo,
  kPagePalette,
  kPageDisplay,
  kPageAssignName,
  kPageFinish,
  kNewComponentPageCount
};

// A type with a model type, or "Macro" or "Subckt".
bool IsFileBasedType(int type);
// The page Next and Back go to from `page` for the type.
int NextNewComponentPage(int page, int type);
int PreviousNewComponentPage(int page, int type);

// One entry of the name page's list: the text shown and whether a loaded
// library already has that name.
struct OfferedName {
  std::string text;
  bool exists = false;
};
// The top-level subcircuits ("Subckt") or the models of the type's model
// type in the file, each name once. False when the file cannot be read.
bool ListOfferedNames(const std::string& file, int type, std::vector<OfferedName>& out);
// The name a list entry puts into the name edit.
std::string NameOfOffered(const OfferedName& entry);

// The .SUBCKT header of the subcircuit (upper-cased name, any case in the
// file), continuation lines joined; empty when the file does not hold it.
std::string GetSubcktParamLine(const std::string& file, const std::string& name, int* error);

// The name page's check: 0, kMsgEmptyComponentName or kMsgComponentNameUsed.
int CheckNewComponentName(const std::string& name);

// The display page's check boxes as Mask bits (12308, 12331, 12332, 12310,
// 12309 in that order).
unsigned DisplayMaskBits(int type, bool showName, bool showAlways, bool showValue, bool showModel,
                         bool showPrimary);

// Finish: a component "new_<n>" added by the editor becomes a copy of the
// definition in the editor's group; pins from the template or another part of
// the same shape when it has none; STIM gets Data2 = its pins. Null when the
// editor cannot add one.
ComponentDef* FinishNewComponent(ComponentEditorData& editor, const ComponentDef& made,
                                 const ComponentDef* tmpl);

}  // namespace orvx
