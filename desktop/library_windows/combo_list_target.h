// A combo box as the library's list fillers see it: texts as its items,
// values as their item data; the texts decoded as UTF-8, or as Latin-1 for
// a window that reads its library texts so.
#pragma once

#include <QComboBox>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <string>

#include "schematic/library/component_lists.h"

namespace orvx {

class ComboListTarget : public IListTarget {
 public:
  explicit ComboListTarget(QComboBox* combo, bool latin1 = false) : combo_(combo), latin1_(latin1) {}
  void Clear() override { combo_->clear(); }
  int Add(const std::string& text) override {
    combo_->addItem(Text(text));
    return combo_->count() - 1;
  }
  int Add(const std::string& text, std::uint64_t value) override {
    combo_->addItem(Text(text), QVariant::fromValue(static_cast<qulonglong>(value)));
    return combo_->count() - 1;
  }
  int FindExact(const std::string& text) const override {
    return combo_->findText(Text(text), Qt::MatchFixedString);
  }

 private:
  QString Text(const std::string& text) const {
    return latin1_ ? QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))
                   : QString::fromStdString(text);
  }
  QComboBox* combo_;
  bool latin1_;
};

}  // namespace orvx
