/*
 * Sends the analysis warnings and notes to an installed sink, or to a modal message box when no
 * sink is set.
 */
#include "uihelpers.h"

#include <QMessageBox>

namespace {
// A function-local static, so the sink exists from its first use; an empty function means no sink.
AnalysisMessageSink& Sink() {
    static AnalysisMessageSink sink;
    return sink;
}
} // namespace

void SetAnalysisMessageSink(AnalysisMessageSink sink) {
    Sink() = std::move(sink);
}

void AnalysisMessage(QWidget* parent, const QString& title, const QString& text) {
    if (Sink()) {
        Sink()(title, text);
        return;
    }
    QMessageBox::warning(parent, title, text);
}

void AnalysisNote(QWidget* parent, const QString& title, const QString& text) {
    if (Sink()) {
        Sink()(title, text);
        return;
    }
    QMessageBox::information(parent, title, text);
}
