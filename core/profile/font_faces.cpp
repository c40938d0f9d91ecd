#include "core/profile/font_faces.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {
namespace {

// The face of a default font record (face index 0) is the program's default face.
constexpr const char* kDefaultFace = "Arial";

struct FaceTable {
  std::vector<std::string> names;
  std::unordered_map<std::string, int> byFoldedName;  // names compared ignoring case

  FaceTable() { Add(kDefaultFace); }
  int Add(const std::string& name) {
    names.push_back(name);
    const int index = static_cast<int>(names.size()) - 1;
    byFoldedName.emplace(Folded(name), index);
    return index;
  }
  static std::string Folded(std::string name) {
    for (char& c : name) c = ToLowerChar(c);
    return name;
  }
};

std::mutex g_lock;

FaceTable& Faces() {
  static FaceTable table;
  return table;
}

// A face name is one line of plain text: a line break (or its encoded byte
// 0xFE), another control byte or a double quote could not be written back
// inside a font record.
bool IsStorableFaceName(const std::string& name) {
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || b == 0xFE || c == '"') return false;
  }
  return true;
}

}  // namespace

int FontFaceIndex(const char* face) {
  std::string name(face ? face : "");
  if (name.size() > static_cast<std::size_t>(kMaxFaceName)) name.resize(kMaxFaceName);
  if (!IsStorableFaceName(name)) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  FaceTable& table = Faces();
  const auto found = table.byFoldedName.find(FaceTable::Folded(name));
  if (found != table.byFoldedName.end()) return found->second;
  // Font records keep the index in 16 bits: a full table gives the default
  // face rather than an index that would read back as another face.
  if (table.names.size() >= static_cast<std::size_t>(kMaxFontFaces)) return 0;
  return table.Add(name);
}

std::string FontFaceName(int index) {
  std::lock_guard<std::mutex> hold(g_lock);
  const FaceTable& table = Faces();
  if (index < 0 || index >= static_cast<int>(table.names.size())) return {};
  return table.names[static_cast<std::size_t>(index)];
}

void SetDefaultFont(FontDesc* font) {
  *font = FontDesc();
  font->height = kDefaultFontHeight;
  font->face = static_cast<std::int16_t>(FontFaceIndex(kDefaultFace));
}

bool SameFont(const FontDesc& a, const FontDesc& b) {
  return a.colour == b.colour && a.height == b.height && a.face == b.face && a.style == b.style;
}

}  // namespace orvx
