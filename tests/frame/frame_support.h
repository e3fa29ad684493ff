// Helpers of the frame tests.
#pragma once

#include <QString>
#include <functional>
#include <string>

class Registry;

// Answers the next message box or dialog that opens with the given button
// (a QMessageBox::StandardButton), or rejects a dialog when button is 0.
// The title of the box answered is stored in *seen when given.
void AnswerNextDialog(int button, QString* seen = nullptr);

// Hands the next modal window that opens to act.
class QWidget;
void OnNextDialog(std::function<void(QWidget*)> act);

// Places a stand-in for a picture the build does not carry yet, so that
// start-up finds its workspace filled.
void PlaceMissingPicture(const std::string& workspace, const std::string& name);

// Files (relative path, size, mtime) under a folder, sorted, for comparing
// a tree before and after.
std::string TreeListing(const std::string& folder);

// Every key and value of the store as text, sorted.
std::string StoreListing(const std::string& dbPath);
