// The tool-bar customise pages of the preferences and the button editor.
// The main bars' page lists the main commands by group with their pictures
// and a check each, shows or hides whole bars and edits the component
// buttons' names and pictures (painted pixel by pixel, filled or pasted); a
// window bar page does the same for the default bar of a window kind and
// its side; the palette page names and shows the component palettes. Each
// page works on copies: OK and Apply put them in place, Cancel puts back
// what was there when the sheet opened. The button editor picks and draws
// the image of a command's button.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "desktop/gui/dialog2.h"
#include "desktop/gui/property_sheet2.h"
#include "shell/bars/tool_bar_pages.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QComboBox;
class QLabel;

namespace orvx {

class CMainFrame;

// Control ids of the pages and the editor.
inline constexpr int kGroupsList = 105, kCommandList = 110, kShowCheck = 20108, kShowAllButton = 20104,
                     kHideAllButton = 20105, kDefaultsButton = 20027, kBarVisibleCheck = 20109,
                     kBrowseComponent = 20115, kPicturePreview = 20116, kComponentName = 20117,
                     kFillButton = 2204, kPasteButton = 2205, kColourChooser = 19800, kEditorDelete = 2201,
                     kEditorCopy = 2202, kEditorNew = 2203, kSideTop = 20110, kSideLeft = 20111,
                     kSideRight = 20112, kSideBottom = 20113, kButtonImageButton = 20118;
inline constexpr int kFirstPaletteNameEdit = 117, kFirstPaletteShownCheck = 1108;
inline constexpr int kMsgUnknownComponentButton = 11220;

// A 16 by 15 picture framed (23 by 22) on the button face.
QPixmap FramedButtonPixmap(const ButtonImage& image);

// The magnified picture: drawn framed and stretched into the control less 2
// pixels each side; pressing or dragging with the left button paints a
// pixel, each cell once per stroke.
class ButtonImagePreview : public QWidget {
 public:
  explicit ButtonImagePreview(QWidget* parent);
  // The picture shown (null: the empty face) and what painting a pixel does.
  std::function<const ButtonImage*()> image;
  std::function<void(int column, int row)> paintPixel;
  // The rectangle the framed picture fills.
  QRect PictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void PaintAt(QPoint point, bool moving);
  int lastColumn_ = -1, lastRow_ = -1;
};

// The current painting colour as a swatch; a click opens the colour chooser.
class ColourSwatch : public QPushButton {
 public:
  explicit ColourSwatch(QWidget* parent);
  std::uint32_t Colour() const { return colour_; }
  void SetColour(std::uint32_t colour);

 private:
  std::uint32_t colour_ = 0;  // red in the low byte
};

// The base of the bar pages: groups, commands with checks, show, show all,
// hide all, defaults and the button image of the selected command.
class CCommandBarPage : public CPropertyPage2 {
 public:
  CCommandBarPage(int templateId, const std::string& caption);
  QListWidget* Groups() const { return groups_; }
  QListWidget* Commands() const { return commands_; }
  // The working entry of the selected command, -1 when none.
  int SelectedEntry() const;
  void SelectGroupAndEntry(int group, int entry);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  virtual std::unique_ptr<ToolBarPageModel> MakeModel() = 0;
  // The page's own controls below the common ones.
  virtual void AddControls(QLayout* column) { (void)column; }
  virtual void OnCommandSelected();
  // After OK, Cancel or a change of pictures: the bars follow.
  virtual void BarsChanged() {}
  void FillCommandList();
  void RefreshChecks();
  void RefreshPictures();
  ToolBarPageModel& Model() { return *model_; }

 private:
  void OnShowToggled(bool on);
  void EditSelectedImage();
  std::unique_ptr<ToolBarPageModel> model_;
  QListWidget* groups_ = nullptr;
  QListWidget* commands_ = nullptr;
  QCheckBox* show_ = nullptr;
  bool filling_ = false;
};

class CMainToolBarsPage : public CCommandBarPage {
 public:
  explicit CMainToolBarsPage(CMainFrame* frame);
  ButtonImagePreview* Preview() const { return preview_; }
  ColourSwatch* Swatch() const { return swatch_; }
  // Fill and paste of the selected component button's picture.
  void Fill();
  void Paste(const ButtonBitmap& bitmap);

 protected:
  std::unique_ptr<ToolBarPageModel> MakeModel() override;
  void AddControls(QLayout* column) override;
  void OnCommandSelected() override;
  void OnOK() override;
  void OnCancel() override;
  void BarsChanged() override;

 private:
  MainToolBarsPageModel& Main() { return static_cast<MainToolBarsPageModel&>(Model()); }
  void PaintPixel(int column, int row, std::uint32_t colour);
  void StoreName();
  ButtonImage* SelectedPicture();
  CMainFrame* frame_;
  QCheckBox* barVisible_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* browse_ = nullptr;
  ButtonImagePreview* preview_ = nullptr;
  ColourSwatch* swatch_ = nullptr;
  QPushButton* fill_ = nullptr;
  QPushButton* paste_ = nullptr;
};

// The default bar of a window kind and its side.
class CWindowToolBarPage : public CCommandBarPage {
 public:
  explicit CWindowToolBarPage(int kind);

 protected:
  std::unique_ptr<ToolBarPageModel> MakeModel() override;
  void AddControls(QLayout* column) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  int kind_;
  int sideAtOpening_ = 1;
  std::array<QRadioButton*, 4> sides_{};  // by side number
};

class CPaletteNamesPage : public CPropertyPage2 {
 public:
  CPaletteNamesPage();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void Apply(const std::array<PaletteChoice, 9>& choices);
  std::array<PaletteChoice, 9> saved_;
  std::array<std::string, 9> savedSettings_;  // the names the settings file keeps
  std::array<QLineEdit*, 9> names_{};
  std::array<QCheckBox*, 9> shown_{};
};

// Adds the tool-bar pages to the preferences sheet.
void AddToolBarPages(CPropertySheet2& sheet, CMainFrame* frame);

class CButtonEditorDlg : public CDialog2 {
 public:
  CButtonEditorDlg(int imageNumber, QWidget* parent);
  int Chosen() const { return chosen_; }
  QListWidget* List() const { return list_; }
  ButtonImagePreview* Preview() const { return preview_; }
  ColourSwatch* Swatch() const { return swatch_; }
  void NewImage();
  void CopyImage();
  void DeleteImage();
  void Fill();
  void Paste(const ButtonBitmap& bitmap);

 protected:
  bool OnInitDialog() override;

 private:
  void FillList(int select);
  void UpdateButtons();
  void Repaint();
  void PaintPixel(int column, int row, std::uint32_t colour);
  int chosen_;
  QListWidget* list_ = nullptr;
  ButtonImagePreview* preview_ = nullptr;
  ColourSwatch* swatch_ = nullptr;
  QPushButton *delete_ = nullptr, *copy_ = nullptr, *new_ = nullptr, *fill_ = nullptr, *paste_ = nullptr;
  ButtonImage shown_;
};

// The button editor on an image number: the number chosen on OK, -1 for any
// other end (what was drawn stays drawn).
int EditButtonImage(int imageNumber, QWidget* parent);

// The clipboard's bitmap as colour values; false when it holds none.
bool ClipboardBitmap(ButtonBitmap& bitmap);

}  // namespace orvx
