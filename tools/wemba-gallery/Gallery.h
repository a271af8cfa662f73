#pragma once

#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <vector>

class QQmlEngine;
class WembaFixedAppearance;

// One control of the gallery: its name (also the PNG's name) and sample file.
struct GallerySample {
    QString name;
    QUrl url;
};

const std::vector<GallerySample>& gallerySamples();

// What the gallery window binds to: the samples and the appearance it shows.
class Gallery : public QObject {
    Q_OBJECT
    // 0 follows the desktop, 1 is light, 2 is dark.
    Q_PROPERTY(int appearanceChoice READ appearanceChoice WRITE setAppearanceChoice NOTIFY
                   appearanceChoiceChanged)
    Q_PROPERTY(QVariantList samples READ samples CONSTANT)
public:
    explicit Gallery(QQmlEngine& engine, QObject* parent = nullptr);

    int appearanceChoice() const { return m_choice; }
    void setAppearanceChoice(int choice);
    QVariantList samples() const;

    Q_INVOKABLE void showInfo();

signals:
    void appearanceChoiceChanged();

private:
    QQmlEngine& m_engine;
    int m_choice = 0;
};

// Renders every sample in light and dark into `dir` as <name>-light.png and
// <name>-dark.png; returns the number of files that could not be made.
int writeGalleryPngs(QQmlEngine& engine, const QDir& dir);
