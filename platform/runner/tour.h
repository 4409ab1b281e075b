#pragma once
// The headless tour: every screen and activity played as a child would, a picture of each screen
// and the captured picture written into one folder.
#include <string>

#include "platform/runner/runner.h"

// Returns the program's exit status.
int run_tour(const std::string& dir, const RunnerHooks& hooks);
