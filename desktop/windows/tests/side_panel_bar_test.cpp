// The side-panel bar on a main window offscreen: its tabs in table order,
// the Model tab only while a model-program document is open, refreshes by
// kind, the browser following and setting the part to place, the search
// while typing, favourites by use and the model tree keeping its open
// documents.
// The model program's headers before Qt's: its "slots" members.
#include "desktop/windows/tools/mdl_view.h"
// clang-format off
#include "desktop/windows/frame/side_panel_bar.h"
// clang-format on

#include <gtest/gtest.h>

#include "desktop/shape_paint/component_preview.h"
#include "core/profile/palette.h"
#include "desktop/gui/painter_dc.h"
#include "schematic/library/component_find.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>

#include "circuit/circuit_services.h"
#include "circuit/component_library.h"
#include "core/lists/doc_list.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/library/component_editor_data.h"
#include "shell/main_window/component_palettes.h"
#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/frame/panel_views.h"

namespace orvx {
namespace {

class SidePanelBar : public QtAppTest {
 protected:
  void SetUp() override {
    SetPanelDefaults();
    LoadPanelCaptions();
    library = GetComponentLibrary(AddComponentLibrary("parts.cmp"));
    library->root.text = "parts";
    passive = FindOrCreateChildGroup(&library->root, "Passive");
    active = FindOrCreateChildGroup(&library->root, "Active");
    r10 = Add("R10", passive->id, 3);
    r2 = Add("R2", passive->id, 5);
    Add("CAP", passive->id, 0);
    npn = Add("NPN1", active->id, 1);
    CurrentPlacementComp() = nullptr;
    frame.setCentralWidget(new QWidget(&frame));
    frame.resize(900, 600);
    frame.show();
    bar = CreatePanelBar(frame);
    ASSERT_NE(bar, nullptr);
    Settle();
  }
  void TearDown() override {
    DestroyPanelBar();
    for (CMDLFileDoc* doc : docs) {
      DocListRemove(&GetOpenDocumentList(), doc);
      delete doc;
    }
    CurrentPlacementComp() = nullptr;
    RemoveAllLibraries();
    SetPanelDefaults();
  }
  ComponentDef* Add(const char* name, int group, int used) {
    ComponentDef* def = library->AddDef();
    def->name = name;
    def->type = 2;
    def->group = group;
    def->used = used;
    return def;
  }
  CMDLFileDoc* OpenModelDocument(const char* path, std::vector<std::string> parts) {
    auto* doc = new CMDLFileDoc;
    doc->pathName = path;
    for (const std::string& name : parts) doc->model.AddPart()->name = name;
    DocListAdd(&GetOpenDocumentList(), doc);
    docs.push_back(doc);
    return doc;
  }
  // The tabs by their panels' kinds (their captions may be shortened to fit).
  std::vector<int> TabKinds() const {
    std::vector<int> kinds;
    for (int i = 0; i < bar->PageCount(); ++i) kinds.push_back(bar->Page(i)->kind);
    return kinds;
  }
  template <class T>
  T* PageOf(int kind) const {
    return dynamic_cast<T*>(bar->Page(bar->FindPage(kind)));
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  static std::vector<std::string> Rows(const QTreeWidget* list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      rows.push_back(list->topLevelItem(i)->text(0).toStdString());
    return rows;
  }
  static QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& prefix) {
    for (int i = 0; i < parent->childCount(); ++i)
      if (parent->child(i)->text(0).startsWith(prefix)) return parent->child(i);
    return nullptr;
  }

