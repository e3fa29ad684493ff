// The task-list handlers of the main window, offscreen.
#include "app/jobs/encodingsession.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/taskrecord.h"
#include "app/monitor/runqueue.h"
#include "common/fileio.h"
#include "platform/registry.h"
#include "tests/support/media.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Clicking Add with the fixture's empty input shows exactly one message naming the empty field and
// adds no record; the second half then checks what a successful add writes.
TEST(TaskListWindow, AddChecksFieldsAndAlignsToTheDevice) {
    WindowFixture w;
    {
        // The closer collects the text of each modal box shown while it lives, so the count below
        // proves that only one box appeared.
        ModalCloser closer;
        ASSERT_NE(w.mainWin->addButton, nullptr);
        w.mainWin->addButton->click(); // wired to the handler
        ASSERT_EQ(closer.texts.size(), 1);
        EXPECT_EQ(closer.texts[0], "A needed field is empty !\nInput video");
    }
    EXPECT_TRUE(w.records().isEmpty());

    w.mainWin->Device = "Archos AV100/AV300 series"; // blocks of 16
    w.mainWin->outputWidth = "318";
    w.mainWin->outputHeight = "236";
    w.mainWin->visibleWidth = 318;
    w.mainWin->visibleHeight = 236;
    w.mainWin->subtitleOptions = " -sub \"/s/a-b.srt\" ";
    // The commas in both names test that the record, whose fields are separated by commas, escapes
    // them while the visible entry keeps them.
    w.setInput("/in/a,b.avi", "/out/a,b_out.avi");
    w.mainWin->addToList();
    ASSERT_EQ(w.records().size(), 1);
    const std::string record = w.records()[0].toStdString();
    // Field 1 of the record is the input, with each comma written as "_comma_" so the record's own
    // separators stay unambiguous.
    EXPECT_EQ(RecordField(record, 1), "/in/a_comma_b.avi");
    // Each side goes to the nearest multiple of 16: 318/16 = 19.875 rounds to 20, giving 320;
    // 236/16 = 14.75 rounds to 15, giving 240.
    EXPECT_EQ(RecordField(record, 4), "320x240");
    // The window's own width is set to the aligned value as well, not only the record.
    EXPECT_EQ(w.mainWin->outputWidth, "320");
    // The list entry shows the two base names joined by an arrow, with the commas kept as typed.
    EXPECT_EQ(w.entries(), QStringList{"a,b.avi  ---->  a,b_out.avi"});
    // A successful add clears the session's input.
    EXPECT_TRUE(w.mainWin->Session->input().isEmpty());
    // The subtitle options get the same kind of escape: every "-" becomes "_minus_", both in the
    // switch and inside the subtitle path.
    EXPECT_EQ(w.mainWin->subtitleOptions.toStdString(), " _minus_sub \"/s/a_minus_b.srt\" ");
}

// Three inputs selected together become three records, and field 3 of each must equal the first
// record's, so one set of options is shared by all.
TEST(TaskListWindow, SeveralInputsGiveIdenticalOptions) {
    WindowFixture w;
    w.setInput("/in/1.avi", "/out/1_PC.avi");
    for (int i = 1; i <= 3; ++i) {
        // The selection holds inputs and outputs as parallel lists: the i-th output belongs to the
        // i-th input.
        w.mainWin->Session->selection().inputs.append(QString("/in/%1.avi").arg(i));
        w.mainWin->Session->selection().outputs.append(QString("/out/%1_PC.avi").arg(i));
    }
    w.mainWin->twoPassBox->setChecked(true);
    w.mainWin->addToList();
    const QStringList r = w.records();
    ASSERT_EQ(r.size(), 3);
    for (const QString& rec : r) {
        const std::string s = rec.toStdString();
        EXPECT_EQ(RecordField(s, 3), RecordField(r[0].toStdString(), 3));
        // Field 5 holds the option values separated by ";", ending with the frame rate; the
        // checked two-pass box shows as the -1 in the fourth place.
        EXPECT_EQ(RecordField(s, 5), "0;0;0;-1;0;0;0;0;0;0;0;0;0;25.000");
    }
    // Field 2 is the output, so the third record pairs with the third output.
    EXPECT_EQ(RecordField(r[2].toStdString(), 2), "/out/3_PC.avi");
    EXPECT_EQ(w.entries().size(), 3);
    // The add empties the selection once all its inputs are queued.
    EXPECT_EQ(w.mainWin->Session->selection().inputs.size(), 0);
}

