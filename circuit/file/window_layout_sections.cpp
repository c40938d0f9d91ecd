// [Schematic], [Tools] and [Printer]: how the circuit window looks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "circuit/file/circuit_file.h"
#include "circuit/file/file_internal.h"
#include "circuit/file/settings_codecs.h"
#include "circuit/file/settings_keys.h"
#include "core/commands/command_ids.h"
#include "core/profile/command_table.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"

namespace orvx {

using namespace circuit_file;

namespace {

// Indexes of the show options in CircuitFileSettings::show.
constexpr int kShowNodes = 0, kShowVoltages = 1, kShowPinConnections = 5, kShowCross = 7,
              kShowAttributeText = 8, kShowGridText = 9;
struct ViewBit {
  std::uint32_t bit;
  int show;
};
constexpr ViewBit kViewBits[] = {{0x1, kShowNodes},          {0x2, kShowVoltages},
                                 {0x4, kShowPinConnections}, {0x10, kShowGridText},
                                 {0x20, kShowAttributeText}, {0x200, kShowCross}};
constexpr std::uint32_t kViewTitleBorder = 0x40, kViewTitleBlock = 0x80, kViewAlways = 0x100,
                        kViewGrid = 0x400;

const char* const kMeasureNames[] = {"Last", "RMS", "Average", "Peak"};

int DisplayMeasureBinding(CProfileFile& file, const char* text, void* target, int indexTimes32) {
  auto* mode = static_cast<std::int32_t*>(target);
  if (indexTimes32 < 0) {
    for (int i = 0; i < 4; ++i)
      if (str_equal_nocase(text ? text : "", kMeasureNames[i])) *mode = i;
    return 0;
  }
  return file.WriteValue(text, kMeasureNames[*mode >= 0 && *mode < 4 ? *mode : 0]);
}

void BindMeasureKeys(CircuitFileContext& file, CircuitWindowLayout& layout, SettingsKeyTable& table) {
  if (WrittenFrom(file, FileVersion(9, 0))) {
    table.Add("CalcRMS", &layout.calcRMS, PV_TRUE_FALSE);
    table.Add("CalcAVG", &layout.calcAVG, PV_TRUE_FALSE);
    table.Add("CalcPeak", &layout.calcPeak, PV_TRUE_FALSE);
    table.Add("CalcVoltage", &layout.calcVoltage, PV_TRUE_FALSE);
    table.Add("DisplayMeasure", &layout.displayMeasure, PV_CALLBACK, DisplayMeasureBinding);
  }
  if (BothWaysFrom(file, FileVersion(11, 0))) table.Add("ShareScales", &layout.shareScales, PV_TRUE_FALSE);
}

// "KEY %d" with n in 0..limit-1 for a key of that stem (upper case); -1 otherwise.
int IndexedKey(const char* key, const char* stem, int limit) {
  const std::size_t n = std::strlen(stem);
  if (std::strncmp(key, stem, n) != 0 || key[n] != ' ') return -1;
  char* end = nullptr;
  const long index = std::strtol(key + n + 1, &end, 10);
  if (end == key + n + 1 || *end || index < 0 || index >= limit) return -1;
  return static_cast<int>(index);
}

void WriteViewKey(CircuitFileContext& file, const char* stem, int view, std::int32_t value) {
  char key[40];
  std::snprintf(key, sizeof key, "%s %d", stem, view);
  file.WriteInt(key, value);
}

double WrittenScale(const CircuitFileContext& file, double scale) {
  if (file.version > FileVersion(5, 20)) return scale;
  switch (static_cast<int>(scale * 100)) {
    case 266:
      return 2;
    case 133:
      return 1;
    case 66:
      return 0.5;
    default:
      return scale;
  }
}

int WriteSchematic(CircuitFileContext& file, CCirDoc& doc) {
  CCirThread& cir = doc.circuit;
  CircuitWindowLayout& layout = doc.fileSettings.layout;
  file.WriteSectionHeader("Schematic");
  for (int v = 0; v < kPaneCount; ++v) {
    if (AtLeast(file, 9)) {
      WriteViewKey(file, "CurrentSection", v, cir.currentSection[v]);
      if (layout.firstSectionTab[v] >= 1) WriteViewKey(file, "FirstSectionTab", v, layout.firstSectionTab[v]);
      continue;
    }
    const CircuitSection* section = cir.GetCurrentSectionRecordOfView(v);
    if (!section) continue;
    const int count = section->pageCount - (file.version <= FileVersion(7, 0) ? 1 : 0);
    const int page = section->CurrentPage[v] < count ? section->CurrentPage[v] : 0;
    WriteViewKey(file, "Page", v, page);
    if (section->FirstTab[v] >= 1) WriteViewKey(file, "FirstTab", v, section->FirstTab[v]);
    if (section->TabSize[v] >= 1) WriteViewKey(file, "TabSize", v, section->TabSize[v]);
  }
  file.WriteInt("Splitter.xs", layout.splitterX);
  file.WriteInt("Splitter.ys", layout.splitterY);
  file.WriteInt("TextQuad", 4099);
  char number[40];
  std::snprintf(number, sizeof number, "%.17g", WrittenScale(file, doc.zoom));
  file.WriteValue("Scale", number);
  if (Before(file, 11)) file.WriteDouble("PrinterScale", file.scale);
  if (Before(file, 9)) file.WriteUInt("View", MakeViewFlagsWord(doc) & ~0x2u);
  if (AtLeast(file, 8)) {
    if (layout.gridType != kCmdGridNone)
      if (const char* name = GridStyleName(layout.gridType)) file.WriteValue("GridType", name);
    file.WriteInt("GridUser", layout.gridUser);
  }
  if (AtLeast(file, 9)) {
    StringList groups;
    groups.items = doc.shapeGroups;
    file.WriteStringList("ShapeGroups", groups);
  }
  SettingsKeyTable table;
  BindMeasureKeys(file, layout, table);
  table.Write(file);
  if (file.status) return file.status;
  file.currentTools = &layout.tools;
  return ReadWriteToolsSection(file);
}

int ReadSchematic(CircuitFileContext& file, CCirDoc& doc) {
  CCirThread& cir = doc.circuit;
  CircuitWindowLayout& layout = doc.fileSettings.layout;
  SettingsKeyTable table;
  BindMeasureKeys(file, layout, table);
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (table.Apply(file, key, value)) continue;
    int n = -1;
    CircuitSection* section = cir.GetCurrentSectionRecord();
    const auto number = static_cast<std::int32_t>(ToLong(value));
    if ((n = IndexedKey(key, "PAGE", kPaneCount)) >= 0) {
      if (section) section->CurrentPage[n] = number;
    } else if ((n = IndexedKey(key, "FIRSTTAB", kPaneCount)) >= 0) {
      if (section) section->FirstTab[n] = number;
    } else if ((n = IndexedKey(key, "TABSIZE", kPaneCount)) >= 0) {
      if (section) section->TabSize[n] = number;
    } else if ((n = IndexedKey(key, "CURRENTSECTION", kPaneCount)) >= 0) {
      // A section the circuit does not have is not selected.
      if (number >= 0 && number < cir.sectionCount) cir.currentSection[n] = number;
    } else if ((n = IndexedKey(key, "FIRSTSECTIONTAB", kPaneCount)) >= 0) {
      layout.firstSectionTab[n] = number;
    } else if (!std::strcmp(key, "SPLITTER.XS")) {
      layout.splitterX = number;
    } else if (!std::strcmp(key, "SPLITTER.YS")) {
      layout.splitterY = number;
    } else if (!std::strcmp(key, "SCALE")) {
      doc.zoom = SnapZoomScale(std::strtod(value, nullptr));
      file.schematicScaleRead = true;
    } else if (!std::strcmp(key, "PRINTERSCALE")) {
      file.scale = std::strtod(value, nullptr);
    } else if (!std::strcmp(key, "VIEW")) {
      ApplyViewFlagsWord(doc, static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10)), file.version);
    } else if (!std::strcmp(key, "GRIDTYPE")) {
      layout.gridType = GridStyleFromName(value);
    } else if (!std::strcmp(key, "GRIDUSER")) {
      layout.gridUser = std::clamp<std::int32_t>(number, 1, 500);
    } else if (!std::strcmp(key, "SHAPEGROUPS")) {
      if (file.Has(kOpenSkipDefinitions)) continue;
      StringList groups;
      ParseStringList(value, &groups);
      doc.shapeGroups = groups.items;
      RefreshShapeGroupLists();
    }
  }
  return file.status;
}

}  // namespace