  QMainWindow frame;
  CPanelBar* bar = nullptr;
  ComponentLibrary* library = nullptr;
  ComponentGroup *passive = nullptr, *active = nullptr;
  ComponentDef *r10 = nullptr, *r2 = nullptr, *npn = nullptr;
  std::vector<CMDLFileDoc*> docs;
};

TEST_F(SidePanelBar, TabsInTableOrderAndTheModelTabWhileAModelDocumentIsOpen) {
  EXPECT_EQ(bar->objectName(), "18349");
  EXPECT_EQ(TabKinds(), (std::vector<int>{kPanelBrowse, kPanelSearch, kPanelFavorites}));
  EXPECT_EQ(GetCurrentPanelKind(), kPanelBrowse);
  // A bar wide enough shows the captions whole.
  FitPanelTabLabels(1000);
  EXPECT_EQ(bar->Tabs()->tabText(2), "Favorites");
  OpenModelDocument("/m/a.mdl", {"Q1"});
  ShowModelPanel();
  EXPECT_EQ(TabKinds(), (std::vector<int>{kPanelBrowse, kPanelSearch, kPanelFavorites, kPanelModel}));
  EXPECT_EQ(GetCurrentPanelKind(), kPanelModel);
  DocListRemove(&GetOpenDocumentList(), docs.back());
  ShowPanelTabs(1);
  EXPECT_EQ(TabKinds(), (std::vector<int>{kPanelBrowse, kPanelSearch, kPanelFavorites}));
  EXPECT_GE(GetCurrentPanelKind(), 0);

  // PANEL hides the bar; with every tab flag off it shows Browse again.
  ASSERT_TRUE(RunPanelCommand(kCmdPanel));
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(PanelCommandChecked(kCmdPanel));
  GetPanelSettings().tabFlags = {0, 0, 0, 0};
  ShowPanelTabs(0);
  ASSERT_TRUE(RunPanelCommand(kCmdPanel));
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(TabKinds(), (std::vector<int>{kPanelBrowse}));
}

TEST_F(SidePanelBar, RefreshByMaskRebuildsOnlyTheShownPanel) {
  RefreshDirtyPanels();
  for (int i = 0; i < bar->PageCount(); ++i) EXPECT_EQ(bar->Page(i)->dirty, 0);
  RefreshPanels(kPanelBrowse | kPanelSearch | kPanelFavorites);
  EXPECT_EQ(PageOf<CPanel>(kPanelBrowse)->dirty, 0);  // shown: rebuilt at once
  EXPECT_EQ(PageOf<CPanel>(kPanelSearch)->dirty, 1);
  EXPECT_EQ(PageOf<CPanel>(kPanelFavorites)->dirty, 1);
  // The favourites are rebuilt when their tab is chosen: the most used first.
  bar->Tabs()->setCurrentIndex(bar->FindPage(kPanelFavorites));
  auto* favourites = PageOf<CFavoritesPanel>(kPanelFavorites);
  EXPECT_EQ(favourites->dirty, 0);
  EXPECT_EQ(Rows(favourites->List()), (std::vector<std::string>{"R2", "R10", "NPN1"}));
  favourites->ClearCommand();
  EXPECT_TRUE(Rows(favourites->List()).empty());
  EXPECT_EQ(r2->used, 0);
}

// An interactive run puts the palettes away and the panel with them; only
// the end of the same reason brings the panel back, rebuilt when a refresh
// came meanwhile. A panel the user had hidden stays hidden.
TEST_F(SidePanelBar, ARunHidesThePanelAndItsEndBringsItBack) {
  ASSERT_TRUE(bar->isVisible());
  HidePaletteBars(kHideForRun);
  EXPECT_FALSE(bar->isVisible());
  RefreshPanels(kPanelBrowse);
  RestorePaletteBars(kHideForDemo);
  EXPECT_FALSE(bar->isVisible());
  RestorePaletteBars(kHideForRun);
  Settle();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(PageOf<CPanel>(kPanelBrowse)->dirty, 0);

  bar->hide();
  HidePaletteBars(kHideForRun);
  RestorePaletteBars(kHideForRun);
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(SidePanelBar, TheBrowserChoosesThePartAndFollowsItFromElsewhere) {
  auto* browse = PageOf<CBrowsePanel>(kPanelBrowse);
  CPanelTreeView* tree = browse->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0), "parts (4)");
  QTreeWidgetItem* passiveItem = Child(root, "Passive");
  QTreeWidgetItem* activeItem = Child(root, "Active");
  ASSERT_TRUE(passiveItem && activeItem);
  EXPECT_EQ(passiveItem->text(0), "Passive (3)");
  EXPECT_EQ(passiveItem->toolTip(0), "Group=Passive");

  // Opening a group lists its parts; with Single Expand the other closes.
  passiveItem->setExpanded(true);
  EXPECT_TRUE(passive->expanded);
  ASSERT_NE(Child(passiveItem, "R10"), nullptr);
  tree->setCurrentItem(activeItem);
  activeItem->setExpanded(true);
  EXPECT_FALSE(passiveItem->isExpanded());
  EXPECT_TRUE(activeItem->isExpanded());

  // The user's choice is the part to place.
  tree->setCurrentItem(Child(activeItem, "NPN1"));
  EXPECT_EQ(CurrentPlacementComp(), npn);
  EXPECT_EQ(browse->Preview()->GetShownComponent(), npn);
  // Another part chosen elsewhere: the tree follows, opening its group.
  SetPanelsObject(r2);
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_TRUE(tree->currentItem()->text(0).startsWith("R2 "));  // "[Needs Work]": no shape
  EXPECT_TRUE(passiveItem->isExpanded());
  EXPECT_EQ(browse->Preview()->GetShownComponent(), r2);

