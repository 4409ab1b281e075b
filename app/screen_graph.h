#pragma once
// Which screens can follow which, as the scene factories lead from one to the next: the picture
// cache decodes ahead for them before it has seen the game go there.
#include <string>
#include <vector>

void name_the_screens_that_follow();
// The screens in the order a child can first reach them from the loading screen (those no screen
// leads to, last): the order a front end that streams its art fetches it in.
std::vector<std::string> screens_in_reach_order();
