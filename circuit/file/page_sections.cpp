// [Circuit], [FontAndColor], [Window Placement], [Section], [Page] and
// [Text Area]: the document around the drawing items.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "circuit/file/file_internal.h"
#include "core/profile/key_bindings.h"
#include "core/profile/value_encodings.h"
#include "core/report/report_message.h"
#include "core/str/str.h"

namespace orvx {

using namespace circuit_file;

namespace {

using Bindings = std::vector<ProfileKeyBinding>;

// The row keeps the address, not the value, so a local target has to live until the table has been
// used, and may still change until then.
void Bind(Bindings& table, const char* name, void* target, int type) {
  ProfileKeyBinding row;
  row.name = name;
  row.target = target;
  row.type = type;
  table.push_back(row);
}

// The page-settings keys shared by [Circuit], [Page] and [Text Area], in
// table order with their version gates. Mode 0 a text page, 1 a schematic
// page, 2 a page of an 11.0 [Page] section (the union of both).
void BindPageSettingsKeys(CircuitFileContext& file, CircuitDisplaySettings& b, Bindings& table, int mode) {
  // Mode 2 sets both flags because a [Page] section is read before its type is known.
  const bool text = mode == 0 || mode == 2;
  const bool all = mode == 1 || mode == 2;
  const bool v11 = AtLeast(file, 11);
  if (text) {
    Bind(table, "Font", &b.textFont, PV_FONT);
    Bind(table, "Comment Color", &b.commentColor, PV_COLOR);
    if (!v11) {
      Bind(table, "Background Color", &b.textBackground, PV_COLOR);
      // A text page before 11.0 has just these three keys.
      if (mode == 0) return;
    }
  }
  // In 11.0 a text page writes this key as a plain colour, while mode 2 reads it as a fill; the
  // fill type therefore meets both forms.
  const bool plainBackground = (mode == 1 && !v11) || mode == 0;
  Bind(table, "WinBackGround Color", &b.background, plainBackground ? PV_COLOR : PV_FILL);
  if (all) {
    Bind(table, "Select Color", &b.selectColor, PV_COLOR);
    if (AtLeast(file, 10)) Bind(table, "Anchor Color", &b.anchorColor, PV_COLOR);
    Bind(table, "Select Box Color", &b.selectBoxColor, PV_COLOR);
    Bind(table, "Grid Text Color", &b.gridTextFont, PV_FONT);
    if (v11) {
      Bind(table, "Grid Text RTF", nullptr, 0);  // the RTF default belongs to the preferences
      Bind(table, "Grid Text Angle", &b.gridTextAngle, PV_ANGLE);
      Bind(table, "Grid Text GridSnap", &b.gridTextSnap, PV_TRUE_FALSE_BYTE);
      Bind(table, "Grid Text PinIt", &b.gridTextPinIt, PV_TRUE_FALSE_BYTE);
      Bind(table, "Grid Text JustifyH", &b.gridTextJustifyH, PV_HALIGN);
      Bind(table, "Grid Text JustifyV", &b.gridTextJustifyV, PV_VALIGN);
    }
    Bind(table, "Component Color", &b.componentColor, PV_COLOR);
    Bind(table, "Attribute Text", &b.attributeFont, PV_FONT);
    Bind(table, "Wire Color", &b.wireColor, PV_COLOR);
    if (AtLeast(file, 9)) Bind(table, "Bus Color", &b.busColor, PV_COLOR);
    // Both the key and the field change at 7.0: a bare colour before, a whole font from then on.
    if (Before(file, 7))
      Bind(table, "Pin Color", &b.pinColor, PV_COLOR);
    else
      Bind(table, "Pin Connection", &b.pinConnectionFont, PV_FONT);
    if (v11) Bind(table, "Pin Marker Color", &b.pinMarkerColor, PV_COLOR);
    Bind(table, "Node Number", &b.nodeNumberFont, PV_FONT);
    // The key keeps its name, but its value turns from a colour into a font at 10.0, so the gate
    // has to pick the type that fits the file.
    if (Before(file, 10))
      Bind(table, "Node Voltage Color", &b.nodeVoltageColor, PV_COLOR);
    else
      Bind(table, "Node Voltage Color", &b.nodeVoltageFont, PV_FONT);
    if (AtLeast(file, 8)) {
      Bind(table, "Dynamic AC Voltage Color", &b.dynamicACVoltageColor, PV_COLOR);
      Bind(table, "Text Banner Text", &b.textBannerFont, PV_FONT);
      Bind(table, "Title Block Background", &b.titleBlockBackground, PV_COLOR);
    }
    Bind(table, "Current", &b.currentFont, PV_FONT);
    Bind(table, "Power/Condition", &b.powerConditionFont, PV_FONT);
    Bind(table, "Digital Path Color", &b.digitalPathColor, PV_COLOR);
    if (AtLeast(file, 10)) Bind(table, "Title Block Border", &b.titleBlockBorder, PV_COLOR);
  }
  if (AtLeast(file, 9)) {
    // The tab is part of the key's spelling; with a blank instead, the name would be a different
    // key.
    Bind(table, "Disabled\tColor", &b.disabledText, PV_COLOR);
    // Schematic pages of 11.0 no longer write these two, yet mode 2 still binds them for the text
    // pages it may be reading.
    if (text || (mode == 1 && !v11)) {
      Bind(table, "KeyWord Color", &b.keywordColor, PV_COLOR);
      Bind(table, "Error\tColor", &b.errorColor, PV_COLOR);
    }
  }
  if (AtLeast(file, 10)) Bind(table, "Search Color", &b.searchColor, PV_COLOR);
  // A text page of 11.0 ends here; what follows belongs to schematic pages.
  if (!all) return;
  if (AtLeast(file, 10)) Bind(table, "Grid Color", &b.gridColor, PV_COLOR);
  if (v11) Bind(table, "Graph Paper", &b.graphPaper, PV_COLOR);
  static const char* const kDigital[6] = {"Digital 0 Color", "Digital R Color", "Digital F Color",
                                          "Digital 1 Color", "Digital X Color", "Digital Z Color"};
  for (int i = 0; i < 6; ++i) Bind(table, kDigital[i], &b.digitalColors[i], PV_COLOR);
  if (AtLeast(file, 7)) Bind(table, "Block Select Color", &b.blockSelectColor, PV_COLOR);
  // Read only: files of exactly 7.0 kept the pin colour beside the font.
  if (!file.Writing() && file.version == FileVersion(7, 0))
    Bind(table, "Pin Color", &b.pinConnectionFont.colour, PV_COLOR);
}

}  // namespace

// ---------------------------------------------------------------- [Circuit]

namespace {

// Files before 11.0 kept the title block as document settings; it becomes
// a title-block object holding the five field texts.
int AddOldTitleBlock(CircuitFileContext& file, const std::string fields[5], std::int32_t oneTitle) {
  CCirThread& cir = *file.circuit;
  GraphicObjectItem* block = cir.NewGraphicObject();
  if (!block) return kErrOutOfMemory;
  // The pen has already been filled from the same [Circuit] section, so the block takes the look
  // of the file's default object.
  const GraphicStyle& pen = file.cirDoc->fileSettings.defaultObjectPen;
  block->objectType = 19;
  block->style.flags = 0;
  block->style.borderColour = pen.lineColor;
  block->style.fillColour = pen.fillColor;
  block->style.weight = pen.width;
  block->style.pattern = pen.pattern;
  block->style.fillPattern = pen.fillPattern;
  block->place.section = 0;
  block->place.page = 0;
  // The corners 80,80 and 560,208 make a box 480 wide and 128 high.
  block->x = block->y = 80;
  block->endX = 560;
  block->endY = 208;
  block->rotation = 0;
  block->placement = 3;
  block->oneTitle = oneTitle ? 1 : 0;
  if (!cir.SetAttribute(block, LookupAttributeIndex("NAME"), "DefaultOld", false)) return kErrOutOfMemory;
  for (int i = 0; i < 5; ++i) {
    // The array counts from 0 and the attributes from 1: fields[0] becomes "#Field1". Empty texts
    // are stored as well.
    const std::string name = "#Field" + std::to_string(i + 1);
    if (!cir.SetAttribute(block, AttrName(name.c_str()), fields[i].c_str(), false)) return kErrOutOfMemory;
  }
  return 0;
}

}  // namespace

int ReadWriteCircuitSection(CircuitFileContext& file) {
  CCirDoc* doc = file.cirDoc;
  // The settings live in the document; without one there is nothing to write, and a reader has to
  // step over the section.
  if (!doc) return file.Writing() ? 0 : file.SkipSection();
  CircuitFileSettings& s = doc->fileSettings;
  Bindings table;
  Bind(table, "Window Placement", &s.circuitPlacement, PV_WINDOW_PLACEMENT);
  // Before 8.0 "Object Default" is a font; from 8.0 on the same key is a graphic style.
  if (Before(file, 8)) {
    Bind(table, "Object Default", &s.defaultObjectFont, PV_FONT);
  } else {
    // Either key name fills the pen when reading, while writing uses the newer name alone.
    if (!file.Writing()) Bind(table, "Object Default", &s.defaultObjectPen, PV_GRAPHIC_STYLE);
    Bind(table, "Default Object", &s.defaultObjectPen, PV_GRAPHIC_STYLE);
    Bind(table, "Default Object Font", &s.defaultObjectFont, PV_FONT);
    Bind(table, "Default Object Apply Border To Text", &s.applyBorderToText, PV_YES_NO);
    Bind(table, "Default Object Apply Fill To Text", &s.applyFillToText, PV_YES_NO);
  }
  CircuitPage* page = file.circuit->GetPage(file.circuit->GetCurrentSection(), 0);
  if (Before(file, 11)) {
    // Writing takes page 0 of the current section as the source for the whole file. Reading fills
    // the defaults from which the [Page] reader starts its pages.
    CircuitDisplaySettings& block = file.Writing() && page ? page->display : file.schematicPageDefaults;
    BindPageSettingsKeys(file, block, table, 1);
  }
  // Reading accepts the formats at any version; writing leaves them out before 10.0 and, later,
  // leaves out those with an empty text.
  if (AtLeast(file, 10) || !file.Writing()) {
    static const char* const kFormats[] = {"NodeVoltageFormat", "PathDelayFormat", "WarningFormat",
                                           "GridTextFormulaFormat"};
    for (int i = 0; i < 4; ++i)
      if (!file.Writing() || s.numberFormats[i].text[0])
        Bind(table, kFormats[i], &s.numberFormats[i], PV_FORMAT_SPEC);
  }
  // Files before 9.0 keep one placement for all analysis windows and one for
  // all probe windows.
  WindowPlacement anyAnalysis{}, anyProbe{};
  // The two directions differ at exactly 9.0: such a file is written with one key per window kind,
  // but the general keys are still accepted from it.
  if (file.Writing() ? Before(file, 9) : file.version <= FileVersion(9, 0)) {
    // Counts down so that the lowest kind with a placement wins; a length of 0 marks a placement
    // that was not set.
    for (int kind = kAnalysisWindowKinds - 1; kind >= 0; --kind) {
      if (s.analysisPlacements[kind].length) anyAnalysis = s.analysisPlacements[kind];
      if (s.probePlacements[kind].length) anyProbe = s.probePlacements[kind];
    }
    if (!file.Writing() || anyAnalysis.length)
      Bind(table, "Window Placement in Analysis", &anyAnalysis, PV_WINDOW_PLACEMENT);
    if (!file.Writing() || anyProbe.length)
      Bind(table, "Window Placement in Probe", &anyProbe, PV_WINDOW_PLACEMENT);
    // The table holds addresses, so the values at the time of the exchange count. Reading needs
    // them zero, because a length that is not 0 afterwards tells that the key was in the file;
    // writing gathers them again.
    anyAnalysis = anyProbe = WindowPlacement{};
    if (file.Writing()) {
      for (int kind = kAnalysisWindowKinds - 1; kind >= 0; --kind) {
        if (s.analysisPlacements[kind].length) anyAnalysis = s.analysisPlacements[kind];
        if (s.probePlacements[kind].length) anyProbe = s.probePlacements[kind];
      }
    }
  }
  static const char* const kAnalysisKeys[2][6] = {
      {"Window Placement in Transient Analysis", "Window Placement in AC Analysis",
       "Window Placement in DC Analysis", "Window Placement in HmDistortion Analysis",
       "Window Placement in ImDistortion Analysis", "Window Placement in Stability Analysis"},
      {"Window Placement in Transient Probe", "Window Placement in AC Probe", "Window Placement in DC Probe",
       "Window Placement in HmDistortion Probe", "Window Placement in ImDistortion Probe",
       "Window Placement in Stability Probe"}};
  if (AtLeast(file, 9))
    for (int kind = 0; kind < kAnalysisWindowKinds; ++kind) {
      // Kind 4 has keys from 10.0 on and kind 5 from 11.0 on.
      if ((kind == 4 && Before(file, 10)) || (kind == 5 && Before(file, 11))) continue;
      // Kind 3 is spelled "Distortion" in 9.x files and "HmDistortion" from 10.0 on.
      const char* analysis =
          kind == 3 && Before(file, 10) ? "Window Placement in Distortion Analysis" : kAnalysisKeys[0][kind];
      const char* probe =
          kind == 3 && Before(file, 10) ? "Window Placement in Distortion Probe" : kAnalysisKeys[1][kind];
      Bind(table, analysis, &s.analysisPlacements[kind], PV_WINDOW_PLACEMENT);
      Bind(table, probe, &s.probePlacements[kind], PV_WINDOW_PLACEMENT);
    }
  if (AtLeast(file, 8)) Bind(table, "SpiceType", &s.spiceType, PV_SPICE_TYPE);
  std::string fields[5];
  std::int32_t oneTitle = 0;
  static const char* const kFieldKeys[5] = {"TitleBlock Field_1", "TitleBlock Field_2", "TitleBlock Field_3",
                                            "TitleBlock Field_4", "TitleBlock Field_5"};
  // The old title-block texts go into locals, since no document setting holds them; after the
  // exchange they become an object.
  if (!file.Writing() && Before(file, 11)) {
    for (int i = 0; i < 5; ++i) Bind(table, kFieldKeys[i], &fields[i], PV_CSTRING);
    Bind(table, "TitleBlock One Title", &oneTitle, PV_TRUE_FALSE);
  }
  // From 7.0 up to 11.0 the border is a plain flag, so a mode of 2 is written as true and comes
  // back as 1.
  std::int32_t borderFlag = s.titleBlockBorder != 0;
  if (AtLeast(file, 7)) {
    if (AtLeast(file, 11))
      Bind(table, "Title_Block_Border", &s.titleBlockBorder, PV_TITLE_BLOCK_MODE);
    else
      Bind(table, "Title_Block_Border", &borderFlag, PV_TRUE_FALSE);
    Bind(table, "Title_Block", &s.titleBlock, PV_TRUE_FALSE);
  }
  if (AtLeast(file, 9)) {
    static const char* const kShow[kDisplaySwitchCount] = {"Show Nodes",
                                                           "Show Voltages",
                                                           "Show Current",
                                                           "Show Power",
                                                           "Show Condition",
                                                           "Show Pin Connections",
                                                           "Show Connection Warnings",
                                                           "Show Cross",
                                                           "Show Attribute Text",
                                                           "Show Grid Text"};
    // The names stand in the order of the show array. Entry 6, "Show Connection Warnings", starts
    // at 11.0, the others at 9.0.
    for (int i = 0; i < kDisplaySwitchCount; ++i)
      if (i != 6 || AtLeast(file, 11)) Bind(table, kShow[i], &s.show[i], PV_TRUE_FALSE);
  }
  const int rc = file.ExchangeSection("Circuit", table.data(), static_cast<int>(table.size()));
  // These steps need the values just read, so they follow the exchange. They run after a failed
  // one too, except for the title block.
  if (!file.Writing()) {
    if (AtLeast(file, 7) && Before(file, 11)) s.titleBlockBorder = borderFlag ? 1 : 0;
    if (Before(file, 8))
      s.defaultObjectPen.lineColor = static_cast<std::uint32_t>(s.defaultObjectFont.colour);
    // A general placement goes to all kinds and replaces what a kind's own key in a 9.0 file has
    // set.
    for (int kind = 0; kind < kAnalysisWindowKinds; ++kind) {
      if (anyAnalysis.length) s.analysisPlacements[kind] = anyAnalysis;
      if (anyProbe.length) s.probePlacements[kind] = anyProbe;
    }
    if (rc == 0 && Before(file, 11)) return AddOldTitleBlock(file, fields, oneTitle);
  }
  return rc;
}

int ReadWriteFontAndColorSection(CircuitFileContext& file) {
  CircuitPage* page = file.circuit->GetPage(file.circuit->GetCurrentSection(), 0);
  // As in [Circuit], page 0 is the source when writing, and the page defaults are the target when
  // reading.
  CircuitDisplaySettings& block = file.Writing() && page ? page->display : file.schematicPageDefaults;
  Bindings table;
  Bind(table, "Circuit Background", &block.background, PV_COLOR);
  Bind(table, "Grid Text", &block.gridTextFont, PV_FONT);
  // This font gives "Circuit Object" a value to write, and takes the value when there is no
  // document to keep it. With a document, the key is read as the default pen's style.
  FontDesc programFont{};
  programFont.SetDefault();
  if (file.Writing() || !file.cirDoc)
    Bind(table, "Circuit Object", &programFont, PV_FONT);
  else
    Bind(table, "Circuit Object", &file.cirDoc->fileSettings.defaultObjectPen, PV_GRAPHIC_STYLE);
  Bind(table, "Component", &block.componentColor, PV_COLOR);
  Bind(table, "Attribute Text", &block.attributeFont, PV_FONT);
  Bind(table, "Wire", &block.wireColor, PV_COLOR);
  Bind(table, "Select", &block.selectColor, PV_COLOR);
  Bind(table, "Pin", &block.pinColor, PV_COLOR);
  Bind(table, "Box Region", &block.selectBoxColor, PV_COLOR);
  Bind(table, "Node Number", &block.nodeNumberFont, PV_FONT);
  Bind(table, "Node Voltage", &block.nodeVoltageColor, PV_COLOR);
  Bind(table, "Digital Path", &block.digitalPathColor, PV_COLOR);
  // The analysis windows' keys join when those windows exist (their layer
  // registers its own sections); "ScaleColor" is written "On" and dropped.
  std::int32_t scaleColor = 1;
  Bind(table, "ScaleColor", &scaleColor, PV_ON_OFF);
  return file.ExchangeSection("FontAndColor", table.data(), static_cast<int>(table.size()));
}

int ReadWriteWindowPlacementSection(CircuitFileContext& file) {
  if (!file.cirDoc) return file.Writing() ? 0 : file.SkipSection();
  // This section holds the placements of window kind 0 alone; the other kinds have no key here.
  CircuitFileSettings& s = file.cirDoc->fileSettings;
  Bindings table;
  Bind(table, "Circuit", &s.circuitPlacement, PV_WINDOW_PLACEMENT);
  Bind(table, "CircuitA", &s.analysisPlacements[0], PV_WINDOW_PLACEMENT);
  Bind(table, "ProbeC", &s.probePlacements[0], PV_WINDOW_PLACEMENT);
  return file.ExchangeSection("Window Placement", table.data(), static_cast<int>(table.size()));
}

// ---------------------------------------------------------------- [Section]

int ReadWriteSectionSection(CircuitFileContext& file) {
  CCirThread& cir = *file.circuit;
  if (file.Writing()) {
    // Files before 9.0 have no section records; the page and text writers put out the one section
    // named by writeSection.
    if (Before(file, 9)) return 0;
    for (int i = 0; i < cir.sectionCount; ++i) {
      const CircuitSection& s = cir.sections[i];
      file.WriteSectionHeader("Section");
      file.WriteInt("Index", i);
      file.WriteQuoted("Name", s.Name ? s.Name : "");
      file.WriteValue("Type", s.Type == kSectionMain ? "Main" : "Macro");
      file.WriteBool("Enable", s.Enable != 0);
      for (int p = 0; p < kPaneCount; ++p) file.Printf("CurrentPage %d=%d\n", p, s.CurrentPage[p]);
      // Zero is left out, which is also what the reader assumes for a first tab that was not
      // given.
      for (int p = 0; p < kPaneCount; ++p)
        if (s.FirstTab[p] > 0) file.Printf("FirstTab %d=%d\n", p, s.FirstTab[p]);
      for (int p = 0; p < kPaneCount; ++p)
        if (s.TabSize[p] > 0) file.Printf("TabSize %d=%d\n", p, s.TabSize[p]);
    }
    return file.status;
  }
  // Without an INDEX key the section is added behind the existing ones.
  long index = cir.sectionCount;
  std::string name;
  std::int32_t type = 0, enable = 1;
  // The values wait in locals until the loop ends, because INDEX, which tells where they go, may
  // stand anywhere in the section.
  std::int32_t current[kPaneCount] = {}, first[kPaneCount] = {}, tab[kPaneCount] = {};
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    int pane = -1;
    if (!std::strcmp(key, "INDEX"))
      index = ToLong(value);
    else if (!std::strcmp(key, "NAME")) {
      char unquoted[512];
      name = ParseQuotedToken(unquoted, sizeof unquoted, value, false);
      // A value that yields no quoted token is taken as it stands, so a bare name is read too.
      if (name.empty()) name = value;
    } else if (!std::strcmp(key, "TYPE"))
      type = str_equal_nocase(value, "Main") ? 0 : 1;
    else if (!std::strcmp(key, "ENABLE"))
      enable = IsTrue(value);
    else if (!std::strncmp(key, "CURRENTPAGE ", 12) || !std::strncmp(key, "FIRSTTAB ", 9) ||
             !std::strncmp(key, "TABSIZE ", 8)) {
      const char* digit = std::strchr(key, ' ') + 1;
      // One digit is accepted: "TABSIZE 0" is pane 0, while "TABSIZE 10" is dropped because a
      // second character follows.
      pane = digit[0] - '0';
      if (digit[1] || pane < 0 || pane >= kPaneCount) continue;
      // The first letters C, F and T are enough to tell the three keys apart.
      std::int32_t* slot = key[0] == 'C' ? current : key[0] == 'F' ? first : tab;
      slot[pane] = static_cast<std::int32_t>(ToLong(value));
    }
  }
  if (file.status) return file.status;
  if (index < 0) index = cir.sectionCount;
  // A damaged index must not grow the section array without bound.
  if (index >= kMaxFileSections) return kErrNotCircuitFile;
  // Index 4 in a circuit with 2 sections makes the count 5; the sections between are created as
  // well.
  if (index >= cir.sectionCount && cir.SetSectionCount(static_cast<int>(index) + 1)) return kErrOutOfMemory;
  CircuitSection& s = cir.sections[index];
  // The copy is made before the old name is freed, so running out of memory leaves the section
  // with its name.
  char* copy = str_dup(name.c_str());
  if (!copy) return kErrOutOfMemory;
  if (s.Name) str_free(&s.Name);
  s.Name = copy;
  s.Type = type;
  s.Enable = enable;
  for (int p = 0; p < kPaneCount; ++p) {
    s.CurrentPage[p] = current[p];
    s.FirstTab[p] = first[p];
    // A size of 0 means the file gave none, and the section keeps the one it has.
    if (tab[p] > 0) s.TabSize[p] = tab[p];
  }
  return 0;
}