TEST(TaskListWindow, DeleteLineAndClear) {
    WindowFixture w;
    // replaceTasks sets the records directly; the shown entry is built from fields 1 and 2 only.
    w.mainWin->replaceTasks({"/a,/a.avi,x", "/b,/b.avi,x", "/c,/c.avi,x"});
    EXPECT_EQ(w.entries()[1], "/b  ---->  /b.avi");
    QListView* list = w.mainWin->taskList;
    list->setCurrentIndex(list->model()->index(2, 0));
    // Deleting the selected last row moves the current index to the new last row, 1 here.
    w.mainWin->deleteSelectedTask();
    EXPECT_EQ(w.records(), (QStringList{"/a,/a.avi,x", "/b,/b.avi,x"}));
    EXPECT_EQ(list->currentIndex().row(), 1);
    list->setCurrentIndex(list->model()->index(0, 0));
    w.mainWin->deleteSelectedTask();
    EXPECT_EQ(w.records(), QStringList{"/b,/b.avi,x"});
    // Deleting row 0 leaves no current row, shown as -1.
    EXPECT_EQ(list->currentIndex().row(), -1);
    // clearTaskList empties both the records and the visible entries.
    w.mainWin->clearTaskList();
    EXPECT_TRUE(w.records().isEmpty());
    EXPECT_TRUE(w.entries().isEmpty());
}

TEST(TaskListWindow, EncodeAllRefusesAMalformedList) {
    WindowFixture w;
    // The empty second record is the malformed one; a single bad record refuses the whole list.
    w.mainWin->replaceTasks({"/a,/a.avi,1-2-3", ""});
    ModalCloser closer;
    // A refused run shows one message, keeps the window enabled and the progress window hidden,
    // and writes no persistence file.
    w.mainWin->encodeAll();
    EXPECT_EQ(closer.texts.size(), 1);
    EXPECT_TRUE(w.mainWin->isEnabled());
    EXPECT_FALSE(w.progressWin->isVisible());
    EXPECT_FALSE(FileExists(w.workspace + "movarinTaches.txt"));
}

TEST(TaskListWindow, EncodeNowReplacesTheQueueAndLaunches) {
    WindowFixture w;
    // encodeNow drops this queued task instead of adding the new one after it.
    w.mainWin->replaceTasks({"/queued,/q.avi,1-2-3"});
    // A leftover step file that the launch is expected to empty.
    ASSERT_TRUE(WriteWholeFile(w.workspace + "1.txt", "old"));
    // A step a previous run left; the new job's launcher may write its own.
    ASSERT_TRUE(Registry().setString(RegRoot::HKCU, kSettingsKey, "NumEtape", "stale"));
    w.setInput("/in/clip.avi", w.home.path("clip_PC.avi"));
    w.mainWin->encodeNow();
    // The queued task is gone; the new one was launched and left the list,
    // but stays in the persistence file until the run ends.
    EXPECT_TRUE(w.records().isEmpty());
    EXPECT_TRUE(w.entries().isEmpty());
    // The persistence file holds only the new task, with its progress weight of 100 in field 6.
    const auto saved = LoadTaskList(w.workspace + "movarinTaches.txt");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1u);
    EXPECT_EQ(RecordField((*saved)[0], 1), "/in/clip.avi");
    EXPECT_EQ(RecordField((*saved)[0], 6), "100");
    EXPECT_EQ(*ReadWholeFile(w.workspace + "1.txt"), "");
    // The generated batch script must start the engine on the chosen input, quoted.
    const std::string script = *ReadWholeFile(w.workspace + "temp.bat");
    EXPECT_NE(script.find("./mencoder \"/in/clip.avi\""), std::string::npos);
    // While the job runs the main window is disabled, and the progress window shows only the
    // output's base name.
    EXPECT_FALSE(w.mainWin->isEnabled());
    EXPECT_TRUE(w.progressWin->isVisible());
    EXPECT_EQ(w.progressWin->outputFile, "clip_PC.avi");
    EXPECT_NE(Registry().getString(RegRoot::HKCU, kSettingsKey, "NumEtape"), "stale");
    // Stopping both timers keeps them from polling the job once the test is over.
    w.progressWin->pollTimer->stop();
    w.progressWin->remainingTimer->stop();
}

