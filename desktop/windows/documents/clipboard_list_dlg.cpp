/*
 * Puts a user interface over the shared list that TheClipboardList() returns: a naming prompt, a
 * list dialog with a preview, and functions that turn text, RTF, circuit fragments, pictures and
 * analysis limits into entries. The add functions build an entry without a name and hand it to
 * AddNamed, which asks for one, appends the entry and saves. The dialog edits the shared list in
 * place and keeps a copy in its backup, so Cancel can undo deletes, renames and text edits.
 * Choosing returns an index into the full list, which callers use to fetch the entry after the
 * dialog has gone.
 */
#include "desktop/windows/documents/clipboard_list_dlg.h"

#include <QBuffer>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/folders/folders.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_doc.h"
#include "circuit/attributes.h"
#include "circuit/image_table.h"
#include "circuit/item_copy.h"
#include "schematic/clipboard_list.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/page_bitmap.h"
#include "desktop/windows/documents/library_shape_renderer.h"

namespace orvx {

namespace {

QString FromProgram(const std::string& text) { return QString::fromStdString(text); }

// The file name of a path without folder and extension, blanks trimmed.
std::string FileTitle(const std::string& path) {
  // With a file name of "amp.v2.cir" the result is "amp.v2", as only the last extension goes. A
  // name whose only dot comes first, such as ".cir", is kept whole, and a blank name gives an
  // empty string.
  std::string name = GetFileName(path);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  const std::size_t first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  name = name.substr(first);
  name.erase(name.find_last_not_of(" \t") + 1);
  return name;
}

// The fragment as it shows on a page: its objects copied onto a hidden
// circuit's first page and painted there; a null image when nothing shows.
QImage FragmentPicture(const ClipCircuit& fragment) {
  // A scratch document owns the copies, so the fragment itself is only read and each early return
  // frees what was copied so far.
  std::unique_ptr<CCirDoc> doc(NewCircuitDocument());
  if (!doc) return {};
  CCirThread& c = doc->circuit;
  for (const CNode* n = fragment.items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    DrawingItem* copy = AllocateItemRecord(c.items, item->kind);
    if (!copy) return {};
    // The record joins the list before its content is copied, so the failure path can unlink and
    // free it through the same list. One failed copy gives up the whole picture rather than
    // showing part of a fragment.
    c.items.AddTail(copy);
    if (CopyDrawingItemContent(copy, *item)) {
      c.items.RemoveAndFree(copy);
      return {};
    }
    // The objects may come from any section and page of their source. They are moved to section 0,
    // page 0, the page painted here, and lose their selected flag so that they are not drawn as
    // selected.
    copy->place.section = copy->place.page = 0;
    copy->style.flags = static_cast<std::uint16_t>(copy->style.flags & ~kStyleSelected);
  }
  for (const CNode* n = fragment.texts.head; n; n = n->next) {
    auto* copy = static_cast<GridTextItem*>(c.gridTexts.NewNode(kTagGridText));
    if (!copy) return {};
    c.gridTexts.AddTail(copy);
    if (CopyGridTextContent(copy, *static_cast<const GridTextItem*>(n))) {
      c.gridTexts.RemoveAndFree(copy);
      return {};
    }
    copy->place.section = copy->place.page = 0;
    copy->style.flags = static_cast<std::uint16_t>(copy->style.flags & ~kStyleSelected);
  }
  QImage image;
  {
    CCirWindowView view(doc.get());
    view.Painter().shapes = &TheLibraryShapeRenderer();  // parts drawn from their library shapes
    // A nonzero result from RenderPageToBitmap means failure, so whatever it left in the image is
    // dropped and the caller sees a null image.
    if (!CanRenderPageToBitmap(view) || RenderPageToBitmap(view, &image)) image = QImage();
  }
  return image;
}

// A picture at its size, or shrunk to the preview keeping its shape; a
// fragment (fit) always as large as the preview holds it.
void ShowScaled(QLabel* label, QImage image, bool fit = false) {
  // A 720 x 400 picture becomes 360 x 200 and a 720 x 200 one 360 x 100. A 100 x 50 picture stays
  // as it is, unless fit is set, which enlarges it to 360 x 180. A null image skips the scaling
  // and blanks the label.
  const QSize room(360, 200);
  if (!image.isNull() && (fit || image.width() > room.width() || image.height() > room.height()))
    image = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  label->setPixmap(QPixmap::fromImage(image));
}

// The last step shared by the add functions. The proposed name goes into the prompt and comes back
// as typed; Cancel or an empty name returns before the list is touched. The list is loaded ahead
// of the append because the save afterwards writes the list as it then stands.
bool AddNamed(QWidget* parent, std::string proposed, ClipboardEntry entry) {
  LoadClipboardList();
  if (!AskClipboardEntryName(parent, &proposed) || proposed.empty()) return false;
  entry.name = std::move(proposed);
  AppendClipboardEntry(entry);
  SaveClipboardList();
  return true;
}

}  // namespace

CClipboardNameDlg::CClipboardNameDlg(QWidget* parent, const std::string& name) : QDialog(parent) {
  setWindowTitle(tr("Clipboard List Entry"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("&Name:"), this));
  edit_ = new QLineEdit(FromProgram(name), this);
  edit_->setObjectName("117");
  // With the proposed name selected, the first key typed replaces it.
  edit_->selectAll();
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  edit_->setFocus();
}

std::string CClipboardNameDlg::Name() const { return edit_->text().toStdString(); }

bool AskClipboardEntryName(QWidget* parent, std::string* name) {
  CClipboardNameDlg dialog(parent, *name);
  if (dialog.exec() != QDialog::Accepted) {
    name->clear();
    return false;
  }
  *name = dialog.Name();
  return true;
}

// One static rectangle serves every instance of the dialog. The constructor passes its address to
// CDialog2, so it has to outlive each dialog that uses it.
RectI& CClipboardDlg::PositionStore() {
  static RectI store{-1, -1, -1, -1};
  return store;
}

CClipboardDlg::CClipboardDlg(QWidget* parent, int mask)
    : CDialog2(&PositionStore()), mask_(mask), editMode_(mask == -1) {
  // CDialog2 is built without a parent, so the parent is set here. Passing Qt::Dialog along keeps
  // this a separate window; setParent without flags would embed it in the parent as a child
  // widget.
  if (parent) setParent(parent, windowFlags() | Qt::Dialog);
  setWindowTitle(editMode_ ? tr("Edit Clipboard List") : tr("Paste From Clipboard List"));
  LoadClipboardList();
  ClipboardList& list = TheClipboardList();
  // Taken after loading and before any change, this copy is what done() puts back on Cancel.
  list.backup = list.entries;

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  list_ = new QTreeWidget(this);
  list_->setObjectName("20761");
  list_->setColumnCount(2);
  list_->setHeaderLabels({tr("Type"), tr("Name")});
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->header()->resizeSection(0, 120);
  left->addWidget(list_);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName("20763");
  text_->setReadOnly(!editMode_);
  text_->hide();
  left->addWidget(text_);
  summary_ = new QLabel(this);
  summary_->setObjectName("20765");
  summary_->hide();
  left->addWidget(summary_);
  layout->addLayout(left, 1);

  auto* buttons = new QVBoxLayout;
  auto* ok = new QPushButton(tr("OK"), this);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  delete_ = new QPushButton(tr("&Delete"), this);
  rename_ = new QPushButton(tr("&Rename..."), this);
  ok->setDefault(true);
  for (QPushButton* b : {ok, cancel, delete_, rename_}) buttons->addWidget(b);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteEntry(); });
  connect(rename_, &QPushButton::clicked, this, [this] { RenameEntry(); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  // Typing goes into the selected entry at once, not at OK. The read-only test keeps RTF and
  // limits previews from being written to their entries.
  connect(text_, &QPlainTextEdit::textChanged, this, [this] {
    const int index = SelectedIndex();
    if (!editMode_ || index < 0 || text_->isReadOnly()) return;
    std::string value = text_->toPlainText().toStdString();
    // The editor separates lines with LF; the entries keep CR LF.
    std::string crlf;
    for (char c : value) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    TheClipboardList().entries[static_cast<std::size_t>(index)].SetText(crlf);
  });
  resize(560, 360);
  // Runs last because selecting the first row fires SelectionChanged, which needs the preview
  // widgets, the buttons and the connections above.
  Fill(0);
}

CClipboardDlg::~CClipboardDlg() { TheClipboardList().backup.clear(); }

// Gives the entry's index in the full list, not the row number. If the mask lets through entries 1
// and 4, the second row yields 4. The range check covers rows whose stored index has become too
// large after an erase and before the refill.
int CClipboardDlg::SelectedIndex() const {
  const QList<QTreeWidgetItem*> rows = list_->selectedItems();
  if (rows.isEmpty()) return -1;
  const int index = rows.front()->data(0, Qt::UserRole).toInt();
  return index < static_cast<int>(TheClipboardList().entries.size()) ? index : -1;
}

// Rebuilds the rows from the list and selects the row nearest to the one asked for. After the last
// of four rows is deleted, select is 3 and is clamped to 2. The clamp needs at least one row,
// since its upper bound would otherwise be -1.
void CClipboardDlg::Fill(int select) {
  list_->clear();
  const auto& entries = TheClipboardList().entries;
  for (int i : ClipboardEntriesOf(mask_)) {
    const ClipboardEntry& e = entries[static_cast<std::size_t>(i)];
    auto* row = new QTreeWidgetItem(list_, {FromProgram(e.TypeName(true)), FromProgram(e.name)});
    row->setData(0, Qt::UserRole, i);
  }
  const int rows = list_->topLevelItemCount();
  if (rows > 0) list_->setCurrentItem(list_->topLevelItem(std::clamp(select, 0, rows - 1)));
  // No row gets selected in an empty list, so the previews are hidden here instead of through
  // SelectionChanged.
  if (rows == 0) {
    text_->hide();
    summary_->hide();
  }
  UpdateButtons();
}

void CClipboardDlg::UpdateButtons() {
  const bool selected = list_->topLevelItemCount() > 0 && !list_->selectedItems().isEmpty();
  delete_->setEnabled(selected);
  rename_->setEnabled(selected);
}

// Picks the preview for the selected entry: the text box for Text, RTF and limits, the label for
// the others. Without a selection only the buttons are updated.
void CClipboardDlg::SelectionChanged() {
  const int index = SelectedIndex();
  if (index >= 0) {
    const ClipboardEntry& e = TheClipboardList().entries[static_cast<std::size_t>(index)];
    const bool textKind = e.kind == kClipText || e.kind == kClipRtf;
    text_->setVisible(textKind || e.limits);
    summary_->setVisible(!textKind && !e.limits);
    if (e.limits) {
      // One line per setting: its label, a tab, its value; never editable.
      QString listing;
      const LimitsSnapshot& l = *e.limits;
      // Both bounds are needed: the field count belongs to the analysis kind, while the snapshot's
      // texts have a size of their own.
      for (int n = 0; n < GetLimitFieldCount(l.kind) && n < static_cast<int>(l.texts.size()); ++n)
        listing += FromProgram(GetLimitFieldLabel(l.kind, n)) + "\t" + FromProgram(l.texts[static_cast<std::size_t>(n)]) + "\n";
      const QSignalBlocker quiet(text_);
      text_->setPlainText(listing);
      text_->setReadOnly(true);
    } else if (textKind) {
      // The selection already names the new entry here, while the read-only flag is still that of
      // the previous one. Without the blocker, setPlainText could fire the textChanged handler and
      // write the preview back into the new entry, replacing RTF source with its plain text.
      const QSignalBlocker quiet(text_);
      text_->setPlainText(FromProgram(e.PlainText()));
      text_->setReadOnly(!(editMode_ && e.kind == kClipText));
    } else if (e.kind == kClipImage && e.imageRow >= 0) {
      // The picture at its size, or shrunk to the preview keeping its shape.
      const std::vector<unsigned char> bytes = ImageBytes(e.imageRow);
      QImage image;
      // Bytes that cannot be decoded leave a null image, and the label goes blank.
      image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
      ShowScaled(summary_, image);
    } else if (e.circuit) {
      ShowScaled(summary_, FragmentPicture(*e.circuit), true);
    }
  }
  UpdateButtons();
}

void CClipboardDlg::DeleteEntry() {
  const int index = SelectedIndex();
  if (index < 0) return;
  // The row is read before Fill clears the widget. It differs from index whenever the mask hides
  // earlier entries.
  const int row = list_->indexOfTopLevelItem(list_->selectedItems().front());
  auto& entries = TheClipboardList().entries;
  // Later entries move down by one, so the indexes stored in the rows are stale until Fill
  // rebuilds them.
  entries.erase(entries.begin() + index);
  // The same row again, or the one before when the last went.
  Fill(row);
}

void CClipboardDlg::RenameEntry() {
  const int index = SelectedIndex();
  if (index < 0) return;
  const int row = list_->indexOfTopLevelItem(list_->selectedItems().front());
  // The prompt works on a copy, so Cancel or an empty name leaves the entry as it was.
  std::string name = TheClipboardList().entries[static_cast<std::size_t>(index)].name;
  if (!AskClipboardEntryName(this, &name) || name.empty()) return;
  TheClipboardList().entries[static_cast<std::size_t>(index)].name = name;
  Fill(row);
}

// OK, Cancel, Escape and the window's close button all end here, which makes it the one place that
// keeps or restores the list. The choice is recorded at OK, after any deletes, so the index fits
// the list as it stands.
void CClipboardDlg::done(int result) {
  ClipboardList& list = TheClipboardList();
  if (result == QDialog::Accepted) {
    chosen_ = SelectedIndex();
  } else {
    list.entries = list.backup;
  }
  QDialog::done(result);
}

int PickClipboardEntry(QWidget* parent, int mask) {
  CClipboardDlg dialog(parent, mask);
  // OK without a selected row still saves the list, since entries may have been deleted or
  // renamed, and then returns -1 just as Cancel does.
  if (dialog.exec() != QDialog::Accepted) return -1;
  SaveClipboardList();
  return dialog.Chosen();
}

void EditClipboardList(QWidget* parent) {
  CClipboardDlg dialog(parent, kMaskAllKinds);
  if (dialog.exec() == QDialog::Accepted) SaveClipboardList();
}

bool AddTextEntry(QWidget* parent, const std::string& text) {
  if (text.empty()) return false;
  return AddNamed(parent, DefaultEntryName(text), ClipboardEntry::Text({}, text));
}

bool AddRtfEntry(QWidget* parent, const std::string& rtf) {
  if (rtf.empty()) return false;
  // The proposed name is taken from the plain text, so RTF control words do not end up in it.
  return AddNamed(parent, DefaultEntryName(RtfAsPlainText(rtf)), ClipboardEntry::Rtf({}, rtf));
}

bool AddCircuitEntry(QWidget* parent, const std::string& documentPath, const ClipCircuit& fragment) {
  ClipboardEntry entry = ClipboardEntry::Circuit({}, fragment.items, fragment.texts);
  // A fragment that could not be copied into the entry is refused before the user is asked for a
  // name.
  if (!entry.circuit) return false;
  return AddNamed(parent, FileTitle(documentPath), std::move(entry));
}

bool ClipboardHoldsPicture() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasImage();
}

