// The .mdl file: version 10.4 written, versions 1, 2, 3, 8.0, 9.0 and 10.0
// to 10.4 read. Every count read from the file is checked against what the
// rest of the file can hold and against the document's fixed limits before
// anything is sized by it; a short read refuses the file rather than open a
// document that looks whole but is not.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "catalog/model_types.h"
#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"
#include "core/files/file_codes.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/profile/palette.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "tools/model/mdl_document.h"
#include "tools/model/parameter_name_table.h"

namespace orvx {

namespace {

// Converts a CMDLDoc to and from its binary form. On reading, LoadFile resets the document and
// ReadFile measures the file and hands it to MdlFileReader, whose Run takes the header, name
// table, display settings and then the parts, each with its graphs and values. The steps share the
// file's status, which stops the work once it is set, and version_, which selects the encoding.
// Writing knows only the current layout, so the field order in WriteFile, WritePart and WriteGraph
// must match what the reader expects for that version.
constexpr std::int32_t kV8 = 0x80000, kV9 = 0x90000, kV10 = 0xa0000, kV101 = 0xa0001, kV102 = 0xa0002,
                       kV103 = 0xa0003;
// ReadValues compares with this exactly, so every digit counts.
constexpr double kFloatMarker = 1.2323429403328512e18;
// Before version 3 each part fills a record of this size; Run derives the part count from it and
// ReadPart steps by it.
constexpr int kOldRecordSize = 1024;
constexpr int kMaxToolButtons = 1000;

// Versions between the listed ones, such as 4 or 0x80001, are refused.
bool AcceptedVersion(std::int32_t v) {
  return v == 1 || v == 2 || v == 3 || v == kV8 || v == kV9 || (v >= kV10 && v <= 0xa0004);
}

// Appearance records in the order the display block stores their colours.
constexpr int kColourOrder[5] = {3, 4, 0, 1, 2};

// The order is part of the file format, as ReadGraph and WriteGraph both walk it from 0 to 12.
// Moving an entry would give existing files' texts to the wrong settings.
std::string* ToleranceText(OptimizerSettings& s, int i) {
  std::string* texts[13] = {&s.powellTolText,        &s.powellRelPercentTolText,
                            &s.powellPercentTolText, &s.hookeTolText,
                            &s.hookePercentTolText,  &s.hookeRhoText,
                            &s.hookeEpsilonText,     &s.hookeIterMaxText,
                            &s.deMaxIterText,        &s.deIPrintText,
                            &s.dePCrosText,          &s.deFactText,
                            &s.deMultiplierText};
  return texts[i];
}

}  // namespace

// Reads one file into a document; the primitives follow the version's
// encodings (single precision and old strings before version 3).
class MdlFileReader {
 public:
  MdlFileReader(CMDLDoc& doc, CBinFile& file, std::int64_t length) : doc_(doc), f_(file), length_(length) {}

  int Run(const std::string& path);

