#pragma once
// Fills the tables through which the shell reaches source control: the
// controller of a provider kind, the configuration sheet and the issue
// window's Source Code page; the provider counts as reachable from here on.

void NBRegisterSourceControlEntries();
