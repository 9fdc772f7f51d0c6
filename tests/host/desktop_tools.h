// Small tools of the desktop tests: running a program, finding windows on the
// test desktop (Xvfb with a tray) and where they are.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

namespace quillet::test {

// Runs a program to its end and gives its standard output (empty on failure).
QByteArray runTool(const QString& program, const QStringList& arguments,
                   const QByteArray& input = {});

// The first window of that class name (visible ones only, if asked), or 0.
unsigned long findWindow(const QString& className, bool onlyVisible);
// A window's rectangle on the screen.
QRect windowGeometry(unsigned long window);
// Whether the test desktop is there (DISPLAY set and answering).
bool haveTestDesktop();

}  // namespace quillet::test
