// The editor object of a circuit's Text and Info pages backed by the text
// buffer, and the factory the application registers so that pages get it
// (CircuitServices::SetTextEdits).
#pragma once

#include <functional>

#include "circuit/circuit_services.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"
#include "schematic/ctwindow/txtedit/text_view_model.h"

namespace orvx {

class TextPageEditor : public HeadlessTextEdit {
 public:
  TextPageEditor() { buffer.Create(); }
  std::string GetText() const override { return std::string(buffer.Text()); }
  // Line ends become CR LF.
  void SetText(std::string_view text) override {
    buffer.SetTextBytes(text.data(), static_cast<std::int64_t>(text.size()));
    Shown();
  }
  void GetSelection(std::int64_t* start, std::int64_t* end) const override { buffer.GetSel(start, end); }
  void SetSelection(std::int64_t start, std::int64_t end) override {
    buffer.SetSel(start, end);
    Shown();
  }
  int FirstVisibleLine() const override { return view.topLine; }
  // The buffer refuses the user's edits with it.
  bool ReadOnly() const override { return buffer.IsReadOnly(); }
  void SetReadOnly(bool on) override { buffer.SetReadOnly(on); }
  // Scrolling from outside the editor leaves the caret and the selection
  // where they are.
  void ScrollToLine(int line) override;

  TextBuffer buffer;
  TextViewModel view{buffer};
  // The page's find matches are shown highlighted (while a find dialog is open).
  bool findHighlight = false;

  // The window showing the editor repaints when the text, the selection or
  // the first line is set from outside it, so that a place shown from
  // elsewhere (an error line, a find hit) is seen at once.
  std::function<void()> repaint;

 private:
  void Shown() const {
    if (repaint) repaint();
  }
};

class TextPageEditorFactory final : public ITextEditFactory {
 public:
  CTxtEdit* NewTextEdit() override;
};

}  // namespace orvx
