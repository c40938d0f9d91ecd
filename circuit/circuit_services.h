// Services the circuit model calls up through: text measurement, screen
// metrics, the text-page editor of Text and Info pages, and the program state
// the model consults (run state, options, page defaults, value evaluation).
// Each has a headless default; the window layer and netlist generation
// register the real ones at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile/font_faces.h"
#include "core/profile/value_records.h"

namespace orvx {

class CCirThread;
struct ComponentItem;

// Text measurement in pixels. The headless default is deterministic: every
// character is 7 pixels wide; a line is 16 pixels (height 0) or |height| + 2.
class IFontMetrics {
 public:
  virtual ~IFontMetrics() = default;
  virtual int TextWidth(const FontDesc& font, std::string_view text) = 0;
  // Text height plus external leading.
  virtual int LineHeight(const FontDesc& font) = 0;
  // System metric: width of a vertical scroll bar (headless: 17).
  virtual int VerticalScrollBarWidth() = 0;
};

// The editor window of one Text or Info page. Pages own one object each; the
// window itself exists only while the document has a view.
class CTxtEdit {
 public:
  virtual ~CTxtEdit() = default;
  // Makes the window as a child of the document's view.
  virtual void Create(int controlId) = 0;
  virtual bool IsCreated() const = 0;
  virtual int ControlId() const = 0;
  virtual void DestroyWindow() = 0;
  virtual std::string GetText() const = 0;
  virtual void SetText(std::string_view text) = 0;
  // The text as one block that stays as it is while it is held, where the
  // editor keeps it so (null otherwise: then GetText's copy is read). A run
  // reads a deck of a million lines in place rather than beside the page.
  virtual std::shared_ptr<const std::string> SharedText() const { return nullptr; }
  virtual void GetSelection(std::int64_t* start, std::int64_t* end) const = 0;
  virtual void SetSelection(std::int64_t start, std::int64_t end) = 0;
  virtual int FirstVisibleLine() const = 0;
  virtual void ScrollToLine(int line) = 0;
  virtual void SetRedraw(bool on) = 0;
  virtual bool Redraw() const = 0;
  virtual void SetFont(const FontDesc& font) = 0;
  virtual void ShowScrollBars(bool show) = 0;
  virtual void Focus() = 0;
  virtual bool HasFocus() const = 0;
  // Sets the refresh flag and resynchronises the line index and scroll bars
  // with the text; the editor paints from then on (it is ready).
  virtual void Refresh() {}
  // Updates the window and lets pending paint requests run.
  virtual void FlushPaint() {}
  // The user may not type into a read-only page; the program still writes it.
  virtual bool ReadOnly() const { return false; }
  virtual void SetReadOnly(bool on) { (void)on; }
  // The owning document's grouped-edit flag: while set, the page's edits
  // belong to an undo step the caller has already recorded.
  virtual bool GroupedEdit() const { return false; }
  virtual void SetGroupedEdit(bool on) { (void)on; }
};

// The in-memory editor used when no window layer is registered.
class HeadlessTextEdit : public CTxtEdit {
 public:
  void Create(int controlId) override;
  bool IsCreated() const override { return created_; }
  int ControlId() const override { return controlId_; }
  void DestroyWindow() override;
  std::string GetText() const override { return text_ ? *text_ : std::string(); }
  void SetText(std::string_view text) override;
  std::shared_ptr<const std::string> SharedText() const override { return text_; }
  void GetSelection(std::int64_t* start, std::int64_t* end) const override;
  void SetSelection(std::int64_t start, std::int64_t end) override;
  int FirstVisibleLine() const override { return firstLine_; }
  void ScrollToLine(int line) override { firstLine_ = line < 0 ? 0 : line; }
  void SetRedraw(bool on) override { redraw_ = on; }
  bool Redraw() const override { return redraw_; }
  void SetFont(const FontDesc& font) override { font_ = font; }
  void ShowScrollBars(bool show) override { scrollBars_ = show; }
  void Focus() override;
  bool HasFocus() const override;
  void Refresh() override {
    ready_ = true;
    ++refreshes_;
  }
  void FlushPaint() override { ++flushes_; }
  bool ReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool on) override { readOnly_ = on; }
  bool GroupedEdit() const override { return groupedEdit_; }
  void SetGroupedEdit(bool on) override { groupedEdit_ = on; }
  ~HeadlessTextEdit() override;

  bool Ready() const { return ready_; }
  int Refreshes() const { return refreshes_; }
  int Flushes() const { return flushes_; }

  const FontDesc& Font() const { return font_; }
  bool ScrollBarsShown() const { return scrollBars_; }

 private:
  // Replaced whole by every SetText, never changed in place: a reader
  // holding it keeps the text it was given.
  std::shared_ptr<const std::string> text_;
  std::int64_t selStart_ = 0;
  std::int64_t selEnd_ = 0;
  int firstLine_ = 0;
  int controlId_ = 0;
  bool created_ = false;
  bool redraw_ = false;
  bool scrollBars_ = true;
  bool ready_ = false;
  bool readOnly_ = false;
  bool groupedEdit_ = false;
  int refreshes_ = 0;
  int flushes_ = 0;
  FontDesc font_{};
};

