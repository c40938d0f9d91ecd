#include "core/profile/font_faces.h"

#include <strings.h>

#include <mutex>
#include <vector>

namespace orvx {
namespace {
std::mutex g_lock;
std::vector<std::string> g_faces;
}  // namespace

int FontFaceIndex(const char* face) {
  std::string name(face ? face : "");
  if (name.size() > static_cast<std::size_t>(kMaxFaceName)) name.resize(kMaxFaceName);
  std::lock_guard<std::mutex> hold(g_lock);
  for (std::size_t i = 0; i < g_faces.size(); ++i)
    if (strcasecmp(g_faces[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
  g_faces.push_back(name);
  return static_cast<int>(g_faces.size()) - 1;
}

std::string FontFaceName(int index) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (index < 0 || index >= static_cast<int>(g_faces.size())) return {};
  return g_faces[static_cast<std::size_t>(index)];
}

void SetDefaultFont(FontDesc* font) {
  *font = FontDesc();
  font->height = kDefaultFontHeight;
  font->face = static_cast<std::int16_t>(FontFaceIndex("Arial"));
}

bool SameFont(const FontDesc& a, const FontDesc& b) {
  return a.colour == b.colour && a.height == b.height && a.face == b.face && a.style == b.style;
}

}  // namespace orvx
