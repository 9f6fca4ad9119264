# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# the C++ threads need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
# The prefix that scripts/windows-deps.sh fills, when one is given.
if(SNIRKEL_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${SNIRKEL_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Programs built here run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# Every function in a section of its own, so that the linker keeps only what is called:
# the exe stays small with all of a static SDL inside. localtime_r and the other
# reentrant POSIX calls mingw-w64 keeps behind a switch.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections -D_POSIX_THREAD_SAFE_FUNCTIONS")
# Nothing beside an exe: the C and C++ runtimes and the thread library go inside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
