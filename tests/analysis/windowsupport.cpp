#include "windowsupport.h"

#include "app/frame/qtstrings.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <sys/stat.h>

QApplication* App() {
    static int argc = 1;
    static char name[] = "test_analysis_windows";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

void CarryTool(const std::string& workspace, const std::string& built, const std::string& name) {
    const std::string from = ToolsDir() + built;
    ASSERT_TRUE(QFile::copy(Q(from), Q(workspace + name))) << from;
    ::chmod((workspace + name).c_str(), 0755);
}