// ---------------------------------------------------------------- [Page]

namespace {

// Indexed by preview kind. The reader compares these names with upper-case keys, so they have to
// stay in upper case.
constexpr const char* kPreviewNames[kPrintPreviewKinds] = {"T", "A", "D", "DIST", "IM_DIST", "STABILITY"};

// The writer's version gates: kinds 0 to 2 go into files of any version, the rest from the version
// that knows them. The reader has no such gate.
bool PreviewWritten(const CProfileFile& file, int kind) {
  if (kind == 3) return AtLeast(file, 8);
  if (kind == 4) return AtLeast(file, 10);
  if (kind == 5) return AtLeast(file, 11);
  return true;
}

// A print-preview record: an on/off flag and four reals.
void PreviewFields(PrintPreviewSettings& p, std::int32_t** flag, double** reals) {
  *flag = &p.on;
  *reals = p.values;
}

constexpr double kZoomSteps[] = {16, 8, 4, 8.0 / 3, 2, 4.0 / 3, 1, 2.0 / 3, 0.5, 0.25};

}  // namespace

// Gives back the exact zoom step for a rounded number by comparing whole hundredths: 1.3333 and
// 4/3 both cut to 133, so 4/3 is returned. 3 matches no step and gives 1. The range test is
// negated so that a NaN fails it too.
double SnapZoomScale(double value) {
  // Anything outside the zoom range (a damaged file can hold any number) is
  // no step; checked before the conversion, which would overflow.
  if (!(value > 0 && value <= 100)) return 1.0;
  const long long wanted = static_cast<long long>(value * 100);
  for (double step : kZoomSteps)
    if (static_cast<long long>(step * 100) == wanted) return step;
  return 1.0;
}

