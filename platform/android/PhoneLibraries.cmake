# The phone's libraries: SDL2, SDL2_image, SDL2_mixer and SDL2_ttf (SDL2 with its Android half,
# whose Java side the app's activity extends), pugixml and libpng, built from their source trees by
# a CMake folder of the Android project, GLOWUP_PHONE_LIBRARIES, which adds them and names their
# targets as below (docs/android.md); zlib is the NDK's. The engine links them under the names the
# desktop's package search gives it.
set(GLOWUP_PHONE_LIBRARIES "" CACHE PATH
  "A CMake folder that builds the phone's SDL2, SDL2_image, SDL2_mixer, SDL2_ttf, pugixml and libpng")
if(NOT EXISTS "${GLOWUP_PHONE_LIBRARIES}/CMakeLists.txt")
  message(FATAL_ERROR "The Android build needs GLOWUP_PHONE_LIBRARIES, a CMake folder that builds SDL2, "
    "SDL2_image, SDL2_mixer, SDL2_ttf, pugixml and libpng from their sources (see docs/android.md); "
    "now \"${GLOWUP_PHONE_LIBRARIES}\".")
endif()
add_subdirectory(${GLOWUP_PHONE_LIBRARIES} ${CMAKE_BINARY_DIR}/phone-libraries)

set(_glowup_phone_targets SDL2::SDL2 SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer SDL2_ttf::SDL2_ttf
  pugixml::pugixml PNG::PNG)
foreach(_target ${_glowup_phone_targets})
  if(NOT TARGET ${_target})
    message(FATAL_ERROR "${GLOWUP_PHONE_LIBRARIES} makes no target ${_target} "
      "(it must make ${_glowup_phone_targets}; an alias where a library names its own otherwise)")
  endif()
endforeach()
add_library(PkgConfig::SDL INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL INTERFACE SDL2::SDL2 SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer SDL2_ttf::SDL2_ttf)
add_library(PkgConfig::PUGIXML INTERFACE IMPORTED)
target_link_libraries(PkgConfig::PUGIXML INTERFACE pugixml::pugixml)
add_library(PkgConfig::PNG INTERFACE IMPORTED)
target_link_libraries(PkgConfig::PNG INTERFACE PNG::PNG)
