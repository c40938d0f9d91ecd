/*
 * Lets the user pick cases from a Monte Carlo listing and has a circuit made for the selected
 * ones. The dialog fills its list from the listing, and on OK Generate locates the analysed
 * circuit, copies it if it is open, and passes the listing's lines to GenerateMcCaseCircuits. That
 * function works through CircuitMcCaseHost, whose editing methods act on the document that
 * OpenCaseCircuit opened last, so opening has to come first. The listing's name is kept outside
 * the dialog and offered again the next time.
 */
#include "desktop/windows/analysis/mc_case_circuits_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/grid_text.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/mc_case_circuits.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/text_measure.h"
#include "desktop/gui/view_host.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/documents/document_window_service.h"

namespace orvx {

namespace {

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The same file name: folder and stem as the system has them, the
// extension in any case (the program writes ".CIR", users ".cir").
bool SamePath(const std::string& a, const std::string& b) {
  // The paths are compared as text without asking the disk, so "./amp.cir" and "amp.cir" count as
  // different files.
  const std::filesystem::path pa(a), pb(b);
  return pa.parent_path() == pb.parent_path() && pa.stem() == pb.stem() &&
         str_equal_nocase(pa.extension().string(), pb.extension().string());
}

// The first token of a line and the rest after its blanks.
std::string_view FirstToken(std::string_view text, std::string_view* rest) {
  text = str_trim_blanks(text);
  // An opening parenthesis ends the token as a blank does: "F(X) X*2" gives "F" with the rest "(X)
  // X*2". Both results are views into the caller's text, which must outlive them.
  std::size_t end = 0;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '(') ++end;
  if (rest) *rest = str_trim_blanks(text.substr(end));
  return text.substr(0, end);
}

// The lines of a text with their CR LF or LF ends, so that removing some
// keeps the others as they were.
std::vector<std::string> SplitKeepingEnds(const std::string& text) {
  // Joining the pieces gives the text back exactly: "a\r\nb" becomes "a\r\n" and "b". A final line
  // end adds no empty last line, and an empty text gives no lines.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// Removes from a text each statement (with its "+" continuation lines)
// that matches; true when one was removed.
template <class Match>
bool RemoveStatements(std::string& text, const Match& matches) {
  std::vector<std::string> lines = SplitKeepingEnds(text);
  bool removed = false;
  std::string kept;
  for (std::size_t i = 0; i < lines.size();) {
    // The test sees the line without its end, but a kept line is copied with it.
    if (!matches(WithoutLineEnd(lines[i]))) {
      kept += lines[i++];
      continue;
    }
    removed = true;
    for (++i; i < lines.size() && str_trim_blanks(lines[i]).starts_with('+');) ++i;
  }
  // The text is left alone when nothing matched, and the false result lets the caller skip writing
  // the page back.
  if (removed) text = kept;
  return removed;
}

// Removes each matching statement from the text pages of a section and
// each matching grid text of the circuit.
template <class Match>
void RemoveStatementsFromSection(CCirThread& circuit, int section, const Match& matches) {
  // Section() answers 0 when there is no main section, so a circuit without sections is stopped
  // here, before the array is indexed.
  if (section >= circuit.sectionCount) return;
  CircuitSection& s = circuit.sections[section];
  for (int p = 0; p < s.pageCount; ++p) {
    if (s.pages[p].Type != kPageText) continue;
    std::string text = CCirThread::GetPageText(s.pages[p]);
    if (RemoveStatements(text, matches)) CCirThread::SetPageText(s.pages[p], text);
  }
  for (CNode* n = circuit.gridTexts.head; n;) {
    auto* text = static_cast<GridTextItem*>(n);
    // Step on before the test, because RemoveAndFree destroys the node that holds the link.
    n = n->next;
    if (text->block.text && matches(text->block.text)) circuit.gridTexts.RemoveAndFree(text);
  }
}

// The type keyword of a statement written "NPN(IS=...)" or "NPN (IS=...)".
std::string_view TypeWord(std::string_view type) { return type.substr(0, type.find('(')); }

bool IsModelStatement(const std::string& line, const std::string& type, const std::string& name) {
  McModelStatement model;
  // Lines that are not model statements, or that cannot be split into name and type, never match.
  // Name and type must both agree, ignoring case, so an NPN and a PNP model of one name are
  // different statements; "NPN(IS=1E-15)" is compared as "NPN".
  if (ClassifyMcListingLine(line) != McListingLine::Model || !SplitMcModelStatement(line, model)) return false;
  return str_equal_nocase(model.name, name) && str_equal_nocase(TypeWord(model.type), TypeWord(type));
}

// The value plays no part: ".define RVAL 2k" is a definition of "rval". A function counts by its
// bare name, because FirstToken stops at the parenthesis.
bool IsDefinitionOf(const std::string& line, std::string_view name) {
  std::string_view rest;
  if (!str_equal_nocase(FirstToken(line, &rest), ".DEFINE")) return false;
  return str_equal_nocase(FirstToken(rest, nullptr), name);
}

ComponentItem* FindPart(CCirThread& circuit, const std::string& name) {
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // Items whose macroInstance is not 1 are passed over, so a part name found just among those
    // gives null. Of several matching parts the first in the list is taken.
    if (item->kind != kItemComponent || item->place.macroInstance != 1) continue;
    if (str_equal_nocase(str_trim_blanks(GetAttributeText(item, kAttrIdPart)), name))
      return static_cast<ComponentItem*>(item);
  }
  return nullptr;
}

}  // namespace

