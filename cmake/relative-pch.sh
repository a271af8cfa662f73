#!/bin/sh
# Runs the compiler launcher that follows with the precompiled header's paths made
# relative to the build folder (where the build runs compiles). CMake hands clang
# the header behind -Xclang, where ccache does not rewrite paths below its base
# folder, so a clone in another folder would miss every object that uses one.
for arg do
  shift
  case "$previous:$arg" in
    -Xclang:"$PWD"/*) arg=${arg#"$PWD"/} ;;
  esac
  previous=$arg
  set -- "$@" "$arg"
done
exec "$@"
