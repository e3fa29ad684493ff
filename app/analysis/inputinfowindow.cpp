/*
 * Builds and drives the input information window. The constructor lays out, for each sheet row, a
 * caption, a read-only field and, where the row spec names one, a clickable mark, in two columns.
 * fillSheet rebuilds the sheet with CheckInput from the main window's last probe and device, then
 * copies the texts, icons and explanations into the controls. It runs on each showing and each
 * time the window becomes active, so a new probe or language appears then. The stored sheet serves
 * the mark clicks and the problem report, and inputInfoWindow() returns the pointer the
 * constructor sets.
 */
#include "inputinfowindow.h"

#include "app/frame/mainhold.h"
#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/language.h"
#include "app/monitor/mail.h"
#include "app/options/clickfilter.h"
#include "uihelpers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// QPointer becomes null when the window is destroyed, so inputInfoWindow() then returns null
// instead of a dangling pointer.
QPointer<InputInfoWindow> instance;

constexpr int kIconSize = 18;

// The three verdict icons: a green tick, a red cross, an orange question
// mark, each on a disc.
QPixmap VerdictIcon(Verdict verdict) {
    // Drawing at the screen's pixel ratio keeps the icon sharp: at ratio 2 the pixmap holds 36×36
    // device pixels but still lays out as 18×18. Without an application object the ratio is 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(kIconSize, kIconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    // None gives a transparent icon of full size, so unmarked rows keep the same width as marked
    // ones.
    if (verdict == Verdict::None)
        return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor disc = verdict == Verdict::Yes  ? QColor(46, 160, 67)
                        : verdict == Verdict::No ? QColor(207, 34, 46)
                                                 : QColor(230, 140, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    // The coordinates are logical pixels because of the ratio set above; the one-pixel inset keeps
    // the antialiased edge inside the square.
    p.drawEllipse(QRectF(1, 1, kIconSize - 2, kIconSize - 2));
    QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (verdict == Verdict::Yes) {
        QPainterPath tick;
        tick.moveTo(5, 9.5);
        tick.lineTo(8, 12.5);
        tick.lineTo(13, 6);
        p.drawPath(tick);
    } else if (verdict == Verdict::No) {
        p.drawLine(QPointF(6, 6), QPointF(12, 12));
        p.drawLine(QPointF(12, 6), QPointF(6, 12));
    } else {
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(13);
        p.setFont(font);
        p.drawText(QRectF(0, 0, kIconSize, kIconSize), Qt::AlignCenter, "?");
    }
    return pixmap;
}

} // namespace

InputInfoWindow* inputInfoWindow() {
    return instance;
}

