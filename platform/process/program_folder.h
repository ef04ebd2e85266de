#pragma once
// The folder of the running program file, ending in "/"; "./" when it
// cannot be read.

#include <string>

std::string GetProgramFolder();
