#include "desktop/gui/message_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>

#include "core/services/services.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/source_colouring.h"

namespace orvx {

// The button texts. The low string ids double as message numbers in the
// program's own table, so the English button words are kept here until the
// language catalogue carries them.
QString MessageButtonText(int id) {
  switch (id) {
    case 1:
      return QStringLiteral("OK");
    case 2:
      return QStringLiteral("Cancel");
    case 3:
      return QStringLiteral("Abort");
    case 4:
      return QStringLiteral("Retry");
    case 5:
      return QStringLiteral("Ignore");
    case 6:
      return QStringLiteral("Yes");
    case 7:
      return QStringLiteral("No");
    case 9:
      return QStringLiteral("Help");
    case 32:
      return QStringLiteral("Yes to All");
    case 33:
      return QStringLiteral("No to All");
    case 34:
      return QStringLiteral("Help File");
    case 35:
      return QStringLiteral("Continue");
    case 36:
      return QStringLiteral("Stop");
    default:
      return QString();
  }
}

namespace {

QString ButtonText(int id) { return MessageButtonText(id); }

QIcon IconOf(MessageIcon icon, const QStyle* style) {
  switch (icon) {
    case MessageIcon::Program:
      if (!QApplication::windowIcon().isNull()) return QApplication::windowIcon();
      return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case MessageIcon::Error:
      return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case MessageIcon::Question:
      return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case MessageIcon::Exclamation:
      return style->standardIcon(QStyle::SP_MessageBoxWarning);
    default:
      return style->standardIcon(QStyle::SP_MessageBoxInformation);
  }
}

QRect ToQRect(const RectI& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

CMessageDlg::CMessageDlg(const MessageRecord& record, int templateId, QWidget* parent)
    : CDialog2(templateId, parent), record_(record) {
  timer_.setInterval(kMessageTimerMs);
  connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

QPushButton* CMessageDlg::Button(int id) const { return Item<QPushButton>(id); }

bool CMessageDlg::HasHelpText(int helpId) {
  int exists = 0;
  GetMessageHelp(helpId, &exists);
  return exists != 0;
}

std::string CMessageDlg::HelpText(int helpId) { return GetMessageHelp(helpId); }

bool CMessageDlg::OnInitDialog() {
  if (record_.helpId) helpContext_ = Services::Help().MessageHelpContext(record_.helpId);
  CDialog2::OnInitDialog();
  auto* text = Item<QLabel>(kMessageTextControl);
  auto* lines = Item<QPlainTextEdit>(kMessageLinesControl);
  auto* check = Item<QCheckBox>(kMessageShowAgainControl);
  auto* help = Item<QPlainTextEdit>(kMessageHelpTextControl);
  auto* source = Item<QTextEdit>(kMessageSourceControl);
  if (!text) return true;  // a catalogue without the template: nothing to lay out

  const int buttonWidth = UnitsToPixelsX(kMessageButtonWidthUnits);
  const int buttonHeight = UnitsToPixelsY(kMessageButtonHeightUnits);
  const bool hasHelpText = record_.helpId && HasHelpText(record_.helpId);
  buttonIds_ = MessageButtons(record_.style, hasHelpText, helpContext_ != 0);

  MessageLayoutInput in;
  const bool showLines = lines && record_.linesInDialog == 1 && !record_.lines.empty();
  if (lines) lines->setVisible(showLines);
  if (showLines) {
    const QFontMetrics metrics(lines->font());
    int labelWidth = 0, widest = 0;
    for (const MessageLine& line : record_.lines) {
      const int label = metrics.horizontalAdvance(FromBytes(line.label));
      if (!line.text.empty()) labelWidth = std::max(labelWidth, label);
      widest = std::max(
          widest, line.text.empty() ? label : metrics.horizontalAdvance(FromBytes(line.text.substr(0, 199))));
    }
    lines->setTabStopDistance(labelWidth + UnitsToPixelsX(8));
    lines->setPlainText(
        FromBytes(MessageLinesText(record_.lines)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    in.linesHeight = metrics.height() * static_cast<int>(record_.lines.size()) + 4;
    in.linesWidth =
        widest + labelWidth + UnitsToPixelsX(8) + lines->verticalScrollBar()->sizeHint().width() + 24;
  }

  if (source) source->setVisible(record_.hasSourceText);
  if (source && record_.hasSourceText) {
    const QString sourceText = FromBytes(record_.sourceText);
    source->setLineWrapMode(QTextEdit::WidgetWidth);
    {
      const QSignalBlocker quiet(source);
      source->setPlainText(sourceText);
      ColorizeText(source);
    }
    QTextCursor cursor(source->document());
    cursor.setPosition(std::clamp(record_.spanStart, 0, static_cast<int>(sourceText.size())));
    cursor.setPosition(std::clamp(record_.spanEnd, 0, static_cast<int>(sourceText.size())),
                       QTextCursor::KeepAnchor);
    source->setTextCursor(cursor);
    // The span stays marked while another control has the focus.
    QPalette palette = source->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    source->setPalette(palette);
    const QFontMetrics metrics(source->font());
    int widest = 0;
    for (const QString& line : sourceText.split(QLatin1Char('\n')))
      widest = std::max(widest, metrics.horizontalAdvance(line));
    const int kSourceMargin = 8;
    in.sourceWidth = std::min(widest + kSourceMargin, source->viewport()->width());
    in.sourceHeight = MessageSourceHeight(source->height(), metrics.height(),
                                          static_cast<int>(sourceText.count(QLatin1Char('\n'))));
  }

  const bool showAgain = check && record_.showAgain;
  if (check) {
    check->setVisible(showAgain);
    if (!record_.checkText.empty()) check->setText(FromBytes(record_.checkText));
    in.showAgain = showAgain;
    in.checkHeight = check->sizeHint().height();
    in.checkTextWidth = check->sizeHint().width();
  }
  if (help) {
    help->hide();
    helpBoxHeight_ = help->height();
  }

  const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  in.workArea = {work.left(), work.top(), work.left() + work.width(), work.top() + work.height()};
  in.frameWidth = frameGeometry().width() - width();
  in.frameHeight = frameGeometry().height() - height();
  setWindowTitle(FromBytes(record_.caption));

  const QString messageText = FromBytes(record_.text);
  const QFontMetrics metrics(font());
  const QRect measured = metrics.boundingRect(QRect(0, 0, text->width(), 1 << 20),
                                              Qt::TextWordWrap | Qt::TextExpandTabs, messageText);
  in.textWidth = measured.width();
  in.textHeight = measured.height();
  in.fontHeight = metrics.height();
  in.textLeft = text->x();
  in.textTop = text->y();
  icon_ = MessageIconOfStyle(record_.style);
  in.icon = icon_ != MessageIcon::None;
  in.buttonCount = static_cast<int>(buttonIds_.size());
  in.buttonWidth = buttonWidth;
  in.buttonHeight = buttonHeight;
  if (hasHelpText) in.minimumClientWidth = UnitsToPixelsX(kMessageHelpMinimumUnits);
  in.offsetX = record_.offsetX;
  in.offsetY = record_.offsetY;
  layout_ = LayoutMessageDialog(in);

  setFixedSize(layout_.clientWidth, layout_.clientHeight);
  move(layout_.window.left, layout_.window.top);
  text->setWordWrap(true);
  text->setTextFormat(Qt::PlainText);
  text->setText(messageText);
  text->setGeometry(ToQRect(layout_.text));
  if (in.icon) {
    iconLabel_ = new QLabel(this);
    iconLabel_->setPixmap(IconOf(icon_, style()).pixmap(32, 32));
    iconLabel_->setGeometry(ToQRect(layout_.icon));
  }
  if (showAgain) check->setGeometry(ToQRect(layout_.showAgain));
  if (showLines) lines->setGeometry(ToQRect(layout_.lines));
  if (source && record_.hasSourceText) source->setGeometry(ToQRect(layout_.source));
  MakeButtons();

  if (record_.timed) {
    secondsLeft_ =
        MessageCountdownStart(Services::ReportHost().MessageTimeout(), record_.timedAtLeast10 != 0);
    UpdateCountdownText();
    timer_.start();
  }
  initialised_ = true;
  return false;  // the first button has the focus
}

void CMessageDlg::MakeButtons() {
  for (std::size_t i = 0; i < buttonIds_.size(); ++i) {
    const int id = buttonIds_[i];
    auto* button = new QPushButton(ButtonText(id), this);
    button->setObjectName(QString::number(id));
    button->setGeometry(ToQRect(layout_.buttons[i]));
    button->setFocusPolicy(Qt::StrongFocus);
    const bool isDefault = IsDefaultMessageButton(id);
    button->setAutoDefault(isDefault);
    if (isDefault) {
      button->setDefault(true);
      defaultId_ = id;  // the last default of the row wins
    }
    if (id == kMessageHelpTextButton)
      connect(button, &QPushButton::clicked, this, [this] { OnHelpText(); });
    else if (id == kMessageHelpFileButton)
      connect(button, &QPushButton::clicked, this, [this] { OnHelpFile(); });
    else
      connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    button->show();
    if (i == 0) button->setFocus();
  }
  if (defaultId_)
    if (QPushButton* button = Button(defaultId_)) button->setDefault(true);
}

void CMessageDlg::UpdateCountdownText() {
  if (QPushButton* ok = Button(kIdOk))
    ok->setText(FromBytes(MessageCountdownText(ButtonText(kIdOk).toStdString(), secondsLeft_)));
}

void CMessageDlg::OnTimer() {
  secondsLeft_ -= 1;
  UpdateCountdownText();
  if (secondsLeft_ <= 0) OnButton(kIdOk);
}

bool CMessageDlg::OnCommand(int id) {
  // Only the buttons the message has: F1 without a help text does nothing.
  if (!Button(id)) return false;
  if (id == kMessageHelpTextButton)
    OnHelpText();
  else if (id == kMessageHelpFileButton)
    OnHelpFile();
  else
    OnButton(id);
  return true;
}

void CMessageDlg::OnButton(int id) {
  if (record_.showAgain)
    if (auto* check = Item<QCheckBox>(kMessageShowAgainControl))
      *record_.showAgain = check->isChecked() ? 0 : 1;
  timer_.stop();
  EndDialog(id);
}

void CMessageDlg::OnHelpText() {
  timer_.stop();
  auto* help = Item<QPlainTextEdit>(kMessageHelpTextControl);
  if (!help) return;
  if (expanded_) {
    help->hide();
    setFixedSize(savedRect_.size());
    move(savedRect_.topLeft());
    expanded_ = false;
    return;
  }
  savedRect_ = QRect(pos(), size());
  setFixedSize(width(), height() + helpBoxHeight_ + 6);
  const QPushButton* helpButton = Button(kMessageHelpTextButton);
  const int top = (helpButton ? helpButton->geometry().bottom() + 1 : height() - helpBoxHeight_ - 6) + 6;
  help->setGeometry(20, top, width() - 40, helpBoxHeight_);
  help->setPlainText(FromBytes(HelpText(record_.helpId)));
  help->show();
  expanded_ = true;
}

void CMessageDlg::OnHelpFile() {
  if (helpContext_) Services::Help().ShowHelpContext(helpContext_);
}

int RunMessageDialog(const MessageRecord& record, QWidget* parent, bool* initialised) {
  CMessageDlg dialog(record, kMessageDialogTemplate, parent);
  const int result = dialog.DoModal();
  if (initialised) *initialised = dialog.Initialised();
  return dialog.Initialised() ? result : -1;
}

CMessageDlg* CreateModelessMessageDialog(const MessageRecord& record, QWidget* parent) {
  auto* dialog = new CMessageDlg(record, kMessageDialogTemplate, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(false);
  dialog->show();
  return dialog;
}

}  // namespace orvx
