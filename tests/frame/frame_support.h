// Helpers of the frame tests.
#pragma once

#include "tests/support/windowapp.h"

#include <string>

// Places a stand-in for a picture the build does not carry yet, so that
// start-up finds its workspace filled.
void PlaceMissingPicture(const std::string& workspace, const std::string& name);

// Files (relative path, size, mtime) under a folder, sorted, for comparing
// a tree before and after.
std::string TreeListing(const std::string& folder);

// Every key and value of the store as text, sorted.
std::string StoreListing(const std::string& dbPath);
