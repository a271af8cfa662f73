#pragma once

#include "service/Records.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The project and category choices of the stop and backdate forms.
struct EntryOptions {
    struct Option {
        QString id;
        QString title;
        bool operator==(const Option&) const = default;
    };

    QList<Option> projects;   // in display order
    QList<Option> categories; // in display order
    QString project = QStringLiteral("0");
    QString category = QStringLiteral("0");

    // Favourite projects first; a "none" option leads unless the list is mandatory;
    // the service's default is selected when it is one of the options.
    static EntryOptions make(const std::optional<ProjectList>& projects,
                             const std::optional<CategoryList>& categories);

    // Nothing without options; otherwise the selection as a number, 0 when it is none.
    std::optional<qint64> projectId() const;
    std::optional<qint64> categoryId() const;

    bool operator==(const EntryOptions&) const = default;
};

// EntryOptions as the pickers see and change them.
class EntryChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the forms")
    // Lists of { id, title }.
    Q_PROPERTY(QVariantList projects READ projects CONSTANT)
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)
    Q_PROPERTY(QString project READ project WRITE setProject NOTIFY projectChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty CONSTANT)
public:
    explicit EntryChoice(EntryOptions options, QObject* parent = nullptr);

    const EntryOptions& options() const { return m_options; }
    QVariantList projects() const;
    QVariantList categories() const;
    QString project() const { return m_options.project; }
    void setProject(const QString& id);
    QString category() const { return m_options.category; }
    void setCategory(const QString& id);
    bool isEmpty() const { return m_options.projects.isEmpty() && m_options.categories.isEmpty(); }

signals:
    void projectChanged();
    void categoryChanged();

private:
    EntryOptions m_options;
};
