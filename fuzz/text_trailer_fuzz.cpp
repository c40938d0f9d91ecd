// Any bytes loaded as a SPICE text file: the trailer walk, line-end
// normalisation, the line index, line classes and the colours of the rows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "schematic/ctwindow/txtedit/text_buffer.h"
#include "schematic/ctwindow/txtedit/text_colouring.h"
#include "schematic/ctwindow/txtedit/text_trailer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!file && size > 0) return 0;
  TextDisplaySettings settings;
  TextLoadTarget target;
  target.settings = &settings;
  TextBuffer editor;
  LoadTextFile(editor, file, static_cast<std::int64_t>(size), "deck.cir", nullptr, target);
  if (file) std::fclose(file);
  ClassifyContext context;
  context.evaluate = [](const std::string& condition, double* value) {
    *value = static_cast<double>(condition.size() % 2);
    return condition.empty() ? 1 : 0;
  };
  ClassifyLines(editor, context);
  const std::int32_t lines = editor.GetLineCount();
  for (std::int32_t i = 0; i < lines && i < 64; ++i) {
    const std::string row = RenderRow(editor, editor.LineIndex(i), 0, 80);
    ColourRow(row, 80, editor.LineClass(i), true, false, settings, nullptr);
  }
  return 0;
}
