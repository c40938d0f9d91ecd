// The section table of circuit files and the [Main] header section.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/plot_objects.h"
#include "circuit/file/result_windows.h"
#include "circuit/node_names.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {
namespace {

// Maps each section of a circuit file to the code that reads or writes it, and handles the [Main]
// header itself. The position of a name here is its section index: reading builds one row per
// name, and a row passes its index to CallCircuitSection, which tries the fixed switch first and
// the registered handlers after it. Inserting or moving a name without the matching kSec constant
// would send a section to another section's handler. The current window, analysis and tools
// pointers in the file context carry state from one section to the next, so sections depend on
// their order. [Main] sets the file version and the announced counts.
constexpr std::array<const char*, kCircuitSectionCount> kSectionNames = {
    "Main",
    "CompDef",
    "ShapeDef",
    "TitleBlockDef",
    "Comp",
    "Attr",
    "Wire",
    "Bus",
    "Node Offsets",
    "Condition Offsets",
    "Grid Text",
    "Object",
    "Circuit",
    "FontAndColor",
    "Window Placement",
    "Flag",
    "Section",
    "Page",
    "Text Area",
    "InfoPage",
    "Warning",
    "Transient",
    "AC",
    "DC",
    "Distortion",
    "HmDistortion",
    "ImDistortion",
    "Stability",
    "Analysis",
    "Monte Carlo Options",
    "Monte Carlo",
    "Graph 3D",
    "Performance",
    "DistNumOut",
    "Performance WaveForm",
    "FFT",
    "FFT WaveForm",
    "Printer",
    "APage",
    "AObject",
    "Limits",
    "Pane",
    "WaveForm",
    "Schematic",
    "Stepping",
    "Optimize",
    "Watch",
    "Breakpoint",
    "DSP",
    "TF",
    "WCTolerance",
    "WorstCase",
    "Tools",
    "BOM",
    "Slider",
    "OPMethods",
    "Measurements",
};

// Handlers registered by the layers that own the other sections. Hidden
// macro loads may read files off the user-interface thread: the table is
// guarded, and every handler is copied out before it runs.
std::mutex& RegistryLock() {
  // Being a function-local static, the mutex is built on first use, so a registration made during
  // another source file's static initialisation finds it ready.
  static std::mutex lock;
  return lock;
}
// Returns the shared table itself, so callers hold RegistryLock() for as long as they use the
// reference. Slots start empty except for two defaults, which a later registration for the same
// index replaces.
std::array<CircuitSectionHandler, kCircuitSectionCount>& Registered() {
  static std::array<CircuitSectionHandler, kCircuitSectionCount> handlers = [] {
    std::array<CircuitSectionHandler, kCircuitSectionCount> h;
    h[kSecNodeOffsets] = [](CircuitFileContext& f) { return ReadWriteNodeOffsets(f); };
    h[kSecConditionOffsets] = [](CircuitFileContext& f) { return ReadWriteConditionOffsets(f); };
    return h;
  }();
  return handlers;
}

// Sections listed here win over the registry: a handler registered for one of these indexes is
// never called. The result 0 is also what an unlisted index returns, so callers must look at found
// to tell the two apart.
int OwnHandler(CircuitFileContext& file, int index, bool* found) {
  *found = true;
  switch (index) {
    case kSecMain:
      return ReadWriteMainSection(file);
    case kSecComp:
      return ReadWriteCompSection(file);
    case kSecAttr:
      return ReadWriteAttrSection(file);
    case kSecWire:
      return ReadWriteWireSection(file);
    case kSecBus:
      return ReadWriteBusSection(file);
    case kSecGridText:
    case kSecFlag:
      return ReadWriteGridTextSection(file);
    case kSecWarning:
      return ReadWriteWarningSection(file);
    case kSecObject:
      return ReadWriteObjectSection(file);
    case kSecCircuit:
      return ReadWriteCircuitSection(file);
    case kSecFontAndColor:
      return ReadWriteFontAndColorSection(file);
    case kSecWindowPlacement:
      return ReadWriteWindowPlacementSection(file);
    case kSecSection:
      return ReadWriteSectionSection(file);
    case kSecPage:
      return ReadWritePageSection(file);
    case kSecTextArea:
      return ReadWriteTextAreaSection(file);
    case kSecSchematic:
      return ReadWriteSchematicSection(file);
    case kSecTools:
      return ReadWriteToolsSection(file);
    case kSecBOM:
      return ExchangeBomSection(file);
    case kSecPrinter:
      return ReadWritePrinterSection(file);
    case kSecInfoPage:
      return ExchangeInfoPageSection(file);
    case kSecStepping:
      return ReadWriteSteppingSection(file);
    case kSecTF:
      return ReadWriteTFSection(file);
    case kSecWatch:
      return ReadWriteWatchSection(file);
    case kSecBreakpoint:
      return ReadWriteBreakpointSection(file);
    case kSecWorstCase:
      return ReadWriteWorstCaseSection(file);
    case kSecWCTolerance:
      return ReadWriteWCToleranceSection(file);
    case kSecDSP:
      return ReadWriteDSPSection(file);
    case kSecPane:
      return ReadWritePaneSection(file);
    case kSecTransient:
      return ReadWriteAnalysisSection(file, kAnalysisTransient);
    case kSecAC:
      return ReadWriteAnalysisSection(file, kAnalysisAC);
    case kSecDC:
      return ReadWriteAnalysisSection(file, kAnalysisDC);
    // Both section names lead to the harmonic distortion analysis; intermodulation has its own
    // section.
    case kSecDistortion:
    case kSecHmDistortion:
      return ReadWriteAnalysisSection(file, kAnalysisHmDistortion);
    case kSecImDistortion:
      return ReadWriteAnalysisSection(file, kAnalysisImDistortion);
    case kSecStability:
      return ReadWriteAnalysisSection(file, kAnalysisStability);
    case kSecAPage:
      return ReadWriteAPageSection(file);
    case kSecAnalysis:
      return ReadWriteOldAnalysisSection(file);
    case kSecMonteCarloOptions:
      return ReadWriteMonteCarloOptionsSection(file);
    case kSecMonteCarlo:
      return ReadWriteMonteCarloSection(file);
    case kSecGraph3D:
      return ReadWriteGraph3DSection(file);
    case kSecPerformance:
      return ReadWritePerformanceSection(file);
    case kSecFFT:
      return ReadWriteFFTSection(file);
    case kSecAObject:
      return ReadWriteAObjectSection(file);
    case kSecDistNumOut:
      return ReadWriteDistNumOutSection(file);
    case kSecFFTWaveForm:
      return ReadWriteFFTWaveFormSection(file);
    case kSecPerformanceWaveForm:
      return ReadWritePerformanceWaveFormSection(file);
    default:
      *found = false;
      return 0;
  }
}

// Gives the NLCnt value of [Main]. The cast is unchecked, so the items list must hold nothing but
// DrawingItem nodes.
int CountWrittenItems(CircuitFileContext& file) {
  int n = 0;
  for (CNode* node = file.circuit->items.head; node; node = node->next) {
    auto* item = static_cast<DrawingItem*>(node);
    // Instances 0 and 1 count, 2 and above do not: an item present as instances 1, 2 and 3 adds
    // one to the total.
    if (item->place.macroInstance > 1) continue;
    // Before 9.0 the count covers just the section being written; from 9.0 on it covers the items
    // of all sections.
    if (file.version < FileVersion(9, 0) && item->place.section != file.writeSection) continue;
    ++n;
  }
  return n;
}

int CountWrittenTexts(CircuitFileContext& file) {
  int n = 0;
  for (CNode* node = file.circuit->gridTexts.head; node; node = node->next) {
    auto* text = static_cast<GridTextItem*>(node);
    // Either of the two bits in 0x88 is enough to leave a text out, whatever its macro instance.
    if (text->place.macroInstance > 1 || (text->flags & 0x88)) continue;
    if (file.version < FileVersion(9, 0) && text->place.section != file.writeSection) continue;
    ++n;
  }
  return n;
}

// Both results are set in every case: 1920 by 1080 stands when no monitor is reported, otherwise
// the first monitor of the list counts, even if others are larger.
void ScreenSize(int* width, int* height) {
  *width = 1920;
  *height = 1080;
  const auto monitors = Services::Monitors().Monitors();
  if (!monitors.empty()) {
    *width = monitors[0].bounds.right - monitors[0].bounds.left;
    *height = monitors[0].bounds.bottom - monitors[0].bounds.top;
  }
}

}  // namespace

