// The job-script interpreter mencodersh: every construct the job scripts
// use, failing lines, and file names that a shell would act on.

#include "consoleenv.h"

#include "common/cmdline.h"
#include "common/fileio.h"
#include "common/words.h"

#include <gtest/gtest.h>

namespace {

TEST(Interpreter, EchoRedirectionsAndPercent) {
    ConsoleWorkspace ws;
    EXPECT_EQ(ws.runScript({
                  "echo RIEN >> 1.txt 2>> 2.txt",
                  "echo =========== >> 1.txt 2>> 2.txt",
                  "echo ~~~~ >> 2.txt",
                  "echo 50% and 100%>>1.txt",
                  "echo first > 3.txt",
                  "echo second > 3.txt",
                  "echo \"quoted | text > kept\" >> 1.txt",
                  "",
                  "ECHO upper >> 1.txt",
              }),
              0);
    // Every "%" of the file was doubled on writing, so each reads back once.
    EXPECT_EQ(FileText(ws.path("1.txt")), "RIEN\n===========\n50% and 100%\n"
                                          "\"quoted | text > kept\"\nupper\n");
    EXPECT_EQ(FileText(ws.path("2.txt")), "~~~~\n");
    EXPECT_EQ(FileText(ws.path("3.txt")), "second\n");
}

TEST(Interpreter, ProgramsArgumentsAndErrorOutput) {
    ConsoleWorkspace ws;
    WriteText(ws.path("in.txt"), "joined ");
    EXPECT_EQ(ws.runScript({
                  // Arguments as the common splitter reads them.
                  "printf \"[%s]\\n\" plain \"two words\" a\\\"b \"\" >> 1.txt 2>> 2.txt",
                  // No blank before the redirection, as the second-pass line has it.
                  "printf \"%s\\n\" \"glued\">> 1.txt 2>> 2.txt",
                  // "./program" from the workspace; a digit inside a word stays.
                  "./cat in.txt in.txt x2>> 1.txt 2>> 2.txt",
              }),
              1); // the joiner's status: "x2" is not there
    EXPECT_EQ(FileText(ws.path("1.txt")), "[plain]\n[two words]\n[a\"b]\n[]\nglued\n"
                                          "joined joined ");
    EXPECT_NE(FileText(ws.path("2.txt")).find("x2: No such file"), std::string::npos)
        << FileText(ws.path("2.txt"));
}

TEST(Interpreter, FailingLinesDoNotStopTheScript) {
    ConsoleWorkspace ws;
    EXPECT_EQ(ws.runScript({
                  "./nosuchprogram a b >> 1.txt 2>> 2.txt",
                  "./cat missing.vob >> 1.txt 2>> 2.txt",
                  "echo bad redirect >",
                  "echo into a missing folder > nofolder/x.txt 2>> 2.txt",
                  "|",
                  "echo after >> 1.txt",
              }),
              127); // the first failure's status: a program that cannot start
    EXPECT_EQ(FileText(ws.path("1.txt")), "after\n");
    const std::string errors = FileText(ws.path("2.txt"));
    EXPECT_NE(errors.find("./nosuchprogram: No such file or directory"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("missing.vob"), std::string::npos);
    EXPECT_NE(errors.find("nofolder/x.txt"), std::string::npos);
}

TEST(Interpreter, PipesJoinTwoPrograms) {
    ConsoleWorkspace ws;
    WriteText(ws.path("a.vob"), std::string(300000, 'a'));
    WriteText(ws.path("b.vob"), std::string(50000, 'b'));
    EXPECT_EQ(ws.runScript({
                  "./cat \"a.vob\" \"b.vob\" | ./cat - >> joined.bin 2>> 2.txt",
                  "echo piped text | tr a-z A-Z >> 1.txt",
                  "./cat a.vob 2>> 2.txt | head -c 3 >> 1.txt",
                  "echo done >> 1.txt",
              }),
              0);
    EXPECT_TRUE(FileText(ws.path("joined.bin")) ==
                std::string(300000, 'a') + std::string(50000, 'b'));
    // The reader that stops early ends the joiner with a write error.
    EXPECT_EQ(FileText(ws.path("1.txt")), "PIPED TEXT\naaadone\n");
    EXPECT_NE(FileText(ws.path("2.txt")).find("write error"), std::string::npos);
}

// File names that a shell would expand, split or run reach the program as
// one unchanged argument. (A line break cannot be part of a script line:
// such names cannot be written into a job script at all.)
TEST(Interpreter, HostileFileNamesStayOneArgument) {
    ConsoleWorkspace ws;
    const std::vector<std::string> names = {
        "$(touch pwned1).vob",  "`touch pwned2`.vob",       "a;touch pwned3;.vob",
        "a & touch pwned4.vob", "100% %PATH% %%.vob",       "it's \"quoted\".vob",
        "back\\slash\\.vob",    "pipe | and > in name.vob", "trailing\\"};
    std::vector<std::string> lines;
    std::string expected;
    int i = 0;
    for (const std::string& name : names) {
        const std::string content = "<" + std::to_string(i++) + ">";
        WriteText(ws.path(name), content);
        expected += content;
        lines.push_back("./cat " + QuoteArgumentAlways(ws.path(name)) + " >> out.txt 2>> 2.txt");
    }
    lines.push_back("./Stagor 10 1 " + QuoteArgumentAlways(names[0] + names[4]));
    EXPECT_EQ(ws.runScript(lines), 0);
    EXPECT_EQ(FileText(ws.path("out.txt")), expected) << FileText(ws.path("2.txt"));
    EXPECT_EQ(FileText(ws.path("2.txt")), "");
    for (const char* bad : {"pwned1", "pwned2", "pwned3", "pwned4"}) {
        EXPECT_FALSE(FileExists(ws.path(bad))) << bad;
        EXPECT_FALSE(FileExists(ws.home() + bad)) << bad;
    }
    EXPECT_EQ(ws.writes("EtapeEnCours"),
              (std::vector<std::string>{"$(touch pwned1).vob100% %PATH% %%.vob"}));
}

TEST(Interpreter, LineEndsAndUsage) {
    ConsoleWorkspace ws;
    // LF, CR LF and a lone CR all end a line.
    WriteText(ws.path("mixed.bat"), "echo one >> 1.txt\recho two >> 1.txt\necho three >> 1.txt");
    EXPECT_EQ(RunCapture(ws.path("mencodersh"), {"-c", "mixed.bat"}, nullptr, nullptr, ws.dir()),
              0);
    EXPECT_EQ(FileText(ws.path("1.txt")), "one\ntwo\nthree\n");

    std::string out, err;
    EXPECT_NE(ws.run("mencodersh", {"/C", "absent.bat"}, &out, &err), 0);
    EXPECT_NE(err.find("absent.bat"), std::string::npos);
    EXPECT_NE(ws.run("mencodersh", {"temp.bat"}, &out, &err), 0);
    EXPECT_NE(err.find("Usage"), std::string::npos);
}

} // namespace
