#pragma once
// The desktop programs' folders, each ending in "/": the program's own (of
// the running executable), and a temporary folder private to the process
// (0700, made at the first call and removed with what it holds when the
// process ends) for received files and the spelling engine's files.

#include <string>

std::string NBGetModuleFolder();
// Empty when no such folder can be made.
std::string NBGetPrivateTempFolder();