// An index out of range gives null, so callers must test before using the text. The names are
// string literals and must not be freed.
const char* CircuitSectionName(int index) {
  return index >= 0 && index < kCircuitSectionCount ? kSectionNames[static_cast<std::size_t>(index)]
                                                    : nullptr;
}

// The last registration for an index wins, and an index out of range is ignored without notice.
// Registering an empty handler makes the section unowned again.
void RegisterCircuitSectionHandler(int index, CircuitSectionHandler handler) {
  if (index < 0 || index >= kCircuitSectionCount) return;
  std::lock_guard guard(RegistryLock());
  Registered()[static_cast<std::size_t>(index)] = std::move(handler);
}

// The one entry point for running a section, in both directions. The context pointers are reset
// before any handler runs, so a handler sees just the window its section may belong to.
int CallCircuitSection(CircuitFileContext& file, int index) {
  // A [Tools] section belongs to the window of the section just before it;
  // every other section handler names its own window anew (or none).
  if (index != kSecTools) file.currentTools = nullptr;
  // The sub-sections of a result window follow its section.
  if (index != kSecTools && index != kSecAPage && index != kSecAObject && index != kSecFFTWaveForm &&
      index != kSecPerformanceWaveForm && index != kSecDistNumOut) {
    // Example: after [FFT], the sections [Tools], [APage] and [FFT WaveForm] still find its
    // window, while a following [Page] clears it, so a later [APage] cannot attach to the old one.
    file.currentWindow = nullptr;
    file.currentAnalysis = nullptr;
  }
  bool found = false;
  const int rc = OwnHandler(file, index, &found);
  if (found) return rc;
  CircuitSectionHandler handler;
  {
    // The lock covers just the copy. Since the mutex is not recursive, running the handler under
    // it would deadlock as soon as the handler registered another one or ran a further unlisted
    // section.
    std::lock_guard guard(RegistryLock());
    if (index >= 0 && index < kCircuitSectionCount) handler = Registered()[static_cast<std::size_t>(index)];
  }
  if (handler) return handler(file);
  // Nobody owns the section yet: its keys are passed over, nothing is written.
  return file.Writing() ? 0 : file.SkipSection();
}

