#pragma once

#include "Wemba.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

// The palette, fonts and motion for QML, as the singleton `Wemba`: the `wm…`
// colours follow the desktop appearance, and the enumerations of the Wemba
// namespace come with it, scoped: Wemba.Weight.Bold, Wemba.ButtonKind.Ghost,
// Wemba.NoticeKind.Warn, Wemba.IconKind.Play.
class WembaTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Wemba)
    QML_SINGLETON
    QML_EXTENDED_NAMESPACE(Wemba)

    Q_PROPERTY(bool dark READ dark NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmStylo READ wmStylo NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmStyloD READ wmStyloD NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmApfel READ wmApfel NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmApfelD READ wmApfelD NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmApfelDD READ wmApfelDD NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmSurface READ wmSurface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmInk READ wmInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmInk2 READ wmInk2 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmMute READ wmMute NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmLine READ wmLine NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmLine2 READ wmLine2 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmHover READ wmHover NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmDanger READ wmDanger NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmWarnFg READ wmWarnFg NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmWarnBg READ wmWarnBg NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmErrFg READ wmErrFg NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmErrBg READ wmErrBg NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmSuccess READ wmSuccess NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmSegOn READ wmSegOn NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmLogo READ wmLogo NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wmKnob READ wmKnob NOTIFY appearanceChanged)
    Q_PROPERTY(QStringList colourNames READ colourNames CONSTANT)
    Q_PROPERTY(QList<qreal> easeBezier READ easeBezier CONSTANT)
    Q_PROPERTY(QString choose READ choose CONSTANT)

public:
    // The default argument matters: the QML engine creates the singleton itself through the
    // default constructor, so each engine has its own instance.
    explicit WembaTheme(QObject* parent = nullptr);

    // Shares its notify signal with the colours, so a binding that mixes `dark` with a colour sees
    // both change together.
    bool dark() const { return m_appearance == Wemba::Appearance::Dark; }

    // clang-format off
    QColor wmStylo() const { return Wemba::stylo().resolve(m_appearance); }
    // A new colour needs a getter here and a Q_PROPERTY above with NOTIFY appearanceChanged.
    // Without the notify signal, QML would go on showing the colour of the previous appearance.
    QColor wmStyloD() const { return Wemba::styloD().resolve(m_appearance); }
    QColor wmApfel() const { return Wemba::apfel().resolve(m_appearance); }
    QColor wmApfelD() const { return Wemba::apfelD().resolve(m_appearance); }
    QColor wmApfelDD() const { return Wemba::apfelDD().resolve(m_appearance); }
    QColor wmSurface() const { return Wemba::surface().resolve(m_appearance); }
    QColor wmInk() const { return Wemba::ink().resolve(m_appearance); }
    QColor wmInk2() const { return Wemba::ink2().resolve(m_appearance); }
    QColor wmMute() const { return Wemba::mute().resolve(m_appearance); }
    QColor wmLine() const { return Wemba::line().resolve(m_appearance); }
    QColor wmLine2() const { return Wemba::line2().resolve(m_appearance); }
    QColor wmHover() const { return Wemba::hover().resolve(m_appearance); }
    QColor wmDanger() const { return Wemba::danger().resolve(m_appearance); }
    QColor wmWarnFg() const { return Wemba::warnFg().resolve(m_appearance); }
    QColor wmWarnBg() const { return Wemba::warnBg().resolve(m_appearance); }
    QColor wmErrFg() const { return Wemba::errFg().resolve(m_appearance); }
    QColor wmErrBg() const { return Wemba::errBg().resolve(m_appearance); }
    QColor wmSuccess() const { return Wemba::success().resolve(m_appearance); }
    QColor wmSegOn() const { return Wemba::segOn().resolve(m_appearance); }
    QColor wmLogo() const { return Wemba::logo().resolve(m_appearance); }
    QColor wmKnob() const { return Wemba::knob().resolve(m_appearance); }
    // clang-format on

    QStringList colourNames() const;
    // Declared CONSTANT, so the returned list must stay the same for the life of the object.
    QList<qreal> easeBezier() const { return Wemba::easeBezier(); }
    // The picker's text when its selection matches none of its options.
    //: A picker's text while nothing is chosen. Keep it short.
    QString choose() const { return tr("Choose…"); }

    Q_INVOKABLE QFont font(qreal size, Wemba::Weight weight = Wemba::Weight::Medium,
                           bool tabular = false, qreal letterSpacing = 0) const;
    // The option whose `key` (e.g. "id" or "value") equals `value`, else -1.
    Q_INVOKABLE int indexOfOption(const QVariantList& options, const QString& key,
                                  const QVariant& value) const;
    // The title of that option; empty when none matches.
    Q_INVOKABLE QString titleOfOption(const QVariantList& options, const QString& key,
                                      const QVariant& value) const;
    // Rich text of a title whose emphasised words stand between two asterisks
    // ("Stop and *save*"): those set apart in bold italic and `emColour`; all escaped.
    // One whole sentence, so a translation can move the emphasis where its language
    // puts it.
    Q_INVOKABLE QString titleMarkup(const QString& title, const QColor& emColour) const;
    // The same title as plain text, for screen readers.
    Q_INVOKABLE QString plainTitle(const QString& title) const;

signals:
    // Emitted after m_appearance has changed, since the getters read that field as soon as the
    // bindings run.
    void appearanceChanged();

private:
    // Does nothing when the appearance is the one already held, which spares QML a needless round
    // of updates.
    void follow(Wemba::Appearance appearance);

    // Has no default value, so a constructor must set it before any getter runs; later it changes
    // in follow() alone.
    Wemba::Appearance m_appearance;
};
