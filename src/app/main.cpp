#include "BuildConfig.h"
#include "app/AppDelegate.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tiklo"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::version));
    QApplication::setOrganizationDomain(QStringLiteral("tiklo.app"));
    QApplication::setDesktopFileName(QString::fromLatin1(BuildConfig::appId));
    // Tiklo lives in the tray: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    AppDelegate delegate;
    QTimer::singleShot(0, &delegate, &AppDelegate::finishLaunching);
    return QApplication::exec();
}
