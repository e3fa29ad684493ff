/*
 * Builds the engine's argument list from the settings and media, cuts its merged output into lines
 * and turns each line into a LineEffect that Core passes on to its PlayerView. Core owns at most
 * one QProcess at a time. Start creates it and connects its output and end signals. Process feeds
 * each read through the LineSplitter into HandleInputLine, and ClientDone drops the process and
 * tells the view it stopped. ForceStop asks the engine to quit once per start and then kills it.
 */
#include "core.h"

#include "app/frame/qtstrings.h"
#include "app/player/pictureactions.h"
#include "common/words.h"

#include <csignal>
#include <sys/prctl.h>

QStringList AudioParams(const PlayerSettings& s) {
    // Integer division maps the 0..360 volume onto 0..90, so a volume of 250 gives "volume=62".
    QString filters = "volume=" + QString::number(s.volume / 4);
    if (s.normalize)
        filters += ",volnorm";
    if (s.liveEffect)
        filters += ",extrastereo=3.6";
    QStringList params = {"-af", filters};
    // The id "0" leaves the stream choice to the engine; any other id is passed on with -aid.
    if (s.audioId != "0")
        params << "-aid" << s.audioId;
    if (s.noAudio)
        params << "-nosound";
    else
        params << "-ao"
               << "dsound";
    return params;
}

QStringList EngineArguments(const PlayerSettings& s, const QStringList& media) {
    QStringList args = {"-quiet", "-vo", "directx:noaccel", "-slave", "-identify"};
    args << "-wid" << QString::number(s.window);
    args << "-colorkey"
         << "0x101010";
    args << "-nokeepaspect"
         << "-framedrop"
         << "-osdlevel"
         << "0"
         << "-loop"
         << "0"
         << "-autosync"
         << "100";
    args << AudioParams(s);
    args << "-vo"
         << "directx:noaccel";
    for (const QString& file : media)
        args << Q(PlayerMediaArgument(S(file)));
    return args;
}

QStringList LineSplitter::feed(QByteArray chunk) {
    // Everything after the first zero byte of a read is dropped, so a zero byte never reaches a
    // line.
    const int zero = chunk.indexOf('\0');
    if (zero >= 0)
        chunk.truncate(zero);
    data_ += chunk;
    QStringList lines;
    // Each complete line is removed together with its '\n', and the rest waits for the next read:
    // data "ab\ncd" yields "ab" and keeps "cd".
    for (int end = data_.indexOf('\n'); end >= 0; end = data_.indexOf('\n')) {
        lines << QString::fromUtf8(data_.left(end));
        data_.remove(0, end + 1);
    }
    return lines;
}

namespace {

// Blanks and control characters at both ends go, as a carriage return
// before the line feed does.
QString TrimControls(const QString& text) {
    int from = 0, to = text.size();
    // Every character code up to the space counts, so tabs and the carriage return before the line
    // feed are trimmed too.
    while (from < to && text[from].unicode() <= ' ')
        ++from;
    while (to > from && text[to - 1].unicode() <= ' ')
        --to;
    return text.mid(from, to - from);
}

} // namespace

LineEffect InterpretLine(const QString& raw, const PlayedInput& input) {
    const QString line = TrimControls(raw);
    LineEffect e;
    // Short VOB parts report no usable time: their position comes from the
    // percentage.
    const bool shortVob = input.path.endsWith(".vob", Qt::CaseInsensitive) && input.duration < 600;
    static const QString percentKey = "ANS_PERCENT_POSITION=";
    static const QString timeKey = "ANS_TIME_POSITION=";
    if (line.startsWith(percentKey)) {
        bool ok = false;
        // At most four characters after the key are parsed; anything that is not an integer from 0
        // to 100 gives Nothing.
        const int percent = line.mid(percentKey.size(), 4).toInt(&ok);
        if (!ok || percent < 0 || percent > 100)
            return e;
        e.kind = LineEffect::Percent;
        e.percent = percent;
        if (shortVob) {
            e.showPosition = true;
            // For example, 25 percent of a 300 s input gives position 75.
            e.position = percent * input.duration / 100;
            e.label = Q(SecondsToString(e.position));
        }
        return e;
    }
    // For a short VOB, time answers are not handled here and end as Nothing, so only percentages
    // move its position.
    if (line.startsWith(timeKey) && !shortVob) {
        e.kind = LineEffect::Time;
        const std::string after = S(line.mid(line.indexOf('=') + 1));
        bool ok = false;
        long long seconds = Q(ExtractWord(after, 1, '.')).toLongLong(&ok);
        // A seconds part that does not parse leaves kind Time with nothing shown.
        if (!ok)
            return e;
        e.showPosition = true;
        // The first time answer becomes the reference and shows 0; later answers show the distance
        // from it, so a reference of 12 and an answer of 40 give 28.
        if (input.timeShift == -1) {
            e.setTimeShift = true;
            e.timeShift = seconds;
            e.position = 0;
        } else {
            if (seconds < 0)
                seconds = 0;
            e.position = seconds - input.timeShift;
        }
        e.label = Q(SecondsToString(e.position));
        return e;
    }
    if (line == "Starting playback...")
        e.kind = LineEffect::Playing;
    return e;
}

