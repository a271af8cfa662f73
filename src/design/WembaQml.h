#pragma once

class QQmlEngine;

namespace Wemba {
// Makes `import Wemba` work in `engine`: registers the module's C++ types (once
// per process) and adds the module's resource folder to the import path.
void registerQmlModule(QQmlEngine& engine);
} // namespace Wemba
