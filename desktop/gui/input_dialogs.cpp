#include "desktop/gui/input_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/reduce_data_dlg.h"
#include "desktop/gui/spin_edit.h"
#include "desktop/gui/tolerance_dlg.h"

namespace orvx {
namespace {

void SetTextIfChanged(QLineEdit* field, const QString& text) {
  if (field->text() != text) field->setText(text);
}

QFont FontOf(const FontDesc& desc) {
  LogFont log;
  desc.ToLogFont(&log);
  QFont font(QString::fromLatin1(log.lfFaceName));
  // A negative height is the character height, a positive one the cell's.
  const int height = log.lfHeight < 0 ? -log.lfHeight : log.lfHeight;
  if (height > 0) font.setPixelSize(height);
  font.setBold(log.lfWeight >= 700);
  font.setItalic(log.lfItalic != 0);
  font.setUnderline(log.lfUnderline != 0);
  font.setStrikeOut(log.lfStrikeOut != 0);
  return font;
}

// Entries "left<TAB>right" with the right part at one tab stop.
class TabStopDelegate : public QStyledItemDelegate {
 public:
  TabStopDelegate(int tabPixels, QObject* parent) : QStyledItemDelegate(parent), tabPixels_(tabPixels) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString text = index.data().toString();
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    painter->save();
    painter->setPen(plain.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
    QRect left = option.rect.adjusted(2, 0, 0, 0);
    left.setRight(option.rect.left() + tabPixels_ - 1);
    painter->drawText(left, Qt::AlignVCenter | Qt::AlignLeft, text.left(tab));
    const QRect right = option.rect.adjusted(tabPixels_, 0, 0, 0);
    painter->drawText(right, Qt::AlignVCenter | Qt::AlignLeft, text.mid(tab + 1));
    painter->restore();
  }

 private:
  int tabPixels_;
};

QWidget* OwnerOrMainWindow(CWnd* owner) {
  if (QWidget* w = WidgetOf(owner)) return w;
  return WidgetOf(Services::ReportHost().MainWindow());
}

}  // namespace

CInputDlg::CInputDlg(InputRequest* request, QWidget* owner)
    : CDialog2(request->templateId,
               (request->flags & kInputRememberPosition) && request->positionStore ? &position_ : nullptr,
               owner),
      request_(request) {
  if (request->positionStore) position_ = {request->positionStore->x, request->positionStore->y};
}

CInputDlg::~CInputDlg() {
  // The dialog kept its place in its own store; the request's gets it back.
  if ((request_->flags & kInputRememberPosition) && request_->positionStore)
    *request_->positionStore = {position_.x, position_.y};
}

bool CInputDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  InputRequest& r = *request_;
  field1_ = Item<QLineEdit>(kInputField1);
  field2_ = (r.flags & kInputSecondField) ? Item<QLineEdit>(kInputField2) : nullptr;
  const int radio = input_dialog::Open(r);
  if (field1_) {
    if (r.textSize > 0) field1_->setMaxLength(r.textSize - 1);
    SetTextIfChanged(field1_, FromBytes(input_dialog::LimitField(r.text, r.textSize)));
  }
  if (field2_) {
    if (r.text2Size > 0) field2_->setMaxLength(r.text2Size - 1);
    SetTextIfChanged(field2_, FromBytes(input_dialog::LimitField(r.text2, r.text2Size)));
  }
  if ((r.flags & kInputCaption) && r.caption) setWindowTitle(QString::fromLatin1(r.caption));
  if (r.flags & kInputNoEndWith25)
    if (QWidget* end = GetDlgItem(kInputEndWith25)) end->hide();
  bool focusOnOk = false;
  if (r.flags & kInputReadOnly) {
    if (field1_) field1_->setReadOnly(true);
    if (QWidget* ok = GetDlgItem(kIdOk)) ok->setFocus();
    focusOnOk = true;
  }
  if (r.flags & kInputOwnFont) ApplyFont();