// Prefers the original bytes of a local file named on the clipboard, which keeps its format and
// file name. Otherwise the clipboard's image is encoded as BMP under the default name. Either way
// the clipboard must offer image data; a file reference alone is not enough.
bool AddImageFromClipboard(QWidget* parent) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasImage()) return false;
  // The picture's bytes go straight into the image table: no file is
  // written on the way, so nothing in a shared folder can be raced.
  std::string name = "Clipboard.bmp";
  QByteArray bytes;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    QFile file(url.toLocalFile());
    // Empty files and those of 268,435,456 bytes (256 << 20) or more are passed over, and the
    // first file that opens is used. If reading it yields nothing, the BMP path below takes over.
    if (file.size() > 0 && file.size() < (256 << 20) && file.open(QIODevice::ReadOnly)) {
      bytes = file.readAll();
      name = GetFileName(url.toLocalFile().toStdString());
      break;
    }
  }
  if (bytes.isEmpty()) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!qvariant_cast<QImage>(data->imageData()).save(&buffer, "BMP")) return false;
  }
  // The entry refers to its picture by table row, so the bytes must be in the image table before
  // the entry can be made.
  const int row = AddEmbeddedImage(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                   static_cast<std::size_t>(bytes.size()), name);
  if (row < 0) return false;
  ClipboardEntry entry = ClipboardEntry::Image({}, row, name);
  return AddNamed(parent, name, std::move(entry));
}