// Besides filling the table it runs the dispatch over it and returns that result.
int BuildCircuitSectionTable(CircuitFileContext& file) {
  // One table per read: the handlers capture this read's context, so two
  // reads in two threads never share a row.
  std::array<ProfileSectionHandler, kCircuitSectionCount> table;
  for (int i = 0; i < kCircuitSectionCount; ++i) {
    table[static_cast<std::size_t>(i)].name = kSectionNames[static_cast<std::size_t>(i)];
    // The index is captured by value because the loop variable changes; the context is captured by
    // reference, so these rows must not outlive this call.
    table[static_cast<std::size_t>(i)].handler = [&file, i] { return CallCircuitSection(file, i); };
  }
  return file.DispatchSections(table.data(), kCircuitSectionCount);
}

// Matches exact versions without rounding to a neighbour: any version not listed gets 13 and 7.
// Older entries use small plain numbers, later ones the FileVersion form, and the two members
// change over at different versions: 7.0 pairs FileVersion(7, 0) with 11.
LibraryVersions LibraryVersionsOf(std::uint32_t v) {
  switch (v) {
    case FileVersion(5, 20):
      return {14, 8};
    case FileVersion(6, 0):
      return {15, 10};
    case FileVersion(7, 0):
      return {FileVersion(7, 0), 11};
    case FileVersion(8, 0):
      return {FileVersion(8, 0), 12};
    case FileVersion(8, 1):
      return {FileVersion(8, 1), 13};
    case FileVersion(9, 0):
      return {FileVersion(9, 0), 14};
    case FileVersion(10, 0):
      return {FileVersion(10, 0), FileVersion(10, 0)};
    case FileVersion(10, 1):
      return {FileVersion(10, 0), FileVersion(10, 1)};
    case FileVersion(11, 1):
      return {FileVersion(10, 0), FileVersion(11, 0)};
    default:
      return {13, 7};
  }
}

