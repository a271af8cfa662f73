/*
 * Keeps a settings file inside a temporary directory that the object owns and that is deleted with
 * it.
 */
#include "TestSession.h"

#include "platform/UserDefaults.h"

TempDefaults::TempDefaults()
    : m_defaults(std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("tiklo.conf")))) {}

TempDefaults::~TempDefaults() = default;

QString TempDefaults::filePath() const {
    return m_dir.filePath(QStringLiteral("tiklo.conf"));
}