// The reference is to a static that lives as long as the program, so callers both read the name
// and assign to it through this function.
std::string& McCaseListingName() {
  static std::string name;
  return name;
}

// A hidden circuit is no answer even if its path matches. The document stays in the open list; the
// caller gets a plain pointer that is good while it is open.
CCirDoc* FindOpenCircuit(const std::string& path) {
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (auto* circuit = dynamic_cast<CCirDoc*>(doc); circuit && !circuit->hidden && SamePath(doc->pathName, path))
      return circuit;
  return nullptr;
}

// ---- the host

bool CircuitMcCaseHost::PathTaken(const std::string& path) {
  // With an error code the disk check does not throw, and a failure counts as not there. The open
  // documents are checked as well because a case circuit can carry a path that has no file yet.
  std::error_code error;
  if (std::filesystem::exists(path, error)) return true;
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (doc->pathName == path) return true;
  return false;
}

bool CircuitMcCaseHost::OpenCaseCircuit(const std::string& source, const std::string& path) {
  // Cleared first, so that after a failed opening the editing methods find no document and do not
  // change the circuit of the case before.
  document_ = nullptr;
  view_ = dynamic_cast<CCirHostView*>(OpenCircuitWindow(source));
  if (!view_ || !view_->CircuitDocument()) return false;
  document_ = view_->CircuitDocument();
  document_->SetTitle(path.c_str());
  // The window was loaded from source but now goes by path, where this content has not been saved.
  document_->modified = true;
  Services::Windows().SetViewTitle(view_, FileNameOf(path));
  return true;
}

// Reads document_ without a check, so callers test it first.
int CircuitMcCaseHost::Section() const {
  const int section = document_->circuit.FindFirstMainSection();
  return section < 0 ? 0 : section;
}

void CircuitMcCaseHost::AppendModelsText(const std::string& text) {
  if (!document_) return;
  CCirThread& circuit = document_->circuit;
  const int section = Section();
  // The models page is preferred, then a text page; a new page named "Text" is added when the
  // section has neither.
  int page = circuit.FindModelsPage(section);
  if (page < 0) page = circuit.FindTextPage(section);
  if (page < 0) page = circuit.AddPage(section, kPageText, "Text", false);
  CircuitPage* target = circuit.GetPage(section, page);
  if (!target) return;
  // The new text is joined directly to the old, so it has to bring the line ends it needs.
  CCirThread::SetPageText(*target, CCirThread::GetPageText(*target) + text);
}

void CircuitMcCaseHost::ClearMonteCarlo() {
  if (!document_) return;
  // Clears the on bit alone, so the other Monte Carlo options stay as they were. Entries without
  // an analysis are null and skipped.
  for (auto& analysis : document_->analyses)
    if (analysis) analysis->monteCarlo.option &= ~kMonteCarloOn;
}

// Searches the same places that RemoveModelStatement clears, the section's text pages and the grid
// texts, with the same test. Without a document the answer is false.
bool CircuitMcCaseHost::ModelTaken(const std::string& type, const std::string& name) {
  if (!document_) return false;
  CCirThread& circuit = document_->circuit;
  const int section = Section();
  if (section >= circuit.sectionCount) return false;
  const CircuitSection& s = circuit.sections[section];
  for (int p = 0; p < s.pageCount; ++p) {
    if (s.pages[p].Type != kPageText) continue;
    for (const std::string& line : SplitKeepingEnds(CCirThread::GetPageText(s.pages[p])))
      if (IsModelStatement(WithoutLineEnd(line), type, name)) return true;
  }
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->block.text && IsModelStatement(text->block.text, type, name)) return true;
  }
  return false;
}