std::uint32_t MakeViewFlagsWord(const CCirDoc& doc) {
  const CircuitFileSettings& s = doc.fileSettings;
  std::uint32_t word = kViewAlways;
  for (const ViewBit& b : kViewBits)
    if (s.show[b.show]) word |= b.bit;
  if (s.titleBlockBorder) word |= kViewTitleBorder;
  if (s.titleBlock) word |= kViewTitleBlock;
  if (s.layout.gridType != kCmdGridNone) word |= kViewGrid;
  return word;
}

void ApplyViewFlagsWord(CCirDoc& doc, std::uint32_t word, std::uint32_t fileVersion) {
  CircuitFileSettings& s = doc.fileSettings;
  if (fileVersion < FileVersion(7, 0)) {
    s.titleBlockBorder = (word & kViewTitleBorder) ? (s.titleBlockBorder ? s.titleBlockBorder : 1) : 0;
    s.titleBlock = (word & kViewTitleBlock) ? 1 : 0;
  }
  if (fileVersion < FileVersion(8, 0) && (word & kViewGrid)) s.layout.gridType = kCmdGridNormal;
  if (fileVersion < FileVersion(9, 0))
    for (const ViewBit& b : kViewBits) s.show[b.show] = (word & b.bit) ? 1 : 0;
}

