/*
 * Trims a note's ends; line breaks inside the text stay.
 */
#include "dialogs/ModalForm.h"

std::optional<QString> ModalForm::remarks(const QString& note) {
    QString trimmed = note.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
