// The named clipboard list: one process-wide list of named entries (plain
// text, rich text, fragments of a schematic) that the user fills with the
// copy-to-list commands and takes from with the paste-from-list commands.
// It is read lazily from clipboard.dat in the root folder and written back
// (through a temporary file and one rename) after every confirmed change.
// The list is never written while it is not loaded, so a file that could
// not be read is never overwritten.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lists/node_list.h"

namespace orvx {

struct ObjectListPair;

// Kinds of entry (single bits) and the masks commands choose entries by.
inline constexpr int kClipText = 1;
inline constexpr int kClipCircuit = 2;
inline constexpr int kClipRtf = 4;
inline constexpr int kClipLimitsMask = 0x1F8;  // 8 << analysis kind, kinds 0 to 5
inline constexpr int kClipImage = 512;
inline constexpr int kMaskTextKinds = 5;          // Text, RTF
inline constexpr int kMaskTextAndImages = 517;    // Text, RTF, Image
inline constexpr int kMaskSchematicKinds = 519;   // Text, Circuit, RTF, Image
inline constexpr int kMaskSchematicPaste = 0x207;  // the same, as the entry items count them
inline constexpr int kMaskAllKinds = -1;

// Format of clipboard.dat.
inline constexpr const char* kClipboardFileName = "clipboard.dat";
inline constexpr std::uint32_t kClipboardFormatVersion = 0x10000;  // 1.00
// A count above this in a file is damage, not a list.
inline constexpr std::int64_t kMaxClipboardEntries = 100000;

// 8, 16, 32, 64, 128, 256 for analysis kinds 0 to 5; 0 otherwise.
int AnalysisKindBit(int kind);
// The kind of a type name of the file (case ignored); 0 when unknown.
int KindFromTypeName(const char* text);

// The content of a Circuit entry: drawing items and grid texts whose
// positions are relative to the top-left of the copied selection, tagged
// with the source "ClipboardList".
struct ClipCircuit {
  ClipCircuit();
  ~ClipCircuit();
  ClipCircuit(const ClipCircuit&) = delete;
  ClipCircuit& operator=(const ClipCircuit&) = delete;
  CNodeList items;
  CNodeList texts;
  std::int32_t stamp = -1;
  // The lists as the editing engine sees a named entry.
  ObjectListPair Pair();
};

// The source index every object of the list carries.
std::int32_t ClipboardListSourceIndex();

// Empties dst, then copies every item and grid text of the lists into it.
// 0; kErrOutOfMemory when a copy could not be made (the half-made copy is
// unlinked and freed; what was copied before it stays).
int CopyClipCircuit(ClipCircuit* dst, const CNodeList& items, const CNodeList& texts);

// The limits of one analysis (kinds 0 to 5) as a Limits entry keeps them:
// the limit texts in the limits dialog's field order and its run options.
struct LimitsSnapshot {
  int kind = 0;
  std::array<std::string, 14> texts;
  int temperatureType = 0;  // 0 Linear, 2 Log, else List
  int sweepType = 0;        // AC and Stability: 0 Auto, 1 Linear, 2 Log, 3 List
  int sweep1Type = 0;       // DC, the same codes
  int sweep2Type = 0;       // DC: 0 None, 1 Linear, 2 Log, 3 List
  int ampMethod = 0, freqMethod = 0;  // distortion: 0 Linear, 2 Log, else List
  int runOption = 0;        // 0 Normal, 1 Save, 2 Retrieve, 3 Save V and I
  int saveMode = 2;         // 2 SaveAll, else SaveVandI
  int stateVar = 0;         // 0 Zero, 1 Read, 2 Leave, 3 Retrace
  int operPoint = 1, operPointOnly = 0, autoScaleRanges = 0, accumulatePlots = 0, fixedTimeStep = 0, doPSS = 0;
  int ignoreExprErrors = 0;
};
// The file's key of a limit field of an analysis kind; registered by the
// layer that owns the limits (without it no limit texts are written or read).
using LimitFieldNamer = const char* (*)(int kind, int field);
void SetLimitFieldNamer(LimitFieldNamer namer);

class ClipboardEntry {
 public:
  ClipboardEntry() = default;
  ~ClipboardEntry() { Free(); }
  ClipboardEntry(const ClipboardEntry& other) { *this = other; }
  ClipboardEntry& operator=(const ClipboardEntry& other);
  ClipboardEntry(ClipboardEntry&& other) noexcept { *this = std::move(other); }
  ClipboardEntry& operator=(ClipboardEntry&& other) noexcept;

