#include "app/l10n/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/qt_printers.h"

namespace quillet {
namespace {

TEST(QtTranslationsTest, FileNamesFollowQtsChineseNaming) {
  EXPECT_EQ(qtTranslationsFileName({"de", {}, {}}), "qtbase_de.qm");
  EXPECT_EQ(qtTranslationsFileName({"zh", {}, {}}), "qtbase_zh_CN.qm");
  EXPECT_EQ(qtTranslationsFileName({"zh", "Hant", {}}), "qtbase_zh_TW.qm");
}

// Qt's label of the copy entry of a line edit's context menu.
QString copyLabel() {
  return QCoreApplication::translate("QLineEdit", "&Copy");
}

TEST(QtTranslationsTest, EachInstallReplacesTheLanguageBefore) {
  ASSERT_TRUE(installQtTranslations({"de", {}, {}}));
  EXPECT_EQ(copyLabel(), "&Kopieren");
  ASSERT_TRUE(installQtTranslations({"zh", "Hant", {}}));
  EXPECT_EQ(copyLabel(), "複製(&C)");
  ASSERT_TRUE(installQtTranslations({"zh", {}, {}}));
  EXPECT_EQ(copyLabel(), "复制(&C)");
  // A language without Qt translations leaves Qt's English, not Chinese.
  EXPECT_FALSE(installQtTranslations({"xx", {}, {}}));
  EXPECT_EQ(copyLabel(), "&Copy");
  ASSERT_TRUE(installQtTranslations({"en", {}, {}}));
  EXPECT_EQ(copyLabel(), "&Copy");
}

}  // namespace
}  // namespace quillet
