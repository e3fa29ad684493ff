// The completion report and its blanking rules.
#include "app/monitor/mail.h"
#include "app/monitor/report.h"

#include <gtest/gtest.h>

namespace {
// Separator the report puts around each log section; the expected list below shows it twice before
// each of the two logs.
const std::string kSep(55, '~');
}

// The report is built first, then BlankNoise edits it in place. Only the mencoder line of the
// script appears, prefixed with ">  " and cut before its " >> " redirection. Each log loses its
// last lines: three of log1, four of log2.
TEST(CompletionReport, AssemblyOrderAndBlanking) {
    ReportSources s;
    s.mainCaption = "Movarin 2";
    s.device = "PDA";
    s.lastScript = "./Stagor 100 1 \"Encoding streams\"\r\n"
                   "./mencoder \"/v/a.avi\" -o \"/v/b.avi\" >> 1.txt 2>> 2.TXT\r\n"
                   "echo RIEN >> 1.txt 2>> 2.txt\r\n";
    s.log1 = "Opening codecs.conf\nRIEN\nframe line\nx\ny\nz\n";
    // The second line is blanked as a whole, while "Rien here" keeps only " here", so this noise
    // is removed from inside a line.
    s.log2 = "a\n: No such file or directory\nRien here\nb\nc\nd\ne\n";
    // Adds the closing "stopped before the end" sentence as the report's last line.
    s.stopped = true;
    std::vector<std::string> r = AssembleReport(s);
    BlankNoise(r);
    const std::vector<std::string> expected = {
        "Movarin 2",
        "",
        "    Template selected : PDA",
        "",
        ">  ./mencoder \"/v/a.avi\" -o \"/v/b.avi\"",
        "",
        kSep,
        kSep,
        "",
        "",
        "",
        "frame line", // codecs.conf blanked, RIEN removed; last 3 dropped
        "",
        kSep,
        kSep,
        "",
        "a",
        "",
        " here", // the exact noise line blanked; last 4 dropped
        "The encoding process was stopped before the end..."};
    EXPECT_EQ(r, expected);
}

// log2 has only two lines, fewer than the four the second log loses, so it adds nothing. Without a
// stop no closing sentence is added, giving twelve lines that end with an empty one.
TEST(CompletionReport, ShortOrMissingLogsContributeNothing) {
    ReportSources s;
    s.mainCaption = "M";
    s.device = "PC";
    s.log2 = "one\ntwo\n";
    const std::vector<std::string> r = AssembleReport(s);
    EXPECT_EQ(r.size(), 12u);
    EXPECT_EQ(r.back(), "");
}

// Only tasks marked done are counted in the first sentence. Each failed task adds a line with the
// file's base name and its reason in brackets. A stop replaces all of this with the count of done
// tasks out of the total passed.
TEST(CompletionReport, CompletionLineNamesFailedTasksAndAStop) {
    const CompletionTexts texts;
    EXPECT_EQ(CompletionLine({{"/v/a.avi", true}, {"/v/b.avi", true}, {"/v/c.avi", true}}, texts),
              "3 task(s) processed.");
    EXPECT_EQ(CompletionLine({{"/v/a.avi", true, ""},
                              {"/v/b.avi", false, "no output was written"},
                              {"/v/c.avi", false, "the output has no audio"}},
                             texts),
              "1 task(s) processed.\nTask failed: b.avi (no output was written)\n"
              "Task failed: c.avi (the output has no audio)");
    // Stopped during the third of four tasks: two were done.
    EXPECT_EQ(CompletionLine({{"/v/a.avi", true}, {"/v/b.avi", true}}, texts, true, 4),
              "The run was stopped after 2 of 4 task(s).");
}

// Codes without a known text come back as "Unknown Error Code: " followed by the number.
TEST(ProblemReportMail, FailuresAndHandOver) {
    EXPECT_EQ(getMAPIError(1), "User cancelled request");
    EXPECT_EQ(getMAPIError(26), "Not supported");
    EXPECT_EQ(getMAPIError(7), "Unknown Error Code: 7");
    // Returns the exception's text, or an empty string when the call throws nothing.
    auto reason = [](auto call) {
        try {
            call();
        } catch (const tMailFileException& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // Every failure is a tMailFileException whose text starts with the same sentence and then
    // gives the reason.
    EXPECT_EQ(reason([] { sendMail("a", "", "", "", "s", "t", ""); }),
              "Unable to send email message.\n\nReason: Target email address not specified.");
    EXPECT_EQ(reason([] { sendMail("a", "x@y.invalid", "", "", "s", "", ""); }),
              "Unable to send email message.\n\nReason: Tried to send an empty message (no "
              "content or attachment).");
    // /bin/false exits with status 1, which is reported as MAPI code 1's text.
    SetMailProgram("/bin/false");
    EXPECT_EQ(reason([] { sendMail("a", "x@y.invalid", "", "", "s", "t", "/tmp/Log.txt"); }),
              "Unable to send email message.\n\nReason: MAPI triggered an error (User cancelled "
              "request).");
    // A program that cannot be started still throws, with some reason.
    SetMailProgram("/nonexistent/xdg-email");
    EXPECT_FALSE(reason([] { sendMail("a", "x@y.invalid", "", "", "s", "t", ""); }).empty());
    SetMailProgram("/bin/true");
    EXPECT_EQ(sendMail("a", "x@y.invalid", "", "", "s", "t", "/tmp/Log.txt"), 0);
    // Restores the default program so later tests see the usual setting.
    SetMailProgram("xdg-email");
}
