// The property dialog of a picture object on a schematic page: its file
// (or its bytes kept with the circuit: Embed), a live picture of one of the
// circuit's analysis windows, line and fill colours, line width, aspect
// ratio, and sizing to the picture. Apply and OK change the object (one
// undo step "Change Picture" for the whole dialog); Cancel puts it back as
// it was before the dialog opened.
#pragma once

#include <string>
#include <vector>

#include "circuit/drawing_item.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/dialog2.h"
#include "desktop/plot_view/analysis_view.h"
#include "desktop/windows/analysis/live_plot_pictures.h"

namespace orvx {

class CANDoc;
class CCirDoc;

inline constexpr int kCirMetaTemplate = 18780;
// Control ids.
inline constexpr int kMetaLineWidth = 18802, kMetaFileName = 116, kMetaKeepAspect = 18825, kMetaEmbed = 18827,
                     kMetaLineColour = 19800, kMetaFillColour = 19866, kMetaBrowse = 18801,
                     kMetaSizeToPicture = 18824, kMetaWindowList = 18798, kMetaLive = 18797,
                     kMetaApply = 12321;
inline constexpr const char* kUnembedQuestion =
    "You must save the Picture to a file now or it will be lost\nDo you want to Save it?";

// What both picture dialogs share: the file name and Browse, Embed (with
// the question before stored bytes are dropped), colours, width, aspect
// ratio, Size to Picture, and one undo step for the whole dialog.
class CMetaDlg : public CDialog2 {
 public:
  ~CMetaDlg() override;

  bool Applied() const { return applied_; }
  // Shows an applied change.
  std::function<void()> refresh;

  // The steps of the dialog, as its controls run them.
  void OnEmbedChanged();
  virtual void EnableControls();
  virtual void ApplyChanges() = 0;
  virtual void RecordUndo() = 0;

 protected:
  CMetaDlg(int templateId, const char* positionRecord, const PictureRecord& picture, std::uint32_t lineColour,
           std::uint32_t fillColour, int width, bool keepAspect, const std::string& folder, QWidget* parent);
  bool OnInitDialog() override;
  bool OnCommand(int id) override;
  void OnOK() override;

  std::string EditText() const;
  void SetEditText(const std::string& text);
  bool Checked(int id) const;
  void SetChecked(int id, bool on);
  void Browse();
  // Steps 1 to 3 and 5 of an apply: the file name taken (made relative to
  // the picture folders), a file picture released, embedding decided
  // (live: a live picture, which embeds what it paints).
  void ApplyPictureChoice(bool live);
  // The width combo's choice.
  int ChosenWidth() const;

  std::string folder_;
  // The edited settings; the picture is the dialog's own until applied.
  PictureRecord picture_;
  std::uint32_t lineColour_, fillColour_;
  int width_;
  bool keepAspect_;
  bool applied_ = false, undoRecorded_ = false, newFile_ = false, sizeToPicture_ = false;
};

class CCirMetaDlg : public CMetaDlg {
 public:
  // folder: the circuit's folder, where picture names are looked up first.
  CCirMetaDlg(CCirDoc& document, GraphicObjectItem& item, const std::string& folder, QWidget* parent);

  void EnableControls() override;
  void ApplyChanges() override;
  void RecordUndo() override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id) override;

 private:
  CCirDoc& document_;
  GraphicObjectItem& item_;
  std::vector<LiveWindowEntry> windows_;
};

inline constexpr int kPlotMetaTemplate = 18826;
inline constexpr int kMetaNotTied = 3502, kMetaTied = 3503, kMetaCurveList = 18813;

// The dialog of a picture object on an analysis plot.
class CANMetaDlg : public CMetaDlg {
 public:
  CANMetaDlg(CANDoc& document, PlotGraphicObject& object, const PlotPictureAccess& access,
             const std::string& folder, QWidget* parent);

  void ApplyChanges() override;
  void RecordUndo() override;

 protected:
  bool OnInitDialog() override;

 private:
  // The curve chosen (the object's own while none is selected).
  int ChosenCurve() const;

  CANDoc& document_;
  PlotGraphicObject& object_;
  const PlotPictureAccess& access_;
  // The document's curves (their Y expressions) and plot groups.
  std::vector<std::pair<std::string, int>> curves_;
};

// Runs the plot picture's dialog: 1 OK, 2 Cancel (the object then as before).
int EditPlotPicture(CANView& view, PlotGraphicObject& object, const PlotPictureAccess& access);
// The same over any analysis document's object: the dialog's owner and
// what repaints the window after OK or Apply.
int EditPlotPicture(CANDoc& doc, PlotGraphicObject& object, const PlotPictureAccess& access, QWidget* parent,
                    const std::function<void()>& refresh);

// Runs the dialog on the item: 1 OK, 2 Cancel (the item then as before).
int EditPicture(CCirDoc& document, GraphicObjectItem& item, const std::string& folder, QWidget* parent,
                const std::function<void()>& refresh);

}  // namespace orvx
