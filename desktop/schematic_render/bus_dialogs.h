// The dialogs that define a wire and a bus connector. Define Wire names the
// wire's node (node-name texts placed where the wire was double-clicked)
// and sets width, colour and whether it takes part, for this wire or every
// wire of its node; a bus wire has no names. The bus dialog sets the
// connector's label (its line names), part name, spacing, connection
// points, colour and what it shows; a label that names no lines keeps the
// user in the dialog with the label selected.
#pragma once

#include <cstdint>

#include "circuit/drawing_item.h"
#include "desktop/gui/dialog2.h"

class QListWidgetItem;

namespace orvx {

class CCirDoc;

inline constexpr int kDefineWireTemplate = 3300, kDefineBusWireTemplate = 24158, kBusTemplate = 5250;
inline constexpr const char* kAddNewName = " <add new>";

class CDefineWireDlg : public CDialog2 {
 public:
  // click: the double-click's position in grid units (new names go there).
  CDefineWireDlg(CCirDoc* document, WireItem* wire, GridPoint click, QWidget* parent);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id) override;

 private:
  bool BusWire() const { return wire_->extra > 0; }
  void FillNames();
  void NameSelected();
  void NameTyped(const QString& text);

  CCirDoc* document_;
  WireItem* wire_;
  GridPoint click_;
  int width_;
  ColorValue colour_;
  bool widthChanged_ = false;
  bool colourChanged_ = false;
};

class CBusDlg : public CDialog2 {
 public:
  // undo: the change is one "Bus label" step; a freshly placed bus has its
  // own step already.
  CBusDlg(CCirDoc* document, BusItem* bus, bool undo, QWidget* parent);
  // The bus the dialog edits now: a refused label takes its step back,
  // which brings back another copy of the bus.
  BusItem* Bus() const { return bus_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id) override;

 private:
  void Load();

  CCirDoc* document_;
  BusItem* bus_;
  bool undo_;
  ColorValue colour_;
};

// What the bus dialog's OK did to the placement: the move along the row
// (in drawing units, turned by the rotation) that keeps the lines on their
// grid points when the bus point moves to or from the top.
GridPoint BusPlacementShift(const BusItem& bus, int placementBefore);

}  // namespace orvx
