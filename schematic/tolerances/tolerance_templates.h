// Tolerance templates: named sets of LOT and DEV texts for the parameters of
// one model type ("LOT=5%" for the resistance of resistor models), the
// built-in E-series set, and the templates file "Tolerance.dat" in the data
// root folder: read when the tolerance dialog opens, written when it closes,
// merged from another installation's file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/profile/number_format.h"

namespace orvx {

class CProfileFile;

inline constexpr const char* kToleranceFileName = "Tolerance.dat";
inline constexpr unsigned kToleranceFileVersion = 0x10000;
// A "Main" section that does not name the templates file type.
inline constexpr int kMsgNotToleranceFile = 15009;

struct ToleranceTemplate {
  std::string Name;
  int DeviceType = -1;              // model-type row
  std::vector<std::string> Values;  // one tolerance text per parameter of the type; empty: none
};

class ToleranceTemplateList {
 public:
  // Appends a template with one empty value per parameter of the type: its
  // index, or -1 when memory runs out (nothing is added then).
  int Add(int modelType, std::string_view name);
  // name + "_1", "_2", ...: the first that no template name equals, case ignored.
  std::string MakeUniqueName(std::string_view name) const;
  void RemoveAt(int index, int count = 1);
  // Index of the first template of that name (case ignored), -1.
  int Find(std::string_view name) const;
  int size() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }
  ToleranceTemplate& operator[](int i) { return items_[static_cast<std::size_t>(i)]; }
  const ToleranceTemplate& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }

  // Set when the templates file exists but could not be read: the list then
  // does not stand for the file, which must not be written over.
  bool readFailed = false;

 private:
  std::vector<ToleranceTemplate> items_;
};

// The number format of tolerance changes written into the circuit; outlives
// the dialogs. "3" until a templates file says otherwise.
FormatSpec& ToleranceFormat();

// The parameter takes LOT and DEV tolerances: a number, not an integer
// (flag 0x1000) and without the no-tolerance flag 0x2000.
bool ParameterTakesTolerance(int modelType, int index);

// E12, E24, E48 and E96 for resistor models: LOT 10%, 5%, 2% and 1% on R.
void AddBuiltInTemplates(ToleranceTemplateList& list);

// The reading and writing context of a templates file.
struct TemplatesFileContext {
  CProfileFile& file;
  ToleranceTemplateList& list;
  bool merge = false;
  std::vector<std::string> messages;  // "Updated %s", "Added %s as %s", "Added %s"
};
// The "Main", "Format" and "Template" sections: the first error, 0.
int ReadTemplatesFile(TemplatesFileContext& context);
// Header, format and every template, in list order.
int WriteTemplatesFile(CProfileFile& file, const ToleranceTemplateList& list);

// The templates file's path in the data root folder.
std::string ToleranceFilePath();
// Sets the format to "3" and reads the file at path (the data root's file
// when empty). Without a file the built-ins are used and 0 returned; a read
// error is reported ("E", the code, the path), marks the list and is returned.
int LoadToleranceTemplates(ToleranceTemplateList& list, const std::string& path = {});
// Writes the list through a temporary file, unless a demonstration plays or
// the list came from a file that could not be read. A write failure is
// reported and returned.
int SaveToleranceTemplates(const ToleranceTemplateList& list, const std::string& path = {});
// Loads the own templates, merges otherPath into them, saves: the merge's
// messages in messages; a read error of otherPath is reported and returned.
int MergeToleranceTemplates(const std::string& otherPath, std::vector<std::string>* messages,
                            const std::string& ownPath = {});

}  // namespace orvx