TEST(TaskListWindow, BuilderShowsTheTaskSwitchesInTheBoxes) {
    WindowFixture w;
    // The switches field and the option field of this record are read back into the window's boxes
    // when the job starts.
    w.mainWin->replaceTasks(
        {"/in.avi,/out.avi,12-22050-24- -Mono-5-25.000-none-0-0-36- - - -0,320x240,"
         "0;0;-1;0;0;0;0;0;-1;0;0;0;0;29.970,100"});
    w.mainWin->encodeAll();
    ASSERT_TRUE(w.mainWin->Session->jobRunning());
    // The -1 values in the third and ninth places of field 5 check the B-frames and Xvid boxes;
    // two-pass, the fourth place, is 0 and stays unchecked.
    EXPECT_TRUE(w.mainWin->bFramesBox->isChecked());
    EXPECT_TRUE(w.mainWin->xvidBox->isChecked());
    EXPECT_FALSE(w.mainWin->twoPassBox->isChecked());
    // The last value of field 5 sets both the edit box and the stored frame rate.
    EXPECT_EQ(w.mainWin->frameRateEdit->text(), "29.970");
    EXPECT_EQ(w.mainWin->frameRate, "29.970");
    EXPECT_FALSE(w.mainWin->Session->selection().dvd);
}

