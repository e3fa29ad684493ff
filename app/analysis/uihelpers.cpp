#include "uihelpers.h"

#include <QStringList>

#include <QMessageBox>

namespace {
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

QString DialogFilter(const QString& filter) {
    const QString name = filter.section(QLatin1Char('|'), 0, 0);
    QStringList patterns;
    for (const QString& pattern : filter.section(QLatin1Char('|'), 1, 1).split(QLatin1Char(';'))) {
        QString caseless;
        for (const QChar c : pattern) {
            if (c.isLetter())
                caseless += QStringLiteral("[") + c.toLower() + c.toUpper() + QStringLiteral("]");
            else
                caseless += c;
        }
        patterns << caseless;
    }
    return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}
