/*
 * Tests for splitting a command line into arguments and for quoting arguments. The splitting rules
 * are checked case by case, then a set of awkward arguments is quoted, joined with spaces and
 * split back again.
 */
#include "common/cmdline.h"

#include <gtest/gtest.h>

using Args = std::vector<std::string>;

TEST(CommandLine, SplitsByTheWindowsRules) {
    EXPECT_EQ(SplitCommandLine("a b  c"), (Args{"a", "b", "c"}));
    EXPECT_EQ(SplitCommandLine("\"a b\" c"), (Args{"a b", "c"}));
    EXPECT_EQ(SplitCommandLine("a\\b"), (Args{"a\\b"}));
    // Two backslashes before a quote give one backslash, and the quote then opens a quoted run:
    // the input a\\"b c" becomes the single argument a\b c.
    EXPECT_EQ(SplitCommandLine("a\\\\\"b c\""), (Args{"a\\b c"}));
    // An odd number of backslashes before a quote escapes it, so a\"b becomes a"b.
    EXPECT_EQ(SplitCommandLine("a\\\"b"), (Args{"a\"b"}));
    EXPECT_EQ(SplitCommandLine("\"\" x"), (Args{"", "x"}));
    // Quotes in the middle of a word join with the text around them.
    EXPECT_EQ(SplitCommandLine("x\"y z\"w"), (Args{"xy zw"}));
}

TEST(CommandLine, QuotedArgumentsComeBackUnchanged) {
    const Args hostile = {"plain", "with space", "quote\"inside", "trail\\", "tr ail\\",
                          "$(rm -rf x)", "`id`", "a;b&c|d", "100%", "new\nline", "",
                          "\\\\server\\\"x\\"};
    std::string line;
    for (const std::string& a : hostile)
        line += QuoteArgument(a) + " ";
    // Round trip: each argument must come back exactly, including the empty one and those ending
    // in a backslash.
    EXPECT_EQ(SplitCommandLine(line), hostile);
    EXPECT_EQ(QuoteArgument("plain"), "plain");
    EXPECT_EQ(QuoteArgumentAlways("a b"), "\"a b\"");
}