// At a task's end the output counts only when written since the job started:
// an Archos rewrite left by an earlier run is no success, though it is a
// good video; the rewrite of this job is. The run queue deletes nothing at
// the end: the engine's output is the job script's to remove.
// The job writes aside: the file at the output's name is neither checked
// nor touched until the job's own file has passed, and then replaced.
TEST(TaskListWindow, OutputIsCheckedAsideAndPutInPlaceOnlyWhenWritten) {
    WindowFixture w;
    // Every case needs the console programs installed in the workspace.
    if (!InstallTools(w.workspace)) {
        SKIP_UNLESS_CI("the console programs are not built");
    }
    // The test plays the script's part itself: a launcher that waits for a
    // go, then says every program ended normally.
    ASSERT_TRUE(WriteWholeFile(w.workspace + "Stagor",
                               "#!/bin/sh\nwhile [ ! -e go ]; do sleep 0.05; done\nrm -f go\n"
                               "echo 'status 0' > jobstatus.txt\n"));
    // The launcher must be executable for the job to start it.
    std::filesystem::permissions(w.workspace + "Stagor", std::filesystem::perms::owner_all);
    // With this device the job rewrites the engine's output to the same name with "_" before the
    // extension, x_Archos_.avi here.
    w.mainWin->Device = "Archos 404 series";
    const std::string input = w.home.path("in.avi");
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 2;
    // A real 176x144 clip of two seconds, so that the job's file can be a good video.
    ASSERT_TRUE(MakeClip(input, clip));
    const std::string video = *ReadWholeFile(input);
    const std::string engine = w.home.path("x_Archos.avi");
    const std::string rewritten = w.home.path("x_Archos_.avi");
    // Field 2 names the engine's output; the rewrite's name is derived from it.
    const QString record =
        QString::fromStdString(input + "," + engine +
                               ",12-22050-24- -Mono-5-25.000-none-0-0-36- - - -0,320x240,"
                               "0;0;0;0;0;0;0;0;0;0;0;0;0;25.000,100");

    // The two cases differ only in whether the aside file receives the clip; reason is text the
    // outcome's reason must contain.
    struct Case {
        const char* what;
        bool writtenByTheJob;
        const char* reason; // "" when the task counts as written
    } cases[] = {
        {"nothing written by this job", false, "the output is empty"},
        {"rewritten by this job", true, ""},
    };
    for (const Case& c : cases) {
        // An earlier output sits at the rewrite's name in each case; it must survive unless this
        // job's own file passes.
        ASSERT_TRUE(WriteWholeFile(rewritten, "an earlier output"));
        w.mainWin->replaceTasks({record});
        w.mainWin->encodeAll();
        ASSERT_TRUE(w.mainWin->Session->jobRunning()) << c.what;
        RunQueue& queue = w.mainWin->Session->queue();
        // The queue follows the rewrite's name, not the engine's, as the task's output.
        EXPECT_EQ(queue.currentOutput(), rewritten);
        // FindPartialFile finds the aside file the job writes for a name; both the rewrite and the
        // engine have one while the job runs.
        const std::string partial = FindPartialFile(rewritten, 0);
        ASSERT_NE(partial, "") << c.what;
        ASSERT_NE(FindPartialFile(engine, 0), "") << c.what;
        if (c.writtenByTheJob) {
            // Only in the second case is the aside file filled with the clip, standing for the
            // rewrite's work.
            ASSERT_TRUE(WriteWholeFile(partial, video));
        }
        // The end step of the job, then its launcher's end.
        Registry reg;
        // These registry values make the run look finished at its last step, on the rewrite's
        // name.
        EXPECT_TRUE(reg.setString(RegRoot::HKCU, kSettingsKey, "Etat", "100"));
        EXPECT_TRUE(reg.setString(RegRoot::HKCU, kSettingsKey, "NumEtape", "5"));
        EXPECT_TRUE(reg.setString(RegRoot::HKCU, kSettingsKey, "EtapeEnCours", rewritten));
        // The go file releases the waiting launcher, which removes it and reports status 0.
        ASSERT_TRUE(WriteWholeFile(w.workspace + "go", ""));
        // The run is not followed on a timer here: the test polls.
        ASSERT_TRUE(WaitFor(
            [&] {
                // poll drives the queue by hand; the wait ends once an outcome is recorded, or
                // fails after 20 seconds.
                queue.poll();
                return !queue.outcomes().empty();
            },
            20000))
            << c.what;
        const TaskOutcome& o = queue.outcomes()[0];
        EXPECT_EQ(o.output, rewritten) << c.what;
        // An empty reason marks the written case; for that case the find below always matches,
        // since an empty string is found at position 0.
        EXPECT_EQ(o.written, *c.reason == '\0') << c.what << ": " << o.reason;
        EXPECT_NE(o.reason.find(c.reason), std::string::npos) << c.what << ": " << o.reason;
        EXPECT_FALSE(queue.active()) << c.what;
        // The file at the output's name changes only when this job's own file passed: then it
        // holds the clip, otherwise the earlier output.
        EXPECT_EQ(ReadWholeFile(rewritten), c.writtenByTheJob ? video : "an earlier output")
            << c.what;
        // No aside file remains in either case, and nothing is left at the engine's name.
        EXPECT_EQ(FindPartialFile(rewritten, 0), "") << c.what;
        EXPECT_EQ(FindPartialFile(engine, 0), "") << c.what;
        EXPECT_FALSE(FileExists(engine)) << c.what;
        // The input is read back unchanged.
        EXPECT_EQ(ReadWholeFile(input), video) << c.what;
        w.completionWin->close();
    }
}