void CircuitMcCaseHost::RemoveModelStatement(const std::string& type, const std::string& name) {
  if (!document_) return;
  RemoveStatementsFromSection(document_->circuit, Section(),
                              [&](const std::string& line) { return IsModelStatement(line, type, name); });
}

void CircuitMcCaseHost::RemoveDefinition(const std::string& statement) {
  if (!document_) return;
  std::string_view rest;
  FirstToken(statement, &rest);
  // From ".DEFINE RVAL 1.05K" the rest is "RVAL 1.05K" and the name "RVAL", so earlier definitions
  // of RVAL go whatever their value.
  const std::string name(FirstToken(rest, nullptr));
  // An empty name would match a bare ".DEFINE" line, whose name is empty too.
  if (name.empty()) return;
  RemoveStatementsFromSection(document_->circuit, Section(),
                              [&](const std::string& line) { return IsDefinitionOf(line, name); });
}

// False means there is no such part, and model is then left untouched. A part with a blank model
// attribute gives true and an empty string.
bool CircuitMcCaseHost::PartModel(const std::string& part, std::string& model) {
  ComponentItem* item = document_ ? FindPart(document_->circuit, part) : nullptr;
  if (!item) return false;
  model = std::string(str_trim_blanks(GetAttributeText(item, kAttrIdModel)));
  return true;
}

void CircuitMcCaseHost::SetPartModel(const std::string& part, const std::string& model) {
  if (ComponentItem* item = document_ ? FindPart(document_->circuit, part) : nullptr) {
    SetAttribute(item, kAttrIdModel, model.c_str());
    item->attributesDirty = 1;
  }
}

void CircuitMcCaseHost::SetPartValue(const std::string& part, const std::string& value) {
  if (ComponentItem* item = document_ ? FindPart(document_->circuit, part) : nullptr) {
    // Which attribute holds the value depends on the part, so its index is asked for here, whereas
    // the model has a fixed id.
    SetAttribute(item, static_cast<AttributeId>(GetValueAttributeIndex(item)), value.c_str());
    item->attributesDirty = 1;
  }
}

void CircuitMcCaseHost::ResetGenerated() {
  if (document_) ++document_->changeCount;
}

void CircuitMcCaseHost::PlaceNote(const std::string& text) {
  if (!document_) return;
  CCirThread& circuit = document_->circuit;
  const int section = Section();
  // Below everything drawn on the section's pages.
  int bottom = 0, left = 0;
  // Tells an empty section from one drawn at negative coordinates: without it the starting 0 would
  // win over a lowest edge of -50.
  bool any = false;
  // Keeps the largest y and the smallest x. After (40, 100) and (10, 60) bottom is 100 and left is
  // 10, so the note is asked for at y 108, in line with the leftmost item.
  const auto take = [&](int x, int y) {
    bottom = any ? std::max(bottom, y) : y;
    left = any ? std::min(left, x) : x;
    any = true;
  };
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->place.section != section) continue;
    // A part may be drawn upwards, with endY above y, so the lowest of its start, end and bounds
    // counts.
    take(item->x, std::max({item->y, item->endY, item->bounds.bottom}));
  }
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    auto* grid = static_cast<GridTextItem*>(n);
    if (grid->place.section == section) take(grid->x, std::max(grid->y, grid->textRect.bottom));
  }
  GridTextItem* note = circuit.NewGridTextOnPage();
  if (!note) return;
  // The item gets its own copy, since text belongs to the caller.
  note->block.text = str_dup(text.c_str());
  note->place.section = section;
  note->x = left;
  note->y = McCaseNoteTop(any ? bottom + 8 : 0);
  // Its drawn size, measured as the view draws it, so the note counts in
  // the drawing's extent before the view first paints it.
  if (std::unique_ptr<CDC> device = CreateScreenDC()) {
    CDrawContext ctx(device.get());
    LogFont font;
    note->font.ToLogFont(&font);
    device->SelectFont(font);
    const TextMetrics metrics = ctx.GetTextMetrics();
    // Starts as an empty rectangle at the note's corner, which MeasureText changes through the
    // pointer. The line step passed with it is the font's height plus its external leading.
    RectI r{note->x, note->y, note->x, note->y};
    ctx.MeasureText(text.c_str(), &r, metrics.height + metrics.externalLeading);
    note->textRect = {r.left, r.top, r.right, r.bottom};
  }
  document_->NotifyChanged();
  if (view_ && view_->Window()) view_->Window()->update();
}

