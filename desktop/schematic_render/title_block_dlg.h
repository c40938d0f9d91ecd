// The title block's property dialog: the shape it draws, the values of the
// fields that shape shows, where it sits on the page, its colours and the
// one-title flag. Apply shows the changes at once; Cancel after Apply puts
// the block back as it was.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "circuit/drawing_item.h"
#include "desktop/gui/dialog2.h"

namespace orvx {

inline constexpr int kTitleBlockTemplate = 453;

// What the dialog asks of the title-block library.
struct TitleBlockShapes {
  // Every shape name of the library.
  std::function<std::vector<std::string>()> names;
  // The field names a shape's texts use; none when the library has no such
  // shape.
  std::function<std::optional<std::vector<std::string>>(const std::string&)> fields;
  // The shape's width and height in drawing units; false when not found.
  std::function<bool(const std::string&, int*, int*)> size;
};

class CTitleBlockPropDlg : public CDialog2 {
 public:
  // defaultsPage: the dialog is the page of the default properties that
  // edits the title block new ones start from: no Apply, OK or Cancel of its
  // own, every standard field listed, Defaults gives the built-in block.
  CTitleBlockPropDlg(GraphicObjectItem* block, TitleBlockShapes shapes, QWidget* parent,
                     bool defaultsPage = false);
  // The controls written into the block (what OK does, without closing).
  void Store() { Apply(false); }
  // Shows an applied change (the window repaints).
  std::function<void()> refresh;
  bool Applied() const { return applied_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id) override;

 private:
  void Load();
  void FillFields();
  void Apply(bool resize);

  GraphicObjectItem* block_;
  TitleBlockShapes shapes_;
  ColorValue colour_, fill_;
  bool applied_ = false;
  bool defaultsPage_ = false;
};

}  // namespace orvx
