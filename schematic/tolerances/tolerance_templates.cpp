/*
 * Keeps the tolerance templates and the shared tolerance format in a sectioned text file: one Main
 * section that identifies the file, one Format section and a Template section for each entry.
 * Loading falls back to built-in resistor templates when there is no file to open, and a failed
 * read marks the list so that it is not written back. Merging runs the same section readers over a
 * second file, on top of the loaded list, and records what was added or updated.
 */
#include "schematic/tolerances/tolerance_templates.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "catalog/model_types.h"
#include "catalog/model_value_texts.h"
#include "core/demo/demo_state.h"
#include "core/files/replace_file.h"
#include "core/folders/folders.h"
#include "core/profile/profile_file.h"
#include "core/report/report_message.h"
#include "core/str/str.h"

namespace orvx {

namespace {

// AddBuiltInTemplates looks up the parameter "R" of this type; if the type had none, the built-in
// templates would be made without a value.
constexpr int kResistorModelType = 14;

struct BuiltIn {
  const char* name;
  const char* value;
};
constexpr BuiltIn kBuiltIns[] = {
    {"E12", "LOT=10%"}, {"E24", "LOT=5%"}, {"E48", "LOT=2%"}, {"E96", "LOT=1%"}};

int ReadMain(CProfileFile& file) {
  bool accepted = false;
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (key && value && str_equal_nocase(key, "FileType") && str_equal_nocase(value, kToleranceFileName))
      accepted = true;
  }
  // The remaining entries are still read after a match. Without a match, a read error takes
  // precedence over the message that this is not a tolerance file.
  if (accepted) return 0;
  return file.status ? file.status : kMsgNotToleranceFile;
}

int ReadFormat(CProfileFile& file) {
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    // Writes straight into the shared format. In a merge the other file's format therefore
    // replaces the own one and is saved with the merged list.
    if (key && value && str_equal_nocase(key, "Format")) SetFormatSpec(&ToleranceFormat(), value);
  }
  return file.status;
}

// Makes the entry of a section once its type and name are known.
int MakeEntry(TemplatesFileContext& context, int type, const std::string& name) {
  ToleranceTemplateList& list = context.list;
  // A plain load adds entries as they come, even when a name repeats; only a merge looks for an
  // existing one.
  if (!context.merge) return list.Add(type, name);
  const int found = list.Find(name);
  // Same name and type: the existing entry is reused, and parameters the other file does not
  // mention keep their values. If only the name matches, the new entry gets a free name, so a
  // second "E12" of another type becomes "E12_1".
  if (found >= 0 && list[found].DeviceType == type) {
    context.messages.push_back("Updated " + name);
    return found;
  }
  if (found >= 0) {
    const std::string unique = list.MakeUniqueName(name);
    context.messages.push_back("Added " + name + " as " + unique);
    return list.Add(type, unique);
  }
  context.messages.push_back("Added " + name);
  return list.Add(type, name);
}

// Needs Device and Name, in either order, before any parameter line; parameters read earlier are
// dropped because no entry exists yet. The first Device and the first Name count. With an unknown
// device no entry is made and the section is read through without effect.
int ReadTemplate(TemplatesFileContext& context) {
  CProfileFile& file = context.file;
  int type = -1;
  bool typeSeen = false, nameSeen = false;
  std::string name;
  int entry = -1;
  bool made = false;
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    if (str_equal_nocase(key, "Device")) {
      if (!typeSeen) type = FindModelTypeByName(value);
      typeSeen = true;
    } else if (str_equal_nocase(key, "Name")) {
      if (!nameSeen) name = value;
      nameSeen = true;
    } else if (entry >= 0) {
      const int index = ModelParamIndex(type, key);
      ToleranceTemplate& t = context.list[entry];
      if (index >= 0 && index < static_cast<int>(t.Values.size())) t.Values[static_cast<std::size_t>(index)] = value;
    }
    if (!made && nameSeen && typeSeen && type >= 0) {
      made = true;
      entry = MakeEntry(context, type, name);
    }
  }
  return file.status;
}

// The message names the file and, where reading stopped, the line.
void Report(int code, const std::string& path, int line = 0) {
  ReportMessage(nullptr, 0, "E", code, path.c_str(), line);
}

}  // namespace

// One format for the whole program, created on first use. The dialog edits it through this
// reference, and the file functions read and write it.
FormatSpec& ToleranceFormat() {
  static FormatSpec format = [] {
    FormatSpec initial;
    SetFormatSpec(&initial, "3");
    return initial;
  }();
  return format;
}

int ToleranceTemplateList::Add(int modelType, std::string_view name) {
  try {
    ToleranceTemplate t;
    t.Name = std::string(name);
    t.DeviceType = modelType;
    // Values has one slot for each listed parameter, so a parameter index is also the index into
    // Values.
    t.Values.resize(static_cast<std::size_t>(ListedParamCount(modelType)));
    items_.push_back(std::move(t));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return size() - 1;
}

std::string ToleranceTemplateList::MakeUniqueName(std::string_view name) const {
  // Numbering starts at 1 and stops at the first free name: with "E12_1" taken, "E12" gives
  // "E12_2". The bare name is not tried.
  for (int n = 1;; ++n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "_%d", n);
    std::string candidate = std::string(name) + buffer;
    if (Find(candidate) < 0) return candidate;
  }
}