// A task that would write what another task of the list reads is refused
// at Add, either way round, and a list holding such a pair at Encode all.
TEST(TaskListWindow, ChainedTasksAreRefusedAtAddAndEncodeAll) {
    WindowFixture w;
    const std::string d = w.home.root();
    for (const char* name : {"x.avi", "y.avi", "other.avi"})
        ASSERT_TRUE(WriteWholeFile(d + name, "video"));
    w.setInput(d + "x.avi", d + "y.avi");
    // The first task reads x and writes y; each case then tries a second task chained to it one
    // way or the other.
    ASSERT_TRUE(w.mainWin->addTasks());
    struct Case {
        std::string input, output, message;
    } cases[] = {
        {d + "other.avi", d + "x.avi", "Task 2 writes " + d + "x.avi, which task 1 reads"},
        {d + "y.avi", d + "z.avi", "Task 1 writes " + d + "y.avi, which task 2 reads"},
    };
    for (const Case& c : cases) {
        w.setInput(c.input, c.output);
        ModalCloser closer;
        // Each refused add shows one message naming both tasks by list position, and the list
        // keeps its one record.
        EXPECT_FALSE(w.mainWin->addTasks()) << c.message;
        ASSERT_EQ(closer.texts.size(), 1) << c.message;
        EXPECT_TRUE(closer.texts[0].startsWith(QString::fromStdString(c.message)))
            << closer.texts[0].toStdString();
        EXPECT_EQ(w.records().size(), 1);
    }
    // These records skip Add, so only Encode all can catch the chain.
    TaskSettings first, second;
    first.input = d + "x.avi", first.output = d + "y.avi";
    second.input = d + "other.avi", second.output = d + "x.avi";
    w.mainWin->replaceTasks({QString::fromStdString(MakeTaskRecord(first)),
                             QString::fromStdString(MakeTaskRecord(second))});
    ModalCloser closer;
    w.mainWin->encodeAll();
    ASSERT_EQ(closer.texts.size(), 1);
    EXPECT_TRUE(closer.texts[0].startsWith(
        QString::fromStdString("Task 2 writes " + d + "x.avi, which task 1 reads")))
        << closer.texts[0].toStdString();
    EXPECT_TRUE(w.mainWin->isEnabled());
    EXPECT_FALSE(w.progressWin->isVisible());
    // The refused run leaves x.avi as it was written.
    EXPECT_EQ(ReadWholeFile(d + "x.avi"), "video");
}

TEST(TaskListWindow, ListFilesOpenAndSave) {
    WindowFixture w;
    const QString file = QString::fromStdString(w.home.path("tasks.mvr"));
    // Two well-formed records with different progress weights, 50 and 100.
    const QStringList records = {"/a,/a.avi,1-2,3x4,0;0,50", "/b,/b.avi,1-2,3x4,0;0,100"};
    w.mainWin->replaceTasks(records);
    ASSERT_TRUE(w.mainWin->writeTaskListFile(file));
    // Each record is written as one line ending in CRLF, the last one included.
    EXPECT_EQ(*ReadWholeFile(file.toStdString()),
              records[0].toStdString() + "\r\n" + records[1].toStdString() + "\r\n");
    w.mainWin->clearTaskList();
    // Loading restores the records exactly and rebuilds the visible entries from them.
    ASSERT_TRUE(w.mainWin->loadTaskListFile(file));
    EXPECT_EQ(w.records(), records);
    EXPECT_EQ(w.entries()[1], "/b  ---->  /b.avi");
    // An existing file is overwritten only after a yes.
    {
        ModalCloser closer; // answers yes
        w.mainWin->replaceTasks({"/c,/c.avi,x"});
        EXPECT_TRUE(w.mainWin->writeTaskListFile(file));
        ASSERT_EQ(closer.texts.size(), 1);
        EXPECT_TRUE(closer.texts[0].startsWith("The output file already exists.\n"));
    }
    EXPECT_EQ(*ReadWholeFile(file.toStdString()), "/c,/c.avi,x\r\n");
    ModalCloser closer;
    // A missing file gives false and leaves the list as it was.
    EXPECT_FALSE(w.mainWin->loadTaskListFile(QString::fromStdString(w.home.path("none.mvr"))));
    EXPECT_EQ(w.records(), QStringList{"/c,/c.avi,x"});
}

