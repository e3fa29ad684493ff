// Sending a message with an attachment through the user's mail program
// (xdg-email), with the failure texts of the problem report.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// Where problem reports go.
inline constexpr const char* kProblemReportAddress = "movarin-bugs@zazadodi.invalid";

class tMailFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of a mail result code.
std::string getMAPIError(int code);

// Opens the message in the mail program. Returns 0; throws
// tMailFileException with the reason when it cannot be sent.
int sendMail(const std::string& recipientName, const std::string& recipientAddress,
             const std::string& senderName, const std::string& senderAddress,
             const std::string& subject, const std::string& text, const std::string& attachment,
             bool preview = true);

// A "mailto:" address with a subject and a body, every character outside
// the unreserved set percent-encoded (line breaks as CR LF), for the
// desktop's mail handler when sendMail fails.
std::string MailtoUrl(const std::string& address, const std::string& subject,
                      const std::string& body);

// The same with the body given as lines, joined by CR LF.
std::string MailtoAddress(const std::string& address, const std::string& subject,
                          const std::vector<std::string>& bodyLines);

// The program that hands the message over ("xdg-email" unless a test
// replaces it).
void SetMailProgram(const std::string& program);