  static ClipboardEntry Text(std::string name, std::string text);
  static ClipboardEntry Rtf(std::string name, std::string rtf);
  // A copy of the lists; an entry without content when the copy failed.
  static ClipboardEntry Circuit(std::string name, const CNodeList& items, const CNodeList& texts);
  // Kind AnalysisKindBit(snapshot.kind); kind 0 (never stored) outside 0 to 5.
  static ClipboardEntry Limits(std::string name, const LimitsSnapshot& snapshot);
  // A picture of the image table's row; the entry takes one use of it.
  static ClipboardEntry Image(std::string name, int row, std::string pictureName);

  int kind = 0;
  std::string name;
  // Text and RTF: the text (CR LF between lines) or the rich-text source.
  std::optional<std::string> text;
  // Circuit: the fragment.
  std::unique_ptr<ClipCircuit> circuit;
  // Limits: the snapshot.
  std::unique_ptr<LimitsSnapshot> limits;
  // Image: a row of the image table (one use held, -1 none) and the name
  // of the file or clipboard picture it came from.
  int imageRow = -1;
  std::string pictureName;

  bool HasData() const { return text.has_value() || circuit != nullptr || limits != nullptr || imageRow >= 0; }
  void Free();
  // Replaces a Text entry's text; other kinds are left alone.
  void SetText(const std::string& value);
  // "Text", "Circuit", "RTF", "Image", "Limits <analysis>" (display: the
  // analysis's localized name, and the picture's format after "Image", as
  // "<png>"); empty for kind 0.
  std::string TypeName(bool display) const;
  // The entry's text for pasting as plain text (rich text converted).
  std::string PlainText() const;
};

// The plain text of rich-text source (empty when it does not parse).
std::string RtfAsPlainText(const std::string& rtf);
// The name proposed for a text: from the first non-blank character to the
// end of its third word, every line break made one blank.
std::string DefaultEntryName(std::string_view text);

// The list file as text, and back. Reading keeps every entry it can make;
// 0 or the first error of the file (the entries read before it stay).
int WriteClipboardListText(const std::vector<ClipboardEntry>& entries, std::string* text);
int ReadClipboardListText(const std::string& text, std::vector<ClipboardEntry>* entries);

class ClipboardList {
 public:
  std::vector<ClipboardEntry> entries;
  bool loaded = false;
  std::string path;  // clipboard.dat in the root folder
  // The entries as the list dialog found them, given back on Cancel.
  std::vector<ClipboardEntry> backup;
};

ClipboardList& TheClipboardList();
// Reads the file once: a missing file gives an empty loaded list; a file
// that cannot be opened leaves the list unloaded (the next call tries again).
void LoadClipboardList();
// Writes the list when it is loaded (a failure is reported once with the
// path); 0, or the failure's code. Nothing is written while not loaded.
int SaveClipboardList();
void AppendClipboardEntry(const ClipboardEntry& entry);
// Forgets every entry (the main window closing), without writing; the next
// load reads the file again.
void FreeClipboardList();

// Entries whose kind is in the mask, in list order: their list indexes.
std::vector<int> ClipboardEntriesOf(int mask);
// List index of the n-th entry (from 0) of the mask; -1 when none.
int NthClipboardEntry(int mask, int n);
// The n-th Text or RTF entry: Text gives its text and 0; RTF its plain
// text and 0 with toPlain, else its source and 1. None: empty, 0.
int GetNthTextEntry(int n, std::string* out, bool toPlain);

}  // namespace orvx
