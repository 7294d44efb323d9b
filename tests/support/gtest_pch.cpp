// The GoogleTest programs' precompiled header is made with this file's flags; it has no code.