Core::Core(PlayerView* view, QObject* parent) : QObject(parent), view_(view) {}

Core::~Core() {
    if (!process_)
        return;
    QProcess* p = process_;
    process_ = nullptr;
    // Disconnecting before the kill keeps finished from reaching ClientDone and the view while
    // Core is being destroyed.
    p->disconnect(this);
    p->kill();
    p->waitForFinished(3000);
    delete p;
}

qint64 Core::ProcessId() const {
    return process_ ? process_->processId() : 0;
}

void Core::Start() {
    if (process_ || MediaURL.isEmpty())
        return;
    firstChance_ = true;
    PercentPos = 0;
    // A partial line left over from an earlier engine must not prefix the new output.
    splitter_.clear();
    process_ = new QProcess(this);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setWorkingDirectory(Settings.workspace);
    // The engine goes with Movarin, however Movarin ends.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    connect(process_, &QProcess::readyRead, this, &Core::Process);
    connect(process_, &QProcess::finished, this, &Core::ClientDone);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ClientDone();
    });
    QProcess* started = process_;
    started->start(Settings.workspace + "mplayer", EngineArguments(Settings, MediaURL));
    // Commands may follow at once: they need the running process.
    started->waitForStarted(5000);
    // A start that failed at once has already been handled as an end.
    if (process_ == started)
        view_->SetupStart();
}

void Core::SendCommand(const QString& command) {
    // One command is one line: a line break would make a second one.
    if (!process_ || process_->state() != QProcess::Running || command.contains('\n') ||
        command.contains('\r'))
        return;
    process_->write((command + '\n').toUtf8());
}

void Core::ForceStop() {
    if (!process_)
        return;
    // firstChance_ is set again by each Start, so a second ForceStop in the same run kills at
    // once, as does a quit that is not finished within 1000 ms.
    if (firstChance_) {
        SendCommand("quit");
        firstChance_ = false;
        QProcess* p = process_;
        if (p->waitForFinished(1000))
            return;
    }
    Terminate();
}

void Core::Terminate() {
    if (process_)
        process_->kill();
}

void Core::Process() {
    if (!process_)
        return;
    // At most 1024 bytes a read, as the engine's pipe delivers them.
    while (process_ && process_->bytesAvailable() > 0) {
        const QStringList lines = splitter_.feed(process_->read(1024));
        for (const QString& line : lines)
            HandleInputLine(line);
    }
}

void Core::HandleInputLine(const QString& line) {
    // Input is asked for each line, so a reference set by SetTimeShift on one line applies to the
    // next.
    const LineEffect e = InterpretLine(line, view_->Input());
    switch (e.kind) {
    case LineEffect::Percent:
        PercentPos = e.percent;
        if (e.showPosition)
            view_->ShowPosition(e.position, e.label);
        // The seek bar follows every valid percentage, even when no position is shown.
        view_->UpdateSeekBar();
        break;
    case LineEffect::Time:
        if (e.setTimeShift)
            view_->SetTimeShift(e.timeShift);
        if (e.showPosition)
            view_->ShowPosition(e.position, e.label);
        break;
    case LineEffect::Playing:
        view_->SetupPlay();
        break;
    case LineEffect::Nothing:
        break;
    }
}

void Core::ClientDone() {
    if (!process_)
        return;
    QProcess* p = process_;
    process_ = nullptr;
    p->disconnect(this);
    // ClientDone can run inside a signal of this same process, so it is deleted later, not at
    // once.
    p->deleteLater();
    splitter_.clear();
    view_->SetupStop();
}
