// The program's rich-edit controls: the Edit commands with a context menu,
// case changes, the clipboard list, formatted text in and out as stored
// rich text (RTF), and for expression fields the colouring of nested
// parentheses and of a comment after ';'. CRichEditNotify2 tells its
// owner about a right click instead of opening the menu's entries itself.
#pragma once

#include <QTextEdit>
#include <functional>
#include <string>

#include "core/commands/command_ids.h"
#include "core/profile/font_faces.h"
#include "core/profile/palette.h"

class QMenu;
class QTextDocument;

namespace orvx {

// The default-colour value: the control's system colour where a colour is
// passed in.
inline constexpr ColorValue kRichDefaultColour = 0x0F000000;
// The command code a CRichEditNotify2 sends its owner on a right click.
inline constexpr int kRichEditRightClick = 0x700;
// Inserts Buffer("name") for the one selected waveform buffer.

class CRichEditCtrl2 : public QTextEdit {
 public:
  explicit CRichEditCtrl2(QWidget* parent = nullptr);
  // Runs an Edit or list command; false for ids it does not know.
  bool OnCommand(int id);
  // The context menu as it would open now (the caller owns it).
  QMenu* BuildContextMenu();

  // The whole text as RTF, and replaced by RTF (no RTF: emptied).
  std::string StreamOutRTF() const;
  void StreamInRTF(const std::string& rtf);
  // Only the selected part with its formatting (empty without a selection).
  std::string SelectionRTF() const;
  // Formatted text pasted over the selection, the caret after it.
  void PasteRTF(const std::string& rtf);
  // Sets the text without change notifications unless `notify`.
  void SetTextQuiet(const QString& text, bool notify);
  void SelectAllText();
  // Effects, colours, height and face of the font on the selection (or on
  // everything); `pointSize` overrides the font's height when non-zero;
  // then the control's background. kRichDefaultColour: automatic.
  void SetFontDesc(const FontDesc& font, ColorValue text, ColorValue back, ColorValue background,
                   bool wholeText, int pointSize = 0);
  void SetBackground(ColorValue colour);
  // The whole text in the font's effects, height and face; or in a colour.
  void SetFont(const FontDesc& font);
  void SetTextColor(ColorValue colour);

  // The one waveform buffer selected in the buffer list, empty when none
  // or several are (command 14302).
  std::function<std::string()> selectedBuffer;
  // With expressionMenu set the context menu opens with the owner's
  // expression popup (built in `mode` = expressionMenuMode), then a
  // separator; commands the control does not know go to the owner's
  // expression handler first (true: it ran the command).
  int expressionMenu = 0, expressionMenuMode = 0;
  std::function<void(QMenu* menu, int mode)> expressionPopup;
  std::function<bool(int id)> expressionCommand;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class CRichEdit2 : public CRichEditCtrl2 {
 public:
  explicit CRichEdit2(QWidget* parent = nullptr);
  // Character height in twips the colouring gives the whole text; -1 none.
  int fixedHeight = -1;
  // Colour the text from the first ';' outside quotes on.
  int colourComments = 0;
  // The comment colour (the circuit's Text page colour; red by default).
  std::function<ColorValue()> commentColour;
  // Re-colours the text when it needs it: mixed sizes, a fixed height it
  // lacks, a comment to colour or parentheses. Runs on every change.
  virtual void Colorize();
  // Change notifications on, the text coloured, wrapping at the width.
  void EnableColorize();
  // Makes the control a multi-line child of `parent` at (2, 2)-(290, 250)
  // with id 5 and no background of its own: 0, or -1 without a parent
  // (logged as "Failed to create the rtf" when the diagnostic log is on).
  int CreateRTF(QWidget* parent);
};

class CRichEditExpr2 : public CRichEdit2 {
 public:
  explicit CRichEditExpr2(QWidget* parent = nullptr) : CRichEdit2(parent) {
    expressionMenu = 1;
    expressionMenuMode = 1;
  }
};

class CRichEditNotify2 : public CRichEdit2 {
 public:
  using CRichEdit2::CRichEdit2;
  // The owner's command handler: (kRichEditRightClick, the control's id).
  std::function<void(int code, int id)> notifyParent;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  // A right click was told already; the menu key tells the owner too.
  void contextMenuEvent(QContextMenuEvent* event) override;
};

// Stored rich text into a document, replacing what it held (no RTF: it
// stays empty); and the document's characters [from, to) as rich text.
void RichTextToDocument(const std::string& rtf, QTextDocument* document);
std::string DocumentToRichText(const QTextDocument& document, int from, int to);

// Sets an edit's or text box's text only when it differs (null: empty).
void SetWindowTextIfChanged(QWidget* window, const char* text);

}  // namespace orvx
