// Planted for the include_rules check's own test: an engine file that reaches into the game.
// Never compiled.
#include "engine/node.h"
#include "app/globals.h"