// Copies every setting whatever the analysis, along with the kind, from which ApplyLimitsSnapshot
// later decides which method fields to give back. Texts are copied up to the shorter of the two
// arrays.
void TakeLimitsSnapshot(const CAnalysisLimitsDoc& doc, LimitsSnapshot* s) {
  s->kind = doc.analysisKind;
  for (std::size_t n = 0; n < s->texts.size() && n < doc.limitStrings.size(); ++n) s->texts[n] = doc.limitStrings[n];
  s->temperatureType = doc.temperatures.mode;
  s->sweepType = doc.chosenMethod;
  s->sweep1Type = doc.sweepMethod[0];
  s->sweep2Type = doc.sweepMethod[1];
  s->ampMethod = doc.ampMethod;
  s->freqMethod = doc.freqMethod;
  s->runOption = doc.stateMode;
  s->saveMode = doc.stateRecordKind;
  s->accumulatePlots = doc.keepPreviousRuns;
  s->stateVar = doc.stateVariableMode;
  s->operPoint = doc.transientRun.operatingPoint;
  s->operPointOnly = doc.transientRun.operatingPointOnly;
  s->fixedTimeStep = doc.transientRun.fixedMaxStep;
  s->autoScaleRanges = doc.autoScaleOption;
  s->doPSS = doc.pssEnabled;
  s->ignoreExprErrors = doc.ignoreExprErrors;
}

