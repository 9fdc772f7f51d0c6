// Schema: how the tables of a database file are laid out, version by version.
//
// The version of a file is SQLite's user_version. Opening a file runs the
// steps that bring it from its version to the newest one, all in one
// transaction, so that a file is never left half migrated.
#pragma once

#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace quillet {

struct Schema {
  // steps[i] is the SQL that brings a file of version i to version i + 1;
  // the newest version is steps.size().
  std::vector<const char*> steps;
  // The tables a file of the newest version has; opening checks for them.
  QStringList tables;
  // SQLite's application_id of our files, set when a file is made (and on
  // the first opening of a file made before files were marked), so that a
  // file of another program is told apart without guessing. 0: unmarked.
  qint32 applicationId = 0;
};

}  // namespace quillet