 private:
  bool Old() const { return version_ < 3; }
  // Bytes from the current position to the end of the file, never negative; without a stream it is
  // 0, so CountOk refuses any positive count.
  std::int64_t Remaining() const {
    const std::int64_t at = f_.stream ? static_cast<std::int64_t>(ftello(f_.stream)) : length_;
    return std::max<std::int64_t>(0, length_ - at);
  }
  // The first error wins: a code already set by an earlier read is kept and returned.
  int Fail(int code) {
    if (f_.status == 0) f_.status = code;
    return f_.status;
  }
  std::int32_t Int() {
    if (!Old()) return f_.ReadInt();
    float v = 0;
    f_.Read(&v, sizeof v);
    return SaturatingInt32(static_cast<double>(v));
  }
  // Four bytes before version 3, eight after; the size checks in ReadGraph and ReadValues rely on
  // these widths.
  double Double() {
    if (Old()) {
      float v = 0;
      f_.Read(&v, sizeof v);
      return v;
    }
    double v = 0;
    f_.Read(&v, sizeof v);
    return v;
  }
  std::string Text() {
    std::string text;
    if (!Old()) {
      f_.ReadCString(text);
      return text;
    }
    float length = 0;
    if (f_.Read(&length, sizeof length)) return text;
    // Written as a negation so that a NaN length is refused too; the test length < 0 would let it
    // through to the conversion below.
    if (!(length >= 0) || length > static_cast<float>(Remaining())) {
      Fail(kErrFormatNotAccepted);
      return text;
    }
    const auto n = static_cast<std::size_t>(length);
    text.resize(n);
    f_.Read(text.data(), n);
    // Old strings are padded to a multiple of four bytes: 5 characters are followed by 3 bytes to
    // skip, 8 by none.
    const std::size_t pad = (4 - n % 4) % 4;
    char skip[4];
    f_.Read(skip, pad);
    return text;
  }
  // The capacity includes a terminator, so 20 keeps at most 19 characters. The whole string is
  // taken from the file before it is cut, which keeps the following fields aligned.
  std::string BoundedText(int capacity) {
    std::string text = Text();
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    if (static_cast<int>(text.size()) > capacity - 1) text.resize(static_cast<std::size_t>(capacity - 1));
    return text;
  }
  // A count from the file: within [0, limit] and no more items than the
  // rest of the file can hold at `bytesEach` bytes an item.
  bool CountOk(std::int32_t n, std::int32_t limit, int bytesEach) {
    if (f_.status) return false;
    // The product is formed in 64 bits, so a huge count cannot wrap round and pass. With 100 bytes
    // left and 28 bytes an item, 3 items pass (84) and 4 are refused (112).
    if (n < 0 || n > limit || static_cast<std::int64_t>(n) * bytesEach > Remaining()) {
      Fail(kErrFormatNotAccepted);
      return false;
    }
    return true;
  }

  int ReadDisplayBlock();
  int ReadPart(MdlPart& part);
  int ReadGraph(MdlPart& part, MdlGraph& g);
  int ReadValues(MdlPart& part);