// Writing emits the keys for file.version, which must be set beforehand. Reading takes the keys in
// any order and fills in the library versions at the end.
int ReadWriteMainSection(CircuitFileContext& file) {
  if (file.Writing()) {
    file.WriteSectionHeader("Main");
    // Version 5.20 gets its three header keys spelled out here, other versions go through
    // WriteHeader.
    if (file.version == FileVersion(5, 20)) {
      file.WriteValue("FileType", "CIR");
      file.WriteValue("Version", "5.20");
      file.WriteValue("Program", "Orvane V");
    } else {
      file.WriteHeader("CIR", file.version);
    }
    // Files before 10.0 carry no library versions; the reader derives them from the file version
    // instead.
    if (file.version >= FileVersion(10, 0)) {
      const LibraryVersions libs = LibraryVersionsOf(file.version);
      file.WriteVersion("Component Version", libs.component);
      file.WriteVersion("Shape Version", libs.shape);
    }
    int width = 0, height = 0;
    ScreenSize(&width, &height);
    // Records the screen of the writing machine, which the reader compares with its own to set
    // largerScreen.
    file.WriteIntPair("Screen", width, height);
    if (file.version == FileVersion(5, 20))
      file.WriteValue("OV5Version", "2.0");
    else
      file.WriteValue("ORVXVersion", kProgramVersionText);
    file.WriteInt("NLCnt", CountWrittenItems(file));
    return file.WriteInt("TXCnt", CountWrittenTexts(file));
  }
  file.largerScreen = false;
  file.fileTypeAccepted = false;
  file.componentVersion = 0;
  file.shapeVersion = 0;
  // -1 means that no count was announced, which differs from an announced count of 0.
  file.announcedItems = file.announcedTexts = -1;
  while (file.NextEntry()) {
    char* key = nullptr;
    char* value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (std::strcmp(key, "FILETYPE") == 0) {
      // A later FileType of another value cancels an earlier good one.
      file.fileTypeAccepted = str_equal_nocase(value, "CIR") || str_equal_nocase(value, "OV5.CIR");
    } else if (std::strcmp(key, "VERSION") == 0) {
      file.version = ParseVersion(value);
    } else if (std::strcmp(key, "COMPONENT VERSION") == 0) {
      file.componentVersion = ParseVersion(value);
    } else if (std::strcmp(key, "SHAPE VERSION") == 0) {
      file.shapeVersion = ParseVersion(value);
    } else if (std::strcmp(key, "NLCNT") == 0 || std::strcmp(key, "TXCNT") == 0) {
      char* end = nullptr;
      const long count = std::strtol(value, &end, 10);
      // Text without leading digits, a negative number or one above INT32_MAX leaves the count at
      // its earlier value. Trailing text is tolerated, so "12 x" gives 12. The first letter is
      // enough to tell NLCNT from TXCNT here.
      if (end != value && count >= 0 && count <= INT32_MAX)
        (key[0] == 'N' ? file.announcedItems : file.announcedTexts) = static_cast<std::int32_t>(count);
    } else if (std::strcmp(key, "SCREEN") == 0) {
      std::int32_t pair[2] = {0, 0};
      ParseIntPair(value, pair);
      int width = 0, height = 0;
      ScreenSize(&width, &height);
      // Both sides must be strictly larger: a file from 2560 by 1440 read on 1920 by 1080 sets the
      // flag, one from 2560 by 1080 does not.
      file.largerScreen = pair[0] > width && pair[1] > height;
    }
  }
  // A missing or foreign FileType takes precedence over any status collected while reading.
  int result = file.fileTypeAccepted ? file.status : kErrNotCircuitFile;
  // Done after the loop because the Version key may come after the library keys. A library version
  // of 0 counts as not given: a 10.1 file without these keys gets 10.0 for one and 10.1 for the
  // other.
  const LibraryVersions libs = LibraryVersionsOf(file.version);
  if (!file.componentVersion) file.componentVersion = libs.component;
  if (!file.shapeVersion) file.shapeVersion = libs.shape;
  return result;
}

}  // namespace orvx
