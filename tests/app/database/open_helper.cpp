// Helper of the read-only folder test: opens the app's database in the folder
// given and prints "opened" or the failure's text. The test runs it as a user
// whom the folder's permissions bind.
#include <QCoreApplication>

#include <cstdio>

#include "app/database/app_schema.h"
#include "app/database/database.h"
#include "core/errors.h"
#include "core/wait.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  try {
    quillet::waitFor(quillet::Database::open(QString::fromLocal8Bit(argv[1]),
                                             QStringLiteral("default"), quillet::appSchema()));
    std::printf("opened\n");
  } catch (const quillet::AppError& error) {
    std::printf("%s\n", qPrintable(error.message()));
  }
  return 0;
}
