// The circuit file's "BOM" section: the bill-of-materials layout of the
// circuit, written only once the user confirmed it in the dialog.
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit/bom_settings.h"
#include "circuit/file/circuit_file.h"
#include "core/profile/profile_names.h"

namespace orvx {
namespace {

// Saves the bill-of-materials layout as keyed lines and rebuilds it from them, through one entry
// point that takes the direction from the file context. Write leaves out some values and gives the
// sort column and column order by name. Read goes through the section entry by entry, and a
// missing or unreadable key leaves the setting the document held. The column order is the
// exception: it is cleared first, collected from the Map lines, then accepted or reset as a whole.
const char* AlignWord(int alignment) {
  return alignment == kBomLeft ? "Left" : alignment == kBomCenter ? "Center" : "Right";
}

void ReadAlign(const char* value, int* out) {
  if (!strcasecmp(value, "Left"))
    *out = kBomLeft;
  else if (!strcasecmp(value, "Center"))
    *out = kBomCenter;
  else if (!strcasecmp(value, "Right"))
    *out = kBomRight;
}

void ReadType(const char* value, int* out) {
  if (!strcasecmp(value, "Text"))
    *out = kBomText;
  else if (!strcasecmp(value, "Number"))
    *out = kBomNumber;
}

void ReadBool(const char* value, int* out) {
  if (!strcasecmp(value, "True") || !strcasecmp(value, "Yes") || !std::strcmp(value, "1"))
    *out = 1;
  else if (!strcasecmp(value, "False") || !strcasecmp(value, "No") || !std::strcmp(value, "0"))
    *out = 0;
}

// errno is cleared first because strtol sets it on overflow but does not reset it on success. *out
// changes only on success. Text that does not start with a number fails, and anything after the
// number is ignored: "12 mm" gives 12.
bool ReadInt(const char* value, long low, long high, long* out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(value, &end, 10);
  if (end == value || errno != 0 || v < low || v > high) return false;
  *out = v;
  return true;
}

// The closing quote goes only when an opening one was there: "Cost" in quotes gives Cost, a lone
// quote gives an empty text, and 5" keeps its mark.
std::string Unquoted(const char* value) {
  std::string text = value;
  if (!text.empty() && text.front() == '"') {
    text.erase(0, 1);
    if (!text.empty() && text.back() == '"') text.pop_back();
  }
  return text;
}

std::string Key(int column, const char* field) { return std::string(BomColumnKeyStem(column)) + "." + field; }

int Write(CircuitFileContext& file, const BomSettings& s) {
  file.WriteSectionHeader("BOM");
  const int standard[] = {kBomType,       kBomValue,    kBomQty,      kBomUnitPower,
                          kBomTotalPower, kBomUnitCost, kBomTotalCost};
  for (int c : standard) {
    const BomColumn& col = s.columns[c];
    file.WriteBool(Key(c, "show").c_str(), col.show != 0);
    if (col.alignment != kBomRight) file.WriteValue(Key(c, "alignment").c_str(), AlignWord(col.alignment));
    file.WriteInt(Key(c, "width").c_str(), col.width);
    // This relies on the order of the column constants: those from kBomUnitPower on have digits,
    // so reordering them changes which keys are written.
    if (c >= kBomUnitPower) file.WriteInt(Key(c, "digits").c_str(), col.digits);
  }
  const BomColumn& parts = s.columns[kBomParts];
  file.WriteBool("Parts.show", parts.show != 0);
  file.WriteValue("Parts.alignment", AlignWord(parts.alignment));
  file.WriteInt("Parts.width", parts.width);
  for (int u = 0; u < kBomUserColumns; ++u) {
    const int c = kBomUser1 + u;
    const BomColumn& col = s.columns[c];
    if (!s.userAttribute[u].empty()) file.WriteQuoted(Key(c, "text").c_str(), s.userAttribute[u].c_str());
    if (col.type != kBomText) file.WriteValue(Key(c, "type").c_str(), "Number");
    // Right is left out for Text columns only; a Number column writes its alignment even when it
    // is Right.
    if (col.type != kBomText || col.alignment != kBomRight)
      file.WriteValue(Key(c, "alignment").c_str(), AlignWord(col.alignment));
    file.WriteInt(Key(c, "width").c_str(), col.width);
    if (col.type == kBomNumber) file.WriteInt(Key(c, "digits").c_str(), col.digits);
  }
  file.WriteBool("Expand", s.expand != 0);
  if (file.version > FileVersion(11, 0)) file.WriteBool("Expand Define", s.expandDefines != 0);
  file.WriteBool("ViewReport", s.viewReport != 0);
  file.WriteBool("GroupParts", s.groupParts != 0);
  // The cast keeps characters above 127 positive where char is signed: 0xA7 is written as 167, not
  // -89, and Read accepts 1 to 255.
  file.WriteInt("Delimiter", static_cast<unsigned char>(s.delimiter));
  const char* sort = BomColumnName(s.sortColumn - kBomSortFirst);
  file.WriteValue("Sort", sort ? sort : "TYPE");
  // The key carries the position, the value the column name. Parts gets no line, since Read puts
  // it last by itself.
  for (int p = 0; p < kBomColumnCount; ++p) {
    const char* name = BomColumnName(s.order[p]);
    if (s.order[p] == kBomParts || !name) continue;
    file.WriteValue(("Map " + std::to_string(p)).c_str(), name);
  }
  return file.status;
}

// A column key "STEM.FIELD" (upper case as read).
void ReadColumnKey(BomSettings& s, const char* key, const char* value, int fileVersion) {
  (void)fileVersion;
  const char* dot = std::strchr(key, '.');
  if (!dot) return;
  const std::string stem(key, static_cast<std::size_t>(dot - key));
  const char* field = dot + 1;
  for (int c = 0; c < kBomColumnCount; ++c) {
    if (strcasecmp(stem.c_str(), BomColumnKeyStem(c)) != 0) continue;
    BomColumn& col = s.columns[c];
    long n = 0;
    // A number out of range fails its branch and matches no later one, so the column stays
    // unchanged.
    if (!strcasecmp(field, "show"))
      ReadBool(value, &col.show);
    else if (!strcasecmp(field, "alignment"))
      ReadAlign(value, &col.alignment);
    else if (!strcasecmp(field, "width") && ReadInt(value, 0, 1000, &n))
      col.width = static_cast<int>(n);
    else if (!strcasecmp(field, "digits") && ReadInt(value, 0, 100, &n))
      col.digits = static_cast<int>(n);
    else if (IsBomUserColumn(c) && !strcasecmp(field, "text"))
      s.userAttribute[c - kBomUser1] = Unquoted(value);
    else if (IsBomUserColumn(c) && !strcasecmp(field, "type"))
      ReadType(value, &col.type);
    return;
  }
}

// Positions 0-10 must hold each of the columns 0-10 once, Parts last.
bool OrderIsPermutation(const BomSettings& s) {
  bool seen[kBomParts] = {};
  for (int p = 0; p < kBomParts; ++p) {
    const int c = s.order[p];
    // The range test must come before seen[c] is indexed; it also rejects the -1 that Read leaves
    // where no Map line came. With kBomParts distinct columns in as many places, none can be
    // missing.
    if (c < 0 || c >= kBomParts || seen[c]) return false;
    seen[c] = true;
  }
  return true;
}

int Read(CircuitFileContext& file, BomSettings& s) {
  // Marks the layout as present, so a later save writes the section again.
  s.present = 1;
  for (int p = 0; p < kBomParts; ++p) s.order[p] = -1;
  char* key = nullptr;
  char* value = nullptr;
  while (file.NextEntry()) {
    file.SplitCurrentLine(&key, &value);
    if (!key) continue;
    const char* v = value ? value : "";
    if (!strcasecmp(key, "Sort")) {
      const int c = BomColumnByName(v);
      if (c >= 0) s.sortColumn = kBomSortFirst + c;
    } else if (!strncasecmp(key, "Map ", 4)) {
      // The number follows the four characters of "Map ", so "Map 3" fills order[3]; if a position
      // comes twice, the later line wins.
      long n = 0;
      const int c = BomColumnByName(v);
      // Only the eleven movable positions take a column; Parts stays last.
      if (ReadInt(key + 4, 0, kBomParts - 1, &n) && c >= 0) s.order[n] = c;
    } else if (!strcasecmp(key, "Expand")) {
      ReadBool(v, &s.expand);
    } else if (!strcasecmp(key, "Expand Define")) {
      if (file.version > FileVersion(11, 0)) ReadBool(v, &s.expandDefines);
    } else if (!strcasecmp(key, "ViewReport")) {
      ReadBool(v, &s.viewReport);
    } else if (!strcasecmp(key, "GroupParts")) {
      ReadBool(v, &s.groupParts);
    } else if (!strcasecmp(key, "Delimiter")) {
      long n = 0;
      if (ReadInt(v, 1, 255, &n)) s.delimiter = static_cast<char>(n);
    } else {
      ReadColumnKey(s, key, v, static_cast<int>(file.version));
    }
  }
  // One duplicate or gap discards the whole order: with column 4 at two positions, all movable
  // columns go back to their own index.
  if (!OrderIsPermutation(s))
    for (int p = 0; p < kBomParts; ++p) s.order[p] = p;
  s.order[kBomParts] = kBomParts;
  return file.status;
}

}  // namespace

int ExchangeBomSection(CircuitFileContext& file) {
  CCirDoc* doc = file.cirDoc;
  // Without a document or a confirmed layout not even the header is written, and that counts as
  // success.
  if (file.Writing()) return doc && doc->bom.present ? Write(file, doc->bom) : 0;
  if (!doc || file.version < FileVersion(8, 0) || file.Has(kOpenNoAnalysisWindows)) return file.SkipSection();
  return Read(file, doc->bom);
}

}  // namespace orvx
