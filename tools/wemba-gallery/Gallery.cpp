/*
 * Keeps one table of samples that both the gallery window and the PNG export read, so the two
 * cover the same controls in the same order. The export installs a fixed appearance, then builds,
 * shows and grabs each sample in a window of its own, once per appearance. The interactive side
 * goes through the Gallery object, which swaps the source of the shared WembaAppearance instance
 * and hands the table to QML. Both paths change that one instance, and rendering spins the event
 * loop, so an application object must already exist.
 */
#include "Gallery.h"

#include "Wemba.h"
#include "WembaAppearance.h"
#include "WembaModal.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <memory>

namespace {

QUrl sampleUrl(const char* file) {
    return QUrl(QStringLiteral("qrc:/gallery/samples/") + QString::fromLatin1(file));
}

void report(const QString& line) {
    QTextStream(stderr) << line << Qt::endl;
}

// Lets the window become active (focus rings show) and its animations end.
void settle(QQuickWindow& window) {
    constexpr int longestAnimationMs = 360;
    QElapsedTimer clock;
    clock.start();
    // Gives up after a second, so a platform that never activates the window delays a sample but
    // doesn't hang the export.
    while (!window.isActive() && clock.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A nested loop rather than a sleep: animations and repaints need events to advance during
    // these 400 ms (360 + 40).
    QEventLoop loop;
    QTimer::singleShot(longestAnimationMs + 40, &loop, &QEventLoop::quit);
    loop.exec();
}

// A sample on the apfel background with 24 points of room, rendered once.
QImage renderSample(QQmlEngine& engine, const GallerySample& sample) {
    QQmlComponent component(&engine, sample.url);
    std::unique_ptr<QObject> object(component.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    // Catches both a component that failed to load (create() gave null) and a root object that
    // isn't a QQuickItem. The null image returned tells the caller of the failure.
    if (!item) {
        for (const QQmlError& error : component.errors())
            report(error.toString());
        return {};
    }
    constexpr int margin = 24;
    QQuickWindow window;
    window.setColor(Wemba::apfel().current());
    // Sets only the visual parent; `object` still owns the item.
    item->setParentItem(window.contentItem());
    item->setPosition(QPointF(margin, margin));
    // A sample that sets no width has width 0 and gets its implicit one. A 120.5 point wide item
    // makes the window 121 + 48 = 169 wide.
    const QSizeF size(qMax(item->width(), item->implicitWidth()),
                      qMax(item->height(), item->implicitHeight()));
    item->setSize(size);
    window.resize(qCeil(size.width()) + 2 * margin, qCeil(size.height()) + 2 * margin);
    window.show();
    window.requestActivate();
    settle(window);
    QImage image = window.grabWindow();
    window.hide();
    // The window was declared later and would be destroyed first, so the item is deleted here
    // while its window still exists.
    object.reset();
    return image;
}

// The engine is held by reference across the suspension, so it must outlive the open dialog.
QCoro::Task<> showInfoModal(QQmlEngine& engine) {
    co_await WembaModal::info(engine, QObject::tr("This is the *information*"),
                              QObject::tr("dialog of the design system. Return or OK close it; "
                                          "so do Escape and the window manager."));
}

} // namespace

const std::vector<GallerySample>& gallerySamples() {
    static const std::vector<GallerySample> samples{
        {QStringLiteral("WembaPalette"), sampleUrl("PaletteSample.qml")},
        {QStringLiteral("WembaLogo"), sampleUrl("LogoSample.qml")},
        {QStringLiteral("WembaLockup"), sampleUrl("LockupSample.qml")},
        {QStringLiteral("WembaIcon"), sampleUrl("IconSample.qml")},
        {QStringLiteral("WembaTitle"), sampleUrl("TitleSample.qml")},
        {QStringLiteral("WembaButton"), sampleUrl("ButtonSample.qml")},
        {QStringLiteral("WembaLinkButton"), sampleUrl("LinkButtonSample.qml")},
        {QStringLiteral("WembaSegmented"), sampleUrl("SegmentedSample.qml")},
        {QStringLiteral("WembaSwitch"), sampleUrl("SwitchSample.qml")},
        {QStringLiteral("WembaField"), sampleUrl("FieldSample.qml")},
        {QStringLiteral("WembaTextField"), sampleUrl("TextFieldSample.qml")},
        {QStringLiteral("WembaPicker"), sampleUrl("PickerSample.qml")},
        {QStringLiteral("WembaMenu"), sampleUrl("MenuSample.qml")},
        {QStringLiteral("WembaNotice"), sampleUrl("NoticeSample.qml")},
        {QStringLiteral("WembaCard"), sampleUrl("CardSample.qml")},
        {QStringLiteral("WembaActions"), sampleUrl("ActionsSample.qml")},
        {QStringLiteral("WembaModalCard"), sampleUrl("ModalCardSample.qml")},
        {QStringLiteral("WembaModal"), sampleUrl("ModalSample.qml")},
        {QStringLiteral("WembaScrollBar"), sampleUrl("ScrollBarSample.qml")},
    };
    return samples;
}

Gallery::Gallery(QQmlEngine& engine, QObject* parent) : QObject(parent), m_engine(engine) {}

void Gallery::setAppearanceChoice(int choice) {
    // Out-of-range and unchanged values return without a signal. The new choice is stored before
    // the signal, so bindings that read it back see the new value.
    if (choice == m_choice || choice < 0 || choice > 2)
        return;
    m_choice = choice;
    if (choice == 0)
        WembaAppearance::instance().setSource(std::make_unique<WembaPortalAppearance>());
    else
        WembaAppearance::instance().setSource(std::make_unique<WembaFixedAppearance>(
            choice == 2 ? Wemba::Appearance::Dark : Wemba::Appearance::Light));
    emit appearanceChoiceChanged();
}

QVariantList Gallery::samples() const {
    QVariantList list;
    for (const GallerySample& sample : gallerySamples())
        list << QVariantMap{{QStringLiteral("name"), sample.name},
                            {QStringLiteral("url"), sample.url}};
    return list;
}

void Gallery::showInfo() {
    // The returned task is dropped; a QCoro task starts at once and carries on detached, so this
    // returns while the dialog is still open.
    showInfoModal(m_engine);
}

int writeGalleryPngs(QQmlEngine& engine, const QDir& dir) {
    auto fixed = std::make_unique<WembaFixedAppearance>();
    // Taken before the move empties `fixed`. The pointer is only borrowed and holds as long as no
    // other source is installed during the export.
    WembaFixedAppearance* appearance = fixed.get();
    WembaAppearance::instance().setSource(std::move(fixed));

    int failures = 0;
    const std::pair<Wemba::Appearance, QString> appearances[] = {
        {Wemba::Appearance::Light, QStringLiteral("light")},
        {Wemba::Appearance::Dark, QStringLiteral("dark")},
    };
    for (const auto& [which, suffix] : appearances) {
        appearance->setAppearance(which);
        for (const GallerySample& sample : gallerySamples()) {
            const QString file = dir.filePath(sample.name + QLatin1Char('-') + suffix + ".png");
            const QImage image = renderSample(engine, sample);
            // Failed rendering and failed saving each count as one file, and the loop goes on with
            // the next sample.
            if (image.isNull() || !image.save(file)) {
                report(QStringLiteral("wemba-gallery: could not write %1").arg(file));
                ++failures;
                continue;
            }
            report(file);
        }
    }
    return failures;
}
