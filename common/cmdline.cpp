/*
 * Splits one command-line text into arguments and quotes arguments back by the same
 * backslash-and-quote rules, so quoted output splits back unchanged.
 */
#include "cmdline.h"

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    std::string current;
    bool inArg = false;
    bool inQuotes = false;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        const char c = line[i];
        // The whole run of backslashes is counted first because what follows decides its meaning:
        // three backslashes then a quote give one backslash and a literal quote, while four give
        // two backslashes and leave the quote to toggle quoting.
        if (c == '\\') {
            std::size_t slashes = 0;
            while (i < n && line[i] == '\\') {
                ++slashes;
                ++i;
            }
            if (i < n && line[i] == '"') {
                current.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    current += '"';
                    ++i;
                }
                // An even count leaves the quote to the loop as a delimiter.
            } else {
                current.append(slashes, '\\');
            }
            inArg = true;
            continue;
        }
        // Quotes never reach the text; they only toggle quoting, and setting inArg lets a bare
        // pair of quotes yield an empty argument.
        if (c == '"') {
            inQuotes = !inQuotes;
            inArg = true;
            ++i;
            continue;
        }
        if ((c == ' ' || c == '\t') && !inQuotes) {
            if (inArg) {
                args.push_back(current);
                current.clear();
                inArg = false;
            }
            ++i;
            continue;
        }
        current += c;
        inArg = true;
        ++i;
    }
    if (inArg)
        args.push_back(current);
    return args;
}

std::string QuoteArgumentAlways(const std::string& arg) {
    std::string out = "\"";
    std::size_t slashes = 0;
    for (char c : arg) {
        // Backslashes are held back until the next character decides whether they are doubled;
        // e.g. one backslash before a quote is written as three backslashes and the quote.
        if (c == '\\') {
            ++slashes;
            continue;
        }
        if (c == '"') {
            out.append(slashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(slashes, '\\');
            out += c;
        }
        slashes = 0;
    }
    // Backslashes before the closing quote are doubled so it stays a delimiter.
    out.append(slashes * 2, '\\');
    out += '"';
    return out;
}

std::string QuoteArgument(const std::string& arg) {
    // An empty argument must be quoted, or splitting would drop it.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
        return arg;
    return QuoteArgumentAlways(arg);
}
