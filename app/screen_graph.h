#pragma once
// Which screens can follow which, as the scene factories lead from one to the next, and the
// pictures each screen names: the picture cache holds what the screens draw and decodes ahead for
// the screens that can follow before it has seen the game go there.
#include <string>
#include <vector>

void name_the_screens_that_follow();
// The screens in the order a child can first reach them from the loading screen (those no screen
// leads to, last): the order a front end that streams its art fetches it in.
std::vector<std::string> screens_in_reach_order();
// The pictures the first screen a launch runs (the loading screen) opens with: what a front end
// can have decoded while it makes its window's renderer, before the game builds that screen.
std::vector<std::string> first_screen_pictures();