void ToleranceTemplateList::RemoveAt(int index, int count) {
  if (index < 0 || index >= size() || count <= 0) return;
  // Clamps the range to the list: with 5 entries, index 3 and count 10, end is 5 and two entries
  // go.
  const int end = std::min(size(), index + count);
  items_.erase(items_.begin() + index, items_.begin() + end);
}

int ToleranceTemplateList::Find(std::string_view name) const {
  for (int i = 0; i < size(); ++i)
    if (str_equal_nocase(items_[static_cast<std::size_t>(i)].Name, name)) return i;
  return -1;
}

bool ParameterTakesTolerance(int modelType, int index) {
  const ModelParameter* p = ModelParamRecord(modelType, index);
  // Only non-integer numbers qualify, and a parameter can still opt out by its flag. An index
  // without a record gives false.
  return p && p->ValueType == kValueNumber && !ModelParamIsInteger(modelType, index) &&
         (p->Flags & kParamNoTolerance) == 0;
}

void AddBuiltInTemplates(ToleranceTemplateList& list) {
  const int parameter = ModelParamIndex(kResistorModelType, "R");
  for (const BuiltIn& b : kBuiltIns) {
    const int index = list.Add(kResistorModelType, b.name);
    if (index < 0) continue;
    ToleranceTemplate& t = list[index];
    if (parameter >= 0 && parameter < static_cast<int>(t.Values.size()))
      t.Values[static_cast<std::size_t>(parameter)] = b.value;
  }
}

int ReadTemplatesFile(TemplatesFileContext& context) {
  CProfileFile& file = context.file;
  ProfileSectionHandler table[] = {
      {"Main", [&] { return ReadMain(file); }},
      {"Format", [&] { return ReadFormat(file); }},
      {"Template", [&] { return ReadTemplate(context); }},
  };
  // The count must match the number of rows in the table.
  return file.DispatchSections(table, 3);
}

int WriteTemplatesFile(CProfileFile& file, const ToleranceTemplateList& list) {
  file.WriteSectionHeader("Main");
  file.WriteHeader(kToleranceFileName, kToleranceFileVersion);
  file.WriteSectionHeader("Format");
  file.WriteValue("Format", ToleranceFormat().text);
  for (int i = 0; i < list.size(); ++i) {
    const ToleranceTemplate& t = list[i];
    file.WriteSectionHeader("Template");
    // Device and Name go before the values because ReadTemplate ignores parameters that come
    // earlier.
    file.WriteValue("Device", GetModelTypeName(t.DeviceType).c_str());
    file.WriteValue("Name", t.Name.c_str());
    const int count = std::min(static_cast<int>(t.Values.size()), ListedParamCount(t.DeviceType));
    for (int k = 0; k < count; ++k) {
      const std::string& value = t.Values[static_cast<std::size_t>(k)];
      // Empty values can be left out, since Add creates every slot empty when the file is read
      // again.
      if (value.empty()) continue;
      char name[64];
      GetModelParamName(name, sizeof name, t.DeviceType, k);
      file.WriteValue(name, value.c_str());
    }
  }
  return file.status;
}

std::string ToleranceFilePath() { return RootFolderPath(kToleranceFileName); }

int LoadToleranceTemplates(ToleranceTemplateList& list, const std::string& path) {
  // Resets the format first, so that a file without a Format entry does not inherit the one left
  // from an earlier load.
  SetFormatSpec(&ToleranceFormat(), "3");
  const std::string file = path.empty() ? ToleranceFilePath() : path;
  CProfileFile input;
  input.quietOutput = 1;
  // A file that cannot be opened is not an error: the built-in templates take its place.
  if (file.empty() || input.OpenInput(file.c_str(), "r") != 0) {
    AddBuiltInTemplates(list);
    return 0;
  }
  TemplatesFileContext context{input, list, false, {}};
  const int rc = ReadTemplatesFile(context);
  const int line = input.lineNumber;
  input.Close();
  if (rc) {
    // Stops SaveToleranceTemplates from replacing a file that was read only in part. The entries
    // read before the error stay in the list.
    list.readFailed = true;
    Report(rc, file, line);
  }
  return rc;
}

int SaveToleranceTemplates(const ToleranceTemplateList& list, const std::string& path) {
  if (DemoPlayer().running.load() || list.readFailed) return 0;
  const std::string file = path.empty() ? ToleranceFilePath() : path;
  if (file.empty()) return 0;
  CProfileFile output;
  output.quietOutput = 1;
  const int rc = ReplaceFileWith(file, output, [&] { return WriteTemplatesFile(output, list); });
  if (rc) Report(rc, file);
  return rc;
}

int MergeToleranceTemplates(const std::string& otherPath, std::vector<std::string>* messages,
                            const std::string& ownPath) {
  ToleranceTemplateList list;
  // If the own file fails to load, readFailed is set on the list and the save after the merge
  // writes nothing.
  LoadToleranceTemplates(list, ownPath);
  CProfileFile input;
  input.quietOutput = 1;
  int rc = input.OpenInput(otherPath.c_str(), "r");
  int line = 0;
  if (rc == 0) {
    TemplatesFileContext context{input, list, true, {}};
    rc = ReadTemplatesFile(context);
    line = input.lineNumber;
    input.Close();
    if (messages) *messages = std::move(context.messages);
    // Runs whatever rc is, so entries merged before a read error are kept. If the other file
    // cannot be opened, nothing is saved.
    SaveToleranceTemplates(list, ownPath);
  }
  if (rc) Report(rc, otherPath, line);
  return rc;
}

}  // namespace orvx
