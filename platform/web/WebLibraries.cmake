# The browser build's libraries: static builds of SDL2 and its companions, FreeType, zlib, libpng
# and pugixml, made by scripts/web-deps.sh into GLOWUP_WEB_DEPS. They are found through their
# pkg-config files there (and only there), so the top level names them the same way as on the desktop.
set(GLOWUP_WEB_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "Prefix of the web build's libraries")
if(NOT EXISTS "${GLOWUP_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${GLOWUP_WEB_DEPS}: run scripts/web-deps.sh first")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${GLOWUP_WEB_DEPS}/lib/pkgconfig:${GLOWUP_WEB_DEPS}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
list(APPEND CMAKE_FIND_ROOT_PATH "${GLOWUP_WEB_DEPS}")
set(ZLIB_ROOT "${GLOWUP_WEB_DEPS}")

# The host bridge speaks the Java Native Interface's types on every platform; on the page its calls
# are answered by JavaScript, so only the JDK's header is needed, not a Java VM.
file(GLOB _glowup_jni_headers /usr/lib/jvm/*/include/jni.h)
list(SORT _glowup_jni_headers)
if(NOT _glowup_jni_headers)
  message(FATAL_ERROR "No jni.h: install openjdk-17-jdk-headless (scripts/install-deps.sh)")
endif()
list(GET _glowup_jni_headers 0 _glowup_jni_header)
get_filename_component(GLOWUP_JNI_INCLUDE "${_glowup_jni_header}" DIRECTORY)