  radios_ = new QButtonGroup(this);
  radios_->setExclusive(true);
  for (int id = kInputRadio1; id <= kInputRadio3; ++id)
    if (auto* button = Item<QAbstractButton>(id)) radios_->addButton(button, id);
  if (QAbstractButton* checked = radio ? radios_->button(radio) : nullptr) checked->setChecked(true);
  // The pair form of the delay pin shows the output's field; the single
  // form hides it.
  if (r.templateId == 3113 || r.templateId == 3114) ShowSecondField(r.templateId == 3113, 0);
  // A second name is offered only while its box is checked.
  if (auto* check = Item<QAbstractButton>(kInputShowSecondCheck)) {
    check->setChecked(!r.text2.empty());
    OnCommand(kInputShowSecondCheck);
  }

  if (r.flags & kInputFocusField) {
    if (field1_) field1_->setFocus();
    return false;
  }
  return !focusOnOk;
}

void CInputDlg::ApplyFont() {
  if (!field1_) return;
  field1_->setFont(FontOf(request_->font));
  QPalette palette = field1_->palette();
  palette.setColor(QPalette::Text, ToQColor(request_->font.colour));
  field1_->setPalette(palette);
  field1_->update();
}

void CInputDlg::ShowSecondField(bool show, int extraControl) {
  const int ids[] = {kInputField2, kInputSecondLabel, kInputSecondNote, extraControl};
  for (int id : ids)
    if (QWidget* w = id ? GetDlgItem(id) : nullptr) w->setVisible(show);
}

int CInputDlg::CheckedRadio() const {
  const int id = radios_ ? radios_->checkedId() : -1;
  return id < 0 ? 0 : id;
}

bool CInputDlg::OnCommand(int id) {
  InputRequest& r = *request_;
  bool handled = true;
  switch (id) {
    case kInputEndWith25:
      EndDialog(kInputEndWith25);
      return true;
    case kInputColourCommand:
      if (DialogHost().ChooseColour(this, &r.font.colour)) ApplyFont();
      break;
    case kInputRadio1:
    case kInputRadio2:
    case kInputRadio3: {
      const int show = input_dialog::RadioChecked(r, id);
      if (show >= 0) ShowSecondField(show == 1, 0);
      break;
    }
    case kInputShowSecondCheck:
      if (auto* check = Item<QAbstractButton>(kInputShowSecondCheck)) {
        const bool on = check->isChecked();
        for (int shown : {kInputField2, kInputSecondCheckLabel})
          if (QWidget* w = GetDlgItem(shown)) w->setVisible(on);
      }
      break;
    case kInputFontCommand:
      if (DialogHost().EditFont(this, &r.font)) {
        if (field1_) field1_->setFocus();
        ApplyFont();
      }
      break;
    default:
      handled = false;
      break;
  }
  return CDialog2::OnCommand(id) || handled;
}

void CInputDlg::OnOK() {
  const std::string first = field1_ ? ToBytes(field1_->text()) : std::string();
  const auto* check = Item<QAbstractButton>(kInputShowSecondCheck);
  // A second name left in its field while the box is off is not used.
  const std::string second = field2_ && (!check || check->isChecked()) ? ToBytes(field2_->text()) : std::string();
  input_dialog::Accept(*request_, first, second, CheckedRadio());
  CDialog2::OnOK();
}

namespace {
PointI g_listSelectPosition{-1, -1};  // one place for every list dialog
}  // namespace

CListSelectDlg::CListSelectDlg(int templateId, QWidget* parent)
    : CDialog2(templateId, &g_listSelectPosition, parent) {
  request_.templateId = templateId;
}

bool CListSelectDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  list_ = Item<QListWidget>(kListSelectList);
  if (request_.caption) setWindowTitle(QString::fromLatin1(request_.caption));
  if (!list_) return true;
  for (const list_select_dialog::Entry& entry : list_select_dialog::Entries(request_)) {
    auto* item = new QListWidgetItem(FromBytes(entry.text), list_);
    item->setData(Qt::UserRole, entry.itemData);
  }
  for (int position : list_select_dialog::InitialSelection(request_, ItemDataByPosition()))
    list_->item(position)->setSelected(true);
  if (request_.flags & kListSelectMiddleTab) {
    const int units = list_select_dialog::MiddleTabStop(list_->width(), UnitsToPixelsX(4));
    list_->setItemDelegate(new TabStopDelegate(UnitsToPixelsX(units), list_));
  }
  return true;
}