class ITextEditFactory {
 public:
  virtual ~ITextEditFactory() = default;
  // A new editor object (no window yet), or null when memory ran out.
  virtual CTxtEdit* NewTextEdit() = 0;
};

// Display settings of a page (fonts and colours of the editor and renderer).
struct CircuitDisplaySettings {
  FontDesc textFont;       // the text window's font of a Text or Info page
  FontDesc attributeFont;  // attribute texts of parts placed on the page
  FontDesc gridTextFont;   // new grid texts
  std::uint32_t background;
  std::uint32_t disabledText;
  std::int32_t gridTextAngle;
  std::uint8_t gridTextSnap;
  std::uint8_t gridTextPinIt;
  std::uint8_t gridTextJustifyH;
  std::uint8_t gridTextJustifyV;
  // Colours and fonts of the schematic renderer and the text editor, as the
  // circuit file keeps them per page.
  std::uint32_t commentColor;
  std::uint32_t textBackground;  // text pages of files before 11.0
  std::uint32_t selectColor, anchorColor, selectBoxColor, componentColor, wireColor, busColor;
  std::uint32_t pinColor, pinMarkerColor, nodeVoltageColor, dynamicACVoltageColor, titleBlockBackground;
  std::uint32_t digitalPathColor, titleBlockBorder, keywordColor, errorColor, searchColor, gridColor;
  std::uint32_t graphPaper, blockSelectColor;
  std::uint32_t highlightColor;    // items drawn highlighted; not kept in circuit files
  std::uint32_t digitalColors[6];  // 0, R, F, 1, X, Z
  std::uint32_t encryptedColor;    // enciphered blocks of a text document
  FontDesc pinConnectionFont, nodeNumberFont, nodeVoltageFont, textBannerFont, currentFont,
      powerConditionFont;
};

// Factory settings of a page: grid texts snap, justified horizontally 2 and
// vertically 1, at angle 0.
CircuitDisplaySettings FactoryPageSettings();

// Program state and preferences the circuit model reads.
struct CircuitEnvironment {
  // An analysis type is set (a run is in progress or its results current)
  // and whether it runs in a dynamic (AC or DC) mode.
  bool analysisRunning = false;
  bool dynamicMode = false;
  // Netlist generation is running: new components get style flag bit 8.
  bool generating = false;
  // The component editor is open (attribute offsets are not clamped).
  bool componentEditorOpen = false;
  // The filter designer's dialog is open: grid-text formulas wait.
  bool filterDesignerOpen = false;
  // Pasted or stepped node labels are renumbered.
  bool renumberCopiedLabels = true;
  // Drawing units between two attribute lines of a new part.
  int attributeLineSpacing = 16;
  FontDesc defaultAttributeFont{};
  // The program's default ordered shape-group list.
  std::vector<std::string> defaultShapeGroups{"Main"};
  // Type number recorded by the part's generated device when that device
  // belongs to the family that handles the part's type; -1 otherwise.
  // Registered by netlist generation; headless: no devices.
  std::function<int(const ComponentItem*)> generatedDeviceType;
  // Value of an attribute text as netlist generation reads it; *status
  // becomes non-zero on failure. Headless: engineering numbers only.
  std::function<double(CCirThread*, const ComponentItem*, const char*, int*)> evaluateValue;
  // Asks for the password of a protected file; 1 when the user confirmed
  // with OK. Registered by the window layer; headless: cancelled.
  std::function<int(const char* fileName, std::string* password)> promptFilePassword;
  // The program key under which protected content is enciphered (so macro
  // loads and the netlist reader can read it without the password).
  std::string protectionKey = "Orvane protected circuit content";
  CircuitDisplaySettings schematicPageDefaults = FactoryPageSettings();
  CircuitDisplaySettings circuitTextPageDefaults = FactoryPageSettings();
  CircuitDisplaySettings textDocumentDefaults = FactoryPageSettings();
  // The graphic-object defaults new circuit and text documents copy (a
  // file that states its own replaces them).
  GraphicStyle defaultObjectPen{0, 0xF000000, 1, 0, 10};
  FontDesc defaultObjectFont{};
  std::int32_t defaultObjectBorderToText = 0, defaultObjectFillToText = 0;
};

class CircuitServices {
 public:
  static IFontMetrics& Fonts();
  static ITextEditFactory& TextEdits();
  static CircuitEnvironment& Environment();

  // Non-owning; null restores the headless default.
  static void SetFonts(IFontMetrics* metrics);
  static void SetTextEdits(ITextEditFactory* factory);
  // Back to a default-constructed environment and headless services.
  static void ResetAll();
};

// Restores the circuit services when the scope ends (tests).
class ScopedCircuitServicesReset {
 public:
  ScopedCircuitServicesReset() = default;
  ~ScopedCircuitServicesReset() { CircuitServices::ResetAll(); }
  ScopedCircuitServicesReset(const ScopedCircuitServicesReset&) = delete;
  ScopedCircuitServicesReset& operator=(const ScopedCircuitServicesReset&) = delete;
};

// String id of an Info page's initial text.
inline constexpr int kStrInfoPageText = 10595;

}  // namespace orvx