int ReadWriteSchematicSection(CircuitFileContext& file) {
  if (!file.cirDoc) return file.Writing() ? 0 : file.SkipSection();
  if (file.Writing()) return WriteSchematic(file, *file.cirDoc);
  // The [Tools] that follows belongs to the circuit window.
  file.currentTools = &file.cirDoc->fileSettings.layout.tools;
  return ReadSchematic(file, *file.cirDoc);
}

namespace {
const char* const kToolSides[] = {"Left", "Top", "Right", "Bottom"};
}  // namespace

int ReadWriteToolsSection(CircuitFileContext& file) {
  ToolState* tools = file.currentTools;
  const bool skip = !tools || file.Has(kOpenNoObjects);
  if (file.Writing()) {
    if (skip || Before(file, 6)) return 0;
    file.WriteSectionHeader("Tools");
    file.WriteValue("Pos", kToolSides[tools->position >= 0 && tools->position < 4 ? tools->position : 0]);
    for (const ToolEntry& entry : tools->entries) {
      const char* name = CommandName(entry.commandId);
      if (!name || !*name) continue;  // a command without a keyword is in no file
      const unsigned flags = CommandFlags(entry.commandId);
      if (((flags & 0x200) && Before(file, 10)) || ((flags & 0x400) && Before(file, 11))) continue;
      if (entry.commandId == kCmdFlipX && Before(file, 9)) name = "FILPX";
      file.WriteYesNo(name, entry.state != 0);
    }
    return file.status;
  }
  if (skip) return file.SkipSection();
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (file.Has(kOpenNoAnalysisWindows)) continue;
    if (!std::strcmp(key, "POS")) {
      tools->position = 0;
      for (int i = 0; i < 4; ++i)
        if (str_equal_nocase(value, kToolSides[i])) tools->position = i;
      continue;
    }
    const int id = CommandIdFromName(!std::strcmp(key, "FILPX") ? "FLIPX" : key);
    if (id < 0) continue;
    for (ToolEntry& entry : tools->entries)
      if (entry.commandId == id) entry.state = IsYes(value) ? 1 : 0;
  }
  return file.status;
}

int ExchangeInfoPageSection(CircuitFileContext& file) {
  if (!file.cirDoc) return file.Writing() ? 0 : file.SkipSection();
  if (file.Writing() && Before(file, 11)) return 0;
  std::vector<ProfileKeyBinding> rows = BuildInfoPageKeys(file.cirDoc->infoPageFlags);
  return file.ExchangeSection("InfoPage", rows.data(), static_cast<int>(rows.size()));
}

int ReadWritePrinterSection(CircuitFileContext& file) {
  if (!file.cirDoc) return file.Writing() ? 0 : file.SkipSection();
  if (file.Writing() && AtLeast(file, 8)) return 0;
  static const char* const kPrefixes[] = {"T", "A", "D", "DIST", "IM_DIST", "STABILITY"};
  CircuitWindowLayout& layout = file.cirDoc->fileSettings.layout;
  SettingsKeyTable table;
  const int last = LastAnalysisKindForVersion(file.version);
  for (int kind = 0; kind <= last; ++kind) {
    table.Add(SharedKeyName(std::string(kPrefixes[kind]) + ".AutoTile"), &layout.autoTile[kind], PV_YES_NO);
    table.Add(SharedKeyName(std::string(kPrefixes[kind]) + ".BlackBorder"), &layout.blackBorder[kind],
              PV_YES_NO);
  }
  return file.ExchangeSection("Printer", table.Rows(), table.Count());
}

}  // namespace orvx
