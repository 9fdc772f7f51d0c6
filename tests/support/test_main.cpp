// Shared main of the test programs: a QApplication (offscreen unless the test
// environment asks for a real display) and GoogleTest.
#include <QApplication>

#include <gtest/gtest.h>

#include "core/task.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  const int status = RUN_ALL_TESTS();
  // As the app does when it quits: work that still waits (a reply that a test
  // never sends, a timer the test did not wait for) ends with the program.
  quillet::destroyDetachedTasks();
  return status;
}
