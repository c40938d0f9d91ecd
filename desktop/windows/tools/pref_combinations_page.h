// The "Standard Values" page of the preferences (CPrefCombinationsPage):
// for resistors, inductors and capacitors the maximum error, the maximum
// elements of a branch, the maximum parts count and the standard-values
// file with its browse button, and the number format of fitted values. OK
// clamps what was typed; Cancel puts back the settings the page opened with.
#pragma once

#include <QLineEdit>
#include <map>

#include "desktop/gui/property_sheet2.h"
#include "schematic/standard_values/combination_settings.h"

namespace orvx {

inline constexpr int kCombinationsPageTemplate = 10193;
inline constexpr int kFitFormatButton = 1845;

// The control ids of one kind's row.
struct CombinationRowIds {
  int kind;
  int maxError, maxElements, file, maxParts, browse;
};
inline constexpr CombinationRowIds kCombinationRows[] = {
    {kFitKindResistor, 1833, 1834, 1836, 1846, 1835},
    {kFitKindInductor, 1841, 1842, 1843, 1848, 1844},
    {kFitKindCapacitor, 1837, 1838, 1839, 1847, 1840},
};

class CPrefCombinationsPage : public CPropertyPage2 {
 public:
  CPrefCombinationsPage();
  QLineEdit* Edit(int id) const;
  // The controls from the process-wide settings, and back.
  void ShowData();
  void TakeData();
  // The page's reset: factory settings, shown.
  void OnDefaults();
  // The browse buttons and the format button.
  bool OnCommand(int id);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void Browse(const CombinationRowIds& row);
  CombinationsPageState state_;
  std::map<int, QLineEdit*> edits_;
};

}  // namespace orvx