// The reverse of TakeLimitsSnapshot, except that the document keeps its own analysis kind and the
// method fields are written only for the kinds tested below. A snapshot of kind 2 sets both
// sweepMethod values and leaves chosenMethod, ampMethod and freqMethod alone; kind 0 sets none of
// them. A setting added to one function needs its line in the other.
void ApplyLimitsSnapshot(CAnalysisLimitsDoc& doc, const LimitsSnapshot& s) {
  for (std::size_t n = 0; n < s.texts.size() && n < doc.limitStrings.size(); ++n) doc.limitStrings[n] = s.texts[n];
  doc.temperatures.mode = s.temperatureType;
  if (s.kind == 1 || s.kind == 5) doc.chosenMethod = s.sweepType;
  if (s.kind == 2) {
    doc.sweepMethod[0] = s.sweep1Type;
    doc.sweepMethod[1] = s.sweep2Type;
  }
  if (s.kind == 3 || s.kind == 4) {
    doc.ampMethod = s.ampMethod;
    doc.freqMethod = s.freqMethod;
  }
  doc.stateMode = s.runOption;
  doc.stateRecordKind = s.saveMode;
  doc.keepPreviousRuns = s.accumulatePlots;
  doc.stateVariableMode = s.stateVar;
  doc.transientRun.operatingPoint = s.operPoint;
  doc.transientRun.operatingPointOnly = s.operPointOnly;
  doc.transientRun.fixedMaxStep = s.fixedTimeStep;
  doc.autoScaleOption = s.autoScaleRanges;
  doc.pssEnabled = s.doPSS;
  doc.ignoreExprErrors = s.ignoreExprErrors;
  doc.limitsChanged = 1;
}

