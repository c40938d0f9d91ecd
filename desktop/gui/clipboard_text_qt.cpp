/*
 * Moves plain text between the system clipboard and the program's byte strings; both directions
 * return false when the application has no clipboard.
 */
#include "desktop/gui/clipboard_text_qt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "desktop/gui/dialog_helpers.h"

namespace orvx {

bool QtClipboardText::ReadText(std::string* out) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  const QMimeData* data = clipboard->mimeData();
  // An empty string is still text and succeeds; *out stays untouched on failure.
  if (!data || !data->hasText()) return false;
  *out = ToBytes(data->text());
  return true;
}

bool QtClipboardText::WriteText(std::string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setText(FromBytes(std::string(text)));
  return true;
}

}  // namespace orvx
