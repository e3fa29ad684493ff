// The encoding session without a window: its list, its runs (the real
// launcher, interpreter and engine front, or a launcher that only waits),
// the persistence file, the resume offer and the check before a run.
#include "app/jobs/encodingsession.h"
#include "app/jobs/tasklistmodel.h"
#include "app/jobs/taskrecord.h"
#include "common/fileio.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "tests/support/eventloop.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

struct SessionFixture {
    TestHome home;
    std::string workspace; // with a trailing "/"
    EncodingSession session;
    std::vector<TaskOutcome> ended;
    std::vector<bool> runEnds;

    SessionFixture() {
        EnsureCoreApplication();
        workspace = home.path("ws/");
        std::filesystem::create_directories(workspace);
        // The launcher finds the workspace in the settings.
        EXPECT_TRUE(Registry().setString(RegRoot::HKCU, kSettingsKey, "TempRep", workspace));
        session.setWorkspace(workspace);
        session.setSettingsProvider([] {
            BuildSettings settings;
            settings.device = "PC";
            return settings;
        });
        QObject::connect(&session, &EncodingSession::taskEnded,
                         [this](const TaskOutcome& o) { ended.push_back(o); });
        QObject::connect(&session, &EncodingSession::runEnded,
                         [this](bool stopped) { runEnds.push_back(stopped); });
    }
    ~SessionFixture() { KillProcess("sleep", workspace); }

    // A launcher that does nothing but wait: the job never moves.
    void waitingLauncher(const char* body = "exec sleep 30") {
        ASSERT_TRUE(WriteWholeFile(workspace + "Stagor", std::string("#!/bin/sh\n") + body + "\n"));
        std::filesystem::permissions(workspace + "Stagor", std::filesystem::perms::owner_all);
    }
    bool waitForEnd(int ms) {
        return WaitFor([&] { return !runEnds.empty(); }, ms);
    }
};

std::string Record(const std::string& input, const std::string& output) {
    TaskSettings t;
    t.input = input;
    t.output = output;
    t.scaledWidth = 160;
    t.scaledHeight = 120;
    t.sizeWeight = 2;
    return MakeTaskRecord(t);
}

} // namespace

// Three tasks; the second cannot start (its output became its input once
// the run was under way): it fails with the reason, leaves the list, and the
// third is encoded. The list empties as tasks start; the persistence file
// goes at the end.
TEST(Session, ListRunGoesOnAfterAFailedStartInTheMiddle) {
    SessionFixture f;
    if (!InstallTools(f.workspace)) {
        SKIP_UNLESS_CI("the console programs are not built");
    }
    const std::string d = f.home.root();
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 1;
    for (const char* name : {"one.avi", "two.avi", "three.avi"})
        ASSERT_TRUE(MakeClip(d + name, clip)) << name;
    const auto two = ReadWholeFile(d + "two.avi");
    f.session.setRecords({Record(d + "one.avi", d + "one_PC.avi"),
                          Record(d + "two.avi", d + "two_PC.avi"),
                          Record(d + "three.avi", d + "three_PC.avi")});
    std::vector<std::size_t> listSizes;
    QObject::connect(&f.session, &EncodingSession::taskStarted, [&] {
        listSizes.push_back(f.session.tasks().size());
        if (listSizes.size() == 1)
            std::filesystem::create_symlink(d + "two.avi", d + "two_PC.avi");
    });

    const Status started = f.session.encodeAll();
    ASSERT_TRUE(started.ok()) << started.error();
    EXPECT_TRUE(f.session.running());
    EXPECT_EQ(f.session.runKind(), RunKind::List);
    ASSERT_TRUE(f.waitForEnd(240000)) << "the run did not end";

    EXPECT_EQ(f.runEnds, std::vector<bool>{false});
    EXPECT_EQ(listSizes, (std::vector<std::size_t>{2, 0}));
    EXPECT_TRUE(f.session.tasks().empty());
    const RunSummary run = f.session.summary();
    EXPECT_EQ(run.count, 3);
    EXPECT_FALSE(run.stoppedByUser);
    ASSERT_EQ(run.outcomes.size(), 3u);
    EXPECT_TRUE(run.outcomes[0].written) << run.outcomes[0].reason;
    EXPECT_FALSE(run.outcomes[1].written);
    EXPECT_EQ(run.outcomes[1].output, d + "two_PC.avi");
    EXPECT_NE(run.outcomes[1].reason.find("overwrite the input"), std::string::npos)
        << run.outcomes[1].reason;
    EXPECT_TRUE(run.outcomes[2].written) << run.outcomes[2].reason;
    EXPECT_EQ(ReadWholeFile(d + "two.avi"), two);
    EXPECT_FALSE(FileExists(f.workspace + "movarinTaches.txt"));
    EXPECT_FALSE(f.session.resumeOffered());
    for (const char* name : {"one_PC.avi", "three_PC.avi"}) {
        const MediaFacts m = ProbeMedia(d + name);
        EXPECT_TRUE(m.decodes) << name;
        EXPECT_EQ(m.width, 160) << name;
        EXPECT_EQ(m.height, 120) << name;
        EXPECT_EQ(m.fourcc, "XVID") << name;
        EXPECT_EQ(m.videoCodec, "mpeg4") << name;
        EXPECT_NEAR(m.videoSeconds, 1.0, 0.3) << name;
        EXPECT_NEAR(m.audioSeconds, 1.0, 0.3) << name;
    }
}