std::vector<int> CListSelectDlg::ItemDataByPosition() const {
  std::vector<int> data;
  if (list_)
    for (int i = 0; i < list_->count(); ++i) data.push_back(list_->item(i)->data(Qt::UserRole).toInt());
  return data;
}

bool CListSelectDlg::OnCommand(int id) {
  if (id == kListSelectAllCommand) {
    if (list_) list_->selectAll();
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CListSelectDlg::OnOK() {
  std::vector<int> selected;
  if (list_)
    for (int i = 0; i < list_->count(); ++i)
      if (list_->item(i)->isSelected()) selected.push_back(i);
  list_select_dialog::Accept(request_, selected, ItemDataByPosition());
  CDialog2::OnOK();
}

int WindowSmallDialogs::RunEditText(InputRequest& request) {
  return OnWindowThread([&request] {
    CInputDlg dialog(&request, OwnerOrMainWindow(request.owner));
    dialog.SetHelpContext(input_dialog::HelpContext(request));
    return dialog.DoModal();
  });
}

int WindowSmallDialogs::RunListSelect(ListSelectRequest& request) {
  return OnWindowThread([&request] {
    CListSelectDlg dialog(request.templateId, OwnerOrMainWindow(nullptr));
    dialog.Request() = request;
    dialog.Request().selection.clear();
    dialog.SetHelpContext(request.helpId ? request.helpId : request.templateId);
    const int result = dialog.DoModal();
    if (result == kIdOk) request.selection = dialog.Request().selection;
    return result;
  });
}

int WindowSmallDialogs::RunReduceData(ReduceDataRequest& request) {
  return OnWindowThread([&request] {
    CReduceDataDlg dialog(&request, OwnerOrMainWindow(nullptr));
    return dialog.DoModal();
  });
}

int WindowSmallDialogs::RunTolerance(IToleranceDialogLogic& logic) {
  return OnWindowThread([&logic] {
    CToleranceDlg dialog(&logic, OwnerOrMainWindow(nullptr));
    return dialog.DoModal();
  });
}

int WindowSmallDialogs::RunToleranceName(ToleranceNameRequest& request) {
  return OnWindowThread([&request] {
    CToleranceTemplateDlg dialog(&request, OwnerOrMainWindow(nullptr));
    return dialog.DoModal();
  });
}

int WindowSmallDialogs::RunToleranceModelName(ToleranceModelNameRequest& request) {
  return OnWindowThread([&request] {
    CToleranceModelNameDlg dialog(&request, OwnerOrMainWindow(nullptr));
    return dialog.DoModal();
  });
}

int WindowSmallDialogs::RunFormatEdit(FormatSpec& format) {
  return OnWindowThread([&format] {
    CSpinEditDlg dialog(OwnerOrMainWindow(nullptr), &format);
    return dialog.DoModal();
  });
}

namespace {
QWidget* ControlOf(CWnd* dialog, int controlId) {
  QWidget* w = WidgetOf(dialog);
  return w ? w->findChild<QWidget*>(QString::number(controlId)) : nullptr;
}
}  // namespace

std::string WindowSmallDialogs::GetItemText(CWnd* dialog, int controlId) {
  return OnWindowThread([&] { return ControlText(ControlOf(dialog, controlId)); });
}

void WindowSmallDialogs::SetItemText(CWnd* dialog, int controlId, const std::string& text) {
  OnWindowThread([&] {
    SetControlText(ControlOf(dialog, controlId), text);
    return 0;
  });
}

int AskFilePassword(const char* fileName, std::string* password) {
  QInputDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(QStringLiteral("Password"));
  dialog.setLabelText(QStringLiteral("Password of %1:").arg(QString::fromUtf8(fileName ? fileName : "")));
  dialog.setTextEchoMode(QLineEdit::Password);
  if (dialog.exec() != QDialog::Accepted) return 0;
  if (password) *password = dialog.textValue().toStdString();
  return 1;
}

}  // namespace orvx
