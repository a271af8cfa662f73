#include "WembaSecureAccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

namespace {

// The fields masked right now, by the attached objects that mask them.
QSet<const QObject*>& maskedFields() {
    static QSet<const QObject*> fields;
    return fields;
}

// A property of Qt Quick's Accessible attached object, found among the item's
// children: its type is private, its properties are not.
QString accessibleText(const QObject* item, const char* property) {
    for (const QObject* child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property(property).toString();
    }
    return {};
}

// A masked field as assistive technology sees it: what Qt Quick would say about
// it, with the text read as bullets. Reading only; a screen reader types with
// key events like anyone else.
class MaskedFieldAccessible : public QAccessibleObject,
                              public QAccessibleTextInterface,
                              public QAccessibleActionInterface {
public:
    explicit MaskedFieldAccessible(QQuickItem* field) : QAccessibleObject(field) {}

    QQuickItem* field() const { return static_cast<QQuickItem*>(object()); }

    QWindow* window() const override { return field()->window(); }

    QRect rect() const override {
        QQuickItem* item = field();
        QQuickWindow* shownIn = item->window();
        if (!shownIn || !item->isVisible() || qFuzzyIsNull(item->opacity()))
            return {};
        const QPoint topLeft = shownIn->mapToGlobal(item->mapToScene(QPointF(0, 0)).toPoint());
        return {topLeft, QSize(int(item->width()), int(item->height()))};
    }

    // The nearest accessible item above, or the window for the scene's root, as
    // Qt Quick's own interfaces answer, so the tree reads the same both ways.
    QAccessibleInterface* parent() const override {
        QQuickWindow* shownIn = field()->window();
        for (QQuickItem* item = field()->parentItem(); item; item = item->parentItem()) {
            if (shownIn && item == shownIn->contentItem())
                return QAccessible::queryAccessibleInterface(shownIn);
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item))
                return iface;
        }
        return nullptr;
    }

    // Like Qt Quick's text fields, no children: the placeholder is the name.
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name: {
            // Qt 6.4 empties a password field's own name; the placeholder says what it is.
            const QString name = accessibleText(field(), "name");
            return name.isEmpty() ? field()->property("placeholderText").toString() : name;
        }
        case QAccessible::Description:
            return accessibleText(field(), "description");
        case QAccessible::Value:
            return WembaSecureAccessible::mask(characterCount());
        default:
            return {};
        }
    }

    QAccessible::Role role() const override { return QAccessible::EditableText; }

    QAccessible::State state() const override {
        QQuickItem* item = field();
        QQuickWindow* shownIn = item->window();
        const bool readOnly = item->property("readOnly").toBool();
        QAccessible::State state;
        state.passwordEdit = true;
        state.editable = !readOnly;
        state.readOnly = readOnly;
        state.disabled = !item->isEnabled();
        state.focusable = item->activeFocusOnTab();
        state.focused = item->hasActiveFocus();
        state.invisible = !shownIn || !shownIn->isVisible() || !item->isVisible() ||
                          qFuzzyIsNull(item->opacity());
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // Offsets and the caret give away the length only, as the bullets on screen do.
    int characterCount() const override { return field()->property("length").toInt(); }

    QString text(int startOffset, int endOffset) const override {
        return text(QAccessible::Value).mid(startOffset, endOffset - startOffset);
    }

    // Bullets have no words or sentences: any unit larger than a character is
    // the whole text. (Qt's default search for a word end never ends on them.)
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        return unitAt(resolved(offset), boundary, startOffset, endOffset);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        if (boundary != QAccessible::CharBoundary)
            return unitAt(-1, boundary, startOffset, endOffset);
        return unitAt(resolved(offset) - 1, boundary, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        if (boundary != QAccessible::CharBoundary)
            return unitAt(-1, boundary, startOffset, endOffset);
        return unitAt(resolved(offset) + 1, boundary, startOffset, endOffset);
    }

    int cursorPosition() const override { return field()->property("cursorPosition").toInt(); }

    void setCursorPosition(int position) override {
        field()->setProperty("cursorPosition", position);
    }

    int selectionCount() const override {
        return field()->property("selectionStart") != field()->property("selectionEnd") ? 1 : 0;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        const bool any = selectionIndex == 0 && selectionCount() == 1;
        *startOffset = any ? field()->property("selectionStart").toInt() : 0;
        *endOffset = any ? field()->property("selectionEnd").toInt() : 0;
    }

    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }

    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            QMetaObject::invokeMethod(field(), "deselect");
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            QMetaObject::invokeMethod(field(), "select", Q_ARG(int, startOffset),
                                      Q_ARG(int, endOffset));
    }

    QRect characterRect(int offset) const override {
        QRectF local;
        QQuickWindow* shownIn = field()->window();
        if (!shownIn || !QMetaObject::invokeMethod(field(), "positionToRectangle",
                                                   Q_RETURN_ARG(QRectF, local), Q_ARG(int, offset)))
            return {};
        const QPointF scene = field()->mapToScene(local.topLeft());
        return {shownIn->mapToGlobal(scene.toPoint()), local.size().toSize()};
    }

    int offsetAtPoint(const QPoint&) const override { return -1; }

    void scrollToSubstring(int, int) override {}

    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    QStringList actionNames() const override { return {setFocusAction()}; }

    void doAction(const QString& actionName) override {
        if (actionName == setFocusAction())
            field()->forceActiveFocus(Qt::OtherFocusReason);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // -1 stands for the end of the text, -2 for the caret.
    int resolved(int offset) const {
        return offset == -1 ? characterCount() : offset == -2 ? cursorPosition() : offset;
    }

    // The character at `offset`, or the whole text for a larger unit; nothing
    // (offsets -1) outside the text.
    QString unitAt(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                   int* endOffset) const {
        const int count = characterCount();
        const bool character = boundary == QAccessible::CharBoundary;
        if (offset < 0 || offset > count || (character && offset == count) || count == 0) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = character ? offset : 0;
        *endOffset = character ? offset + 1 : count;
        return text(*startOffset, *endOffset);
    }
};

// Qt asks every factory for each class name from the object's own up to
// QObject; this one answers at the first, before Qt Quick's answers at QQuickItem.
QAccessibleInterface* maskedFieldFactory(const QString&, QObject* object) {
    if (!maskedFields().contains(object))
        return nullptr;
    return new MaskedFieldAccessible(static_cast<QQuickItem*>(object));
}

} // namespace

WembaSecureAccessible::WembaSecureAccessible(QObject* field) : QObject(field), m_field(field) {
    static const bool installed = [] {
        QAccessible::installFactory(maskedFieldFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

WembaSecureAccessible::~WembaSecureAccessible() {
    maskedFields().remove(m_field);
}

WembaSecureAccessible* WembaSecureAccessible::qmlAttachedProperties(QObject* field) {
    return new WembaSecureAccessible(field);
}

void WembaSecureAccessible::setMasked(bool masked) {
    if (masked == m_masked)
        return;
    m_masked = masked;
    if (auto* field = qobject_cast<QQuickItem*>(parent())) {
        if (masked)
            maskedFields().insert(field);
        else
            maskedFields().remove(field);
        // An interface stays cached for its object: one made before the change
        // would go on under the old rule, so it goes.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
        if (iface && (dynamic_cast<MaskedFieldAccessible*>(iface) != nullptr) != masked)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    } else if (masked) {
        qWarning("WembaSecureAccessible masks the text of an item only");
    }
    emit maskedChanged();
}

QString WembaSecureAccessible::mask(qsizetype length) {
    return QString(length, QChar(0x2022));
}
