/*
 * Hands a message to an external mail program and builds mailto: addresses to fall back on.
 * sendMail checks its inputs, fills in a subject and body when they are empty, and runs the
 * program set by SetMailProgram with subject, body, optional attachment and recipient as
 * arguments, waiting for it to exit. Any failure becomes a tMailFileException raised through
 * Throw. MailtoUrl and MailtoAddress percent-encode every byte outside the unreserved set, turning
 * a bare LF into CR LF.
 */
#include "platform/mail.h"

#include "platform/processes.h"

#include <cctype>

namespace {

// Shared by every sendMail call; SetMailProgram replaces it, and the change applies from the next
// send.
std::string mailProgram = "xdg-email";

[[noreturn]] void Throw(const std::string& reason) {
    // Every thrown message has the same lead and puts a full stop after the reason.
    throw tMailFileException("Unable to send email message.\n\nReason: " + reason + ".");
}

std::string PercentEncode(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // ASCII letters and digits only: isalnum would follow the locale.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == '\n' && (i == 0 || text[i - 1] != '\r')) {
            // A LF without a CR before it becomes %0D%0A, while a CR LF pair is encoded byte by
            // byte, so "a\nb" and "a\r\nb" both give "a%0D%0Ab".
            out += "%0D%0A";
        } else {
            out += '%';
            // High four bits, then low: a space (0x20) becomes %20.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

std::string MailtoUrl(const std::string& address, const std::string& subject,
                      const std::string& body) {
    // The address keeps its "@"; anything that could add a header is encoded.
    std::string to;
    // Each character is encoded alone so that only "@" is left as is: "a b@x" becomes "a%20b@x".
    for (const char c : address)
        to += c == '@' ? std::string("@") : PercentEncode(std::string(1, c));
    // Subject and body cannot end the query early, because "&", "?" and "=" are encoded in them.
    return "mailto:" + to + "?subject=" + PercentEncode(subject) + "&body=" + PercentEncode(body);
}

void SetMailProgram(const std::string& program) {
    mailProgram = program;
}

std::string getMAPIError(int code) {
    static const char* const texts[] = {nullptr,
                                        "User cancelled request",
                                        "General MAPI failure",
                                        "Logon failure",
                                        "Disk full",
                                        "Insufficient memory",
                                        "Access denied",
                                        nullptr,
                                        "Too many sessions",
                                        "Too many files open",
                                        "Too many recipients",
                                        "Attachment not found",
                                        "Failed to open attachment",
                                        "Failed to write attachment",
                                        "Unknown recipient",
                                        "Invalid recipient type",
                                        "No messages",
                                        "Invalid message",
                                        "Text too large.",
                                        "Invalid session",
                                        "Type not supported",
                                        "Ambiguous recipient",
                                        "Message in use",
                                        "Network failure",
                                        "Invalid edit fields",
                                        "Invalid recipients",
                                        "Not supported"};
    // Codes 0 and 7 have no text and, like anything outside 1..26, give the numeric message: 7
    // gives "Unknown Error Code: 7".
    if (code > 0 && code <= 26 && texts[code])
        return texts[code];
    return "Unknown Error Code: " + std::to_string(code);
}

int sendMail(const std::string& recipientName, const std::string& recipientAddress,
             const std::string& senderName, const std::string& senderAddress,
             const std::string& subject, const std::string& text, const std::string& attachment,
             bool preview) {
    (void)recipientName;
    (void)senderName;
    (void)senderAddress;
    (void)preview; // the mail program always shows the message before it leaves
    if (recipientAddress.empty())
        Throw("Target email address not specified");
    if (text.empty() && attachment.empty())
        Throw("Tried to send an empty message (no content or attachment)");
    // An empty subject or body is replaced by a fixed text, so the program never receives an empty
    // value.
    std::vector<std::string> args = {"--subject",
                                     subject.empty() ? "<Unspecified Subject>" : subject, "--body",
                                     text.empty() ? "Please see the attached file." : text};
    if (!attachment.empty())
        args.insert(args.end(), {"--attach", attachment});
    // The recipient goes last, after all options.
    args.push_back(recipientAddress);
    // A missing or failing mail program counts as a cancelled send.
    if (RunAndWait(mailProgram, args).valueOr(-1) != 0)
        Throw("MAPI triggered an error (" + getMAPIError(1) + ")");
    // Failures throw, so the return value is always 0.
    return 0;
}

std::string MailtoAddress(const std::string& address, const std::string& subject,
                          const std::vector<std::string>& bodyLines) {
    std::string body;
    // Lines are joined, not ended: {"a", "b"} gives "a\r\nb", and no lines give an empty body.
    for (std::size_t i = 0; i < bodyLines.size(); ++i)
        body += (i ? "\r\n" : "") + bodyLines[i];
    return MailtoUrl(address, subject, body);
}