// ---- the dialog

CLoadMonteCarloFileDlg::CLoadMonteCarloFileDlg(QWidget* parent) : CDialog2(kMcCaseDialog, parent) {}

bool CLoadMonteCarloFileDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Load Monte Carlo File");
  PlaceControl(this, new QLabel("Monte Carlo listing", this), 0, 7, 7, 200, 9);
  file_ = new QLineEdit(this);
  PlaceControl(this, file_, kMcCaseFile, 7, 18, 200, 14);
  file_->setText(QString::fromStdString(McCaseListingName()));
  // Qt emits this on Enter and again when the field loses focus, so BuildList has to cope with
  // repeated calls for one name.
  connect(file_, &QLineEdit::editingFinished, this, [this] { BuildList(); });
  PlaceControl(this, new QLabel("Cases", this), 0, 7, 37, 200, 9);
  list_ = new QListWidget(this);
  // In this mode a click toggles one case and leaves the others selected, without a modifier key.
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  list_->setSortingEnabled(true);
  PlaceControl(this, list_, kMcCaseList, 7, 48, 200, 100);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  const struct {
    int id;
    int x, y;
    const char* text;
  } buttons[] = {{kMcCaseBrowse, 212, 18, "Browse..."}, {kMcCaseSelectAll, 212, 48, "Select All"},
                 {kMcCaseSelectNone, 212, 64, "Select None"}, {kIdOk, 212, 118, "OK"},
                 {kIdCancel, 212, 134, "Cancel"}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.text, this);
    PlaceControl(this, button, b.id, b.x, b.y, 50, 14);
    button->setDefault(b.id == kIdOk);
    ConnectCommandButton(this, button, b.id);
  }
  resize(UnitsToPixelsX(269), UnitsToPixelsY(155));
  // Looks the buttons up by their ids, so it can run just after the loop has placed them.
  UpdateButtons();
  if (!McCaseListingName().empty()) BuildList();
  return true;
}

void CLoadMonteCarloFileDlg::BuildList() {
  const std::string name = std::string(str_trim_blanks(file_->text().toStdString()));
  McCaseListingName() = name;
  // Building again for the same name would throw away the user's selection. built_ lets the first
  // call through even if the name is empty and so equals an empty listed_.
  if (built_ && name == listed_) return;
  built_ = true;
  listed_ = name;
  list_->clear();
  for (const std::string& header : BuildMcCaseList(name)) list_->addItem(QString::fromStdString(header));
  list_->sortItems();
  UpdateButtons();
}

void CLoadMonteCarloFileDlg::UpdateButtons() {
  const bool any = list_->count() > 0;
  Item<QPushButton>(kMcCaseSelectAll)->setEnabled(any);
  Item<QPushButton>(kMcCaseSelectNone)->setEnabled(any);
  // OK needs at least one selected case, the same condition OnOK checks again.
  Item<QPushButton>(kIdOk)->setEnabled(any && !list_->selectedItems().isEmpty());
}