namespace {

void WritePage(CircuitFileContext& file, int sectionIndex, int pageIndex, CircuitPage& page) {
  file.WriteSectionHeader("Page");
  file.WriteInt("Index", pageIndex);
  if (AtLeast(file, 9)) file.WriteInt("Section", sectionIndex);
  if (AtLeast(file, 8)) {
    // A schematic page gets no Type key; the reader starts from that type.
    if (page.Type == kPageText) file.WriteValue("Type", "Text");
    if (page.Type == kPageInfo) file.WriteValue("Type", "Info");
    file.WriteBool("Print", page.Print != 0);
  }
  if (AtLeast(file, 9)) file.WriteBool("Enable", page.Enable != 0);
  file.WriteQuoted("Name", page.GetName());
  for (int k = 0; k < kPrintPreviewKinds; ++k) {
    if (!PreviewWritten(file, k)) continue;
    std::int32_t* flag = nullptr;
    double* reals = nullptr;
    PreviewFields(page.printPreview[k], &flag, &reals);
    // A preview that is off with four zero values equals a fresh record and is not written.
    if (!*flag && reals[0] == 0 && reals[1] == 0 && reals[2] == 0 && reals[3] == 0) continue;
    const std::string key = std::string(kPreviewNames[k]) + ".PrintPreview";
    file.WriteOnOffValues(key.c_str(), *flag, reals);
  }
  const bool schematic = page.Type == kPageSchematic;
  if (schematic && AtLeast(file, 11)) file.WriteDouble("PrinterScale", page.PrinterScale);
  // Scroll positions at 0,0 are left out, and a text page has one for pane 0 alone.
  for (int n = 0; n < kPaneCount; ++n) {
    if ((page.scrollX[n] || page.scrollY[n]) && (schematic || n == 0))
      file.Printf("SB %d=%d,%d\n", n, page.scrollX[n], page.scrollY[n]);
    // Seventeen digits bring a double back unchanged, so a step such as 8/3 still finds its match
    // in SnapZoomScale.
    if (schematic && AtLeast(file, 7)) file.Printf("Scale %d=%.17g\n", n, page.Scale[n]);
  }
  if (schematic) file.WritePoint("Grid", "Px", page.gridOriginX, page.gridOriginY, AtLeast(file, 11));
  // From 11.0 on a page carries its own colours and fonts; before, they stand in [Circuit] and
  // [Text Area].
  if (AtLeast(file, 11)) {
    Bindings table;
    BindPageSettingsKeys(file, page.display, table, schematic ? 1 : 0);
    file.WriteBindings(table.data(), static_cast<int>(table.size()));
  }
}

}  // namespace

