# Sourced by the build scripts: when ccache is installed, every build tree of this checkout shares
# one cache (paths taken relative to the checkout, so worktrees and fresh clones hit it too) and
# `launcher` holds the CMake arguments that put it in front of the compilers.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/corvel-ccache}
  export CCACHE_BASEDIR=$root
  export CCACHE_SLOPPINESS=time_macros
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
