#pragma once
// Which screens can follow which, as the scene factories lead from one to the next: the picture
// cache decodes ahead for them before it has seen the game go there.
void name_the_screens_that_follow();