int ReadWritePageSection(CircuitFileContext& file) {
  CCirThread& cir = *file.circuit;
  if (file.Writing()) {
    for (int s = 0; s < cir.sectionCount; ++s) {
      if (Before(file, 9) && s != file.writeSection) continue;
      CircuitSection& section = cir.sections[s];
      int last = section.pageCount;
      // Up to 7.0 the section's last page is left out, whatever its type. An empty section gives
      // -1 and the loop does not run.
      if (file.version <= FileVersion(7, 0)) --last;
      for (int p = 0; p < last; ++p) {
        // The number written is still the position among all pages, so skipped pages leave gaps in
        // the numbering.
        if (Before(file, 8) && section.pages[p].Type != kPageSchematic) continue;
        WritePage(file, s, p, section.pages[p]);
      }
    }
    return file.status;
  }
  // The whole section is read into a scratch page first, since the keys that name the target page
  // may come in any order.
  CircuitPage scratch;
  scratch.Construct();
  scratch.display = file.schematicPageDefaults;
  Bindings table;
  if (AtLeast(file, 11)) BindPageSettingsKeys(file, scratch.display, table, 2);
  long index = -1;
  long sectionIndex = cir.GetCurrentSection();
  std::string name;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    // The settings keys are tried first; the table is empty for files before 11.0, which then go
    // straight to the tests below.
    if (!table.empty() && ApplyBinding(file, table.data(), static_cast<int>(table.size()), key, value))
      continue;
    if (!std::strcmp(key, "INDEX")) {
      // Negative numbers become 0, so -1 is left to mean that no INDEX came.
      index = std::max(0L, ToLong(value));
    } else if (!std::strcmp(key, "SECTION")) {
      sectionIndex = std::max(0L, ToLong(value));
    } else if (!std::strcmp(key, "NAME")) {
      char unquoted[512];
      name = ParseQuotedToken(unquoted, sizeof unquoted, value, false);
      // An explicit "" stays an empty name; the raw value is used just for a name without quotes.
      if (name.empty() && value[0] != '"') name = value;
    } else if (!std::strcmp(key, "TYPE")) {
      if (str_equal_nocase(value, "Text")) scratch.Type = kPageText;
      // An info page does not print unless a PRINT key after this one says so, which is why
      // WritePage puts Type before Print.
      if (str_equal_nocase(value, "Info")) scratch.Type = kPageInfo, scratch.Print = 0;
    } else if (!std::strcmp(key, "PRINT")) {
      scratch.Print = IsTrue(value);
    } else if (!std::strcmp(key, "PRINTERSCALE")) {
      scratch.PrinterScale = std::strtod(value, nullptr);
    } else if (!std::strcmp(key, "ENABLE")) {
      scratch.Enable = IsTrue(value);
    } else if ((!std::strncmp(key, "SB ", 3) || !std::strncmp(key, "SCALE ", 6))) {
      const char* digit = std::strchr(key, ' ') + 1;
      const int n = digit[0] - '0';
      if (digit[1] || n < 0 || n >= kPaneCount) continue;
      // The second letter tells "SB" from "SCALE".
      if (key[1] == 'B') {
        std::int64_t v[2] = {0, 0};
        ReadIntegers(value, v, 2);
        scratch.scrollX[n] = static_cast<std::int32_t>(v[0]);
        scratch.scrollY[n] = static_cast<std::int32_t>(v[1]);
      } else {
        scratch.Scale[n] = SnapZoomScale(std::strtod(value, nullptr));
        // The saved window scale of [Schematic] is the one the window shows;
        // a page's pane scale stands in for it only in files without one.
        if (file.cirDoc && !file.schematicScaleRead) file.cirDoc->zoom = scratch.Scale[n];
      }
    } else if (!std::strcmp(key, "PX") || !std::strcmp(key, "GRID")) {
      std::int64_t v[2] = {0, 0};
      ReadIntegers(value, v, 2);
      // "GRID" counts in units of 8 and "PX" in single ones: GRID 3 and PX 24 give the same
      // origin.
      const std::int64_t scale = key[0] == 'G' ? 8 : 1;
      scratch.gridOriginX = ScaledToInt32(v[0], scale);
      scratch.gridOriginY = ScaledToInt32(v[1], scale);
    } else {
      const char* dot = std::strchr(key, '.');
      if (!dot || std::strcmp(dot, ".PRINTPREVIEW") != 0) continue;
      // The part before the dot picks the record, so "DIST.PRINTPREVIEW" fills kind 3; an unknown
      // prefix changes nothing.
      for (int k = 0; k < kPrintPreviewKinds; ++k)
        if (std::string(static_cast<const char*>(key), dot) == kPreviewNames[k]) {
          std::int32_t* flag = nullptr;
          double* reals = nullptr;
          PreviewFields(scratch.printPreview[k], &flag, &reals);
          ParseOnOffValues(value, flag, reals);
        }
    }
  }
  int rc = file.status;
  if (rc == 0) {
    // A page naming a section past the end gets sections "Added" up to it,
    // as items do; a damaged number is refused.
    if (sectionIndex >= kMaxFileSections || index >= kMaxFilePages) rc = kErrNotCircuitFile;
    std::int32_t s32 = static_cast<std::int32_t>(sectionIndex), dummy = 0;
    if (rc == 0 && (s32 < 0 || s32 >= cir.sectionCount)) EnsureSectionAndPage(cir, &s32, &dummy);
    // The index is tested again because adding the sections may have failed.
    if (rc == 0 && (s32 < 0 || s32 >= cir.sectionCount)) rc = kErrOutOfMemory;
    if (rc == 0) {
      CircuitSection& section = cir.sections[s32];
      // A page without INDEX goes behind the section's existing pages.
      if (index < 0) index = section.pageCount;
      if (index >= section.pageCount && cir.SetPageCount(s32, static_cast<int>(index) + 1))
        rc = kErrOutOfMemory;
      if (rc == 0) {
        CircuitPage& page = cir.sections[s32].pages[index];
        // A page already at this index is emptied first, so when two records carry the same number
        // the later one replaces the earlier.
        page.Free();
        page.Construct();
        const int type = scratch.Type;
        // The settings are copied as those of a schematic page; SetType below then makes the
        // change to the real type and gives the name.
        scratch.Type = kPageSchematic;
        page.CopySettings(scratch);
        std::memcpy(page.printPreview, scratch.printPreview, sizeof page.printPreview);
        for (int n = 0; n < kPaneCount; ++n) {
          page.scrollX[n] = scratch.scrollX[n];
          page.scrollY[n] = scratch.scrollY[n];
          page.Scale[n] = scratch.Scale[n];
        }
        page.gridOriginX = scratch.gridOriginX;
        page.gridOriginY = scratch.gridOriginY;
        page.Print = scratch.Print;
        page.PrinterScale = scratch.PrinterScale;
        page.Enable = scratch.Enable;
        page.display = scratch.display;
        if (page.SetType(kDocSchematic, type, name.c_str())) rc = kErrOutOfMemory;
        // Set again because SetType may have replaced the settings. Text and info pages of files
        // before 11.0 keep what SetType left, as the scratch page holds schematic defaults there.
        if (AtLeast(file, 11) || type == kPageSchematic) page.display = scratch.display;
      }
    }
  }
  // The reading loop has no early return, so all outcomes pass here and the scratch page is freed
  // once.
  scratch.Free();
  return rc;
}

