// Command lines given as one text follow the Windows rules: blanks separate,
// double quotes group, a backslash is literal except before a double quote
// (2n backslashes and a quote give n backslashes and a delimiter; 2n+1 give
// n backslashes and a literal quote). Writers quote by the same rules.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> SplitCommandLine(const std::string& line);

// One argument written so that SplitCommandLine gives it back unchanged.
// Texts without blanks, tabs or quotes, and not empty, stay as they are.
std::string QuoteArgument(const std::string& arg);

// Always in double quotes (for script lines that the design writes quoted).
std::string QuoteArgumentAlways(const std::string& arg);