  CMDLDoc& doc_;
  CBinFile& f_;
  std::int64_t length_;
  // Run must set this before any field is read through Int, Double or Text, because Old() depends
  // on it.
  std::int32_t version_ = 0;
  // Filled by Run from version 9.0 on and used by ReadValues to place stored values in the current
  // parameter arrays.
  ParameterNameTable table_;
};

int MdlFileReader::ReadDisplayBlock() {
  ColorValue colours[5];
  for (int i = 0; i < 5; ++i) {
    const std::int32_t c = f_.ReadInt();
    // From version 9.0 the file holds the colour itself, in version 8.0 a palette index.
    colours[i] = version_ >= kV9 ? static_cast<ColorValue>(c) : PaletteColor(c);
  }
  ColorValue scale = 0;
  if (version_ >= kV9) {
    scale = static_cast<ColorValue>(f_.ReadInt());
  } else {
    // The palette index of the scale colour takes a single byte, unlike the five integers before
    // it.
    unsigned char index = 0;
    f_.Read(&index, 1);
    scale = PaletteColor(index);
  }
  char face[50];
  f_.ReadStringBuffer(face, sizeof face);
  std::int16_t size = 0;
  f_.Read(&size, sizeof size);
  std::uint8_t style = 0;
  f_.Read(&style, 1);
  const std::int32_t toolbar = f_.ReadInt();
  const std::int32_t buttons = f_.ReadInt();
  if (!CountOk(buttons, kMaxToolButtons, 6)) return f_.status;
  for (std::int32_t b = 0; b < buttons; ++b) {
    char command[100];
    f_.ReadStringBuffer(command, sizeof command);
    const std::int32_t value = f_.ReadInt();
    if (f_.status) return f_.status;
    // Only buttons the document already has take a value, matched without regard to case. An
    // unknown command is read past and dropped.
    for (MdlToolButton& button : doc_.toolbarButtons)
      if (str_equal_nocase(button.command, command)) button.value = value;
  }
  // Colours, font and toolbar setting are kept in locals until here, so a block that breaks off
  // leaves them unchanged in the document; button values have been set on the way.
  if (f_.status) return f_.status;
  for (int i = 0; i < 5; ++i) doc_.appearance[kColourOrder[i]].colour = colours[i];
  doc_.appearance[5].colour = scale;
  doc_.appearance[5].font.face = static_cast<std::int16_t>(FontFaceIndex(face));
  doc_.appearance[5].font.height = size;
  doc_.appearance[5].font.style = style;
  doc_.toolbarSetting = toolbar;
  return 0;
}

int MdlFileReader::ReadGraph(MdlPart& part, MdlGraph& g) {
  const bool user = part.IsUser();
  // A user graph carries its own shown flag; the flags of standard graphs are read in Run, per
  // part type.
  if (user && version_ >= kV101) g.shown = f_.ReadInt();
  if (version_ >= kV10) {
    g.localSettings = f_.ReadInt();
    g.settings.initializeEach = f_.ReadInt();
    g.logError = f_.ReadInt();
    for (int i = 0; i < 13; ++i) f_.ReadCString(*ToleranceText(g.settings, i));
    const std::int32_t methods = f_.ReadInt();
    if (!CountOk(methods, kMaxMethodListEntries, 4)) return f_.status;
    // A stored list of no methods is replaced by the reset list instead of being left empty.
    if (methods == 0) {
      g.settings.ResetMethodList(1, 0);
    } else {
      // Cleared first, so that the stored methods replace the list already there instead of
      // following it.
      g.settings.methods.Clear();
      for (std::int32_t m = 0; m < methods; ++m) {
        const std::int32_t code = f_.ReadInt();
        if (f_.status) return f_.status;
        if (code < 0 || code >= kOptimizerMethodCount) return Fail(kErrFormatNotAccepted);
        g.settings.methods.Append(code);
      }
    }
    g.settings.ParseValues();
    if (user) {
      const std::int32_t conditions = f_.ReadInt();
      // The limit of 3 is the size of the condition arrays filled below.
      if (!CountOk(conditions, 3, 10)) return f_.status;
      for (std::int32_t c = 0; c < conditions; ++c) {
        g.conditionNames[c] = BoundedText(kMaxCountedString + 1);
        g.conditions[c] = Double();
        // The file has no separate field for the reference; it is rebuilt from the condition's
        // name.
        g.conditionRefs[c].SetText(g.conditionNames[c]);
      }
    }
  }
  // Standard graphs of every version, and user graphs before 10.0, store exactly two conditions
  // without names.
  if (!user || version_ < kV10) {
    g.conditions[0] = Double();
    g.conditions[1] = Double();
  }
  std::int32_t points = Int();
  // A stored 1000 becomes 1001, the most a graph may hold, and a stored -1 means no points.
  if (Old() && points < kMdlMaxPoints) points += 1;  // stored as one less
  if (user) {
    const std::int32_t kind = Int();
    if (f_.status) return f_.status;
    // The kind is checked before it is used, as it decides how many columns follow and so the byte
    // count tested below.
    if (kind != 2 && kind != 3) return Fail(kErrFormatNotAccepted);
    g.columnKind = kind;
  }
  const int columns = g.columnKind == 3 ? 3 : 2;
  // Must pass before AllocateData sizes the arrays. Three columns from version 3 on take 24 bytes
  // a point, so 1001 points need 24024 bytes left in the file.
  if (!CountOk(points, kMdlMaxPoints, columns * (Old() ? 4 : 8))) return f_.status;
  g.pointCount = points;
  g.AllocateData();
  // Old files store the points row by row, x, y and perhaps z together; later ones store each
  // column whole.
  if (Old()) {
    for (int i = 0; i < points; ++i) {
      g.x[static_cast<std::size_t>(i)] = Double();
      g.y[static_cast<std::size_t>(i)] = Double();
      if (columns == 3) g.z[static_cast<std::size_t>(i)] = Double();
    }
  } else {
    for (int i = 0; i < points; ++i) g.x[static_cast<std::size_t>(i)] = Double();
    for (int i = 0; i < points; ++i) g.y[static_cast<std::size_t>(i)] = Double();
    if (columns == 3)
      for (int i = 0; i < points; ++i) g.z[static_cast<std::size_t>(i)] = Double();
  }
  if (version_ >= kV9) {
    g.manualScale = f_.ReadInt();
    for (std::string& r : g.rangeTexts) r = BoundedText(20);
  }
  if (user && version_ >= kV10) {
    g.xText = Text();
    g.yText = Text();
    g.zText = Text();
    g.circuitFile = Text();
    g.analysisIndex = f_.ReadInt();
    g.name = Text();
    const std::int32_t count = f_.ReadInt();
    // The limit equals the 20 slots a user graph is created with, which keeps the slot index below
    // in range.
    if (!CountOk(count, kMdlMaxSlots, 6)) return f_.status;
    g.paramCount = count;
    // One stored number serves as both counts in a user graph.
    g.fittedCount = count;
    for (std::int32_t s = 0; s < count; ++s) {
      MdlSlot& slot = g.slots[static_cast<std::size_t>(s)];
      slot.index = f_.ReadInt();
      bool fixed = false;
      // Version 10.2 added the mode byte. Only 'F' is followed by an extra string, the fixed text,
      // which must be taken before the name.
      if (version_ >= kV102) {
        unsigned char mode = 0;
        f_.Read(&mode, 1);
        if (mode == 'F') {
          fixed = true;
          slot.hasFixedText = true;
          slot.fixedText = Text();
        }
      }
      slot.name = Text();
      slot.ref.SetText(slot.name);
      // WriteGraph goes by this flag, not by hasFixedText, when it decides whether to store the
      // fixed text.
      if (fixed) slot.ref.flags |= kRefFixed;
    }
  }
  // The file holds no fit results, so a loaded graph starts with fresh ones.
  g.ResetMethodResults();
  return f_.status;
}

int MdlFileReader::ReadValues(MdlPart& part) {
  const std::int32_t count = Int();
  // Only the file's size bounds the count here. User parts get a tighter limit below, and the
  // other branches handle a count that differs from the current array size.
  if (!CountOk(count, 0x7fffffff, Old() ? 4 : 8)) return f_.status;
  const int modelType = ModelTypeOfPart(part.type, part.polarity);
  if (part.IsUser()) {
    // At most 10 graphs of 20 slots, hence 200 values.
    if (count > kMdlMaxGraphs * kMdlMaxSlots) return Fail(kErrFormatNotAccepted);
    part.valueCount = count;
    part.AllocateValues();
    for (std::int32_t k = 0; k < count; ++k) part.values[static_cast<std::size_t>(k)] = Double();
    // Needs both the slots read by ReadGraph and the values just read, since it renumbers the slot
    // indices and carries the values over by name.
    part.BuildSharedParameterIndex();
    return f_.status;
  }
  part.AllocateValues();
  std::span<double> values(part.values);
  if (version_ >= kV9) {
    ReadMappedModelValues(f_, modelType, values, count, table_);
  } else if (version_ == kV8) {
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = ModelParamDefault(modelType, static_cast<int>(i));
    // Version 8.0 has no value for the first parameter of bipolar and JFET parts, so the file's
    // first value goes to index 1. Index 0 is then 1 for a bipolar part and the default for a
    // JFET.
    const std::size_t offset = part.type == kMdlBipolar || part.type == kMdlJfet ? 1 : 0;
    if (part.type == kMdlBipolar && !values.empty()) values[0] = 1;
    for (std::int32_t k = 0; k < count; ++k) {
      const double v = Double();
      const std::size_t at = offset + static_cast<std::size_t>(k);
      // Surplus values are still read, to keep the file position right, but are not stored.
      if (at < values.size()) values[at] = v;
    }
  } else if (version_ == 3) {
    ReadVersion3ModelValues(f_, modelType, values, count);
  } else {
    ReadOldModelValues(f_, modelType, values, count);
  }
  // The marker of a value not given, rounded through single precision by
  // old writers.
  for (double& v : values)
    if (v == kFloatMarker) v = kNotGiven;
  return f_.status;
}

int MdlFileReader::ReadPart(MdlPart& part) {
  // Taken before the first field, because the seek at the end counts from the start of the record.
  const std::int64_t start = f_.stream ? static_cast<std::int64_t>(ftello(f_.stream)) : 0;
  part.type = Int();
  part.polarity = Int();
  if (f_.status) return f_.status;
  // Later steps look up graphs and model types by these two numbers, so bad ones stop the part
  // here.
  if (part.type < 0 || part.type >= kMdlPartTypes || (part.polarity != 1 && part.polarity != 2))
    return Fail(kErrFormatNotAccepted);
  if (part.type == kMdlCore && version_ >= kV8) part.coreUnits = Int();
  part.name = Text();
  part.source = Text();
  part.memo = Text();
  part.author = Text();
  const std::int32_t graphs = Int();
  if (f_.status) return f_.status;
  // A file may hold fewer graphs than the catalogue lists, but not more.
  const int limit = part.IsUser() ? kMdlMaxGraphs : CatalogueGraphCount(part.type);
  if (graphs < 0 || graphs > limit) return Fail(kErrFormatNotAccepted);
  // Has to be set before CreateGraphs, since a user part has no catalogue to take the number from.
  if (part.IsUser()) part.graphCount = graphs;
  if (int rc = part.CreateGraphs()) return rc;
  for (int i = 0; i < graphs; ++i)
    if (ReadGraph(part, part.graphs[static_cast<std::size_t>(i)])) return f_.status;
  // Graphs the file did not store get their arrays as well, so that no graph of the part is left
  // without them.
  for (int i = graphs; i < part.graphCount; ++i) part.graphs[static_cast<std::size_t>(i)].AllocateData();
  if (ReadValues(part)) return f_.status;
  // Skips whatever the fields left unused in the fixed record. The first record starts at byte 2,
  // so the third starts at 2 + 2 * 1024 = 2050.
  if (Old()) f_.Seek(start + kOldRecordSize, SEEK_SET);
  return f_.status;
}

int MdlFileReader::Run(const std::string& path) {
  f_.ReadHeader("MDL", &version_);
  if (f_.status) {
    // Not tagged: an old file starting with its 16-bit version.
    f_.status = 0;
    f_.Seek(0, SEEK_SET);
    version_ = static_cast<std::int16_t>(f_.ReadU16());
    if (f_.status) return f_.status;
  }
  // Set before the check, so the document shows the version even of a file that is then refused.
  doc_.fileVersion = version_;
  if (!AcceptedVersion(version_)) return kErrFormatNotAccepted;
  int result = 0;
  if (version_ >= kV9) {
    if (int rc = ReadParameterNameTable(f_, table_, Remaining())) {
      // Running out of memory for the name table does not end the read: the status is cleared, the
      // parts are still read, and the code is returned at the end. ReadFile keeps the parts for
      // this code alone.
      if (rc != kErrOutOfMemory) return rc;
      result = rc;
      f_.status = 0;
    }
  }
  if (version_ >= kV8 && ReadDisplayBlock()) return f_.status;
  if (version_ >= kV10) {
    for (FormatSpec* spec : {&doc_.xFormat, &doc_.yFormat}) {
      std::string text;
      // Up to version 10.2 the format is a fixed field of 20 bytes, later a string of which at
      // most 14 characters are kept.
      if (version_ <= kV102) {
        char field[20] = {};
        f_.Read(field, sizeof field);
        // Ends the text even when all 20 bytes are in use.
        field[sizeof field - 1] = 0;
        text = field;
      } else {
        text = BoundedText(15);
      }
      if (f_.status) return f_.status;
      SetFormatSpec(spec, text.c_str());
    }
  }
  if (version_ >= kV101) {
    doc_.oneAtATime = f_.ReadInt();
    for (auto& row : doc_.shownFlags)
      for (int g = 0; g < kMdlMaxGraphs; ++g) row[g] = 0;
    // The file holds 6 * 10 flags, for the standard types only; the row for user parts keeps the
    // zeros set above.
    for (int t = 0; t < kMdlStandardTypes; ++t)
      for (int g = 0; g < kMdlMaxGraphs; ++g) doc_.shownFlags[t][g] = f_.ReadInt();
    // Four integers are read only to get past them; WriteFile puts 0, 0, 1, 1 there.
    for (int i = 0; i < 4; ++i) f_.ReadInt();
  }
  std::int32_t current = 0;
  if (version_ >= kV10) current = f_.ReadInt();
  std::int32_t count = 0;
  if (version_ >= 3) {
    count = f_.ReadInt();
  } else {
    // Two bytes of version come first, then whole records: a file of 5122 bytes gives 5120 / 1024
    // = 5 parts.
    count = static_cast<std::int32_t>((length_ - 2) / kOldRecordSize);
    if (version_ == 1) Services::Status().SetPrompt("Converting file " + path);
  }
  // Every part record takes at least 28 bytes.
  const bool countOk = CountOk(count, 0x7fffffff, 28);
  for (std::int32_t i = 0; countOk && i < count; ++i) {
    // The part joins the document before it is read, so after a failure a half-filled one remains
    // until ReadFile frees the parts.
    MdlPart* part = doc_.AddPart();
    if (ReadPart(*part)) break;
  }
  // Comes before the status check, so the prompt goes away after a failed read too.
  if (version_ == 1) Services::Status().ClearPrompt();
  if (f_.status) return f_.status;
  // Before version 10.0 current is still 0, the first part. An index outside the list gives null
  // and falls back to the first part; a document without parts keeps null.
  if (version_ >= 2) doc_.currentPart = doc_.Part(current);
  if (!doc_.currentPart) doc_.currentPart = doc_.Part(0);
  return result;
}

namespace {

bool IsEmptyFile(const std::string& path) {
  // A path that cannot be examined counts as not empty, which leaves the general message to the
  // caller.
  struct stat st {};
  return ::stat(ResolveInputPath(path.c_str()).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// The reason a model program file could not be read, with its name. The
// reader's layout codes are shared with other readers whose texts speak of
// circuit files and libraries; a model program file gets its own words.
void ReportLoadFailure(const std::string& path, int rc) {
  // These codes need no message: either one was already shown or the user stopped the work.
  if (rc == kErrAlreadyReported || rc == kErrUserStop) return;
  // Tested before the general case, which would otherwise call an empty file damaged, since both
  // give the same code.
  if (rc == kEndOfData && IsEmptyFile(path)) {
    ReportText(nullptr, 0, "%%EThe file %s is empty: it holds no model program.", path.c_str());
    return;
  }
  if (rc == kEndOfData || rc == kErrFormatNotAccepted || rc == kHeaderMismatch) {
    ReportText(nullptr, 0, "%%EThe file %s is damaged or is not a model program file of a known layout.",
               path.c_str());
    return;
  }
  ReportMessage(nullptr, 0, "fE", path.c_str(), rc, path.c_str());
}

}  // namespace

int CMDLDoc::ReadFile(const std::string& path) {
  // A folder or a device opens as a stream but is no model program: say
  // what it is rather than that its contents are damaged.
  if (int rc = RegularFileError(ResolveInputPath(path.c_str()))) return rc;
  CBinFile file;
  if (int rc = file.OpenRead(path.c_str())) return rc;
  std::int64_t length = 0;
  // The length feeds every count check. If the end cannot be found it stays 0, and any positive
  // count is refused.
  if (file.stream && fseeko(file.stream, 0, SEEK_END) == 0) {
    length = static_cast<std::int64_t>(ftello(file.stream));
    fseeko(file.stream, 0, SEEK_SET);
  }
  currentPart = nullptr;
  MdlFileReader reader(*this, file, length);
  const int result = reader.Run(path);
  file.Close();
  if (result && result != kErrOutOfMemory) {
    FreeParts();
    return result;
  }
  // The points of every graph in order, as the view expects them.
  for (auto& part : parts)
    if (part->type != kMdlOpamp)
      for (MdlGraph& g : part->graphs) SortGraphData(*part, g);
  return result;
}

// ---------------------------------------------------------------- writing

namespace {

// Follows ReadGraph field by field; a change to the order here needs the same change there and a
// new file version.
void WriteGraph(CBinFile& f, const MdlPart& part, const MdlGraph& g) {
  const bool user = part.IsUser();
  if (user) f.WriteInt(g.shown);
  f.WriteInt(g.localSettings);
  f.WriteInt(g.settings.initializeEach);
  f.WriteInt(g.logError);
  // The cast only lets ToleranceText serve both directions; nothing is changed through it.
  OptimizerSettings& s = const_cast<OptimizerSettings&>(g.settings);
  for (int i = 0; i < 13; ++i) f.WriteString(ToleranceText(s, i)->c_str());
  f.WriteInt(g.settings.methods.Count());
  for (int i = 0; i < g.settings.methods.Count(); ++i) f.WriteInt(g.settings.methods[i].method);
  if (user) {
    const int n = g.CountConditions();
    f.WriteInt(n);
    for (int c = 0; c < n; ++c) {
      f.WriteString(g.conditionNames[c].c_str());
      f.Write(&g.conditions[c], sizeof(double));
    }
  } else {
    f.Write(&g.conditions[0], sizeof(double));
    f.Write(&g.conditions[1], sizeof(double));
  }
  // Never more points than the shorter of x and y holds: a count of 10 with 8 y values writes 8.
  const int points = std::clamp(g.pointCount, 0, static_cast<int>(std::min(g.x.size(), g.y.size())));
  f.WriteInt(points);
  if (user) f.WriteInt(g.columnKind);
  f.Write(g.x.data(), static_cast<std::size_t>(points) * sizeof(double));
  f.Write(g.y.data(), static_cast<std::size_t>(points) * sizeof(double));
  if (g.columnKind == 3) {
    // Works on a copy cut or zero-filled to the point count, so the z column always matches the
    // number written above.
    std::vector<double> z(g.z);
    z.resize(static_cast<std::size_t>(points), 0.0);
    f.Write(z.data(), z.size() * sizeof(double));
  }
  f.WriteInt(g.manualScale);
  for (const std::string& r : g.rangeTexts) f.WriteString(r.substr(0, 19).c_str());
  // A standard graph ends here; ReadGraph likewise expects texts, name and slots only for user
  // graphs.
  if (!user) return;
  f.WriteString(g.xText.c_str());
  f.WriteString(g.yText.c_str());
  f.WriteString(g.zText.c_str());
  f.WriteString(g.circuitFile.c_str());
  f.WriteInt(g.analysisIndex);
  f.WriteString(g.name.c_str());
  const int count = std::clamp(g.paramCount, 0, static_cast<int>(g.slots.size()));
  f.WriteInt(count);
  for (int i = 0; i < count; ++i) {
    const MdlSlot& slot = g.slots[static_cast<std::size_t>(i)];
    f.WriteInt(slot.index);
    // The byte tells the reader whether a fixed text comes before the name; values 0 and 1 have
    // none.
    if (slot.ref.flags & kRefFixed) {
      const unsigned char mode = 'F';
      f.Write(&mode, 1);
      f.WriteString(slot.fixedText.c_str());
    } else {
      const unsigned char mode = (slot.ref.flags & kRefFitted) ? 1 : 0;
      f.Write(&mode, 1);
    }
    f.WriteString(slot.name.c_str());
  }
}

void WritePart(CBinFile& f, const MdlPart& part) {
  f.WriteInt(part.type);
  f.WriteInt(part.polarity);
  if (part.type == kMdlCore) f.WriteInt(part.coreUnits);
  f.WriteString(part.name.c_str());
  f.WriteString(part.source.c_str());
  f.WriteString(part.memo.c_str());
  f.WriteString(part.author.c_str());
  // The number of graphs actually held is written, not graphCount, so it always agrees with the
  // loop below.
  f.WriteInt(static_cast<std::int32_t>(part.graphs.size()));
  for (const MdlGraph& g : part.graphs) WriteGraph(f, part, g);
  // Limited to the values present, so the write cannot run past the array.
  const int count = std::min(part.GetParameterCount(), static_cast<int>(part.values.size()));
  f.WriteInt(count);
  f.Write(part.values.data(), static_cast<std::size_t>(count) * sizeof(double));
}

}  // namespace

int CMDLDoc::LoadFile(const std::string& path) {
  modified = false;
  ResetForLoad();
  const int rc = ReadFile(path);
  // Cleared again after the read, so that filling the document does not count as a change by the
  // user.
  modified = false;
  if (!currentPart) currentPart = Part(0);
  if (rc) {
    // Also covers the out-of-memory code, for which ReadFile keeps the parts; any failure leaves
    // the document empty here.
    FreeParts();
    ReportLoadFailure(path, rc);
  }
  return rc;
}

int CMDLDoc::WriteFile(const std::string& path) {
  CBinFile f;
  if (int rc = f.OpenWrite(path.c_str())) {
    ReportMessage(nullptr, 0, "fE", path.c_str(), rc);
    // The real code has just been shown, so the caller gets the one that asks for no second
    // message.
    return kErrAlreadyReported;
  }
  f.WriteHeader("MDL", kMdlFileVersion);
  bool used[kModelTypeCount] = {};
  for (const auto& part : parts) {
    // User parts give -1 and mark nothing, so the name table covers only the standard model types
    // in use.
    const int t = ModelTypeOfPart(part->type, part->polarity);
    if (t >= 0 && t < kModelTypeCount) used[t] = true;
  }
  // Must directly follow the header, as Run reads the table before the display block.
  WriteParameterNameTable(f, used);
  for (int i = 0; i < 5; ++i) f.WriteInt(static_cast<std::int32_t>(appearance[kColourOrder[i]].colour));
  f.WriteInt(static_cast<std::int32_t>(appearance[5].colour));
  f.WriteString(FontFaceName(appearance[5].font.face).c_str());
  f.Write(&appearance[5].font.height, 2);
  f.Write(&appearance[5].font.style, 1);
  f.WriteInt(toolbarSetting);
  // Buttons without a command are left out below, so they must not be counted either, or the
  // reader would take later fields for buttons.
  std::int32_t buttons = 0;
  for (const MdlToolButton& b : toolbarButtons) buttons += b.command.empty() ? 0 : 1;
  f.WriteInt(buttons);
  for (const MdlToolButton& b : toolbarButtons) {
    if (b.command.empty()) continue;
    f.WriteString(b.command.c_str());
    f.WriteInt(b.value);
  }
  f.WriteString(xFormat.text);
  f.WriteString(yFormat.text);
  f.WriteInt(oneAtATime);
  for (int t = 0; t < kMdlStandardTypes; ++t)
    for (int g = 0; g < kMdlMaxGraphs; ++g) f.WriteInt(shownFlags[t][g]);
  for (std::int32_t v : {0, 0, 1, 1}) f.WriteInt(v);
  f.WriteInt(IndexOfPart(currentPart));
  f.WriteInt(PartCount());
  for (const auto& part : parts) WritePart(f, *part);
  // The writes above are not checked one by one; their outcome is taken from Close.
  const int rc = f.Close();
  // A save that failed leaves the document marked as changed.
  if (rc == 0) modified = false;
  return rc;
}

}  // namespace orvx