bool CLoadMonteCarloFileDlg::OnCommand(int id) {
  switch (id) {
    case kMcCaseBrowse: {
      std::string path = file_->text().toStdString();
      if (BrowseForFileOfType(this, 0, path, kMcCaseListingFilter, "Monte Carlo Listing", nullptr) == 1 &&
          !path.empty()) {
        file_->setText(QString::fromStdString(path));
        // Called directly because setText does not emit editingFinished.
        BuildList();
      }
      return true;
    }
    case kMcCaseSelectAll:
      list_->selectAll();
      return true;
    case kMcCaseSelectNone:
      list_->clearSelection();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CLoadMonteCarloFileDlg::OnOK() {
  // The field may hold a name the list was not built for. If so, the rebuilt list has nothing
  // selected and the dialog stays open for a new choice.
  BuildList();
  if (list_->selectedItems().isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The code is not needed here: Generate reports its own errors, and the dialog closes either
  // way.
  Generate();
  QApplication::restoreOverrideCursor();
  CDialog2::OnOK();
}

McListingCircuit LocateMcListingCircuit(const std::string& listing) {
  // Just the extension is replaced: "runs/amp.txt" looks for "runs/amp.CIR".
  const std::string named = std::filesystem::path(listing).replace_extension("CIR").string();
  McListingCircuit found;
  // An open circuit at the expected path comes first, as it may be newer than its file. After it
  // come FindMcListingCircuit, an open circuit of that file name in another folder, and the search
  // folders. An empty path in the result means none was found; open is set when the circuit is
  // loaded.
  found.open = FindOpenCircuit(named);
  if (found.open) {
    found.path = found.open->pathName;
    return found;
  }
  found.path = FindMcListingCircuit(listing);
  if (!found.path.empty()) return found;
  const std::string fileName = FileNameOf(named);
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (auto* circuit = dynamic_cast<CCirDoc*>(doc);
        circuit && !circuit->hidden && str_equal_nocase(FileNameOf(doc->pathName), fileName)) {
      found.open = circuit;
      found.path = circuit->pathName;
      return found;
    }
  // Last, the program's search folders (their search ignores the case of
  // the name, so "amp.cir" answers for "amp.CIR").
  std::string searched = fileName;
  // A result of 0 means found, with searched then holding the path.
  if (FindFileInPaths(searched, kPathData) == 0) found.path = searched;
  return found;
}

int CLoadMonteCarloFileDlg::Generate() {
  // The list of made circuits belongs to one run, so one that stops early leaves it empty.
  made_.clear();
  const std::string listing = listed_;
  std::vector<std::string> selected;
  for (QListWidgetItem* item : list_->selectedItems()) selected.push_back(item->text().toStdString());
  const std::string named = std::filesystem::path(listing).replace_extension("CIR").string();
  const McListingCircuit found = LocateMcListingCircuit(listing);
  CCirDoc* open = found.open;
  const std::string circuitPath = found.path;
  if (circuitPath.empty()) {
    ReportMessage(nullptr, 0, "sEf", 'E', kMsgMcCaseCircuitFailed, named.c_str());
    return kMsgMcCaseCircuitFailed;
  }
  QMdiArea* mdi = ViewHost().MdiClient();
  // Opening case circuits changes the active window, so the present one is remembered to be
  // restored at the end.
  QMdiSubWindow* active = mdi ? mdi->activeSubWindow() : nullptr;
  // An open circuit may hold edits not on disk: its cases start from a
  // private copy of it as it stands.
  std::string source = circuitPath, copy;
  if (open) {
    // The copy is no save of the circuit: its unsaved edits stay marked.
    const bool modified = open->modified;
    // The save is tried just when the copy file could be created.
    const bool copied = CreateMcCaseCopyFile(copy) == 0 && SaveCircuitFileCurrent(open, copy.c_str(), 0) == 0;
    open->modified = modified;
    if (!copied) {
      std::error_code error;
      // copy is empty when no file was created; otherwise the unfinished file is removed before
      // leaving.
      if (!copy.empty()) std::filesystem::remove(copy, error);
      ReportMessage(nullptr, 0, "sEf", 'E', kMsgMcCaseCircuitFailed, circuitPath.c_str());
      return kMsgMcCaseCircuitFailed;
    }
    // The content now comes from the copy, while circuitPath still goes to the generator as the
    // circuit's own path.
    source = copy;
  }
  std::vector<std::string> lines;
  int code = ReadMcListing(listing, lines) ? 0 : kMsgMcCaseCircuitFailed;
  CircuitMcCaseHost host;
  if (code == 0) code = GenerateMcCaseCircuits(lines, selected, circuitPath, source, host, &made_);
  // Runs after a failure too, so the copy is deleted whatever code holds.
  if (open) {
    std::error_code error;
    std::filesystem::remove(copy, error);
    // A case circuit that failed may have stayed open under the copy's name.
    if (CCirDoc* left = FindOpenCircuit(copy); left && left->view && left->view->frame) left->view->frame->close();
    // The analysed circuit comes to the front again, then the window that
    // was active before.
    if (mdi && open->view && open->view->frame) mdi->setActiveSubWindow(open->view->frame);
    // Done last, because the window activated last is the one that stays in front.
    if (mdi && active) mdi->setActiveSubWindow(active);
  }
  // The message names the circuit when the circuit failed, and the listing for other codes.
  if (code) ReportMessage(nullptr, 0, "sEf", 'E', code, code == kMsgMcCaseCircuitFailed ? circuitPath.c_str() : listing.c_str());
  return code;
}

}  // namespace orvx
