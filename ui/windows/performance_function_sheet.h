// The performance-function chooser: a function of the table that means
// something in the analysis, the curve it measures, its condition and its
// numeric parameters, composed into the call text ("Y_Level(V(OUT),1,1,1k)").
#pragma once

#include <string>
#include <vector>

#include "platform/gui/dialog2.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace orvx {

inline constexpr int kPerformanceSheet = 5500;
inline constexpr int kPerfFunctionList = 5501, kPerfCurveList = 5502, kPerfConditionEdit = 5503,
                     kPerfParameterEdit = 5504;  // + parameter 0..2

class CPerformanceFunctionSheet : public CDialog2 {
 public:
  CPerformanceFunctionSheet(QWidget* parent, int analysisKind, std::vector<std::string> curves);
  // After OK: the composed call.
  const std::string& Text() const { return text_; }
  QListWidget* Functions() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void ShowParameters();

  int analysisKind_;
  std::vector<std::string> curves_;
  std::string text_;
  QLabel* labels_[3] = {};
};

// Runs the chooser; the call text, empty when cancelled.
std::string RunPerformanceFunctionSheet(QWidget* parent, int analysisKind,
                                        const std::vector<std::string>& curves);

}  // namespace orvx
