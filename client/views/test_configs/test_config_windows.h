#pragma once
// The test configuration windows reach the shell here: the templates and
// the 'scfg' list and item creators.
void NBRegisterTestConfigWindows();
