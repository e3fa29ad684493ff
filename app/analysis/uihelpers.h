// Window helpers of the analysis: its message boxes (tests put a recorder in
// place of the box so that no modal window waits for a click).
#pragma once

#include <QString>
#include <functional>

class QWidget;

using AnalysisMessageSink = std::function<void(const QString& title, const QString& text)>;

// Replaces the box by sink (an empty sink brings the box back).
void SetAnalysisMessageSink(AnalysisMessageSink sink);

void AnalysisMessage(QWidget* parent, const QString& title, const QString& text);
// The same for a note rather than a warning (an information box).
void AnalysisNote(QWidget* parent, const QString& title, const QString& text);

