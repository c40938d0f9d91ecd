// The day's pictures: one folder per test in the build tree, and the main
// window (or a dialog) as it shows now, written as a step's picture.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/tests/user_path/user_path.h"

namespace orvx::testing {

inline std::string DayPictures() {
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string folder = std::string(ORVX_DAY_PICTURES) + "/" + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::cout << "The day's pictures: " << folder << std::endl;
  return folder;
}

inline void DayPicture(UserPath& user, const std::string& folder, const std::string& step, QWidget* window = nullptr) {
  user.Pump(100);
  QWidget* shown = window ? window : user.MainWindow();
  const QImage image = shown->grab().toImage();
  EXPECT_FALSE(image.isNull()) << step;
  EXPECT_TRUE(image.save(QString::fromStdString(folder + "/" + step + ".png"))) << step;
}

}  // namespace orvx::testing
