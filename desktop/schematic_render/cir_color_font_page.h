// The circuit's colour and font page: every page of the document has its
// own colour scheme (the colour, and for texts the font, of each kind of
// thing drawn on it). The page lists the elements of the page chosen in the
// page chooser and edits them all at once; OK writes every element into
// its page, Cancel puts back what the pages held when the sheet opened.
// The grid-text page is the same page narrowed to the grid-text defaults
// of each schematic page, with their angle, justification and snapping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/circuit_services.h"
#include "desktop/gui/font_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QRect;

namespace orvx {

class CCirDoc;
class CCirThread;

inline constexpr int kCirColorFontTemplate = 438, kCirGridTextTemplate = 2840;
inline constexpr int kCirPageChooser = 2349, kCirElementList = 1010, kCirColourButton = 1007,
                     kCirApplyAllPages = 2841;
inline constexpr int kGridTextElement = 19103;
inline constexpr int kCirPaletteFirst = 19800, kCirFillEffectsButton = 19867;
inline constexpr int kCirDefaultsButton = 1348, kCirSaveDefaultButton = 1349, kCirSaveOptionsBox = 17228;

// What of a page's display block an element edits; one of the pointers.
struct CirElementSlot {
  FontDesc* font = nullptr;
  std::uint32_t* colour = nullptr;
};
// Slot n of a page's display block (none for an unused slot).
CirElementSlot DisplaySlot(CircuitDisplaySettings& display, int slot);

// The grid-text settings new grid texts of a page take.
struct GridTextRecord {
  std::int32_t richText = 0, angle = 0;
  std::uint8_t gridSnap = 1, pinIt = 0, justifyH = 2, justifyV = 1;
};

struct CirColorElement {
  std::string name;
  int id = 0;
  int flags = 0;  // 1 colour, 2 font, 0x40 fixed pitch, 0x80 picture fill
  CircuitDisplaySettings* page = nullptr;
  CirElementSlot value;
  FontDesc font, savedFont;  // the colour is the font's first word
  GridTextRecord grid, savedGrid;
  int pageKey = 0;
  int slot = 0;
};

// The elements a page of that type lists (schematic 31, Text or Info 7,
// the text of a text document 8), in table order, or the one grid-text
// element.
struct CirElementRow {
  int id;
  const char* name;
  int flags;
  int slot;
};
std::vector<CirElementRow> PageElementRows(std::int32_t pageType, bool gridText, bool textDocument = false);

class CCirColorFontPage : public CFontPage {
 public:
  CCirColorFontPage(CCirDoc* document, bool gridText = false);
  // The pages of that circuit (a text document's context, too).
  explicit CCirColorFontPage(CCirThread* circuit, bool gridText = false);
  // Without a document: the program defaults new pages copy, of circuits
  // (documentKind 1: "Schematic" and "Text") or of text documents (2).
  struct DefaultsOf {
    int documentKind;
  };
  explicit CCirColorFontPage(DefaultsOf defaults, bool gridText = false);
  bool DefaultsMode() const { return circuit_ == nullptr; }
  const std::vector<CirColorElement>& Elements() const { return elements_; }
  int CurrentPageKey() const { return pageKey_; }
  // Index of the element with that id on the current page, or -1.
  int FindElement(int id) const;
  // The element selected in the list (grid-text page: the grid-text one).
  int SelectedElement() const;
  void SelectPage(int key);
  // A text document's flag that its file carries the colours and font
  // ("Save Options to File"); set before the page opens.
  void SetSaveOptionsFlag(std::int32_t* flag) { saveOptions_ = flag; }
  void SelectElementById(int id);
  void SetColour(std::uint32_t colour);
  // Every page's element of the same kind takes the current page's.
  void OnApplyAllPages();
  // The current page's elements take the program defaults of their
  // context (1348), or give them theirs (1349).
  void OnDefaults();
  void OnSaveAsDefault();
  // Some element differs from what its page held at the start.
  bool Changed() const;
  // Paints the chosen element in context into the sample's rectangle.
  void PaintSample(QPainter& painter, const QRect& area) const;
  // Palette button i (of the program palette) or the fill effects (19867)
  // give the chosen element its colour.
  void OnPaletteButton(int index);
  void OnFillEffects();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  virtual void ShowElement();
  void StoreShown();
  // The page of that key is a Text or Info page (or a text document's).
  bool IsTextKey(int key) const;
  CCirThread* circuit_;
  int documentKind_;
  bool gridText_;
  std::vector<CirColorElement> elements_;
  int pageKey_ = 0;
  int shown_ = -1;
  QComboBox* pages_ = nullptr;
  QListWidget* list_ = nullptr;

 private:
  void BuildAllElements();
  void BuildDefaultElements();
  void KeepDefaults();
  void FillList(int selectId, int selectRow);
  void PaintSchematicSample(QPainter& painter, const QRect& area) const;
  QPushButton* fillEffects_ = nullptr;
  std::int32_t* saveOptions_ = nullptr;
  std::int32_t savedOptions_ = 0;
  QCheckBox* saveOptionsBox_ = nullptr;
};

class CCirGridTextPage : public CCirColorFontPage {
 public:
  explicit CCirGridTextPage(CCirDoc* document);
  explicit CCirGridTextPage(CCirThread* circuit);
  // The grid-text defaults new schematic pages copy.
  explicit CCirGridTextPage(DefaultsOf defaults);
  // A grid text "Text" with the page's grid-text settings, drawn by the
  // schematic's own painter on the page's background.
  void PaintGridTextSample(QPainter& painter, const QRect& area) const;

 protected:
  bool OnInitDialog() override;
  void ShowElement() override;

 private:
  void ReadControls();
  QCheckBox* rich_ = nullptr;
  QLineEdit* angle_ = nullptr;
  QComboBox* vertical_ = nullptr;
  QComboBox* horizontal_ = nullptr;
  QCheckBox* snap_ = nullptr;
  QCheckBox* pinIt_ = nullptr;
  bool filling_ = false;
};

}  // namespace orvx
