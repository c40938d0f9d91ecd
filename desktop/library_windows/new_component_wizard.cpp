/*
 * Builds a new component definition page by page in newDef_ and adds it through the Component
 * Editor's data. Next runs LeavePage, which checks the page's input and writes it to newDef_, then
 * ShowPage, which fills the following page from what has been gathered. The order matters: the
 * type decides which pages come and how they are worded, the file and name give a subcircuit its
 * pins, and the pins decide which shapes are offered. OnFinish hands over the definition with its
 * shape template and then installs the library file. NewComponentLastFile outlives the sheet, so
 * the next run starts with the same file.
 */
#include "desktop/library_windows/new_component_wizard.h"

#include "desktop/shape_paint/component_preview.h"
#include "desktop/library_windows/comp_view_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalog/component_type.h"
#include "circuit/component_library.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/report/report_message.h"
#include "desktop/gui/file_dialogs.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/library_install.h"
#include "schematic/library/new_component.h"
#include "schematic/library/shape_library.h"
#include "desktop/library_windows/wizard_buttons.h"
#include "shell/services/autorun/usage_file.h"

namespace orvx {
namespace {

QString ToQt(const std::string& text) { return QString::fromLatin1(text.c_str()); }
std::string FromQt(const QString& text) { return text.toLatin1().toStdString(); }

// Written only on leaving the file page: first as typed, then as the path found. The name page,
// the subcircuit lookup and OnFinish read it instead of the edit field.
std::string NewComponentLastFile;

// Pages are appended in call order, and ShowPage uses the kPage constants as stack indexes, so the
// order of the calls in the constructor must match the constants.
QWidget* Page(QStackedWidget* stack, const char* title, QVBoxLayout*& layout) {
  auto* page = new QWidget;
  layout = new QVBoxLayout(page);
  auto* heading = new QLabel(title);
  QFont font = heading->font();
  font.setBold(true);
  heading->setFont(font);
  layout->addWidget(heading);
  stack->addWidget(page);
  return page;
}

QCheckBox* Check(QVBoxLayout* layout, const char* id, const char* text) {
  auto* box = new QCheckBox(text);
  box->setObjectName(id);
  layout->addWidget(box);
  return box;
}

// The attribute that receives a name of the type's file.
std::string NameAttribute(int type) {
  // Used for the texts of the display and name assignment pages: a subcircuit gives "Assign
  // Component Name to NAME.", and a type that is neither macro nor subcircuit gives MODEL.
  if (type == kRowMacro) return "FILE";
  if (type == kRowSubckt) return "NAME";
  return "MODEL";
}

// True for an empty text and for one of spaces only; a tab counts as content.
bool TrimmedEmpty(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

CCompNewSheet::CCompNewSheet(ComponentEditorData& editor, QWidget* parent)
    : QDialog(parent), editor_(editor) {
  setWindowTitle("New Component Wizard");
  // Set before the type list is filled, so that the loop below can make the subcircuit line the
  // current one.
  newDef_.type = kRowSubckt;
  auto* layout = new QVBoxLayout(this);
  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_);
  QVBoxLayout* l = nullptr;

  Page(pages_, "Component type", l);
  types_ = new QListWidget;
  types_->setObjectName("12293");
  for (int i = 0; i < kComponentTypeCount; ++i) {
    // The same types the Component Editor's type list offers: the array
    // forms of gates are not made on their own.
    const char* name = ComponentTypeRow(i).name;
    if (!name || !*name || (ComponentTypeRow(i).flags & kFlagArrayForm)) continue;
    auto* item = new QListWidgetItem(name, types_);
    // The type's row number is kept with the line because skipped types make the list position
    // differ from it. LeavePage reads it back from here.
    item->setData(Qt::UserRole, i);
    if (i == newDef_.type) types_->setCurrentItem(item);
  }
  l->addWidget(types_);

  Page(pages_, "Library file", l);
  fileNote_ = new QLabel;
  fileNote_->setObjectName("12610");
  fileNote_->setWordWrap(true);
  l->addWidget(fileNote_);
  auto* row = new QHBoxLayout;
  file_ = new QLineEdit(ToQt(NewComponentLastFile));
  file_->setObjectName("12365");
  file_->setMaxLength(261);
  auto* browse = new QPushButton("Browse...");
  browse->setObjectName("12364");
  row->addWidget(file_);
  row->addWidget(browse);
  l->addLayout(row);
  copy_ = Check(l, "12914", "");
  copy_->setChecked(true);
  l->addStretch();
  // Connected after the field got its first text, so that text raises no signal; ShowPage sets the
  // same state again when the page opens.
  connect(file_, &QLineEdit::textChanged, this,
          [this] { copy_->setEnabled(!TrimmedEmpty(FromQt(file_->text()))); });
  connect(browse, &QPushButton::clicked, this, [this] {
    std::string path = FromQt(file_->text());
    if (RunFileDialog(1, this, nullptr, path, 10122, nullptr, "Library File", 0, nullptr) == 1 &&
        !path.empty())
      file_->setText(ToQt(path));
  });

  Page(pages_, "Name", l);
  name_ = new QLineEdit;
  name_->setObjectName("12291");
  l->addWidget(name_);
  names_ = new QListWidget;
  names_->setObjectName("115");
  // Sorting moves the lines away from the order in which they were offered, so the exists mark
  // travels with each line as user data.
  names_->setSortingEnabled(true);
  l->addWidget(names_);
  connect(names_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    // Clearing the list leaves no current item; returning here keeps the name already in the
    // field.
    if (!item) return;
    name_->setText(ToQt(NameOfOffered({FromQt(item->text()), item->data(Qt::UserRole).toInt() == 1})));
  });

