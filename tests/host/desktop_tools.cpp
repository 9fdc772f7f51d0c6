#include "tests/host/desktop_tools.h"

#include <QProcess>

namespace quillet::test {

QByteArray runTool(const QString& program, const QStringList& arguments, const QByteArray& input) {
  QProcess tool;
  tool.start(program, arguments);
  if (!tool.waitForStarted(10000)) return {};
  if (!input.isEmpty()) tool.write(input);
  tool.closeWriteChannel();
  tool.waitForFinished(30000);
  return tool.readAllStandardOutput();
}

unsigned long findWindow(const QString& className, bool onlyVisible) {
  QStringList arguments{"search"};
  if (onlyVisible) arguments << "--onlyvisible";
  arguments << "--classname" << QStringLiteral("^%1$").arg(className);
  const QList<QByteArray> ids = runTool("xdotool", arguments).split('\n');
  return ids.isEmpty() ? 0 : ids.first().trimmed().toULong();
}

QRect windowGeometry(unsigned long window) {
  const QString shell = QString::fromLatin1(
      runTool("xdotool", {"getwindowgeometry", "--shell", QString::number(window)}));
  int x = 0, y = 0, width = 0, height = 0;
  for (const QString& line : shell.split('\n')) {
    const int value = line.section('=', 1).toInt();
    if (line.startsWith("X=")) x = value;
    if (line.startsWith("Y=")) y = value;
    if (line.startsWith("WIDTH=")) width = value;
    if (line.startsWith("HEIGHT=")) height = value;
  }
  return QRect(x, y, width, height);
}

bool haveTestDesktop() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") &&
         !runTool("xdotool", {"getdisplaygeometry"}).trimmed().isEmpty();
}

}  // namespace quillet::test
