#!/bin/sh
# A machine whose font settings send every sans face to a serif one (as a
# newly installed font family with its aliases does) draws the desktop's
# golden images unchanged: the tests see only the project's fonts.
#   $1 ov11_desktop_tests   $2 a folder holding a serif font
set -e
tests=$1
fonts=$2
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
mkdir -p "$d/config/fontconfig"
{
  echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd"><fontconfig>'
  echo "<dir>$fonts</dir>"
  for face in 'Liberation Sans' Arial 'DejaVu Sans' 'MS Shell Dlg' sans-serif; do
    echo "<match target=\"pattern\"><test name=\"family\"><string>$face</string></test>"
    echo '<edit name="family" mode="prepend" binding="strong"><string>DejaVu Serif</string></edit></match>'
  done
  echo '</fontconfig>'
} > "$d/config/fontconfig/fonts.conf"
# Compared, never written: an update of the images is no part of this check.
env -u ORVX_UPDATE_GOLDEN HOME=$d XDG_CONFIG_HOME=$d/config XDG_CACHE_HOME=$d/cache QT_QPA_PLATFORM=offscreen \
  "$tests" --gtest_filter='DesktopRunTest.ADeckRunsFromItsWindowIntoThePlotWindowAsTheBatchRunsIt:DesktopRunTest.ASchematicsTransientRunsFromItsLimitsAsTheBatchRunsIt'