  Page(pages_, "Shape", l);
  shapes_ = new QTreeWidget;
  shapes_->setObjectName("12292");
  shapes_->setHeaderLabels({"Shape", "Component Name", "Memo"});
  shapes_->setRootIsDecorated(false);
  {
    // The shape chosen, drawn beside the list.
    auto* row = new QHBoxLayout;
    row->addWidget(shapes_, 1);
    // The preview window opens over this area when a row is chosen.
    previewArea_ = new QWidget(this);
    previewArea_->setFixedWidth(160);
    row->addWidget(previewArea_);
    l->addLayout(row);
    // Also fires when FillShapes makes a row current, so the preview follows the default choice as
    // well as clicks.
    connect(shapes_, &QTreeWidget::currentItemChanged, this, [this] { ShowShapeChoice(); });
  }
  auto* allShapes = new QPushButton("All Shapes");
  allShapes->setObjectName("12618");
  l->addWidget(allShapes);
  connect(allShapes, &QPushButton::clicked, this, [this] { FillShapes(true); });

  Page(pages_, "Memo", l);
  memo_ = new QLineEdit;
  memo_->setObjectName("12327");
  l->addWidget(memo_);
  l->addStretch();

  Page(pages_, "Palette", l);
  palette_ = new QListWidget;
  palette_->setObjectName("12305");
  // The row number is the palette number, with None as 0. LeavePage puts it into the flags
  // unchanged, so the order of these lines matters.
  palette_->addItem("None");
  for (int i = 1; i <= 9; ++i) palette_->addItem(QString("Palette %1").arg(i));
  palette_->setCurrentRow(0);
  l->addWidget(palette_);

  Page(pages_, "Display", l);
  showName_ = Check(l, "12308", "Show the part name");
  showName_->setChecked(true);
  showModel_ = Check(l, "12310", "");
  showPrimary_ = Check(l, "12309", "");
  showAlways_ = Check(l, "12331", "Always show");
  showValue_ = Check(l, "12332", "Show the value");
  l->addStretch();

  Page(pages_, "Name assignment", l);
  assignText_ = new QLabel;
  assignText_->setObjectName("12611");
  l->addWidget(assignText_);
  assign_ = Check(l, "12310", "");
  l->addStretch();

  Page(pages_, "Finish", l);
  l->addWidget(new QLabel("Finish adds the new component to the selected group."));
  l->addStretch();

