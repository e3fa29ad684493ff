// Movarin_Template_Generator: describes a portable player as a device
// template that Movarin loads at its next start.
#include "generator/generatorlogic.h"
#include "generator/generatorwindow.h"
#include "platform/system.h"

#include <QApplication>
#include <QProxyStyle>

namespace {
// Hints show at once.
class InstantHints : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName("Movarin_Template_Generator");
    app.setStyle(new InstantHints);
    TemplateGeneratorWindow form;
    if (FrenchLocale(PosixLocale()))
        form.translateToFrench();
    form.show();
    return app.exec();
}