// A job that makes no progress for the allowed time is ended as failed,
// and the run goes on with the next task.
TEST(Session, StalledJobFailsAndTheRunGoesOn) {
    SessionFixture f;
    f.waitingLauncher();
    EXPECT_TRUE(Registry().setDword(RegRoot::HKCU, kSettingsKey, "StallSeconds", 1));
    const std::string d = f.home.root();
    f.session.setRecords(
        {Record(d + "a.avi", d + "a_PC.avi"), Record(d + "b.avi", d + "b_PC.avi")});
    ASSERT_TRUE(f.session.encodeAll().ok());
    ASSERT_TRUE(WaitFor([&] { return !f.ended.empty(); }, 20000)) << "no stall was seen";
    EXPECT_EQ(f.ended[0].output, d + "a_PC.avi");
    EXPECT_NE(f.ended[0].reason.find("made no progress for 1 seconds"), std::string::npos)
        << f.ended[0].reason;
    EXPECT_TRUE(f.session.running());
    EXPECT_EQ(f.session.queue().currentOutput(), d + "b_PC.avi");
    EXPECT_TRUE(f.session.tasks().empty());
    f.session.stop();
}

// The stop button: the run ends as stopped, the tasks not yet started stay
// in the list and the persistence file keeps the started one too.
TEST(Session, StopKeepsTheListForResuming) {
    SessionFixture f;
    f.waitingLauncher();
    const std::string d = f.home.root();
    const std::vector<std::string> records = {Record(d + "a.avi", d + "a_PC.avi"),
                                              Record(d + "b.avi", d + "b_PC.avi")};
    f.session.setRecords(records);
    ASSERT_TRUE(f.session.encodeAll().ok());
    ASSERT_TRUE(f.session.queue().jobRunning());
    f.session.stop();
    EXPECT_EQ(f.runEnds, std::vector<bool>{true});
    EXPECT_FALSE(f.session.running());
    const RunSummary run = f.session.summary();
    EXPECT_TRUE(run.stoppedByUser);
    EXPECT_EQ(run.count, 2);
    EXPECT_TRUE(run.outcomes.empty());
    ASSERT_EQ(f.session.tasks().size(), 1u);
    EXPECT_EQ(RecordField(f.session.tasks()[0].record, 1), d + "b.avi");
    const auto saved = LoadTaskList(f.workspace + "movarinTaches.txt");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 2u);
    EXPECT_EQ(RecordField((*saved)[0], 1), d + "a.avi");
}