// Names the list or the script cannot keep, and outputs that would
// destroy the input, are refused at Add with the reason; nothing is lost.
TEST(TaskListWindow, AddRefusesNamesItCannotKeepAndOutputsThatAreInputs) {
    WindowFixture w;
    const std::string d = w.home.root();
    // Real files, so that the check can find that an output is an existing input.
    for (const char* name : {"wide.avi", "v_.avi", "a_comma_b.avi"})
        ASSERT_TRUE(WriteWholeFile(d + name, "video"));
    struct Case {
        std::string input, output, device, message;
    } cases[] = {
        {"/in/a\nb.avi", "/out/a.avi", "PC", "line break"},
        {d + "a_comma_b.avi", d + "ab.avi", "PC", "_comma_"},
        {d + "wide.avi", d + "x_ptvirg_.avi", "PC", "_ptvirg_"},
        {d + "wide.avi", d + "wide.avi", "PC", "overwrite the input"},
        {d + "wide.avi", d + "sub/../wide.avi", "PC", "overwrite the input"},
        {d + "v_.avi", d + "v.avi", "Archos 404 series", "overwrite the input"},
    };
    ::mkdir((d + "sub").c_str(), 0700);
    for (const Case& c : cases) {
        // The device changes per case because the Archos rewrite name is checked only for such a
        // device.
        w.mainWin->Device = QString::fromStdString(c.device);
        w.setInput(c.input, c.output);
        ModalCloser closer;
        // Each refusal shows one message containing the reason text listed with its case.
        EXPECT_FALSE(w.mainWin->addTasks()) << c.message;
        ASSERT_EQ(closer.texts.size(), 1) << c.message;
        EXPECT_TRUE(closer.texts[0].contains(QString::fromStdString(c.message)))
            << closer.texts[0].toStdString();
        EXPECT_TRUE(w.records().isEmpty());
        EXPECT_EQ(w.mainWin->Session->input().toStdString(), c.input); // nothing is lost
    }
    // No refused case touches any of the files.
    for (const char* name : {"wide.avi", "v_.avi", "a_comma_b.avi"})
        EXPECT_EQ(ReadWholeFile(d + name), "video") << name;
}

// A list from a file is checked whole before its run starts: a bad
// switch, a number beyond bounds or an output that is its input gives a
// message and starts nothing.
TEST(TaskListWindow, EncodeAllRefusesAListNoJobCanRun) {
    WindowFixture w;
    const std::string d = w.home.root();
    ASSERT_TRUE(WriteWholeFile(d + "in.avi", "video"));
    // A valid task is placed first in every list, so each refusal must name task 2.
    TaskSettings plain;
    plain.input = d + "in.avi";
    plain.output = d + "in_PC.avi";
    struct Case {
        std::function<void(TaskSettings&)> change;
        const char* message;
    } cases[] = {
        {[](TaskSettings& t) { t.brightness = "0;maybe"; }, "'maybe' is not a valid boolean"},
        {[](TaskSettings& t) { t.dvd = true, t.dvdParts = 999999999, t.dvdStem = "/v/VTS_01"; },
         "part count"},
        {[](TaskSettings& t) { t.switches.fixedFps = true, t.frameRateText = "1e308"; },
         "frame rate"},
        {[&](TaskSettings& t) { t.output = d + "in.avi"; }, "overwrite the input"},
    };
    for (const Case& c : cases) {
        TaskSettings t = plain;
        // Only the second record gets the case's change.
        c.change(t);
        w.mainWin->replaceTasks({QString::fromStdString(MakeTaskRecord(plain)),
                                 QString::fromStdString(MakeTaskRecord(t))});
        ModalCloser closer;
        w.mainWin->encodeAll();
        ASSERT_EQ(closer.texts.size(), 1) << c.message;
        EXPECT_TRUE(closer.texts[0].startsWith("Task 2 cannot run: "))
            << closer.texts[0].toStdString();
        EXPECT_TRUE(closer.texts[0].contains(c.message)) << closer.texts[0].toStdString();
        EXPECT_TRUE(w.mainWin->isEnabled());
        EXPECT_FALSE(w.progressWin->isVisible());
        // A refusal removes nothing from the list.
        EXPECT_EQ(w.records().size(), 2);
    }
    EXPECT_EQ(ReadWholeFile(d + "in.avi"), "video");
}

