# Sourced by the Windows scripts: the folder that keeps what the Windows stage builds once (Qt,
# libjpeg-turbo and GoogleTest for Windows, the Wine prefixes). QB_WIN_CACHE overrides it.
cache=${QB_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillbrook4-win64}