// A preview runs its sample alone: the list and the DVD flag wait aside and
// come back when it ends, whether the sample was made, failed, or was
// refused before anything ran.
TEST(Session, PreviewGivesTheListBack) {
    struct Case {
        const char* what;
        bool dvd;
        bool sampleOverInput;
    } cases[] = {
        {"a sample whose job breaks off", true, false},
        {"a plain input", false, false},
        {"a sample refused before the run", true, true},
    };
    for (const Case& c : cases) {
        SessionFixture f;
        f.waitingLauncher("exit 0");
        const std::string d = f.home.root();
        ASSERT_TRUE(WriteWholeFile(d + "in.avi", "the user's video"));
        const std::vector<std::string> pending = {Record("/a/one.avi", "/a/one_PC.avi"),
                                                  Record("/a/two.avi", "/a/two_PC.avi")};
        f.session.setRecords(pending);
        const std::string sample =
            Record(d + "in.avi", c.sampleOverInput ? d + "in.avi" : d + "in_PC.avi");
        f.session.selection().dvd = c.dvd;
        const Status started = f.session.preview(sample);
        if (c.sampleOverInput) {
            ASSERT_FALSE(started.ok()) << c.what;
            EXPECT_NE(started.error().find("overwrite the input"), std::string::npos)
                << started.error();
            EXPECT_FALSE(f.session.running()) << c.what;
            EXPECT_FALSE(f.session.previewPending()) << c.what;
        } else {
            ASSERT_TRUE(started.ok()) << c.what << ": " << started.error();
            EXPECT_TRUE(f.session.previewPending()) << c.what;
            EXPECT_EQ(f.session.records(), pending) << c.what << ": the list left during it";
            ASSERT_TRUE(f.waitForEnd(20000)) << c.what;
            ASSERT_EQ(f.ended.size(), 1u) << c.what;
            EXPECT_EQ(f.ended[0].output, d + "in_PC.avi") << c.what;
            EXPECT_TRUE(f.session.previewPending()) << c.what << ": given back before asked";
            EXPECT_FALSE(f.session.selection().dvd) << c.what << ": set aside during the sample";
            EXPECT_EQ(f.session.endPreview(), c.dvd) << c.what;
            EXPECT_EQ(f.session.selection().dvd, c.dvd) << c.what;
            EXPECT_FALSE(f.session.previewPending()) << c.what;
        }
        EXPECT_EQ(f.session.records(), pending) << c.what;
        EXPECT_EQ(ReadWholeFile(d + "in.avi"), "the user's video") << c.what;
        EXPECT_FALSE(FileExists(f.workspace + "movarinTaches.txt")) << c.what;
    }
}

// A run that never reached its end (the program was killed) leaves its list
// in the workspace: the next session offers it; yes loads it, no forgets it.
TEST(Session, ResumeOfferAfterACrash) {
    TestHome home;
    EnsureCoreApplication();
    const std::string workspace = home.path("ws/");
    std::filesystem::create_directories(workspace);
    ASSERT_TRUE(WriteWholeFile(workspace + "Stagor", "#!/bin/sh\nexec sleep 30\n"));
    std::filesystem::permissions(workspace + "Stagor", std::filesystem::perms::owner_all);
    // The outputs' folder is real: the engine writes aside in it.
    const std::string out = home.root();
    const std::vector<std::string> records = {Record("/v/a.avi", out + "a_PC.avi"),
                                              Record("/v/b.avi", out + "b_PC.avi")};
    std::vector<std::string> weighted;
    {
        auto crashed = std::make_unique<EncodingSession>();
        crashed->setWorkspace(workspace);
        EXPECT_FALSE(crashed->resumeOffered());
        crashed->setRecords(records);
        ASSERT_TRUE(crashed->encodeAll().ok());
        weighted = LoadTaskList(workspace + "movarinTaches.txt").valueOr(weighted);
        // Gone without a word: no stop, no end of the run.
    }
    KillProcess("sleep", workspace);
    ASSERT_EQ(weighted.size(), 2u);
    EXPECT_EQ(RecordField(weighted[0], 6), "50");

    for (const bool yes : {true, false}) {
        EncodingSession next;
        next.setWorkspace(workspace);
        ASSERT_TRUE(next.resumeOffered()) << yes;
        if (yes) {
            ASSERT_TRUE(next.acceptResume().ok());
            EXPECT_EQ(next.records(), weighted);
            EXPECT_EQ(next.tasks()[1].entry, "/v/b.avi  ---->  " + out + "b_PC.avi");
            EXPECT_TRUE(next.resumeOffered()) << "kept until a run ends";
        } else {
            next.declineResume();
            EXPECT_TRUE(next.tasks().empty());
            EXPECT_FALSE(next.resumeOffered());
            EXPECT_FALSE(FileExists(workspace + "movarinTaches.txt"));
        }
    }
}

