/*
 * Copies a built tool from the tools folder into a test workspace under a chosen name and makes it
 * executable with mode 0755.
 */
#include "windowsupport.h"

#include "app/frame/qtstrings.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <sys/stat.h>

void CarryTool(const std::string& workspace, const std::string& built, const std::string& name) {
    const std::string from = ToolsDir() + built;
    ASSERT_TRUE(QFile::copy(Q(from), Q(workspace + name))) << from;
    ::chmod((workspace + name).c_str(), 0755);
}