// ---------------------------------------------------------------- [Text Area]

int ReadWriteTextAreaSection(CircuitFileContext& file) {
  CCirThread& cir = *file.circuit;
  if (file.Writing()) {
    for (int s = 0; s < cir.sectionCount; ++s) {
      if (Before(file, 9) && s != file.writeSection) continue;
      CircuitSection& section = cir.sections[s];
      for (int p = 0; p < section.pageCount; ++p) {
        CircuitPage& page = section.pages[p];
        if (page.Type != kPageText) continue;
        file.WriteSectionHeader("Text Area");
        if (AtLeast(file, 9)) file.WriteInt("Section", s);
        if (AtLeast(file, 8)) file.WriteInt("Page", p);
        // Before 11.0 the text page's font and colours stand here, ahead of the text.
        if (Before(file, 11)) {
          Bindings table;
          BindPageSettingsKeys(file, page.display, table, 0);
          file.WriteBindings(table.data(), static_cast<int>(table.size()));
        }
        const std::string text = CCirThread::GetPageText(page);
        if (file.version <= FileVersion(10, 0)) {
          // The count covers the text alone; the line break written behind it is not part of it.
          file.WriteSize("Len", text.size());
          file.WriteRaw(text.c_str());
          file.Printf("\n");
        } else if (!text.empty()) {
          file.WriteQuoted("Text", text.c_str(), 1);
        }
        // Before 8.0 there is no Page key to tell several areas apart, so the section's first text
        // page is the only one written.
        if (Before(file, 8)) break;
      }
    }
    return file.status;
  }
  int section = cir.GetCurrentSection();
  if (section < 0 || section >= cir.sectionCount) section = 0;
  if (cir.sectionCount == 0 && cir.SetSectionCount(1)) return kErrOutOfMemory;
  // Where the text goes if no SECTION or PAGE key follows: the first text page of the current
  // section, added when there is none.
  int pageIndex = cir.FindTextPageIndex(section);
  if (pageIndex < 0) {
    pageIndex = cir.AddPage(section, kPageText, "Text", false);
    if (pageIndex < 0) return kErrOutOfMemory;
  }
  std::string text;
  bool gathered = false, afterText = false;
  char* key = nullptr;
  char* value = nullptr;
  auto damaged = [&] { return kErrNotCircuitFile; };
  while (NextKey(file, &key, &value)) {
    const bool isText = !std::strcmp(key, "TEXT");
    // The flag lives in the file context, so the message comes once per file and not once per
    // section.
    if (!isText && afterText && !file.textAreaWarned) {
      file.textAreaWarned = true;
      if (!file.Has(kOpenQuiet)) ReportMessage(nullptr, 0, "E", kMsgTextAfterText, file.path.c_str(), value);
    }
    if (!std::strcmp(key, "SECTION")) {
      const long s = ToLong(value);
      // Sections are not added here as they are for [Page]; the number has to belong to one that
      // exists already.
      if (s < 0 || s >= cir.sectionCount) return damaged();
      section = static_cast<int>(s);
      // The page number is kept if the new section has that many pages; otherwise its first text
      // page is taken, or -1 until a PAGE key comes.
      if (pageIndex >= cir.GetPageCount(section)) pageIndex = cir.FindTextPageIndex(section);
    } else if (!std::strcmp(key, "PAGE")) {
      const long p = ToLong(value);
      if (p < 0 || p >= cir.GetPageCount(section) || !IsTextPageType(cir.sections[section].pages[p].Type))
        return damaged();
      pageIndex = static_cast<int>(p);
    } else if (!std::strcmp(key, "FONT")) {
      if (pageIndex < 0) return damaged();
      CircuitPage& page = cir.sections[section].pages[pageIndex];
      DecodeFont(value, &page.display.textFont, true);
      if (page.textWindow) page.textWindow->SetFont(page.display.textFont);
      // Before 11.0 the font also becomes the default for text pages, as the colours below do.
      if (Before(file, 11)) file.textPageDefaults.textFont = page.display.textFont;
    } else if (!std::strcmp(key, "COMMENT COLOR") || !std::strcmp(key, "BACKGROUND COLOR")) {
      if (pageIndex < 0) continue;
      CircuitPage& page = cir.sections[section].pages[pageIndex];
      const std::uint32_t colour = DecodeColor(value);
      const bool comment = key[0] == 'C';
      (comment ? page.display.commentColor : page.display.textBackground) = colour;
      if (Before(file, 11))
        (comment ? file.textPageDefaults.commentColor : file.textPageDefaults.textBackground) = colour;
    } else if (!std::strcmp(key, "LEN")) {
      if (file.version > FileVersion(10, 0) || pageIndex < 0) continue;
      const long long length = std::strtoll(value, nullptr, 10);
      // The count must fit in what is left of the file.
      const std::int64_t left = file.buffer ? file.bufferLength - file.cursor : 0;
      if (length < 0 || length > left) return damaged();
      // The text starts right at the cursor and is taken byte for byte. Moving the cursor past it
      // keeps NextKey from reading text lines as keys.
      std::string raw(file.buffer + file.cursor, static_cast<std::size_t>(length));
      file.cursor += length;
      CCirThread::SetPageText(cir.sections[section].pages[pageIndex], raw);
    } else if (isText) {
      char unquoted[4096];
      const char* line = value[0] == '"' ? ParseQuotedToken(unquoted, sizeof unquoted, value, false) : value;
      // A quoted value of 4095 characters or more does not fit the buffer, so the value itself is
      // taken instead of a cut one.
      if (value[0] == '"' && std::strlen(value) >= sizeof unquoted - 1) line = value;
      // The break goes between lines and not behind the last: "a" and "b" give "a\r\nb".
      if (gathered) text += "\r\n";
      text += line;
      gathered = true;
    }
    afterText = isText;
  }
  // Set once after the loop, when all lines are joined. Without a TEXT key the page keeps its
  // text; up to 10.0 LEN supplies the text instead.
  if (file.version > FileVersion(10, 0) && pageIndex >= 0 && gathered)
    CCirThread::SetPageText(cir.sections[section].pages[pageIndex], text);
  return file.status;
}

}  // namespace orvx