  // The tree keeps open what was open over a rebuild; while the
  // find-in-files dialog is open its items show no text.
  RefreshPanels(kPanelBrowse);
  root = tree->topLevelItem(0);
  EXPECT_TRUE(Child(root, "Passive")->isExpanded());
  SetFindInFilesOpen(true);
  EXPECT_EQ(root->text(0), "");
  SetFindInFilesOpen(false);
  EXPECT_EQ(root->text(0), "parts (4)");
}

// The part to place chosen at start-up, before the bar exists: the new
// browser opens its group, selects it and previews it.
TEST_F(SidePanelBar, ABarMadeAfterThePartToPlaceWasChosenShowsIt) {
  DestroyPanelBar();
  CurrentPlacementComp() = npn;
  bar = CreatePanelBar(frame);
  ASSERT_NE(bar, nullptr);
  Settle();
  auto* browse = PageOf<CBrowsePanel>(kPanelBrowse);
  QTreeWidgetItem* current = browse->Tree()->currentItem();
  ASSERT_NE(current, nullptr);
  EXPECT_TRUE(current->text(0).startsWith("NPN1"));
  EXPECT_TRUE(current->parent()->isExpanded());
  EXPECT_EQ(browse->Preview()->GetShownComponent(), npn);
}

// With no circuit on top the program's default shape groups pick the
// preview's alias ("Main" first keeps the own shape); the pins are drawn
// as markers, fitted with the shape.
TEST_F(SidePanelBar, ThePreviewDrawsTheGroupsAliasWithItsPinMarkers) {
  ComponentShape own("OWN", Rect{0, 0, 16, 16}), euro("EURO", Rect{0, 0, 32, 16});
  r10->shape = &own;
  r10->aliases.push_back(ShapeAlias{"Euro", &euro, "EURO", 0});
  r10->pins.resize(2);
  r10->pins[0].x = -1;  // grid units: -8 and 40 drawing units, outside the shape
  r10->pins[1].x = 5;
  r10->pins[0].y = r10->pins[1].y = 1;
  std::vector<std::string>& groups = CircuitServices::Environment().defaultShapeGroups;
  const std::vector<std::string> saved = groups;
  EXPECT_EQ(PreviewShape(r10), &own);
  groups = {"Euro", "Main"};
  EXPECT_EQ(PreviewShape(r10), &euro);
  groups = {"Main", "Euro"};
  EXPECT_EQ(PreviewShape(r10), &own);
  groups = {"Euro", "Main"};

  // Shape and pins span -8..40 by 0..16: drawn at scale 1 (never
  // enlarged), centred in 120 x 60, so the pins fall at (36, 30) and (84, 30)
  // on the schematic's background.
  QImage image(120, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    CCirThread page;
    ComponentItem* item = nullptr;
    PaintComponentPreview(painter, page, &item, r10, PreviewShape(r10), image.rect(), false);
  }
  groups = saved;
  const QColor marker(0x80, 0, 0);
  EXPECT_EQ(image.pixelColor(36, 30), marker);
  EXPECT_EQ(image.pixelColor(84, 30), marker);
  EXPECT_EQ(image.pixelColor(10, 20), ToQColor(ProgramColor(kPreviewBackgroundEntry)));
  r10->aliases.clear();
  r10->shape = nullptr;
}

TEST_F(SidePanelBar, TheSearchListsWhatMatchesWhileTheUserTypes) {
  bar->Tabs()->setCurrentIndex(bar->FindPage(kPanelSearch));
  auto* search = PageOf<CSearchPanel>(kPanelSearch);
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->SearchText()->objectName(), "116");
  search->SearchText()->setText("r");  // as typed
  // Sorted by name with digit runs by value.
  EXPECT_EQ(Rows(search->List()), (std::vector<std::string>{"R2", "R10"}));
  search->SearchText()->setText("?1*");       // as typed
  EXPECT_TRUE(Rows(search->List()).empty());  // without the beginning rule "?" is a character
  search->Beginning()->click();
  EXPECT_EQ(Rows(search->List()), (std::vector<std::string>{"R10"}));
  search->ClearCommand();
  EXPECT_TRUE(search->SearchText()->text().isEmpty());
  EXPECT_TRUE(Rows(search->List()).empty());
  // A result chosen is the part to place.
  search->SearchText()->setText("NPN");  // as typed
  search->List()->setCurrentItem(search->List()->topLevelItem(0));
  EXPECT_EQ(CurrentPlacementComp(), npn);
}

TEST_F(SidePanelBar, TheModelTreeKeepsItsOpenDocumentsOverARefresh) {
  CMDLFileDoc* first = OpenModelDocument("/m/a.mdl", {"Q1", ""});
  OpenModelDocument("/m/b.mdl", {"D1"});
  ShowModelPanel();
  auto* model = PageOf<CMDLPanel>(kPanelModel);
  ASSERT_NE(model, nullptr);
  CPanelTreeView* tree = model->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "/m/a.mdl");
  EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), kNoPartName);
  EXPECT_EQ(tree->topLevelItem(0)->child(1)->toolTip(0).left(8), "No name:");
  tree->topLevelItem(0)->setExpanded(true);
  EXPECT_TRUE(first->panelExpanded);
  RefreshPanels(kPanelModel);
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
  EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
  DocListRemove(&GetOpenDocumentList(), docs.back());
  RefreshPanels(kPanelModel);
  EXPECT_EQ(tree->topLevelItemCount(), 1);
}

}  // namespace
}  // namespace orvx