TEST(TaskListWindow, NotEnoughFreeSpaceAddsNothing) {
    WindowFixture w;
    w.mainWin->estimatedMegabytes = 1e12; // far more than any disk here
    w.setInput("/in/a.avi", w.home.path("a_PC.avi"));
    ModalCloser closer;
    EXPECT_FALSE(w.mainWin->addTasks());
    ASSERT_EQ(closer.texts.size(), 1);
    EXPECT_TRUE(closer.texts[0].startsWith(
        "There's not enough free space on the destination disk.\nAvailable free space : "));
    // The needed figure is the estimate plus a tenth: 1e12 × 1.1 = 1100000000000 MB.
    EXPECT_TRUE(closer.texts[0].endsWith("\nFree space needed : 1100000000000 MB"));
    EXPECT_TRUE(w.records().isEmpty());
}

// Every record shows as a whole line of the visible list, which never
// scrolls on its own (only the scroll box around it does), at every size of
// the box and after every operation.
TEST(TaskListWindow, EveryRecordShowsAsALine) {
    WindowFixture w;
    // Shown so that the list has a real layout and visible geometry.
    w.mainWin->show();
    // A path of 158 characters, to test that a long entry gets a line as wide as its text.
    const std::string longName = "/videos/" + std::string(150, 'x');
    const QString list = QString::fromStdString(w.home.path("three.mvr"));
    auto check = [&](const std::string& step, int lines) {
        // Processing events lets the layout follow the last change before geometry is read.
        QApplication::processEvents();
        QListView* l = w.mainWin->taskList;
        ASSERT_EQ(w.records().size(), lines) << step;
        ASSERT_EQ(l->model()->rowCount(), lines) << step;
        EXPECT_TRUE(l->isVisible()) << step;
        // Zero maxima on both scroll bars mean the list itself never scrolls.
        EXPECT_EQ(l->verticalScrollBar()->maximum(), 0) << step;
        EXPECT_EQ(l->horizontalScrollBar()->maximum(), 0) << step;
        for (int i = 0; i < lines; ++i) {
            const QModelIndex item = l->model()->index(i, 0);
            const QRect line = l->visualRect(item);
            // Each line's rectangle lies wholly inside the viewport, is at least 13 pixels high
            // and at least as wide as its text.
            EXPECT_TRUE(l->viewport()->rect().contains(line)) << step << ", line " << i;
            EXPECT_GE(line.height(), 13) << step;
            EXPECT_GE(line.width(), l->fontMetrics().horizontalAdvance(item.data().toString()))
                << step << ", line " << i;
        }
    };
    // One roomy box, one only 30 pixels high and one only 90 pixels wide.
    for (const QSize box : {QSize(404, 310), QSize(404, 30), QSize(90, 310)}) {
        const std::string size = std::to_string(box.width()) + "x" + std::to_string(box.height());
        w.mainWin->taskListScroll->resize(box);
        w.setInput("/in/a.avi", "/out/a_PC.avi");
        w.mainWin->addToList();
        w.setInput(longName + ".avi", longName + "_PC.avi");
        w.mainWin->addToList();
        w.setInput("/in/c.avi", "/out/c_PC.avi");
        w.mainWin->addToList();
        check(size + " add", 3);
        // Either a successful write or an already existing file is accepted here.
        ASSERT_TRUE(w.mainWin->writeTaskListFile(list) || FileExists(list.toStdString()));
        w.mainWin->clearTaskList();
        check(size + " clear", 0);
        ASSERT_TRUE(w.mainWin->loadTaskListFile(list));
        check(size + " open", 3);
        w.mainWin->taskList->setCurrentIndex(w.mainWin->taskList->model()->index(1, 0));
        w.mainWin->deleteSelectedTask();
        check(size + " delete", 2);
        // Pressing on the list must not change its rows or their geometry.
        w.mainWin->taskListPressed();
        check(size + " press", 2);
        // A persistence file in the workspace is what offerResume offers to reload; the closer's
        // answer reloads the three saved records.
        ASSERT_TRUE(QFile::copy(list, QString::fromStdString(w.workspace + "movarinTaches.txt")));
        {
            ModalCloser closer; // reloads
            EXPECT_TRUE(w.mainWin->offerResume());
        }
        check(size + " reload", 3);
        QFile::remove(QString::fromStdString(w.workspace + "movarinTaches.txt"));
        QFile::remove(list);
        // Cleared, with both files removed, so every box size starts from an empty list.
        w.mainWin->clearTaskList();
    }
}

