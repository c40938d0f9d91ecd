// A filter generated as a macro: the path of its macro file, and the
// definition in "Filter.cmp" that the test circuit places.
#include <algorithm>
#include <string>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/auto_macro_pins.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/component_group.h"
#include "circuit/component_library.h"
#include "core/files/file_system.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "tools/filters/filter_design.h"

namespace orvx {

namespace {

constexpr int kMsgMacroPathUnusable = 12517;
constexpr int kMsgNotAMacro = 13652;
constexpr int kMsgMacroNotTwoPins = 13653;
constexpr int kMsgMacroPinNames = 13654;
constexpr int kMsgOverwriteMacro = 13655;
constexpr int kMsgNoMacroName = 13657;
constexpr int kStyleYesNoQuestion = 36;
constexpr int kAnswerYes = 6;
constexpr const char* kFilterLibraryName = "Filter.cmp";
// The macro box of a placed filter, drawing units from its anchor.
constexpr int kMacroBoxLeft = 16, kMacroBoxRight = 144;

// The first folder of the library path list, "" when there is none.
std::string FirstLibraryFolder() {
  const std::string list = PathSetting(kPathLibrary);
  const std::size_t end = list.find(';');
  std::string folder = list.substr(0, end);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

int CFilter::MakeMacroPath(const std::string& macroName, std::string* path) {
  std::string name = macroName;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (GetFileTitle(name).empty()) {
    ReportFilterError(kMsgNoMacroName);
    return kFilterFailed;
  }
  AddMacExtension(name);
  if (GetFolder(name).empty()) name = FirstLibraryFolder() + name;
  const std::string folder = GetFolder(name);
  if (!folder.empty() && !IsFolder(folder)) {
    ReportFilterFileError(kMsgMacroPathUnusable, name);
    return kFilterFailed;
  }
  *path = name;
  return 0;
}

int CFilter::ConfirmMacroOverwrite(const std::string& path) {
  if (FileAccess(path.c_str(), 0) != 0) return 0;
  if (ReportMessage(nullptr, 0, "SE", kStyleYesNoQuestion, kMsgOverwriteMacro, path.c_str()) == kAnswerYes) return 0;
  return kFilterFailed;
}

int CFilter::PlaceMacroComponent(CCirThread& outer, const std::string& macroPath, int y) {
  // The library is the user's, beside the macros it names: in the first
  // library folder of the path settings (the program folder only when there
  // is none), never among the files the program was installed with.
  const std::string libraryPath = FirstLibraryFolder() + kFilterLibraryName;
  ComponentLibrary* library = GetComponentLibrary(FindOrLoadLibrary(libraryPath.c_str()));
  if (!library) return 15002;
  const std::string name = GetFileTitle(macroPath);
  ComponentDef* def = library->FindDef(name.c_str(), nullptr, false, false);
  bool created = false;
  if (def) {
    // The definition the name already has must take the filter's two pins.
    if (def->type != kRowMacro) {
      ReportFilterFileError(kMsgNotAMacro, name);
      return kFilterFailed;
    }
    if (def->PinCount() != 2) {
      ReportFilterFileError(kMsgMacroNotTwoPins, name);
      return kFilterFailed;
    }
    const std::string a = def->GetPinName(0), b = def->GetPinName(1);
    const bool named = (str_equal_nocase(a.c_str(), "IN") && str_equal_nocase(b.c_str(), "OUT")) ||
                       (str_equal_nocase(a.c_str(), "OUT") && str_equal_nocase(b.c_str(), "IN"));
    if (!named) {
      ReportFilterFileError(kMsgMacroPinNames, name);
      return kFilterFailed;
    }
  } else {
    if (name.empty()) {
      ReportFilterError(kMsgNoMacroName);
      return kFilterFailed;
    }
    ComponentGroup* group = FindOrCreateGroupByName(&library->root, "Filters");
    def = group ? library->AddDef() : nullptr;
    if (!def) return 15002;
    def->name = name;
    def->type = kRowMacro;
    def->group = group->id;
    def->pins = {PinDef{"IN", "", 0, 4, 'a'}, PinDef{"OUT", "", 20, 4, 'a'}};
    def->labelX1 = 24;
    def->labelY1 = 24;
    def->labelX2 = -24;
    def->labelY2 = 24;
    def->autoRect = Rect{2, 0, 18, 8};
    def->shapeName = kAutoMacroDisplayName;
    created = true;
  }
  ComponentItem* part = outer.NewComponent();
  if (!part) return 15002;
  part->definition = def;
  part->x = 120;
  part->y = y;
  part->place.section = part->place.page = 0;
  CreateAutoMacroPins(part);
  // The PART and FILE texts stand centred in the box, one below the other.
  auto centre = [](AttributeNode* text, int y) {
    const Rect box{kMacroBoxLeft, 0, kMacroBoxRight, 0};
    const int width = 7 * static_cast<int>(std::string(text->value ? text->value : "").size());
    text->offsetX = std::max(box.left, box.left + (box.right - box.left - width) / 2);
    text->offsetY = y;
    text->displayFlags = kAttrShowValue;
  };
  if (AttributeNode* partName = outer.AddPartName(part)) centre(partName, 16);
  if (AttributeNode* file = outer.SetAttribute(part, kAttrIdFile, macroPath.c_str(), true)) centre(file, 32);
  if (created) {
    if (const int rc = ComponentLibraryFiles().Save(*library, kComponentLibraryTextVersion)) return rc;
    library->RebuildIndex();
  }
  return 0;
}

}  // namespace orvx
