// The command-line form of GnomeShellProbe, for scripts inside
// scripts/gnome-shell-session.sh:
//   gnome-shell-probe windows | panel | info      the extension's answer as JSON
//   gnome-shell-probe screenshot PATH             the whole screen as a PNG
//   gnome-shell-probe key CODE                    an evdev key code pressed and released
//   gnome-shell-probe click X Y                   a left click at screen coordinates
#include "GnomeShellProbe.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString verb = args.value(0);
    GnomeShellProbe probe;
    bool ok = false;
    bool number = true;
    if (verb == QLatin1String("windows") || verb == QLatin1String("panel") ||
        verb == QLatin1String("info")) {
        const QString method = verb == QLatin1String("windows") ? QStringLiteral("Windows")
                               : verb == QLatin1String("panel") ? QStringLiteral("PanelItems")
                                                                : QStringLiteral("Info");
        const QJsonDocument doc = probe.query(method);
        ok = !doc.isNull();
        if (ok)
            out << doc.toJson(QJsonDocument::Indented);
    } else if (verb == QLatin1String("screenshot") && args.size() == 2) {
        ok = probe.screenshot(args.at(1));
    } else if (verb == QLatin1String("key") && args.size() == 2) {
        const uint code = args.at(1).toUInt(&number);
        ok = number && probe.key(code);
    } else if (verb == QLatin1String("click") && args.size() == 3) {
        bool yNumber = true;
        const QPoint at(args.at(1).toInt(&number), args.at(2).toInt(&yNumber));
        number = number && yNumber;
        ok = number && probe.click(at);
    } else {
        err << "usage: gnome-shell-probe windows|panel|info | screenshot PATH | key CODE | click X "
               "Y\n";
        return 2;
    }
    if (!number) {
        err << "gnome-shell-probe: not a number\n";
        return 2;
    }
    if (!ok)
        err << "gnome-shell-probe: " << probe.lastError() << '\n';
    return ok ? 0 : 1;
}
