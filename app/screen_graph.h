#pragma once
// Which screens can follow which, as the scene factories lead from one to the next, and the
// pictures each screen names: the picture cache holds what the screens draw and decodes ahead for
// the screens that can follow before it has seen the game go there.
void name_the_screens_that_follow();
