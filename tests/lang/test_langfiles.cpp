// The carried language files: each holds exactly the English file's keys
// and reads cleanly; the check itself catches a broken file.
#include "app/lang/language.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The source-tree directory set at build time; the trailing slash lets file names be appended.
const QString kLangDir = QString(MOVARIN_SOURCE_DIR) + "/app/resources/lang/";

// An unreadable file gives an empty array, which the callers' isEmpty checks catch.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(LanguageFiles, EveryFileHasExactlyTheEnglishKeys) {
    const QByteArray english = Read(kLangDir + "en.ini");
    ASSERT_FALSE(english.isEmpty());
    // The list includes en.ini itself, which is checked against its own keys.
    const QStringList files = QDir(kLangDir).entryList({"*.ini"}, QDir::Files);
    ASSERT_TRUE(files.contains("en.ini"));
    for (const QString& name : files) {
        // LanguageFileProblems returns one message per problem; an empty list means the file
        // matches the English keys.
        const QStringList problems = LanguageFileProblems(Read(kLangDir + name), english);
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n"
                                        << problems.join('\n').toStdString();
        // The reader takes every key the program reads from it.
        LanguagePack pack;
        ASSERT_TRUE(pack.load(kLangDir + name)) << name.toStdString();
        // Every file must give the add button a non-empty caption.
        EXPECT_FALSE(pack.value("Form1", "dxButton3.Caption").isEmpty()) << name.toStdString();
    }
}

TEST(LanguageFiles, TheCheckCatchesBrokenFiles) {
    // A small reference with two sections, three keys and CR LF line ends.
    const QByteArray english = "[Form1]\r\nLabel1.Caption=Input\r\nLabel2.Caption=Output\r\n"
                               "[Form2]\r\nCaption=Progress\r\n";
    struct Case {
        const char* what;
        QByteArray file;
        const char* expected; // a piece of the one problem reported; "" for none
    } cases[] = {
        {"sound, other case and blanks, a comment",
         "; fr\r\n[form1]\r\n  label1.caption = Entrée\r\nLabel2.Caption=Sortie\r\n\r\n[Form2]\r\n"
         "Caption=Progression\r\n",
         ""},
        {"a key missing", "[Form1]\r\nLabel1.Caption=a\r\n[Form2]\r\nCaption=c\r\n",
         "missing key Form1/Label2.Caption"},
        {"an extra key",
         "[Form1]\r\nLabel1.Caption=a\r\nLabel2.Caption=b\r\nLabel3.Caption=x\r\n[Form2]\r\n"
         "Caption=c\r\n",
         "key not in en.ini: Form1/Label3.Caption"},
        {"a key in the wrong section",
         "[Form1]\r\nLabel1.Caption=a\r\n[Form2]\r\nLabel2.Caption=b\r\nCaption=c\r\n", "missing"},
        {"a key twice",
         "[Form1]\r\nLabel1.Caption=a\r\nLabel2.Caption=b\r\nlabel1.caption=a\r\n[Form2]\r\n"
         "Caption=c\r\n",
         "twice"},
        {"a line without =",
         "[Form1]\r\nLabel1.Caption=a\r\nLabel2.Caption b\r\nLabel2.Caption=b\r\n[Form2]\r\n"
         "Caption=c\r\n",
         "line 3: not a key"},
        {"a broken header",
         "[Form1\r\nLabel1.Caption=a\r\nLabel2.Caption=b\r\n[Form2]\r\nCaption=c\r\n",
         "not a section header"},
        {"not UTF-8",
         "[Form1]\r\nLabel1.Caption=Entr\xe9"
         "e\r\nLabel2.Caption=b\r\n[Form2]\r\nCaption=c\r\n",
         "not UTF-8"},
    };
    for (const Case& c : cases) {
        const QStringList problems = LanguageFileProblems(c.file, english);
        // An empty expected text means no problem may be reported.
        if (!*c.expected) {
            EXPECT_TRUE(problems.isEmpty()) << c.what << ": " << problems.join('\n').toStdString();
            continue;
        }
        ASSERT_FALSE(problems.isEmpty()) << c.what;
        EXPECT_TRUE(problems.join('\n').contains(c.expected))
            << c.what << ": " << problems.join('\n').toStdString();
    }
}
