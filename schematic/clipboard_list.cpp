/*
 * Keeps one process-wide list of copied texts, RTF, pictures, circuit fragments and analysis
 * limits, and stores it as sectioned text in a file or string. Both directions run through
 * ExchangeClipboardFile, which lends the circuit file's section handlers a scratch document. Each
 * entry starts with a [Data] section; fragments and limits follow in sections of their own, so the
 * reader holds them pending until the next [Data] or the end. SaveClipboardList writes only after
 * the list counts as loaded. Entries own their fragments, while pictures are counted uses of image
 * table rows.
 */
#include "schematic/clipboard_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "circuit/attributes.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/file_internal.h"
#include "circuit/file/settings_codecs.h"
#include "circuit/image_table.h"
#include "circuit/grid_text.h"
#include "circuit/item_copy.h"
#include "circuit/object_operations.h"
#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/replace_file.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/profile/profile_names.h"
#include "core/report/report_message.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/text/rich_text.h"
#include "core/sys/tick.h"

namespace orvx {

namespace {

constexpr const char* kSourceName = "ClipboardList";
constexpr int kAnalysisKinds = 6;
// The position of a word is the value kept in the snapshot, and the word is what stands in the
// file. A changed order gives other numbers for the same file; a changed word is no longer
// recognized in files written before.
constexpr const char* kStateVarWords[] = {"Zero", "Read", "Leave", "Retrace"};
constexpr const char* kRunOptionWords[] = {"Normal", "Save", "Retrieve", "Save V and I"};
constexpr int kTransient = 0, kAC = 1, kDC = 2, kHmDistortion = 3, kImDistortion = 4, kStability = 5;

// Supplies the key under which each limits text is stored. While it is null, FieldName gives no
// names, and limits texts are neither written nor recognized, so it has to be set before a list
// with limits is loaded or saved.
LimitFieldNamer g_fieldNamer = nullptr;

const char* FieldName(int kind, int field) {
  const char* name = g_fieldNamer ? g_fieldNamer(kind, field) : nullptr;
  return name && *name ? name : nullptr;
}

// The analysis kind (0 to 5) of a Limits kind bit; -1 for another kind.
int LimitsAnalysis(int kind) {
  // Reverses AnalysisKindBit by trying each kind: 8 gives 0, 32 gives 2 and 256 gives 5. Text,
  // circuit and the other entry kinds end at -1, which callers use to tell that an entry holds no
  // limits.
  for (int k = 0; k < kAnalysisKinds; ++k)
    if (kind == AnalysisKindBit(k)) return k;
  return -1;
}

// The snapshot as the circuit file's [Limits] section of its analysis.
void WriteLimitsSection(CProfileFile& file, const LimitsSnapshot& s) {
  // The snapshot's kind is the plain number 0 to 5, not the bit that an entry carries. Options
  // that belong to certain analyses are written for those only, and ReadLimits matches the same
  // key names in capitals.
  file.WriteSectionHeader("Limits");
  file.WriteValue("Analysis", AnalysisKeyword(s.kind, kCircuitVersionCurrent));
  // A text goes out only if its field has a name and it is not empty; a skipped field keeps the
  // new snapshot's initial text when it is read.
  for (int n = 0; n < static_cast<int>(s.texts.size()); ++n)
    if (const char* name = FieldName(s.kind, n); name && !s.texts[static_cast<std::size_t>(n)].empty())
      file.WriteValue(name, s.texts[static_cast<std::size_t>(n)].c_str());
  if (s.kind == kAC || s.kind == kStability) file.WriteValue("Sweep type", ScaleTypeName(s.sweepType));
  if (s.kind == kDC) {
    file.WriteValue("Sweep1 type", ScaleTypeName(s.sweep1Type));
    file.WriteValue("Sweep2 type", ScaleTypeName(s.sweep2Type, true));
  }
  if (s.kind == kHmDistortion) file.WriteValue("FreqMethod", MethodText(s.freqMethod));
  if (s.kind == kHmDistortion || s.kind == kImDistortion) file.WriteValue("AmpMethod", MethodText(s.ampMethod));
  // A value outside 0 to 3 is written as the first word, so the table is not read past its ends.
  file.WriteValue("StateVar", kStateVarWords[s.stateVar >= 0 && s.stateVar < 4 ? s.stateVar : 0]);
  file.WriteValue("RunOption", kRunOptionWords[s.runOption >= 0 && s.runOption < 4 ? s.runOption : 0]);
  if (s.runOption == 1) file.WriteValue("SaveMode", s.saveMode == 2 ? "SaveAll" : "SaveVandI");
  file.WriteValue("Temperature Type", MethodText(s.temperatureType));
  file.WriteBool("Accumulate Plots", s.accumulatePlots != 0);
  file.WriteBool("IgnoreExprErrors", s.ignoreExprErrors != 0);
  if (s.kind != kDC) file.WriteBool("OperPoint", s.operPoint != 0);
  if (s.kind == kTransient) file.WriteBool("OperPointOnly", s.operPointOnly != 0);
  file.WriteBool("AutoScaleRanges", s.autoScaleRanges != 0);
  if (s.kind == kTransient) file.WriteBool("FixedTimeStep", s.fixedTimeStep != 0);
  if (s.kind == kTransient || s.kind == kHmDistortion || s.kind == kImDistortion)
    file.WriteBool("DoPSS", s.doPSS != 0);
}

// The name without a leading group prefix in angle brackets.
std::string StripGroupPrefix(const std::string& name) {
  // For example "<gif>logo.gif" gives "logo.gif". A name with an opening bracket but no closing
  // one is returned whole.
  if (!name.empty() && name[0] == '<') {
    const std::size_t close = name.find('>');
    if (close != std::string::npos) return name.substr(close + 1);
  }
  return name;
}

// The picture's format by the first bytes of its data.
std::string PictureFormatSuffix(int row) {
  const std::vector<unsigned char> b = ImageBytes(row);
  // The length is checked before any byte is compared, so short or empty data matches nothing and
  // the suffix stays empty.
  auto starts = [&](std::initializer_list<unsigned char> magic, std::size_t at = 0) {
    if (b.size() < at + magic.size()) return false;
    std::size_t i = at;
    for (unsigned char m : magic)
      if (b[i++] != m) return false;
    return true;
  };
  if (starts({'G', 'I', 'F', '8'})) return "<gif>";
  if (starts({'B', 'M'})) return "<bmp>";
  if (starts({0x89, 'P', 'N', 'G'})) return "<png>";
  if (starts({0xFF, 0xD8})) return "<jpeg>";
  if (starts({'I', 'I', 0x2A, 0}) || starts({'M', 'M', 0, 0x2A})) return "<tiff>";
  if (starts({0xD7, 0xCD, 0xC6, 0x9A})) return "<wmf>";
  // The first four bytes are too common to decide alone, so the signature at offset 40 must match
  // as well; that needs at least 44 bytes of data.
  if (starts({0x01, 0, 0, 0}) && starts({' ', 'E', 'M', 'F'}, 40)) return "<emf>";
  if (starts({0, 0, 1, 0})) return "<icn>";
  return {};
}

// Any other word, including a misspelled one, counts as false.
bool IsTrueWord(const char* v) { return str_equal_nocase(v, "True") || str_equal_nocase(v, "Yes") || !std::strcmp(v, "1"); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The lines of a text: ended by CR LF, CR or LF; a text without line
// breaks is one line, an empty text none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  // The rest after the last break is a line even when it is empty: "a" followed by CR LF gives "a"
  // and "". The break at the end of a text therefore survives writing and reading.
  lines.push_back(current);
  return lines;
}

// Takes off one outer pair of quotes and leaves quotes inside alone. A single quote character
// stays as it is, because the length must be at least 2.
std::string Unquoted(const char* value) {
  std::string v(value ? value : "");
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

// The name is written on one line of the file, and a line break in it would split that line.
std::string NameForFile(std::string name) {
  for (char& c : name)
    if (c == '\r' || c == '\n') c = ' ';
  return name;
}

// A circuit document that lends the file handlers its circuit: items read
// go into it, and an entry's fragment is written from it.
struct ScratchCircuit {
  // The allocation may fail, so a user has to check doc before anything else. The document gets
  // the same source index that ClipCircuit uses as its stamp.
  ScratchCircuit() : doc(NewCircuitDocument()) {
    if (!doc) return;
    const std::int32_t stamp = ClipboardListSourceIndex();
    doc->circuit.fileNameIndex = stamp;
  }
  ~ScratchCircuit() {
    if (!doc) return;
    doc->circuit.items.FreeAll();
    doc->circuit.gridTexts.FreeAll();
    delete doc;
  }
  CCirDoc* doc;
};

// The fragment's objects stand in the scratch circuit while its sections
// are written, and go back to the entry afterwards.
void SwapLists(CNodeList& a, CNodeList& b) {
  // Only the chain and its count change places. Node size and free callback stay with each list,
  // so both lists must hold the same type of node.
  std::swap(a.head, b.head);
  std::swap(a.tail, b.tail);
  std::swap(a.count, b.count);
}

// Writes the [Data] section and whatever the entry's kind adds to it, then returns the file's
// status, which the caller uses to stop after a failure.
int WriteEntry(CircuitFileContext& file, CCirDoc& scratch, const ClipboardEntry& entry) {
  file.WriteSectionHeader("Data");
  file.WriteValue("Type", entry.TypeName(false).c_str());
  const std::string name = NameForFile(entry.name);
  if (name.empty())
    file.WriteValue("Name", "");
  else
    file.Printf("Name=\"%s\"\n", name.c_str());
  if ((entry.kind == kClipText || entry.kind == kClipRtf) && entry.text) {
    const char* key = entry.kind == kClipText ? "Text" : "RTF";
    // Each line gets a key line of its own, and ReadData joins them with CR LF: "a", LF, "b" comes
    // back as "a", CR LF, "b". An empty text still writes one key, because ReadData stores a text
    // only when it has seen one.
    const std::vector<std::string> lines = Lines(*entry.text);
    if (lines.empty()) file.WriteValue(key, "");
    for (const std::string& line : lines) file.Printf("%s=\"%s\"\n", key, line.c_str());
  }
  if (entry.limits && LimitsAnalysis(entry.kind) >= 0) WriteLimitsSection(file, *entry.limits);
  if (entry.kind == kClipImage && entry.imageRow >= 0) {
    // The picture's bytes once per file: a second entry of the same row
    // writes only its number.
    file.WriteValue("OrgName", GetFileName(StripGroupPrefix(entry.pictureName)).c_str());
    circuit_file::WriteEmbeddedImage(file, entry.imageRow);
  }
  if (entry.kind == kClipCircuit && entry.circuit) {
    CCirThread& c = scratch.circuit;
    // The section writers work on the attached scratch circuit, so the nodes are lent to it
    // without copying. The second pair of swaps must be reached on every path: nodes left in the
    // scratch circuit would be freed with it and the entry would lose its fragment.
    SwapLists(c.items, entry.circuit->items);
    SwapLists(c.gridTexts, entry.circuit->texts);
    for (int s : {kSecShapeDef, kSecCompDef, kSecTitleBlockDef}) CallCircuitSection(file, s);
    WriteDrawingItems(file);
    CallCircuitSection(file, kSecGridText);
    SwapLists(c.items, entry.circuit->items);
    SwapLists(c.gridTexts, entry.circuit->texts);
  }
  return file.status;
}

// What a read of the file keeps between its sections.
struct ReadState {
  // Objects and limits stand in sections after their [Data], so the kind and name read there have
  // to outlast that section until CommitPending uses them.
  std::vector<ClipboardEntry>* entries = nullptr;
  CCirDoc* scratch = nullptr;
  int pendingKind = 0;
  std::string pendingName;
  std::unique_ptr<LimitsSnapshot> pendingLimits;
};

void Store(ReadState& state, ClipboardEntry&& entry) {
  // An unknown type name gives kind 0, so such an entry is dropped here while reading goes on with
  // the next one.
  if (entry.kind == 0 || !entry.HasData()) return;
  try {
    state.entries->push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    // An entry that finds no room is left out; the others stay.
  }
}

// The objects read since the last "Data" section become the pending
// Circuit entry; after a section of another kind they are dropped.
void CommitPending(ReadState& state) {
  // Runs at the start of each [Data] section and once after the last section, since only then are
  // all objects of an entry known to be read.
  CCirThread& c = state.scratch->circuit;
  if (c.items.count > 0 || c.gridTexts.count > 0) {
    if (state.pendingKind == kClipCircuit) {
      // The entry receives copies, so the scratch lists can be emptied right after it and the next
      // entry starts with none of these objects.
      ClipboardEntry entry = ClipboardEntry::Circuit(state.pendingName, c.items, c.gridTexts);
      Store(state, std::move(entry));
    }
    c.items.FreeAll();
    c.gridTexts.FreeAll();
  } else if (state.pendingLimits && LimitsAnalysis(state.pendingKind) >= 0) {
    ClipboardEntry entry;
    entry.kind = state.pendingKind;
    entry.name = state.pendingName;
    // The entry carries the kind as a bit and the snapshot as a number; both are taken from the
    // same type name here, so they agree.
    state.pendingLimits->kind = LimitsAnalysis(state.pendingKind);
    entry.limits = std::move(state.pendingLimits);
    Store(state, std::move(entry));
  }
  // Cleared even when nothing was stored, so that a later section cannot attach itself to this
  // entry's kind or name.
  state.pendingLimits.reset();
  state.pendingKind = 0;
  state.pendingName.clear();
}

int ReadMain(CircuitFileContext& file) {
  while (file.NextEntry()) {
    char* key = nullptr;
    char* value = nullptr;
    // Keys are compared in capitals here and in the other readers, although the file is written
    // with mixed case.
    file.SplitCurrentLine(&key, &value);
    // The count is not trusted: the list grows by what is read.
    if (std::strcmp(key, "CIRVERSION") == 0) file.version = ParseVersion(value);
    if (std::strcmp(key, "COMPONENT VERSION") == 0) file.componentVersion = ParseVersion(value);
    if (std::strcmp(key, "SHAPE VERSION") == 0) file.shapeVersion = ParseVersion(value);
  }
  return 0;
}

// A [Limits] section after a Limits entry's [Data]: its snapshot. The
// fields are the entry's analysis's (its Type decides, as for the file's
// other kinds); keys that are no field or option are passed over.
int ReadLimits(CircuitFileContext& file, ReadState& state) {
  const int kind = LimitsAnalysis(state.pendingKind);
  auto snapshot = std::make_unique<LimitsSnapshot>();
  snapshot->kind = kind;
  while (file.NextEntry()) {
    char* key = nullptr;
    char* value = nullptr;
    file.SplitCurrentLine(&key, &value);
    // Without a pending limits entry the lines are still consumed but change nothing, and no
    // snapshot is kept.
    if (kind < 0) continue;
    if (!std::strcmp(key, "STATEVAR")) {
      // A word that is not in the table leaves the snapshot's initial value in place.
      for (int i = 0; i < 4; ++i)
        if (str_equal_nocase(value, kStateVarWords[i])) snapshot->stateVar = i;
    } else if (!std::strcmp(key, "RUNOPTION")) {
      for (int i = 0; i < 4; ++i)
        if (str_equal_nocase(value, kRunOptionWords[i])) snapshot->runOption = i;
    } else if (!std::strcmp(key, "SAVEMODE")) {
      snapshot->saveMode = str_equal_nocase(value, "SaveVandI") ? 1 : 2;
    } else if (!std::strcmp(key, "TEMPERATURE TYPE")) {
      snapshot->temperatureType = MethodFromText(value);
    } else if (!std::strcmp(key, "ACCUMULATE PLOTS")) {
      snapshot->accumulatePlots = IsTrueWord(value);
    } else if ((kind == kAC || kind == kStability) && !std::strcmp(key, "SWEEP TYPE")) {
      snapshot->sweepType = ScaleTypeFromText(value);
    } else if (kind == kDC && !std::strcmp(key, "SWEEP1 TYPE")) {
      snapshot->sweep1Type = ScaleTypeFromText(value);
    } else if (kind == kDC && !std::strcmp(key, "SWEEP2 TYPE")) {
      snapshot->sweep2Type = ScaleTypeFromText(value);
    } else if ((kind == kHmDistortion || kind == kImDistortion) && !std::strcmp(key, "FREQMETHOD")) {
      snapshot->freqMethod = MethodFromText(value);
    } else if ((kind == kHmDistortion || kind == kImDistortion) && !std::strcmp(key, "AMPMETHOD")) {
      snapshot->ampMethod = MethodFromText(value);
    } else if (!std::strcmp(key, "OPERPOINT")) {
      snapshot->operPoint = IsTrueWord(value);
    } else if (!std::strcmp(key, "OPERPOINTONLY")) {
      snapshot->operPointOnly = IsTrueWord(value);
    } else if (!std::strcmp(key, "AUTOSCALERANGES")) {
      snapshot->autoScaleRanges = IsTrueWord(value);
    } else if (!std::strcmp(key, "FIXEDTIMESTEP")) {
      snapshot->fixedTimeStep = IsTrueWord(value);
    } else if (!std::strcmp(key, "DOPSS")) {
      snapshot->doPSS = IsTrueWord(value);
    } else if (!std::strcmp(key, "IGNOREEXPRERRORS")) {
      snapshot->ignoreExprErrors = IsTrueWord(value);
    } else {
      // Field names are tried last, so a key already taken as an option does not reach them. The
      // comparison ignores case because the keys arrive in capitals while the namer's names may
      // not.
      for (int n = 0; n < static_cast<int>(snapshot->texts.size()); ++n)
        if (const char* name = FieldName(kind, n); name && str_equal_nocase(key, name))
          snapshot->texts[static_cast<std::size_t>(n)] = value;
    }
  }
  if (kind >= 0) state.pendingLimits = std::move(snapshot);
  return 0;
}

int ReadData(CircuitFileContext& file, ReadState& state) {
  // The previous entry must be closed before TYPE and NAME below overwrite its pending kind and
  // name.
  CommitPending(state);
  ClipboardEntry entry;
  std::string text;
  bool anyLine = false;
  circuit_file::EmbeddedImageKeys image;
  bool damaged = false;
  while (file.NextEntry()) {
    char* key = nullptr;
    char* value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (std::strcmp(key, "TYPE") == 0) {
      // The kind is kept twice: in the entry for texts and pictures, which are stored at the end
      // of this section, and in the state for fragments and limits, which come later.
      entry.kind = state.pendingKind = KindFromTypeName(value);
    } else if (std::strcmp(key, "NAME") == 0) {
      entry.name = state.pendingName = Unquoted(value);
    } else if (std::strcmp(key, "TEXT") == 0 || std::strcmp(key, "RTF") == 0) {
      // The flag and not the text's length decides on the break: an empty first line followed by
      // "a" must give CR LF and "a", not just "a".
      if (anyLine) text += "\r\n";
      text += Unquoted(value);
      anyLine = true;
    } else if (std::strcmp(key, "ORGNAME") == 0) {
      entry.pictureName = value;
    } else if (image.Read(key, value) < 0) {
      damaged = true;  // a size no picture may have: the entry is left out
    }
  }
  if (entry.kind == kClipImage && image.Any() && !damaged) {
    const std::string loadName = entry.pictureName.empty() ? std::string("clipboard") : entry.pictureName;
    entry.imageRow = image.Bind(file, loadName);
    // A negative row means the picture could not be bound, and the entry is left out.
    if (entry.imageRow >= 0) Store(state, std::move(entry));
    return 0;
  }
  if ((entry.kind == kClipText || entry.kind == kClipRtf) && anyLine) {
    entry.text = std::move(text);
    Store(state, std::move(entry));
  }
  return 0;
}

// A non-null written list selects writing; otherwise entries read are appended to the other list.
// The caller opens and closes the file, and this function sets its mode, versions and options.
int ExchangeClipboardFile(CircuitFileContext& file, std::vector<ClipboardEntry>* entries,
                          const std::vector<ClipboardEntry>* written) {
  ScratchCircuit scratch;
  if (!scratch.doc) return kErrOutOfMemory;
  file.AttachDocument(scratch.doc);
  file.version = kCircuitVersionCurrent;
  // A picture's bytes are written once per file and later only referred to by number, so numbers
  // from another exchange must not be found in the map. It is cleared again at the end.
  ClearImageIdMap(file);
  int rc = 0;
  if (written) {
    file.mode = 1;
    file.colorsAsHex = 1;
    file.encodeLineBreaks = 0;
    file.WriteSectionHeader("Main");
    file.WriteValue("FileType", kClipboardFileName);
    file.WriteVersion("Version", kClipboardFormatVersion);
    file.WriteValue("Program", "Orvane");
    file.WriteVersion("CirVersion", kCircuitVersionCurrent);
    const LibraryVersions libs = LibraryVersionsOf(kCircuitVersionCurrent);
    file.WriteVersion("Component Version", libs.component);
    file.WriteVersion("Shape Version", libs.shape);
    file.WriteValue("ORVXVersion", kProgramVersionText);
    file.WriteInt("Count", static_cast<int>(written->size()));
    // The first failing entry ends the writing, and its code is returned.
    for (const ClipboardEntry& entry : *written)
      if ((rc = WriteEntry(file, *scratch.doc, entry)) != 0) break;
  } else {
    file.mode = 2;
    file.colorsAsHex = 1;
    file.encodeLineBreaks = 0;
    // Positions, sections and pages of a fragment are its own, not a page's.
    file.flags[3] = 1;
    file.readOptions = kOpenKeepPositions | kOpenQuiet | kOpenNoImport;
    ReadState state{entries, scratch.doc, 0, {}};
    std::vector<ProfileSectionHandler> table;
    table.push_back({"Main", [&] { return ReadMain(file); }});
    table.push_back({"Data", [&] { return ReadData(file, state); }});
    const std::pair<const char*, int> circuitSections[] = {
        {"CompDef", kSecCompDef}, {"ShapeDef", kSecShapeDef}, {"TitleBlockDef", kSecTitleBlockDef},
        {"Comp", kSecComp},       {"Attr", kSecAttr},         {"Wire", kSecWire},
        {"Bus", kSecBus},         {"Grid Text", kSecGridText}, {"Object", kSecObject}};
    // The handlers run later, inside DispatchSections, when the loop variables are gone; each one
    // therefore holds its own copy of the section index.
    for (const auto& [name, index] : circuitSections)
      table.push_back({name, [&file, index = index] { return CallCircuitSection(file, index); }});
    table.push_back({"Limits", [&] { return ReadLimits(file, state); }});
    rc = file.DispatchSections(table.data(), static_cast<int>(table.size()));
    // The last entry has no [Data] section after it to close it, so it is committed here, also
    // when the dispatch ended with an error.
    CommitPending(state);
    file.flags[3] = 0;
  }
  ClearImageIdMap(file);
  // The scratch document is destroyed on return while the file context lives on in the caller, so
  // the context must not keep pointing to it.
  file.AttachDocument(nullptr);
  return rc;
}

}  // namespace

// Gives 8, 16, 32, 64, 128 and 256 for kinds 0 to 5, one bit each so that kinds can be combined in
// a mask. Any other number gives 0, which matches no mask.
int AnalysisKindBit(int kind) { return kind >= 0 && kind < kAnalysisKinds ? 8 << kind : 0; }

// Reads the names that TypeName(false) writes, so the two have to change together. Case is
// ignored, and 0 stands for an unknown type.
int KindFromTypeName(const char* text) {
  if (!text) return 0;
  if (str_equal_nocase(text, "Text")) return kClipText;
  if (str_equal_nocase(text, "RTF")) return kClipRtf;
  if (str_equal_nocase(text, "Circuit")) return kClipCircuit;
  if (str_equal_nocase(text, "Image")) return kClipImage;
  // The prefix with its blank is 7 characters long, so at least one more character is required,
  // and the keyword starts at offset 7.
  if (std::strlen(text) > 7 && str_equal_nocase(std::string_view(text, 7), "Limits ")) return AnalysisKindBit(AnalysisFromKeyword(text + 7));
  return 0;
}

std::int32_t ClipboardListSourceIndex() {
  // The name is registered on the first call only; later calls return the same index, so stamps
  // made at different times are equal.
  static const std::int32_t index = AddSourceName(kSourceName);
  return index;
}

ClipCircuit::ClipCircuit() : stamp(ClipboardListSourceIndex()) {
  // The node sizes and free callbacks are set before any node exists, because the copying and the
  // FreeAll calls rely on them.
  items.Init();
  items.nodeSize = sizeof(DrawingItem);
  items.freeCallback = FreeDrawingItem;
  texts.Init();
  texts.nodeSize = sizeof(GridTextItem);
  texts.freeCallback = FreeGridTextNode;
}

ObjectListPair ClipCircuit::Pair() { return {&items, &texts, stamp}; }

ClipCircuit::~ClipCircuit() {
  items.FreeAll();
  texts.FreeAll();
}

// Replaces the contents of dst by deep copies in the same order and returns 0 or an error code.
// After an error dst keeps the objects copied so far, so a caller that wants all or nothing has to
// discard it.
int CopyClipCircuit(ClipCircuit* dst, const CNodeList& items, const CNodeList& texts) {
  // Copying a fragment onto itself would free the nodes before they are read, so it ends here with
  // nothing changed.
  if (!dst || &dst->items == &items) return 0;
  dst->items.FreeAll();
  dst->texts.FreeAll();
  for (const CNode* n = items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    DrawingItem* copy = NewDrawingItemNode(dst->items, item->kind, dst->stamp);
    if (!copy) return kErrOutOfMemory;
    if (const int rc = CopyDrawingItemContent(copy, *item)) {
      // A half-made copy never stays in the list.
      dst->items.RemoveAndFree(copy);
      return rc;
    }
    copy->place.fileIndex = dst->stamp;
    RemoveTransientAttributes(copy);
    copy->boundsDirty = 1;
  }
  for (const CNode* n = texts.head; n; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    auto* copy = static_cast<GridTextItem*>(dst->texts.NewNode(kTagGridText));
    if (!copy) return kErrOutOfMemory;
    // The node is linked before its content is copied, so a failed copy can be removed and freed
    // through the list.
    dst->texts.AddTail(copy);
    if (const int rc = CopyGridTextContent(copy, *text)) {
      dst->texts.RemoveAndFree(copy);
      return rc;
    }
    copy->place.fileIndex = dst->stamp;
  }
  return 0;
}

ClipboardEntry& ClipboardEntry::operator=(const ClipboardEntry& other) {
  if (this == &other) return *this;
  Free();
  kind = other.kind;
  name = other.name;
  text = other.text;
  if (other.limits) limits = std::make_unique<LimitsSnapshot>(*other.limits);
  pictureName = other.pictureName;
  // The row is kept only if a use was added for it. Free gives one use back for each row held, so
  // a row kept without its own use would take one away from another entry.
  if (other.imageRow >= 0 && AddImageUse(other.imageRow)) imageRow = other.imageRow;
  if (other.circuit) {
    circuit = std::make_unique<ClipCircuit>();
    CopyClipCircuit(circuit.get(), other.circuit->items, other.circuit->texts);
  }
  return *this;
}

ClipboardEntry& ClipboardEntry::operator=(ClipboardEntry&& other) noexcept {
  if (this == &other) return *this;
  // Whatever this entry held is released first; its picture row would otherwise be overwritten
  // without giving back its use.
  Free();
  kind = other.kind;
  name = std::move(other.name);
  text = std::move(other.text);
  circuit = std::move(other.circuit);
  limits = std::move(other.limits);
  pictureName = std::move(other.pictureName);
  imageRow = other.imageRow;
  // The use of the row moves along without being counted again. The source must forget the row, or
  // its own Free would give back a use that now belongs to this entry.
  other.imageRow = -1;
  return *this;
}

ClipboardEntry ClipboardEntry::Image(std::string name, int row, std::string pictureName) {
  ClipboardEntry e;
  e.kind = kClipImage;
  e.name = std::move(name);
  e.pictureName = std::move(pictureName);
  if (row >= 0 && AddImageUse(row)) e.imageRow = row;
  return e;
}

ClipboardEntry ClipboardEntry::Text(std::string name, std::string text) {
  ClipboardEntry e;
  e.kind = kClipText;
  e.name = std::move(name);
  e.text = std::move(text);
  return e;
}

ClipboardEntry ClipboardEntry::Rtf(std::string name, std::string rtf) {
  ClipboardEntry e = Text(std::move(name), std::move(rtf));
  e.kind = kClipRtf;
  return e;
}

ClipboardEntry ClipboardEntry::Circuit(std::string name, const CNodeList& items, const CNodeList& texts) {
  ClipboardEntry e;
  e.kind = kClipCircuit;
  e.name = std::move(name);
  e.circuit = std::make_unique<ClipCircuit>();
  // A fragment that could not be copied completely is dropped as a whole; the entry then has its
  // kind and name but no circuit.
  if (CopyClipCircuit(e.circuit.get(), items, texts)) e.circuit.reset();
  return e;
}

ClipboardEntry ClipboardEntry::Limits(std::string name, const LimitsSnapshot& snapshot) {
  ClipboardEntry e;
  // Turns the snapshot's number into the entry's bit: kind 2 becomes 32. A number outside 0 to 5
  // gives kind 0, which Store refuses.
  e.kind = AnalysisKindBit(snapshot.kind);
  e.name = std::move(name);
  e.limits = std::make_unique<LimitsSnapshot>(snapshot);
  return e;
}

void SetLimitFieldNamer(LimitFieldNamer namer) { g_fieldNamer = namer; }

// Releases the data but leaves kind, name and picture name as they are. The row is set to -1, so a
// second call does not give back the same use twice.
void ClipboardEntry::Free() {
  if (imageRow >= 0) ReleaseEmbeddedImage(imageRow);
  imageRow = -1;
  limits.reset();
  text.reset();
  circuit.reset();
}

void ClipboardEntry::SetText(const std::string& value) {
  // Entries of another kind are left unchanged, so plain text cannot end up in an RTF entry.
  if (kind == kClipText) text = value;
}

// With display false the result is the file's type name, which KindFromTypeName must be able to
// read back. With display true it is for showing only: a picture gets its format suffix and an
// analysis its localized name.
std::string ClipboardEntry::TypeName(bool display) const {
  switch (kind) {
    case kClipText:
      return "Text";
    case kClipCircuit:
      return "Circuit";
    case kClipRtf:
      return "RTF";
    case kClipImage:
      return display ? "Image" + PictureFormatSuffix(imageRow) : "Image";
    default:
      break;
  }
  for (int k = 0; k < kAnalysisKinds; ++k) {
    if (kind != AnalysisKindBit(k)) continue;
    const char* analysis = display ? LocalizedItemText(k) : AnalysisKeyword(k, kCircuitVersionCurrent);
    return std::string("Limits ") + (analysis ? analysis : "");
  }
  return {};
}

std::string ClipboardEntry::PlainText() const {
  if (!text) return {};
  return kind == kClipRtf ? RtfAsPlainText(*text) : *text;
}

std::string RtfAsPlainText(const std::string& rtf) {
  RichText rich;
  // RTF that cannot be loaded gives an empty text, which a caller cannot tell from RTF without any
  // text.
  if (!rich.Load(rtf)) return {};
  return rich.Plain();
}

// Builds a name from the first three words. In "  R1 is  the load" the start moves to 2 and the
// end to 12, which gives "R1 is  the" with the inner blanks kept. A text of blanks only gives an
// empty name.
std::string DefaultEntryName(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  std::size_t end = at;
  for (int word = 0; word < 3 && end < text.size(); ++word) {
    while (end < text.size() && IsBlank(text[end])) ++end;
    while (end < text.size() && !IsBlank(text[end])) ++end;
  }
  // Blanks after the last word found are not part of the name.
  while (end > at && IsBlank(text[end - 1])) --end;
  std::string name(text.substr(at, end - at));
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // CR LF becomes one blank and a lone CR or LF also one, so the name fits on a single line.
    if (name[i] == '\r' && i + 1 < name.size() && name[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else {
      out += name[i] == '\r' || name[i] == '\n' ? ' ' : name[i];
    }
  }
  return out;
}

int WriteClipboardListText(const std::vector<ClipboardEntry>& entries, std::string* text) {
  CircuitFileContext file;
  text->clear();
  file.OpenStringSink(text);
  const int rc = ExchangeClipboardFile(file, nullptr, &entries);
  const int closed = file.Close();
  // An error from the exchange comes first; otherwise a failure on closing is still reported.
  return rc ? rc : closed;
}

// Appends to the given list without clearing it. If the text cannot be opened, the list is left as
// it was.
int ReadClipboardListText(const std::string& text, std::vector<ClipboardEntry>* entries) {
  CircuitFileContext file;
  if (int rc = file.OpenMemoryText(text)) return rc;
  const int rc = ExchangeClipboardFile(file, entries, nullptr);
  file.Close();
  return rc;
}

ClipboardList& TheClipboardList() {
  // Never destroyed: its pictures' rows must not be given back to an image
  // table already gone when the process ends.
  static ClipboardList* list = new ClipboardList;
  return *list;
}

void LoadClipboardList() {
  ClipboardList& list = TheClipboardList();
  if (list.loaded) return;
  if (list.path.empty()) list.path = RootFolderPath(kClipboardFileName);
  // With no file to read the list counts as loaded, so that a later save can create one.
  if (FileAccessError(list.path) != 0) {
    list.loaded = true;
    return;
  }
  const double start = sys::TickSeconds();
  CircuitFileContext file;
  const int opened = file.LoadWholeFile(list.path.c_str());
  // Unreadable: the list stays unloaded, so the file is never written over.
  if (opened != 0 && opened != kEndOfData) return;
  // Reaching the end of the data is the accepted outcome above, so its code is cleared before the
  // sections are read from the loaded text.
  file.status = 0;
  std::vector<ClipboardEntry> read;
  ExchangeClipboardFile(file, &read, nullptr);
  file.Close();
  // Entries added while the file could not be read stay behind those read.
  for (ClipboardEntry& e : list.entries) read.push_back(std::move(e));
  list.entries = std::move(read);
  list.loaded = true;
  VerboseLog("Loaded Clipboard List Time=%g.\n", sys::TickSeconds() - start);
}

int SaveClipboardList() {
  ClipboardList& list = TheClipboardList();
  // A list that was not loaded is not written, and 0 is returned as if all went well. The file
  // then keeps its entries instead of being replaced by the few added since.
  if (!list.loaded) return 0;
  if (list.path.empty()) list.path = RootFolderPath(kClipboardFileName);
  CircuitFileContext file;
  const std::string backup = BackupFileName(list.path);
  const int rc = ReplaceFileWith(
      list.path, file, [&] { return ExchangeClipboardFile(file, nullptr, &list.entries); }, "wtc+", &backup);
  // The failure is reported here with the path and also returned, so a caller need not show it
  // again.
  if (rc) ReportMessage(nullptr, 0, "E", rc, list.path.c_str());
  return rc;
}

// Works before the list is loaded too, as LoadClipboardList puts such entries behind those it
// reads. Nothing is saved here.
void AppendClipboardEntry(const ClipboardEntry& entry) { TheClipboardList().entries.push_back(entry); }

// Drops the entries without writing them, so a save has to come first. With loaded reset, a save
// after this call does nothing and cannot replace the file by an empty list.
void FreeClipboardList() {
  ClipboardList& list = TheClipboardList();
  list.entries.clear();
  list.backup.clear();
  // A program started again in this process reads the file afresh.
  list.loaded = false;
  list.path.clear();
}

// Returns positions in list order of the entries whose kind shares a bit with the mask: 8 and 16
// combined pick the limits of analyses 0 and 1. The positions hold only until the list changes.
std::vector<int> ClipboardEntriesOf(int mask) {
  std::vector<int> out;
  const auto& entries = TheClipboardList().entries;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].kind & mask) out.push_back(static_cast<int>(i));
  return out;
}

// Counts from 0 among the matching entries. If those stand at 0, 2 and 5, n = 1 gives 2, while n =
// 3 or a negative n gives -1.
int NthClipboardEntry(int mask, int n) {
  const std::vector<int> of = ClipboardEntriesOf(mask);
  return n >= 0 && n < static_cast<int>(of.size()) ? of[static_cast<std::size_t>(n)] : -1;
}

// Returns 1 only when the output is RTF source. The result 0 covers both plain text and no such
// entry; in the second case the output is empty.
int GetNthTextEntry(int n, std::string* out, bool toPlain) {
  out->clear();
  const int index = NthClipboardEntry(kMaskTextKinds, n);
  if (index < 0) return 0;
  const ClipboardEntry& e = TheClipboardList().entries[static_cast<std::size_t>(index)];
  if (e.kind == kClipRtf && !toPlain) {
    *out = e.text.value_or("");
    return 1;
  }
  *out = e.PlainText();
  return 0;
}

}  // namespace orvx
