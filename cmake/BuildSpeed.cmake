# What makes builds quick without changing what is built: a compiler cache,
# a fast linker and precompiled Qt headers. Each is skipped where its tool is
# missing and can be turned off.

# ccache, with paths below the source folder hashed relative to it, so a clone in
# another folder of the same machine (a CI run) finds what was built before. The
# headers a build generates are new by definition; their contents are hashed, not
# their times. Hashes are kept per inode, so the precompiled header (a quarter of a
# gigabyte) is read once per build, not once per source that uses it.
option(TIKLO_CCACHE "Compile through ccache where it is installed" ON)
find_program(TIKLO_CCACHE_PROGRAM ccache)
if(TIKLO_CCACHE AND TIKLO_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1 CCACHE_INODECACHE=1
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
    ${TIKLO_CCACHE_PROGRAM})
endif()

# mold links the test programs, each with the whole static core, many times faster
# than the default linker.
option(TIKLO_MOLD "Link with mold where it is installed" ON)
find_program(TIKLO_MOLD_PROGRAM ld.mold)
if(TIKLO_MOLD AND TIKLO_MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
endif()

# clang writes the absolute paths of its inputs into a precompiled header, so a clone
# in another folder (every CI run) misses the cache for every source that uses one:
# there, ccache hitting each source on its own is quicker than precompiling anew
# (the sanitizer build of a second clone on two cores: 1 min without, 3.5 with).
# gcc's are the same wherever they are built.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(tiklo_pch_default OFF)
else()
  set(tiklo_pch_default ON)
endif()
option(TIKLO_PCH "Precompile the Qt headers most sources include" ${tiklo_pch_default})
if(TIKLO_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # clang stamps a precompiled header with its time, which ccache cannot hash.
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# The Qt headers nearly every source of a library includes, parsed once per target.
set(TIKLO_PCH_BASE
  <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QPointer> <QString>
  <QStringList> <QVariant> <QTimer> <QJsonArray> <QJsonDocument> <QJsonObject>
  <QDBusConnection> <QDBusMessage> <QGuiApplication> <QImage> <QPainter>
  <QQmlEngine> <QQuickItem> <QQuickWindow> <QCoroTask>
  <functional> <memory> <optional> <vector>)

function(tiklo_precompile target)
  if(TIKLO_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# Qt Test defines each test's source and build folder for QFINDTESTDATA, which no
# test uses; the definitions would differ from folder to folder, keep the tests from
# sharing one precompiled header and make a clone in another folder miss the cache.
if(TARGET Qt6::Test)
  get_target_property(test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${test_definitions}")
endif()

# A target compiled with the same flags as `from` uses its precompiled headers.
function(tiklo_reuse_precompiled target from)
  if(TIKLO_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
    # A test includes its own moc output, so the file AUTOMOC adds is empty and
    # would do nothing but load the precompiled header (over a second each).
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# Test programs and their helpers: what they test is built as it ships, they
# themselves unoptimised and with line tables only (backtraces keep their lines),
# which compiles them in a little over half the time.
function(tiklo_test_code target)
  target_compile_options(${target} PRIVATE -O0 -g1)
endfunction()

# QML compiled to bytecode only. The C++ qmlcachegen makes of bindings declares its
# locals in an order that follows pointer values, so it differs from one build to
# the next and no compiler cache can reuse it; the bytecode is the same every time.
# Tiklo's bindings run a few times a second at most: the C++ saves nothing there.
function(tiklo_qml_bytecode target)
  set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
endfunction()