  const WizardButtons wizardRow = AddWizardButtons(
      layout, this,
      {[this] { OnBack(); }, [this] { OnNext(); }, [this] { OnFinish(); },
       [this] { reject(); }});
  back_ = wizardRow.back;
  next_ = wizardRow.next;
  finish_ = wizardRow.finish;
  resize(520, 400);
  ShowPage(kPageDef);
}

// Shows a page and refreshes what depends on earlier pages. It stores nothing, so what the user
// entered has to be saved by LeavePage first.
void CCompNewSheet::ShowPage(int page) {
  pages_->setCurrentIndex(page);
  back_->setEnabled(page != kPageDef);
  next_->setEnabled(page != kPageFinish);
  finish_->setEnabled(page == kPageFinish);
  const int type = newDef_.type;
  const std::string attribute = NameAttribute(type);
  switch (page) {
    case kPageFile:
      // A type other than subcircuit and macro that has no model type gets an empty note.
      fileNote_->setText(type == kRowSubckt  ? "The library file that holds the subcircuit:"
                         : type == kRowMacro ? "The macro's circuit file:"
                         : ComponentTypeRow(type).modelType < 0 ? ""
                                                                : "The library file that holds the model:");
      copy_->setText(QString("Copy the above file to the library directory %1")
                         .arg(ToQt(FirstExistingFolder(kPathLibrary))));
      copy_->setEnabled(!TrimmedEmpty(FromQt(file_->text())));
      break;
    case kPageName:
      // Comes before the macro default below, since a name picked from the file's list fills the
      // field and then takes precedence.
      FillNames();
      if (type == kRowMacro && name_->text().isEmpty() && !NewComponentLastFile.empty()) {
        // The file's title without folder and extension: "lib/amp.cir" gives "amp.cir" and then
        // "amp". Without a slash find_last_of returns npos, and npos + 1 is 0, so the whole text
        // is used; without a dot the whole title stays.
        std::string title = NewComponentLastFile.substr(NewComponentLastFile.find_last_of('/') + 1);
        name_->setText(ToQt(title.substr(0, title.find_last_of('.'))));
      }
      break;
    case kPageShape:
      FillShapes(false);
      break;
    case kPageDisplay:
      showModel_->setText(
          ToQt(type == kRowMacro ? "Show the FILE attribute" : "Show the " + attribute + " attribute"));
      showModel_->setEnabled(type == kRowMacro || ComponentTypeRow(type).modelType >= 0);
      showPrimary_->setText("Show the value attribute");
      break;
    case kPageAssignName:
      assignText_->setText(ToQt("Assign Component Name to " + attribute + "."));
      break;
    default:
      break;
  }
}

void CCompNewSheet::FillNames() {
  names_->clear();
  const std::string file = NewComponentLastFile;
  if (file.empty()) return;
  // The search works on a copy, so the remembered file does not change here.
  std::string found = file;
  FindFileInPaths(found, kPathLibrary);
  std::vector<OfferedName> offered;
  ListOfferedNames(found, newDef_.type, offered);
  for (const OfferedName& entry : offered) {
    auto* item = new QListWidgetItem(ToQt(entry.text), names_);
    item->setData(Qt::UserRole, entry.exists ? 1 : 0);
  }
  // The first name not marked as existing becomes current, and the handler connected in the
  // constructor copies it to the name field. If all exist, no line is chosen here.
  for (int i = 0; i < names_->count(); ++i)
    if (names_->item(i)->data(Qt::UserRole).toInt() == 0) {
      names_->setCurrentRow(i);
      break;
    }
}

// Lists shapes in one of two ways. Rows from component definitions keep the definition in column
// 0's data, rows from the shape libraries keep the bare shape in column 1's; ShowShapeChoice and
// ApplyShapeChoice tell them apart by which one is set.
void CCompNewSheet::FillShapes(bool all) {
  shapes_->clear();
  if (!all) {
    std::vector<const ComponentShape*> seen;
    for (int i = 0; i < ComponentLibraryCount(); ++i) {
      ComponentLibrary* library = GetComponentLibrary(i);
      for (int k = 0; library && k < library->Count(); ++k) {
        const ComponentDef& c = *library->definitions[k];
        // Compared by address: definitions without a shape, or with one of these two shared
        // shapes, have nothing to offer.
        if (!c.shape || c.shape == &AutoMacroShape() || c.shape == &PlaceholderShape()) continue;
        bool listed = false;
        for (const ComponentShape* s : seen) listed = listed || s == c.shape;
        if (listed) continue;
        // A subcircuit takes shapes only from subcircuits with the same number of pins that also
        // pass ComparePins, so a 5-pin one is not offered a shape drawn for 8. For other types the
        // same type is enough.
        const bool fits =
            newDef_.type == kRowSubckt
                ? c.type == kRowSubckt && c.PinCount() == newDef_.PinCount() && c.ComparePins(newDef_)
                : c.type == newDef_.type;
        if (!fits) continue;
        // Noted only after the definition fits; otherwise an unfitting definition would hide the
        // shape from a later one that does fit.
        seen.push_back(c.shape);
        auto* item = new QTreeWidgetItem(shapes_, {ToQt(c.shape->name), ToQt(c.name), ToQt(c.memo)});
        item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(const_cast<ComponentDef*>(&c)));
        // The first row becomes current as the default, and a later row takes over if it has the
        // shape newDef_ already uses, which keeps an earlier choice when the page is opened again.
        if (c.shape == newDef_.shape || !shapes_->currentItem()) shapes_->setCurrentItem(item);
      }
    }
    // When no definition fits, the code goes on to the full list, so the user still gets shapes to
    // choose from.
    if (shapes_->topLevelItemCount() > 0) return;
  }
  for (int i = 0; i < ShapeLibraries().Count(); ++i)
    if (ShapeLibrary* library = ShapeLibraries().At(i))
      for (auto& shape : library->shapes) {
        auto* item = new QTreeWidgetItem(shapes_, {ToQt(shape->name), "", ""});
        item->setData(1, Qt::UserRole, QVariant::fromValue<void*>(static_cast<ComponentShape*>(shape.get())));
      }
}

