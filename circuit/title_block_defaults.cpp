/*
 * Keeps a single title-block record for the whole program, fills it with the built-in starting
 * values, and copies settings between drawing items. The reset writes into the shared record in
 * place, so references obtained earlier stay valid and see the new values. The copy takes any two
 * items and does not touch the record by itself.
 */
#include "circuit/title_block_defaults.h"

#include <cstring>

#include "circuit/attributes.h"
#include "core/errors/result_codes.h"
#include "core/profile/palette.h"
#include "core/str/str.h"

namespace orvx {

TitleBlockDefaults& TitleBlockDefaultsRecord() {
  // Built once, on the first call; it holds no title-block fields until ResetTitleBlockDefaults
  // has added them.
  static TitleBlockDefaults record = [] {
    TitleBlockDefaults r;
    InitStandAloneItem(&r.item, kItemGraphicObject);
    r.item.objectType = kObjectTitleBlock;
    return r;
  }();
  return record;
}

void ResetTitleBlockDefaults() {
  TitleBlockDefaults& r = TitleBlockDefaultsRecord();
  GraphicObjectItem& item = r.item;
  static const char* const kValues[][2] = {
      {"NAME", "Default"},      {"#TITLE", "$Name"},
      {"#DESCRIPTION", ""},     {"#DESIGNED", "$User"},
      {"#COMPANY", "$Company"}, {"#CHECKED", ""},
      {"#APPROVED", ""},        {"#DOC_N", ""},
      {"#DATE", "$DateSaved"},  {"#MAXSHEET", "$MaxSheet"},
      {"#SHEET", "$Sheet"},     {"#MAXPAGE", "$MaxPage"},
      {"#PAGE", "$Page"},       {"#SECTION", "$SectionName"},
      {"#Field1", "$name"},     {"#Field2", "$user $company"},
      {"#Field4", "$date"},     {"#Field5", "Page $page of $maxpage"},
  };
  for (const auto& [name, value] : kValues) SetAttribute(&item, LookupAttributeIndex(name), value);
  item.placement = kTitleBottomRight;
  item.keepAspectRatio = 1;
  item.oneTitle = 0;
  item.style.borderColour = ColorDefault;
  item.style.fillColour = ColorNone;
  r.borderMode = 0;
  r.titleBlockShown = 0;
}

int CopyTitleBlockSettings(GraphicObjectItem* item, const GraphicObjectItem& source) {
  // Attributes go first because only this step can fail: on an error the item still has its own
  // placement, flags and colours.
  if (int rc = CopyAttributes(item, &source)) return rc;
  item->oneTitle = source.oneTitle;
  item->placement = source.placement;
  item->keepAspectRatio = source.keepAspectRatio;
  item->style.borderColour = source.style.borderColour;
  item->style.fillColour = source.style.fillColour;
  return 0;
}

}  // namespace orvx
