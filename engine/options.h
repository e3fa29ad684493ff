// Renders engine options that only the Windows engine build knows, or that
// this engine build mishandles, into options this build runs correctly.
#pragma once

#include <string>
#include <vector>

// args are the engine's arguments without the program name; inputIsAvi
// says whether the input file is an AVI file (by its content).
std::vector<std::string> RenderEncoderOptions(const std::vector<std::string>& args,
                                              bool inputIsAvi);
std::vector<std::string> RenderPlayerOptions(const std::vector<std::string>& args);
