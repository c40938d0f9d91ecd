// The one component preview window: a small modeless window that draws a
// definition scaled to fit, opened beside the find dialog, the
// new-component and import wizards, and for the part under a highlighted
// Component menu item. Only one exists at a time; the dialogs that use it
// open it over their preview area and show their current row in it.
#pragma once

#include <QDialog>
#include <QRect>

namespace orvx {

struct ComponentDef;
struct ComponentShape;
class CComponentPreview;

class CCompViewDlg : public QDialog {
 public:
  CCompViewDlg(QWidget* parent, const QRect* rect);
  ~CCompViewDlg() override;
  CComponentPreview* View() const { return view_; }
  // Where the window goes: over `rect` of its parent, else at the bottom
  // left of the parent's client area with its own size.
  void Place(const QRect* rect);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CComponentPreview* view_ = nullptr;
  // Opened over the whole of its parent: it follows the parent's size.
  bool fillsParent_ = false;
};

// The preview window open now, or null.
CCompViewDlg* ComponentPreviewWindow();
// Opens the preview window over `rect` (in `parent`'s coordinates; null:
// the bottom-left corner of the parent) unless one is open already. A null
// parent is the main window.
void OpenComponentPreview(QWidget* parent, const QRect* rect);
// Shows `def` in the preview (with `shapeName`, the alias that uses that
// shape), opening the window first when none is open; a null definition
// closes it.
void ShowComponentPreview(const ComponentDef* def, const char* shapeName = nullptr, const QRect* rect = nullptr);
// Shows `def` drawn with `shape` instead of its own (a bare shape chosen
// for a part not made yet).
void ShowComponentPreviewWithShape(const ComponentDef* def, const ComponentShape* shape);

}  // namespace orvx
