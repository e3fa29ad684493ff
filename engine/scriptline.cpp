#include "scriptline.h"

#include "common/cmdline.h"
#include "common/words.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Walks a text with the quoting rules of the common splitter, so that an
// operator inside double quotes (or after an escaped quote) is plain text.
class QuoteScanner {
public:
    explicit QuoteScanner(const std::string& text) : text_(text) {}
    // Advances over position i (and the escaped quote a backslash run may
    // carry) and returns the index of the next character to look at.
    std::size_t step(std::size_t i) {
        if (text_[i] == '\\') {
            std::size_t j = i;
            while (j < text_.size() && text_[j] == '\\')
                ++j;
            if (j < text_.size() && text_[j] == '"' && (j - i) % 2 == 1)
                return j + 1; // an escaped, literal quote
            return j;
        }
        if (text_[i] == '"')
            inQuotes_ = !inQuotes_;
        return i + 1;
    }
    bool inQuotes() const { return inQuotes_; }

private:
    const std::string& text_;
    bool inQuotes_ = false;
};

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        at += to.size();
    }
    return s;
}

// Splits one pipeline stage into its command text and redirections.
Result<ScriptCommand> ReadStage(const std::string& stage) {
    ScriptCommand command;
    std::string rest;
    QuoteScanner scanner(stage);
    std::size_t i = 0;
    while (i < stage.size()) {
        if (scanner.inQuotes() || stage[i] != '>') {
            const std::size_t next = scanner.step(i);
            rest.append(stage, i, next - i);
            i = next;
            continue;
        }
        Redirection r;
        // "2>" only when the digit stands alone: "x2>" keeps its "2".
        if (!rest.empty() && (rest.back() == '2' || rest.back() == '1') &&
            (rest.size() == 1 || IsBlank(rest[rest.size() - 2]))) {
            r.fd = rest.back() - '0';
            rest.pop_back();
        }
        ++i;
        if (i < stage.size() && stage[i] == '>') {
            r.append = true;
            ++i;
        }
        while (i < stage.size() && IsBlank(stage[i]))
            ++i;
        // The target: one word, quoted or not, up to a blank or another
        // redirection outside quotes.
        std::string word;
        QuoteScanner wordScanner(stage);
        while (i < stage.size()) {
            if (!wordScanner.inQuotes() && (IsBlank(stage[i]) || stage[i] == '>'))
                break;
            const std::size_t next = wordScanner.step(i);
            word.append(stage, i, next - i);
            i = next;
        }
        const std::vector<std::string> target = SplitCommandLine(word);
        if (target.size() != 1 || target[0].empty()) {
            return Fail("missing file name after \">\"");
        }
        r.file = target[0];
        command.redirections.push_back(r);
    }

    const std::string text = Trim(rest);
    const std::size_t wordEnd = text.find_first_of(" \t");
    const std::string first = text.substr(0, wordEnd);
    if (LowerAscii(first) == "echo") {
        command.echo = true;
        if (wordEnd != std::string::npos)
            command.echoText = Trim(text.substr(wordEnd + 1));
        return command;
    }
    command.args = SplitCommandLine(text);
    if (command.args.empty() || command.args[0].empty()) {
        return Fail("missing program name");
    }
    return command;
}

} // namespace

Result<ScriptLine> ParseScriptLine(const std::string& rawLine) {
    ScriptLine result;
    // "%%" is one "%". Nothing else about "%" has a meaning: no variable
    // is ever expanded.
    const std::string line = Replace(rawLine, "%%", "%");
    if (Trim(line).empty())
        return result;

    std::vector<std::string> stages;
    std::string current;
    QuoteScanner scanner(line);
    std::size_t i = 0;
    while (i < line.size()) {
        if (!scanner.inQuotes() && line[i] == '|') {
            stages.push_back(current);
            current.clear();
            ++i;
            continue;
        }
        const std::size_t next = scanner.step(i);
        current.append(line, i, next - i);
        i = next;
    }
    stages.push_back(current);

    for (const std::string& stage : stages) {
        Result<ScriptCommand> command = ReadStage(stage);
        if (!command)
            return Fail(command.error());
        result.pipeline.push_back(std::move(command).value());
    }
    return result;
}