bool AddLimitsEntry(QWidget* parent, const CAnalysisLimitsDoc& doc) {
  if (AnalysisKindBit(doc.analysisKind) == 0) return false;
  LimitsSnapshot snapshot;
  TakeLimitsSnapshot(doc, &snapshot);
  return AddNamed(parent, "Limit", ClipboardEntry::Limits({}, snapshot));
}

bool RecallLimitsEntry(QWidget* parent, CAnalysisLimitsDoc& doc) {
  const int bit = AnalysisKindBit(doc.analysisKind);
  if (bit == 0) return false;
  // The analysis's own bit serves as the mask, so the dialog offers only entries that match it and
  // limits of another analysis cannot be applied here.
  const int index = PickClipboardEntry(parent, bit);
  if (index < 0) return false;
  const ClipboardEntry& e = TheClipboardList().entries[static_cast<std::size_t>(index)];
  if (!e.limits) return false;
  ApplyLimitsSnapshot(doc, *e.limits);
  return true;
}

void InstallClipboardLimitFields() { SetLimitFieldNamer(&GetLimitFieldName); }

std::vector<std::string> CClipboardTextList::EntryNames() {
  LoadClipboardList();
  std::vector<std::string> names;
  for (int i : ClipboardEntriesOf(kMaskTextKinds)) names.push_back(TheClipboardList().entries[i].name);
  return names;
}

std::string CClipboardTextList::NthText(int n) {
  LoadClipboardList();
  // Starts empty, so a lookup that writes nothing gives an empty string.
  std::string text;
  GetNthTextEntry(n, &text, false);
  return text;
}

std::string CClipboardTextList::PickText(QWidget* parent) {
  const int index = PickClipboardEntry(parent, kMaskTextKinds);
  if (index < 0) return {};
  const ClipboardEntry& e = TheClipboardList().entries[static_cast<std::size_t>(index)];
  // An entry that holds no text gives the same empty string as Cancel.
  return e.text.value_or("");
}

void CClipboardTextList::AddText(QWidget* parent, const std::string& text) {
  // The test needs "{\rtf" at the very start: "{\rtf1 ..." becomes an RTF entry, while the same
  // source after a leading blank becomes a Text entry. Texts shorter than five characters simply
  // compare unequal.
  if (text.compare(0, 5, "{\\rtf") == 0)
    AddRtfEntry(parent, text);
  else
    AddTextEntry(parent, text);
}

}  // namespace orvx
