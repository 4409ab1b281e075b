# Cross build for a phone's CPU (64-bit ARM) with Debian's aarch64-linux-gnu compiler against a
# sysroot of Debian's arm64 packages (scripts/arm64-sysroot.sh). Programs built here run under
# qemu-aarch64-static: CMake runs the build's own tools and the tests through it.
#   cmake -S . -B build-arm64/build -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DGLOWUP_SYSROOT=DIR
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

if(NOT GLOWUP_SYSROOT AND DEFINED ENV{GLOWUP_SYSROOT})
  set(GLOWUP_SYSROOT "$ENV{GLOWUP_SYSROOT}")
endif()
if(NOT GLOWUP_SYSROOT OR NOT EXISTS "${GLOWUP_SYSROOT}/usr/include")
  message(FATAL_ERROR "Set GLOWUP_SYSROOT to an arm64 sysroot (scripts/arm64-sysroot.sh OUT_DIR makes one)")
endif()
set(GLOWUP_SYSROOT "${GLOWUP_SYSROOT}" CACHE PATH "The arm64 sysroot" FORCE)
# Try-compiles see the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLOWUP_SYSROOT)
set(CMAKE_SYSROOT "${GLOWUP_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${GLOWUP_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the sysroot's .pc files and prefixes their paths with it.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${GLOWUP_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${GLOWUP_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${GLOWUP_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The JDK of the sysroot: its jni.h, and its Java VM for the host tests.
set(_glowup_jdk "${GLOWUP_SYSROOT}/usr/lib/jvm/java-17-openjdk-arm64")
set(JAVA_INCLUDE_PATH "${_glowup_jdk}/include" CACHE PATH "")
set(JAVA_INCLUDE_PATH2 "${_glowup_jdk}/include/linux" CACHE PATH "")
set(JAVA_AWT_INCLUDE_PATH "${_glowup_jdk}/include" CACHE PATH "")
set(JAVA_JVM_LIBRARY "${_glowup_jdk}/lib/server/libjvm.so" CACHE FILEPATH "")
set(JAVA_AWT_LIBRARY "${_glowup_jdk}/lib/libawt.so" CACHE FILEPATH "")
# The java program the tests start: the sysroot's, under the emulator (the build's javac is the
# machine's; class files are the same on every CPU).
set(GLOWUP_TARGET_JAVA "${_glowup_jdk}/bin/java" CACHE FILEPATH "")

find_program(GLOWUP_QEMU qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${GLOWUP_QEMU};-L;${GLOWUP_SYSROOT}")