InputInfoWindow::InputInfoWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    instance = this;
    setObjectName("Form7");
    setWindowTitle(LangCaption("Form7", QString(), "Input file information"));

    // Two columns: the video group, then the audio and system groups in one
    // grid so that their fields line up.
    QGridLayout* grids[2];
    for (QGridLayout*& grid : grids) {
        grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(3);
        grid->setColumnStretch(1, 1);
    }
    // The titles are created by address so that the row loop below can pick them by InfoGroup
    // value; index g must follow InfoGroup's order Video, Audio, System.
    QLabel** titles[] = {&videoTitle, &audioTitle, &systemTitle};
    for (int g = 0; g < 3; ++g) {
        QLabel* title = *titles[g] = new QLabel(InfoGroupTitle(static_cast<InfoGroup>(g)), this);
        title->setObjectName(QString("sLabel%1").arg(g + 1));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }

    // A title is placed whenever a row's group differs from the previous row's, so starting at
    // System makes a first Video or Audio row open its group, while a first System row would get
    // no title.
    InfoGroup group = InfoGroup::System; // none yet
    for (const InfoRowSpec& rowInfo : InfoRows()) {
        const int i = static_cast<int>(rowInfo.row);
        // Video rows go to the left grid; Audio and System share the right grid so their fields
        // line up.
        QGridLayout* grid = grids[rowInfo.group == InfoGroup::Video ? 0 : 1];
        if (rowInfo.group != group) {
            group = rowInfo.group;
            // The 12-pixel gap goes only before a title in a grid that already has rows. Setting
            // the height of the next row index adds that row, so the title lands one row below it.
            if (grid->rowCount() > 1)
                grid->setRowMinimumHeight(grid->rowCount(), 12);
            grid->addWidget(*titles[static_cast<int>(group)], grid->rowCount(), 0, 1, 3);
        }
        // Taken after any title is added, so the row sits under its title.
        const int line = grid->rowCount();
        Labels[i] = new QLabel(InfoRowLabel(rowInfo.row), this);
        Labels[i]->setObjectName(rowInfo.label);
        Edits[i] = new QLineEdit(this);
        Edits[i]->setObjectName(rowInfo.field);
        Edits[i]->setReadOnly(true);
        Edits[i]->setMinimumWidth(rowInfo.group == InfoGroup::System ? 220 : 150);
        grid->addWidget(Labels[i], line, 0);
        grid->addWidget(Edits[i], line, 1);
        if (rowInfo.mark) {
            Images[i] = new QLabel(this);
            Images[i]->setObjectName(rowInfo.mark);
            Images[i]->setFixedSize(kIconSize, kIconSize);
            const InfoRow row = rowInfo.row;
            // The row is captured by value so that each mark explains its own row.
            new ClickFilter(Images[i], [this, row] { explainMark(row); });
            // The cursor stays an arrow until fillSheet gives the row an explanation.
            Images[i]->setCursor(Qt::ArrowCursor);
            grid->addWidget(Images[i], line, 2);
        } else {
            // An icon-sized spacer stands in for a missing mark, so every field in the grid ends
            // at the same column.
            grid->addItem(new QSpacerItem(kIconSize, kIconSize), line, 2);
        }
    }

    playButton = new QPushButton(LangCaption("Form7", "dxButton13", "Play this file"), this);
    playButton->setToolTip(
        LangHint("Form7", "dxButton13",
                 "Press \"f\" for fullscreen mode and the keyboard arrows for forward/rewind"));
    reportButton = new QPushButton(LangCaption("Form7", "dxButton15", "Bug report"), this);
    reportButton->setToolTip(LangHint("Form7", "dxButton15"));
    closeButton = new QPushButton(LangCaption("Form7", "dxButton5", "Close"), this);
    closeButton->setToolTip(LangHint("Form7", "dxButton5", "Close this window"));
    playButton->setObjectName("dxButton13");
    reportButton->setObjectName("dxButton15");
    closeButton->setObjectName("dxButton5");
    connect(playButton, &QPushButton::clicked, this, &InputInfoWindow::playInput);
    connect(reportButton, &QPushButton::clicked, this, &InputInfoWindow::reportProblem);
    connect(closeButton, &QPushButton::clicked, this, &InputInfoWindow::closeSheet);

    auto* right = new QVBoxLayout;
    right->addLayout(grids[1]);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(24);
    columns->addLayout(grids[0], 1);
    columns->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(playButton);
    buttons->addWidget(reportButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(14, 12, 14, 12);
    whole->addLayout(columns);
    whole->addSpacing(10);
    whole->addLayout(buttons);
    // SetFixedSize makes the window take its layout's size hint and stop resizing, so it follows
    // longer or shorter captions when refilled.
    whole->setSizeConstraint(QLayout::SetFixedSize);

    HoldsMainWindow(this);
}

