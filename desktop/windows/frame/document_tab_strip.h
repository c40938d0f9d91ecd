// The document tab strip: a strip of tabs above or below the document
// area of the main window, one per open document window, showing its
// document's name (or path). A click activates the window, a double click
// maximises or restores it, the right button offers Close, Save and "Copy
// Name To Clipboard", the tool tip shows the full path. Its looks follow
// the five settings of shell/bars/document_tabs.h.
#pragma once

#include <QMdiArea>
#include <QTabBar>

namespace orvx {

class CMDIFrame;
class CMDIView;
class CDoc;
class DocumentTabHost;

// The main window's document area: it keeps room for the strip.
class CMDIClientArea : public QMdiArea {
 public:
  explicit CMDIClientArea(QWidget* parent) : QMdiArea(parent) {}
  void SetStripMargins(int top, int bottom) { setViewportMargins(0, top, 0, bottom); }
};

class DocumentTabStrip : public QTabBar {
 public:
  DocumentTabStrip(DocumentTabHost* host, QWidget* parent);
  // The tabs again from the open-document list.
  void Rebuild();
  // Tabs of frames no open document has any more go; true when one went.
  bool RemoveStale();
  // Selects the tab of the view's frame.
  void SelectActive(CMDIView* view);
  int FindTab(const CMDIFrame* frame) const;
  CMDIFrame* FrameOfTab(int index) const;
  CDoc* DocumentOfTab(int index) const;
  // The context menu's command on the remembered tab.
  void OnCommand(int id);
  int rightClickTab = -1;
  int hold = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  DocumentTabHost* host_;
  bool rebuilding_ = false;
  void AddTab(CMDIFrame* frame);
};

class DocumentTabHost : public QObject {
 public:
  explicit DocumentTabHost(CMDIClientArea* area);
  bool Attach();
  bool Detach();
  bool Attached() const { return strip_ != nullptr; }
  DocumentTabStrip* Strip() const { return strip_; }
  CMDIClientArea* Area() const { return area_; }
  // Places the strip and keeps its room in the document area.
  void Layout();
  int dirty = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A window closed, shown, hidden or renamed: the strip follows once the
  // event that did it is over.
  void RefreshSoon();
  CMDIClientArea* area_;
  // Kept from the start: while the area is being destroyed its children's
  // last events still reach the filter, and the area can no longer be asked.
  QObject* viewport_;
  DocumentTabStrip* strip_ = nullptr;
  bool refreshQueued_ = false;
};

// The main window's host (null while there is none).
DocumentTabHost* TheDocumentTabHost();
void SetDocumentTabHost(DocumentTabHost* host);
// Attaches or detaches the strip as Show says and gives it the position
// and style of the settings.
void ApplyDocumentTabSettings();
// Stale tabs removed, then the strip rebuilt unless `changedOnly` and none
// went. Main thread only.
void RefreshDocumentTabs(int changedOnly);

}  // namespace orvx
