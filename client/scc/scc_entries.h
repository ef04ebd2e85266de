#pragma once
// Fills the tables through which the shell reaches source control: the
// controller of a provider kind and the configuration sheet.

void NBRegisterSourceControlEntries();