void CCompNewSheet::ShowShapeChoice() {
  QTreeWidgetItem* item = shapes_->currentItem();
  auto* tmpl = item ? static_cast<ComponentDef*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
  auto* bare = item ? static_cast<ComponentShape*>(item->data(1, Qt::UserRole).value<void*>()) : nullptr;
  // Opened on the first choice and reused afterwards.
  if (!ComponentPreviewWindow()) {
    const QRect area = previewArea_->rect();
    OpenComponentPreview(previewArea_, &area);
  }
  if (tmpl)
    ShowComponentPreview(tmpl);
  else if (bare)
    ShowComponentPreviewWithShape(&newDef_, bare);
  else if (CCompViewDlg* preview = ComponentPreviewWindow())
    preview->View()->Show(nullptr);
}

void CCompNewSheet::ApplyShapeChoice() {
  // Starting from the placeholder and no template means that a missing choice still leaves a
  // usable shape, and that an earlier template does not survive a new choice.
  newDef_.SetShape(&PlaceholderShape());
  template_ = nullptr;
  QTreeWidgetItem* item = shapes_->currentItem();
  if (!item) return;
  auto* tmpl = static_cast<ComponentDef*>(item->data(0, Qt::UserRole).value<void*>());
  auto* bare = static_cast<ComponentShape*>(item->data(1, Qt::UserRole).value<void*>());
  if (tmpl) {
    newDef_.SetShape(tmpl->shape);
    template_ = tmpl;
    // Pins and label positions belong to the template's drawing, so they are taken over with its
    // shape, but only between subcircuits whose pins compare equal. Other types get the shape
    // alone.
    if (tmpl->type == kRowSubckt && newDef_.type == kRowSubckt && tmpl->ComparePins(newDef_)) {
      newDef_.CopyPins(*tmpl);
      newDef_.labelX1 = tmpl->labelX1;
      newDef_.labelY1 = tmpl->labelY1;
      newDef_.labelX2 = tmpl->labelX2;
      newDef_.labelY2 = tmpl->labelY2;
    }
  } else if (bare) {
    newDef_.SetShape(bare);
  }
}

