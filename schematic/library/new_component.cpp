#include "schematic/library/new_component.h"

#include <cctype>
#include <optional>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "core/files/text_file.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_line_reader.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/shape_library.h"

namespace orvx {
namespace {

bool IsKeyword(const std::string& line, const char* keyword) {
  std::size_t n = 0;
  while (keyword[n]) {
    if (n >= line.size() || std::toupper(static_cast<unsigned char>(line[n])) != keyword[n]) return false;
    ++n;
  }
  return n >= line.size() || !std::isalpha(static_cast<unsigned char>(line[n]));
}

// The file's dot statements in the reader's normal mode; false when it
// cannot be opened.
bool DotStatements(const std::string& file, std::vector<std::string>& lines, int* error) {
  CTextFile source;
  const int rc = source.OpenInputText(file.c_str());
  if (rc != 0) {
    if (error) *error = rc;
    return false;
  }
  for (;;) {
    std::optional<std::string> line;
    if (ReadSpiceLine(source, line, kReadStatement, nullptr) != 0) break;
    if (!line) continue;
    const std::size_t p = line->find_first_not_of(' ');
    if (p == std::string::npos) {
      if (!HasMoreLines(source)) break;
      continue;
    }
    if ((*line)[p] == '.') lines.push_back(line->substr(p));
  }
  source.Close();
  return true;
}

std::string SecondToken(const std::string& line) {
  std::size_t p = line.find(' ');
  if (p == std::string::npos) return {};
  p = line.find_first_not_of(' ', p);
  if (p == std::string::npos) return {};
  return line.substr(p, line.find(' ', p) - p);
}

}  // namespace

bool IsFileBasedType(int type) {
  return type == kRowMacro || type == kRowSubckt || ComponentTypeRow(type).modelType >= 0;
}

int NextNewComponentPage(int page, int type) {
  if (page == kPageDef && !IsFileBasedType(type)) return kPageName;
  if (page == kPageDisplay && !IsFileBasedType(type)) return kPageFinish;
  return page + 1 < kNewComponentPageCount ? page + 1 : page;
}

int PreviousNewComponentPage(int page, int type) {
  if (page == kPageName && !IsFileBasedType(type)) return kPageDef;
  if (page == kPageFinish && !IsFileBasedType(type)) return kPageDisplay;
  return page > 0 ? page - 1 : page;
}

bool ListOfferedNames(const std::string& file, int type, std::vector<OfferedName>& out) {
  out.clear();
  std::vector<std::string> lines;
  if (!DotStatements(file, lines, nullptr)) return false;
  const int modelType = ComponentTypeRow(type).modelType;
  int depth = 0;
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    std::string name;
    if (IsKeyword(line, ".SUBCKT")) {
      if (depth++ == 0 && type == kRowSubckt) name = SecondToken(line);
    } else if (IsKeyword(line, ".ENDS")) {
      if (depth > 0) --depth;
    } else if (depth == 0 && modelType >= 0 && IsKeyword(line, ".MODEL")) {
      std::string model, ako, keyword;
      ParseModelHeader(std::string_view(line).substr(6), model, ako, keyword);
      const int row = ModelTypeIndex(keyword);
      if (row >= 0 && (row == modelType || BaseModelType(row) == BaseModelType(modelType))) name = model;
    }
    if (name.empty()) continue;
    bool listed = false;
    for (const std::string& n : names) listed = listed || EqualNoCase(n.c_str(), name.c_str());
    if (listed) continue;
    names.push_back(name);
    const bool exists = FindComponentDef(name.c_str()) != nullptr;
    out.push_back({exists ? name + " " + kPartExistsNote : name, exists});
  }
  return true;
}

std::string NameOfOffered(const OfferedName& entry) {
  std::string text = entry.text;
  if (entry.exists) {
    const std::size_t at = text.find(kPartExistsNote);
    if (at != std::string::npos) text.erase(at);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string GetSubcktParamLine(const std::string& file, const std::string& name, int* error) {
  if (error) *error = 0;
  if (file.empty()) return {};
  std::vector<std::string> lines;
  if (!DotStatements(file, lines, error)) return {};
  std::string wanted = name;
  for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& line : lines)
    if (IsKeyword(line, ".SUBCKT") && SecondToken(line) == wanted) return line;
  return {};
}

int CheckNewComponentName(const std::string& name) {
  if (name.empty()) return kMsgEmptyComponentName;
  if (FindComponentDef(name.c_str())) return kMsgComponentNameUsed;
  return 0;
}

unsigned DisplayMaskBits(int type, bool showName, bool showAlways, bool showValue, bool showModel,
                         bool showPrimary) {
  unsigned bits = 0;
  if (showName) bits |= 0x1000;
  if (showAlways) bits |= 0x4000;
  if (showValue) bits |= 0x2000;
  if (showModel) bits |= type == kRowMacro ? 0x20 : 0x40;
  if (showPrimary) bits |= 0x800;
  return bits;
}

ComponentDef* FinishNewComponent(ComponentEditorData& editor, const ComponentDef& made,
                                 const ComponentDef* tmpl) {
  ComponentDef* def = editor.NewComponent(kNewComponentBase, false);
  if (!def) return nullptr;
  const int group = def->group;
  def->CopyFrom(made);
  def->group = group;
  if (def->PinCount() == 0 && def->shape && def->shape != &PlaceholderShape()) {
    const ComponentDef* source = tmpl && tmpl->shape == def->shape ? tmpl : nullptr;
    for (int i = 0; !source && i < ComponentLibraryCount(); ++i)
      if (ComponentLibrary* library = GetComponentLibrary(i))
        for (auto& other : library->definitions)
          if (!source && other.get() != def && other->shape == def->shape) source = other.get();
    if (source) {
      const int fixed = ComponentTypeRow(def->type).pinCount;
      if (def->type == kRowMacro) {
        def->SetPinCount(source->PinCount());
        for (int i = 0; i < source->PinCount(); ++i) {
          def->pins[i] = source->pins[i];
          def->pins[i].name = kMacroPinPlaceholder;
          def->pins[i].altName.clear();
        }
      } else if (fixed >= 0) {
        def->SetPinCount(fixed);
        for (int i = 0; i < fixed && i < source->PinCount(); ++i) def->pins[i] = source->pins[i];
      } else {
        def->CopyPins(*source);
      }
      def->labelX1 = source->labelX1;
      def->labelY1 = source->labelY1;
      def->labelX2 = source->labelX2;
      def->labelY2 = source->labelY2;
    }
    if (def->PinCount() == 0) def->SetPinCountFromShape();
  }
  if (def->type == FindDefinitionByName("STIM")) def->data2 = def->PinCount();
  if (ComponentLibrary* library = editor.GetCurrentLibrary()) {
    library->RebuildIndex();
    library->header.changed = 1;
  }
  editor.modified = true;
  return def;
}

}  // namespace orvx
