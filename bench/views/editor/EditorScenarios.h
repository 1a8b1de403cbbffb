#pragma once

#include "Harness.h"

// The entry editor sheet, measured offscreen on a library of two entries: a small one and one near the
// 1 MB limit (a 60 KB note, 900 KB of details).
namespace EditorScenarios {

void run(Harness::Table& table);

}
