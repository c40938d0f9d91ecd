// The "Warning" sections of a circuit file: the layout of each warning
// name's schematic text. The texts themselves are never saved; they are
// made again when warnings fire.
#include <cstring>
#include <string>

#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/file/file_internal.h"
#include "circuit/warning_groups.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"

namespace orvx {

using namespace circuit_file;

int ReadWriteWarningSection(CircuitFileContext& file) {
  CCirThread& circuit = *file.circuit;
  if (file.Writing()) {
    // What the user did to the texts since they were placed is kept first.
    for (CNode* node = circuit.gridTexts.head; node; node = node->next) {
      const auto* text = static_cast<const GridTextItem*>(node);
      if (IsWarningText(*text)) RememberWarningTextLayout(circuit, *text);
    }
    const bool current = AtLeast(file, 11);
    for (const WarningGroup& g : circuit.warningGroups) {
      if (!g.used) continue;
      file.WriteSectionHeader("Warning");
      file.WriteQuoted("Title", g.title.c_str());
      file.WritePoint("Grid", "Px", g.x, g.y, current);
      file.WriteGraphicStyle("Style", g.style);
      file.WriteFont("Font", g.font);
      if (current) {
        if (g.angle) file.WriteInt("Angle", g.angle);
        file.WriteValue("JustifyH", HAlignName(g.justifyH));
        file.WriteValue("JustifyV", VAlignName(g.justifyV));
      }
      if (file.status) return file.status;
    }
    return file.status;
  }
  WarningGroup read;
  std::string title;
  bool titled = false;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "TITLE")) {
      title = Unquote(value);
      titled = !title.empty();
    } else if (!std::strcmp(key, "GRID") || !std::strcmp(key, "PX")) {
      std::int64_t v[2] = {0, 0};
      ReadIntegers(value, v, 2);
      const std::int64_t scale = key[0] == 'G' ? 8 : 1;
      // Values from a file are kept within the drawing's range.
      read.x = ScaledToInt32(v[0], scale);
      read.y = ScaledToInt32(v[1], scale);
      if (scale == 8) read.justifyV = 2;
    } else if (!std::strcmp(key, "ANGLE")) {
      read.angle = AngleFromText(value);
    } else if (!std::strcmp(key, "JUSTIFYH")) {
      read.justifyH = static_cast<std::uint8_t>(HAlignFromName(value));
    } else if (!std::strcmp(key, "JUSTIFYV")) {
      read.justifyV = static_cast<std::uint8_t>(VAlignFromName(value));
    } else if (!std::strcmp(key, "STYLE")) {
      ParseGraphicStyle(value, &read.style);
    } else if (!std::strcmp(key, "FONT")) {
      DecodeFont(value, &read.font, true);
    }
  }
  if (titled) {
    // A title read twice keeps one group: the later layout holds.
    const int index = WarningGroupFor(circuit, title);
    WarningGroup& g = circuit.warningGroups[static_cast<std::size_t>(index)];
    read.used = true;
    read.title = g.title;
    g = read;
  }
  return file.status;
}

}  // namespace orvx
