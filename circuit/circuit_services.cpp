#include "circuit/circuit_services.h"

#include <new>

namespace orvx {
namespace {

class HeadlessFonts final : public IFontMetrics {
 public:
  int TextWidth(const FontDesc&, std::string_view text) override { return static_cast<int>(text.size()) * 7; }
  int LineHeight(const FontDesc& font) override {
    int h = font.height < 0 ? -font.height : font.height;
    return h == 0 ? 16 : h + 2;
  }
  int VerticalScrollBarWidth() override { return 17; }
};

class HeadlessTextEdits final : public ITextEditFactory {
 public:
  CTxtEdit* NewTextEdit() override { return new (std::nothrow) HeadlessTextEdit(); }
};

HeadlessFonts g_default_fonts;
HeadlessTextEdits g_default_edits;
IFontMetrics* g_fonts = nullptr;
ITextEditFactory* g_edits = nullptr;

CircuitEnvironment& EnvironmentStorage() {
  static CircuitEnvironment environment;
  return environment;
}

}  // namespace

CircuitDisplaySettings FactoryPageSettings() {
  CircuitDisplaySettings settings{};
  settings.textFont.SetDefault();
  settings.attributeFont.SetDefault();
  settings.gridTextFont.SetDefault();
  settings.background = 0xFFFFFF;
  settings.disabledText = 0x808080;
  settings.encryptedColor = 0x800080;
  settings.gridTextSnap = 1;
  settings.gridTextJustifyH = 2;
  settings.gridTextJustifyV = 1;
  return settings;
}

void HeadlessTextEdit::Create(int controlId) {
  created_ = true;
  controlId_ = controlId;
}

// One keyboard focus for the whole program.
static const CTxtEdit* g_focused_editor = nullptr;

HeadlessTextEdit::~HeadlessTextEdit() {
  if (g_focused_editor == this) g_focused_editor = nullptr;
}

void HeadlessTextEdit::DestroyWindow() {
  created_ = false;
  if (g_focused_editor == this) g_focused_editor = nullptr;
}

void HeadlessTextEdit::Focus() {
  if (created_) g_focused_editor = this;
}

bool HeadlessTextEdit::HasFocus() const { return g_focused_editor == this; }

void HeadlessTextEdit::SetText(std::string_view text) {
  text_ = std::make_shared<const std::string>(text);
  selStart_ = selEnd_ = 0;
}

void HeadlessTextEdit::GetSelection(std::int64_t* start, std::int64_t* end) const {
  if (start) *start = selStart_;
  if (end) *end = selEnd_;
}

void HeadlessTextEdit::SetSelection(std::int64_t start, std::int64_t end) {
  const auto length = static_cast<std::int64_t>(text_ ? text_->size() : 0);
  auto clamp = [length](std::int64_t v) { return v < 0 || v > length ? length : v; };
  selStart_ = clamp(start);
  selEnd_ = clamp(end);
}

IFontMetrics& CircuitServices::Fonts() { return g_fonts ? *g_fonts : g_default_fonts; }
ITextEditFactory& CircuitServices::TextEdits() { return g_edits ? *g_edits : g_default_edits; }
CircuitEnvironment& CircuitServices::Environment() { return EnvironmentStorage(); }
void CircuitServices::SetFonts(IFontMetrics* metrics) { g_fonts = metrics; }
void CircuitServices::SetTextEdits(ITextEditFactory* factory) { g_edits = factory; }
void CircuitServices::ResetAll() {
  g_fonts = nullptr;
  g_edits = nullptr;
  EnvironmentStorage() = CircuitEnvironment{};
}

}  // namespace orvx