// The one check before a run: a list that no job can run is refused with
// the first fault, named by its place, before anything starts or changes.
TEST(Session, CheckBeforeARunRefusesTheWholeList) {
    SessionFixture f;
    f.waitingLauncher();
    const std::string d = f.home.root();
    ASSERT_TRUE(WriteWholeFile(d + "in.avi", "the user's video"));
    ASSERT_TRUE(WriteWholeFile(f.workspace + "1.txt", "the last run's log"));
    TaskSettings dvd;
    dvd.dvd = true;
    dvd.dvdParts = 999999999;
    dvd.dvdStem = d + "VTS_01";
    dvd.output = d + "title.avi";
    const std::string good = Record(d + "x.avi", d + "x_PC.avi");
    struct Case {
        std::vector<std::string> records;
        const char* message;
    } cases[] = {
        {{good, "/a,/a.avi,1-2-3"}, "is not a valid integer value"},
        {{good, MakeTaskRecord(dvd)}, "Task 2 cannot run: the part count '999999999' is out"},
        {{Record(d + "in.avi", d + "in.avi"), good}, "Task 1 cannot run: "},
        {{Record(d + "in.avi", d + "in.avi"), good}, "overwrite the input"},
    };
    for (const Case& c : cases) {
        const Status checked = EncodingSession::CheckBeforeRun(c.records, f.session.settings());
        ASSERT_FALSE(checked.ok()) << c.message;
        EXPECT_NE(checked.error().find(c.message), std::string::npos) << checked.error();
        f.session.setRecords(c.records);
        const Status started = f.session.encodeAll();
        EXPECT_EQ(started.error(), checked.error());
        EXPECT_FALSE(f.session.running()) << c.message;
        EXPECT_EQ(f.session.records(), c.records) << c.message;
    }
    EXPECT_TRUE(f.runEnds.empty());
    EXPECT_EQ(ReadWholeFile(f.workspace + "1.txt"), "the last run's log");
    EXPECT_EQ(ReadWholeFile(d + "in.avi"), "the user's video");
    EXPECT_FALSE(FileExists(f.workspace + "movarinTaches.txt"));
    // An empty list is no fault: nothing runs.
    f.session.clearTasks();
    EXPECT_TRUE(f.session.encodeAll().ok());
    EXPECT_FALSE(f.session.running());
}

// The list as the main window shows it: a line a task, in step with the
// session.
TEST(Session, TaskListModelFollowsTheSession) {
    EnsureCoreApplication();
    EncodingSession session;
    TaskListModel model(&session);
    session.setRecords({"/a,/a.avi,x", "/b,/b.avi,x"});
    session.addTask({"/c,/c.avi,x", "c.avi  ---->  c.avi"});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(1).data().toString(), "/b  ---->  /b.avi");
    EXPECT_EQ(model.index(2).data().toString(), "c.avi  ---->  c.avi");
    EXPECT_EQ(model.index(0).data(Qt::UserRole).toString(), "/a,/a.avi,x");
    EXPECT_TRUE(session.removeTask(0));
    EXPECT_FALSE(session.removeTask(2));
    EXPECT_EQ(model.rowCount(), 2);
    session.clearTasks();
    EXPECT_EQ(model.rowCount(), 0);
}

// The input and output being chosen: each new value is reported once (the
// window analyses the input on each report), the same value again is not;
// clearing them drops the selection's files and keeps the DVD flag.
TEST(Session, CurrentInputAndOutputReportEachChange) {
    EnsureCoreApplication();
    EncodingSession session;
    QStringList inputs, outputs;
    QObject::connect(&session, &EncodingSession::inputChanged,
                     [&](const QString& input) { inputs << input; });
    QObject::connect(&session, &EncodingSession::outputChanged,
                     [&](const QString& output) { outputs << output; });
    // Any byte a file name may hold is kept as it is.
    const QString odd = "/v/it's \"a\" $x;`id`\n%d.avi";
    session.setInput(odd);
    session.setInput(odd);
    session.setOutput("/v/a_PC.avi");
    EXPECT_EQ(inputs, QStringList{odd});
    EXPECT_EQ(outputs, QStringList{"/v/a_PC.avi"});
    EXPECT_EQ(session.input(), odd);
    EXPECT_EQ(session.output(), "/v/a_PC.avi");

    // A view that answers a new input with another one: both are reported,
    // and a view after it still gets the value reported to it.
    QObject::connect(&session, &EncodingSession::inputChanged, [&](const QString& input) {
        if (input == "/v/b.avi")
            session.setInput("/v/c.avi");
    });
    QStringList later;
    QObject::connect(&session, &EncodingSession::inputChanged,
                     [&](const QString& input) { later << input; });
    session.setInput("/v/b.avi");
    EXPECT_EQ(inputs, QStringList({odd, "/v/b.avi", "/v/c.avi"}));
    EXPECT_EQ(later, QStringList({"/v/c.avi", "/v/b.avi"}));
    EXPECT_EQ(session.input(), "/v/c.avi");

    session.selection() = {{"/v/c.avi"}, {"/v/c_PC.avi"}, true};
    session.clearInput();
    EXPECT_TRUE(session.input().isEmpty());
    EXPECT_TRUE(session.output().isEmpty());
    EXPECT_TRUE(session.selection().inputs.isEmpty());
    EXPECT_TRUE(session.selection().outputs.isEmpty());
    EXPECT_TRUE(session.selection().dvd);
    EXPECT_EQ(inputs.last(), "");
    EXPECT_EQ(outputs.last(), "");
    const auto reported = inputs.size();
    session.clearInput();
    EXPECT_EQ(inputs.size(), reported);
}
