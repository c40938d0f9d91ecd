/*
 * Shows the tip of the day and the welcome dialog. The tip dialog steps the index in the shared
 * TipOfTheDaySettings() and calls ShowTip after each step; RunTipOfTheDay runs it modally and then
 * saves the settings. The welcome dialog passes its buttons on to the main frame, the update check
 * or the help document, and ends itself when an update is ready.
 */
#include "desktop/windows/dialogs/help_dialogs.h"

#include <QCheckBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <string>

#include "core/files/document_files.h"
#include "shell/documents/document_windows.h"
#include "shell/settings/settings_file.h"
#include "shell/main_window/tip_file.h"
#include "shell/main_window/update_test.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/tools/update_dialogs.h"

namespace orvx {
namespace {

constexpr double kHeadingScale = 1.3;

// ShowTip turns both step buttons off while it replaces the text and on again at its end.
void EnableSteps(const CTipDlg& dialog, bool on) {
  for (const int id : {kTipNext, kTipPrevious})
    if (auto* button = dialog.Item<QPushButton>(id)) button->setEnabled(on);
}

}  // namespace

bool CTipDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* box = Item<QCheckBox>(kTipShowAtStartup)) box->setChecked(showAtStartup != 0);
  ShowTip();
  return true;
}

void CTipDlg::ShowTip() {
  auto* edit = Item<QTextEdit>(kTipText);
  if (!edit) return;
  EnableSteps(*this, false);
  // When no tip can be had, the text is empty and the heading format below is skipped.
  std::string tip = GetTipText().value_or(std::string());
  const std::size_t heading = TipHeadingLength(tip);
  // Lines of the file end in CR LF; the control keeps one break per line.
  std::string shown;
  // Drops a CR only when an LF follows: "a\r\nb" becomes "a\nb", while a lone CR stays.
  for (std::size_t i = 0; i < tip.size(); ++i)
    if (!(tip[i] == '\r' && i + 1 < tip.size() && tip[i + 1] == '\n')) shown += tip[i];
  edit->setPlainText(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
  if (!shown.empty()) {
    // Painting is held back so that the heading does not appear first in plain type.
    edit->setUpdatesEnabled(false);
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::Start);
    // The heading length counts UTF-8 bytes, but the cursor moves in UTF-16 units, so the heading
    // is converted and measured again. An "é" is two bytes but one cursor step.
    cursor.movePosition(
        QTextCursor::Right, QTextCursor::KeepAnchor,
        static_cast<int>(QString::fromUtf8(tip.data(), static_cast<qsizetype>(heading)).size()));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const QFont font = edit->font();
    // Qt gives a point size of -1 for a font set in pixels, so that case scales the pixel size
    // instead. The fraction is cut: 9 points give 11, from 11.7.
    if (font.pointSizeF() > 0)
      bold.setFontPointSize(static_cast<int>(font.pointSizeF() * kHeadingScale));
    else
      bold.setProperty(QTextFormat::FontPixelSize, static_cast<int>(font.pixelSize() * kHeadingScale));
    cursor.mergeCharFormat(bold);
    edit->setUpdatesEnabled(true);
    edit->viewport()->update();
    edit->moveCursor(QTextCursor::Start);
  }
  edit->setLineWrapMode(QTextEdit::WidgetWidth);
  EnableSteps(*this, true);
}

bool CTipDlg::OnCommand(int id) {
  TipSettings& tips = TipOfTheDaySettings();
  switch (id) {
    case kTipNext:
      ++tips.index;
      ShowTip();
      return true;
    case kTipPrevious:
      --tips.index;
      ShowTip();
      return true;
    case kTipClose:
      // The step goes into the shared settings before the dialog ends, so the save in
      // RunTipOfTheDay includes it.
      ++tips.index;
      OnOK();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CTipDlg::OnOK() {
  if (auto* box = Item<QCheckBox>(kTipShowAtStartup)) showAtStartup = box->isChecked() ? 1 : 0;
  CDialog2::OnOK();
}

// The settings are saved however the dialog ends. If it ends without OnOK, showAtStartup still has
// its starting value and the setting stays the same, while steps made with Next and Previous are
// kept.
void RunTipOfTheDay(QWidget* parent) {
  TipSettings& tips = TipOfTheDaySettings();
  CTipDlg dialog(parent);
  dialog.showAtStartup = tips.show ? 1 : 0;
  dialog.DoModal();
  tips.show = dialog.showAtStartup != 0;
  SaveSettings();
}

CWelcomeDlg::CWelcomeDlg(CMainFrame* frame) : CDialog2(kWelcomeTemplate, frame), frame_(frame) {}

bool CWelcomeDlg::OnCommand(int id) {
  switch (id) {
    case kWelcomeMigrate:
      if (frame_) frame_->OnCommand(kCmdFileMigrate);
      return true;
    case kWelcomeNewFeatures:
      if (frame_) frame_->OnCommand(kCmdNewFeatures);
      return true;
    case kWelcomeCheckForUpdates: {
      // The settings are not saved while the check runs.
      Settings().openingDocuments = true;
      // The check itself, not the menu command: it is no use of the command.
      if (frame_) CheckForUpdates(frame_);
      // With an update ready the dialog ends and openingDocuments stays set; otherwise the flag is
      // cleared and the dialog remains open.
      if (UpdateReadyFlag()) {
        EndDialog(kTipClose);
        return true;
      }
      Settings().openingDocuments = false;
      return true;
    }
    case kWelcomeMigrationNotes:
      OpenHelpDocument("Migrate.pdf", kFileTypeDocument);
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

}  // namespace orvx