// Saves a page into newDef_. False means the input was refused and reported, and OnNext then stays
// on the page.
bool CCompNewSheet::LeavePage(int page) {
  switch (page) {
    case kPageDef:
      if (QListWidgetItem* item = types_->currentItem()) newDef_.type = item->data(Qt::UserRole).toInt();
      // A shape picked for the previous type may not suit the new one, so the choice starts
      // afresh.
      newDef_.SetShape(nullptr);
      return true;
    case kPageFile: {
      std::string file = FromQt(file_->text());
      while (!file.empty() && file.back() == ' ') file.pop_back();
      NewComponentLastFile = file;
      // Clears what an earlier pass with another file may have left behind.
      newDef_.data1 = newDef_.data2 = 0;
      newDef_.pins.clear();
      // A file is optional: without one the name page offers no names and no subcircuit header is
      // read.
      if (file.empty()) return true;
      if (FindFileInPaths(file, kPathLibrary) != 0) {
        // The message shows the name as typed, which is why it was stored before the lookup.
        ReportMessage(nullptr, 0, "E", kErrNoSuchFile, NewComponentLastFile.c_str());
        file_->setFocus();
        return false;
      }
      NewComponentLastFile = file;
      return true;
    }
    case kPageName: {
      std::string name = FromQt(name_->text());
      while (!name.empty() && name.back() == ' ') name.pop_back();
      // Zero means the name is accepted. The message for an empty name takes no argument, so it is
      // reported without one.
      if (const int message = CheckNewComponentName(name)) {
        if (message == kMsgEmptyComponentName)
          ReportMessage(nullptr, 0, "E", message);
        else
          ReportMessage(nullptr, 0, "E", message, name.c_str());
        name_->setFocus();
        return false;
      }
      newDef_.name = name;
      // The page can be left more than once after Back, and pins of a previously entered name must
      // not mix with the new ones.
      newDef_.pins.clear();
      const std::string& file = NewComponentLastFile;
      if (newDef_.type == kRowSubckt && !file.empty()) {
        int error = 0;
        // An empty header has two meanings: with an error code the file could not be used, without
        // one the file holds no subcircuit of this name. Each gets its own message.
        const std::string header = GetSubcktParamLine(file, name, &error);
        if (header.empty()) {
          if (error)
            ReportMessage(nullptr, 0, "E", error, file.c_str());
          else
            ReportMessage(nullptr, 0, "E", kMsgSubcktNotInFile, name.c_str(), file.c_str());
          return false;
        }
        // Gives the definition its pins, which FillShapes compares later; a nonzero code keeps the
        // user on the page.
        if (const int rc = newDef_.SetFromSubcktLine(header.c_str())) {
          ReportMessage(nullptr, 0, "E", rc);
          return false;
        }
      }
      return true;
    }
    case kPageShape:
      ApplyShapeChoice();
      return true;
    case kPageMemo:
      newDef_.memo = FromQt(memo_->text());
      return true;
    case kPagePalette:
      // The old number is masked out before the new one goes in, so changing from 3 to 4 gives 4
      // and not 3 | 4 = 7. With no current row, -1 becomes 0, which is None.
      newDef_.flags =
          (newDef_.flags & ~kMaskPalette) | static_cast<unsigned>(std::max(0, palette_->currentRow()));
      return true;
    case kPageDisplay:
      // All display bits are cleared first, so a box unchecked on a second visit really turns its
      // bit off.
      newDef_.flags &= ~(0x1000u | 0x4000u | 0x2000u | 0x20u | 0x40u | 0x800u);
      newDef_.flags |=
          DisplayMaskBits(newDef_.type, showName_->isChecked(), showAlways_->isChecked(),
                          showValue_->isChecked(), showModel_->isChecked(), showPrimary_->isChecked());
      return true;
    case kPageAssignName:
      newDef_.flags =
          assign_->isChecked() ? newDef_.flags | kMaskFromBuiltin : newDef_.flags & ~kMaskFromBuiltin;
      return true;
    default:
      return true;
  }
}

void CCompNewSheet::OnNext() {
  const int page = pages_->currentIndex();
  if (!LeavePage(page)) return;
  // Worked out after LeavePage, because leaving the first page may have changed the type that
  // decides the next page.
  ShowPage(NextNewComponentPage(page, newDef_.type));
}

// Goes back without LeavePage, so unfinished input is neither checked nor stored and cannot block
// the way. It is read when the page is left with Next.
void CCompNewSheet::OnBack() { ShowPage(PreviousNewComponentPage(pages_->currentIndex(), newDef_.type)); }

void CCompNewSheet::OnFinish() {
  // Covers a route on which no shape was ever applied: with nothing chosen this sets the
  // placeholder, so the finished definition has a shape.
  if (!shapes_->currentItem() && newDef_.shape == nullptr) ApplyShapeChoice();
  added_ = FinishNewComponent(editor_, newDef_, template_);
  // The library file is installed only once the component has been added, and only for subcircuits
  // and types with a model. The copy box decides whether it is copied.
  if (added_ && (newDef_.type == kRowSubckt || ComponentTypeRow(newDef_.type).modelType >= 0) &&
      !NewComponentLastFile.empty())
    InstallLibraryFile(NewComponentLastFile, copy_->isChecked(), kPathLibrary);
  // Closes the sheet even when nothing was added; the caller learns that from Added().
  accept();
}

bool RunNewComponentWizard(ComponentEditorData& editor, QWidget* parent) {
  CCompNewSheet sheet(editor, parent);
  // Both checks are needed, since an accepted sheet may still have added nothing. Only a real
  // addition is counted and makes the editor rebuild its tree.
  if (sheet.exec() != QDialog::Accepted || !sheet.Added()) return false;
  CountCommandUse(kCmdAddPartWizard);
  editor.View().RebuildTree(true);
  return true;
}

}  // namespace orvx
