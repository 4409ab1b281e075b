// Planted for the include_rules check's own test: a screen that reaches into a front end.
// Never compiled.
#include "app/screen.h"
#include "platform/launch.h"