// An empty list's Encode all says so, and an empty field is named.
TEST(TaskListWindow, EmptyListAndEmptyFieldAreNamed) {
    WindowFixture w;
    w.mainWin->replaceTasks({});
    {
        ModalCloser closer;
        w.mainWin->encodeAll();
        ASSERT_EQ(closer.texts.size(), 1);
        EXPECT_TRUE(closer.texts[0].contains("empty")) << closer.texts[0].toStdString();
    }
    EXPECT_FALSE(w.progressWin->isVisible());
    // EmptyFieldMessage names the first empty field on its last line, the input before the output.
    w.mainWin->Session->setInput({});
    EXPECT_TRUE(w.mainWin->EmptyFieldMessage().endsWith("\nInput video"))
        << w.mainWin->EmptyFieldMessage().toStdString();
    w.mainWin->Session->setInput("/v/a.avi");
    w.mainWin->Session->setOutput({});
    EXPECT_TRUE(w.mainWin->EmptyFieldMessage().endsWith("\nOutput file"))
        << w.mainWin->EmptyFieldMessage().toStdString();
}

// The device prompt held back while a job of an earlier start runs comes
// after that job's end, once: later runs do not bring it back.
TEST(TaskListWindow, DevicePromptComesOnceAfterTheFollowedJob) {
    WindowFixture w;
    // A pending prompt, as armed while the job of an earlier start was still running.
    w.mainWin->devicePromptTimer->start(360);
    // DevicePromptAfterRun stops that timer and holds the prompt back until a run ends.
    w.mainWin->DevicePromptAfterRun();
    EXPECT_FALSE(w.mainWin->devicePromptTimer->isActive());
    int prompts = 0;
    for (int run = 0; run < 3; ++run) {
        // Only the first run end arms the timer again; the count below proves the later ends leave
        // it alone.
        emit w.mainWin->Session->runEnded(false);
        if (w.mainWin->devicePromptTimer->isActive())
            ++prompts;
        // Stopped each time so that any later arming would be seen.
        w.mainWin->devicePromptTimer->stop();
    }
    EXPECT_EQ(prompts, 1);
    // Without a pending prompt, nothing is armed.
    w.mainWin->DevicePromptAfterRun();
    emit w.mainWin->Session->runEnded(false);
    EXPECT_FALSE(w.mainWin->devicePromptTimer->isActive());
}
