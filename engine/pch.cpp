// Carries the engine's precompiled headers (see engine/CMakeLists.txt); no code.
