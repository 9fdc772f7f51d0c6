// The layout of the app's database file: the tables Clip and Folder.
#pragma once

#include "app/database/schema.h"

namespace quillet {

const Schema& appSchema();

}  // namespace quillet
