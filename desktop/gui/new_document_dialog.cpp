#include "desktop/gui/new_document_dialog.h"

#include <QMouseEvent>
#include <QRadioButton>

#include "desktop/gui/dialog_helpers.h"

namespace orvx {
namespace {

constexpr NewDocumentChoice kChoices[] = {
    {11401, 129, 1, "cir"}, {11402, 137, 1, "mac"}, {11403, 130, 2, "txt"}, {11404, 134, 2, "ckt"},
    {11405, 136, 2, "lib"}, {11406, 131, 3, "lbr"}, {11407, 132, 4, "mdl"}, {11408, 138, 2, "bat"},
};
constexpr int kFirstRadio = 11401;
constexpr int kLastRadio = 11408;

}  // namespace

const NewDocumentChoice* NewDocumentChoiceOfRadio(int radio) {
  for (const NewDocumentChoice& c : kChoices)
    if (c.radio == radio) return &c;
  return nullptr;
}

const NewDocumentChoice* NewDocumentChoiceOfPicture(int picture) {
  for (const NewDocumentChoice& c : kChoices)
    if (c.picture == picture) return &c;
  return nullptr;
}

int& NewDocChoice() {
  static int choice = kFirstRadio;
  return choice;
}

PointI& NewDocPosition() {
  static PointI position{-1, -1};
  return position;
}

CNewDocDialog::CNewDocDialog(QWidget* parent) : CDialog2(kNewDocumentTemplate, &NewDocPosition(), parent) {}

void CNewDocDialog::Check(int radio) {
  for (const NewDocumentChoice& c : kChoices)
    if (auto* button = Item<QRadioButton>(c.radio)) button->setChecked(c.radio == radio);
}

bool CNewDocDialog::OnInitDialog() {
  const bool result = CDialog2::OnInitDialog();
  Check(NewDocumentChoiceOfRadio(NewDocChoice()) ? NewDocChoice() : kFirstRadio);
  // The choices sit in separate frames of the template, so the buttons do
  // not take each other's check off themselves: a choice clicked is the
  // only one checked.
  for (const NewDocumentChoice& c : kChoices)
    if (auto* button = Item<QRadioButton>(c.radio)) {
      button->setAutoExclusive(false);
      QObject::connect(button, &QRadioButton::clicked, this, [this, radio = c.radio] { Check(radio); });
    }
  return result;
}

void CNewDocDialog::ClickAt(QPoint point) {
  QWidget* child = childAt(point);
  if (!child) return;
  for (const NewDocumentChoice& c : kChoices) {
    if (GetDlgItem(c.picture) != child) continue;
    Check(c.radio);
    if (QWidget* radio = GetDlgItem(c.radio)) radio->setFocus();
    return;
  }
}

void CNewDocDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ClickAt(event->position().toPoint());
  CDialog2::mousePressEvent(event);
}

void CNewDocDialog::OnOK() {
  const int checked = GetCheckedButtonInRange(this, kFirstRadio, kLastRadio);
  if (const NewDocumentChoice* choice = NewDocumentChoiceOfRadio(checked)) {
    NewDocChoice() = checked;
    documentType = choice->type;
    extension = choice->extension;
  }
  CDialog2::OnOK();
}

}  // namespace orvx
