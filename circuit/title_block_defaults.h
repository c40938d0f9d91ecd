// The program-wide title-block defaults: the border mode and title-block
// display new circuit documents take, and the title block a newly drawn one
// starts from (its shape name, its fields and how it sits on the page).
#pragma once

#include <string>

#include "circuit/drawing_item.h"

namespace orvx {

// Title-block placements (4: the user places it).
inline constexpr int kTitleTopLeft = 0, kTitleTopRight = 1, kTitleBottomLeft = 2, kTitleBottomRight = 3,
                     kTitleFloating = 4;

struct TitleBlockDefaults {
  int borderMode = 0;  // 0 none, 1 every sheet ("Mult"), 2 one ("One")
  int titleBlockShown = 0;
  GraphicObjectItem item{};  // stand-alone, never in a list
};
TitleBlockDefaults& TitleBlockDefaultsRecord();

// Shape "Default" with the standard fields and four custom ones ("#Field1"
// = "$name", "#Field2" = "$user $company", "#Field4" = "$date", "#Field5" =
// "Page $page of $maxpage"); bottom right, keep aspect ratio, default
// colour, no fill; border mode and title-block display off. Attributes the
// item has keep their node and take the new value.
void ResetTitleBlockDefaults();

// The item's attributes replaced by copies of the source's, and the source's
// one-title flag, placement, keep-aspect-ratio flag and colours. 0 or 15002.
int CopyTitleBlockSettings(GraphicObjectItem* item, const GraphicObjectItem& source);

// The thirteen standard fields (attribute indexes 114 to 126): their names
// and the labels the property dialog shows.
struct TitleBlockField {
  int index;
  const char* name;
  const char* label;
};
inline constexpr TitleBlockField kStandardTitleBlockFields[] = {
    {114, "#TITLE", "Title"},          {115, "#DESCRIPTION", "Description"},
    {116, "#DESIGNED", "Designed By"}, {117, "#COMPANY", "Company By"},
    {118, "#CHECKED", "Checked By"},   {119, "#APPROVED", "Approved By"},
    {120, "#DOC_N", "Document No."},   {121, "#DATE", "Date"},
    {122, "#MAXSHEET", "Max Sheet"},   {123, "#SHEET", "Sheet"},
    {124, "#MAXPAGE", "Max Page"},     {125, "#PAGE", "Page"},
    {126, "#SECTION", "Section"},
};

}  // namespace orvx