void InputInfoWindow::fillSheet() {
    MainWindow* mainWin = mainWindow();
    if (!mainWin)
        return;
    // The display system is kept when it cannot be told.
    const QString previousDisplay = Edits[static_cast<int>(InfoRow::DisplaySystem)]->text();
    // CheckInput takes the device state by value, so any name replacement it makes does not reach
    // the main window.
    sheet_ = CheckInput(mainWin->lastProbe, *mainWin, ThisSystem());
    if (sheet_.text(InfoRow::DisplaySystem).isEmpty())
        sheet_.text(InfoRow::DisplaySystem) = previousDisplay;
    // The titles and captions are set again on each fill, so a language change shows at the next
    // showing or activation.
    videoTitle->setText(InfoGroupTitle(InfoGroup::Video));
    audioTitle->setText(InfoGroupTitle(InfoGroup::Audio));
    systemTitle->setText(InfoGroupTitle(InfoGroup::System));
    for (int i = 0; i < kInfoRows; ++i) {
        Labels[i]->setText(InfoRowLabel(static_cast<InfoRow>(i)));
        Edits[i]->setText(sheet_.field[i]);
        // Putting the cursor at 0 shows the start of a value longer than the field.
        Edits[i]->setCursorPosition(0);
        if (!Images[i])
            continue;
        const InfoMark& mark = sheet_.mark[i];
        Images[i]->setPixmap(VerdictIcon(mark.verdict));
        Images[i]->setToolTip(mark.explanation);
        // The pointing hand appears only where a click shows something, matching the
        // empty-explanation test in explainMark.
        Images[i]->setCursor(mark.explanation.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
    // Said once per showing: the box itself re-activates the window.
    if (!sheet_.error.isEmpty() && sheet_.error != reportedError_)
        AnalysisMessage(this, windowTitle(), sheet_.error);
    reportedError_ = sheet_.error;
}

void InputInfoWindow::explainMark(InfoRow row) {
    // This reads the stored sheet, so the text matches the mark last drawn rather than a fresh
    // check.
    const QString& explanation = sheet_.markOf(row).explanation;
    if (!explanation.isEmpty())
        AnalysisNote(this, windowTitle(), explanation);
}

void InputInfoWindow::playInput() {
    MainWindow* mainWin = mainWindow();
    if (!mainWin || mainWin->Session->input().isEmpty())
        return;
    // The player's window must not open behind this one; the window stays on
    // top again when it is next activated.
    if (QWindow* w = windowHandle())
        w->setFlag(Qt::WindowStaysOnTopHint, false);
    if (!mainWin->playFile(mainWin->Session->input(), {"-vo", "directx"}))
        AnalysisMessage(this, windowTitle(),
                        LangText("Form7/Lang_PlayFailed", "The player could not be started."));
}

// The report comes from the stored sheet, the current input and the main window's caption, with
// empty strings when there is no main window. The report button's caption and the lines go to
// MailtoAddress with kProblemReportAddress.
QString InputInfoWindow::ProblemReportAddress() const {
    const MainWindow* mainWin = mainWindow();
    const QStringList lines =
        ProblemReportLines(sheet_, windowTitle(), mainWin ? mainWin->Session->input() : QString(),
                           mainWin ? mainWin->windowTitle() : QString());
    return Q(MailtoAddress(kProblemReportAddress, S(reportButton->text()), ToStdLines(lines)));
}

void InputInfoWindow::reportProblem() {
    // fromEncoded takes the string as an already encoded URL and does not encode it a second time.
    QDesktopServices::openUrl(QUrl::fromEncoded(ProblemReportAddress().toUtf8()));
}

void InputInfoWindow::closeSheet() {
    close();
}

void InputInfoWindow::showEvent(QShowEvent* event) {
    // Clearing here lets an error found at this showing be reported even when it equals the one
    // from the last showing.
    reportedError_.clear();
    closeButton->setFocus();
    fillSheet();
    // The window is placed after fillSheet, so the position uses the size the filled, fixed-size
    // layout gives.
    PlaceOnScreen(this);
    QWidget::showEvent(event);
}

void InputInfoWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // On activation the stay-on-top flag that playInput cleared comes back, and the sheet is
    // refilled so that a probe made meanwhile in the main window shows.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (QWindow* w = windowHandle())
            w->setFlag(Qt::WindowStaysOnTopHint, true);
        fillSheet();
    }
}
