# The include rules of the layers, checked over the sources: the engine includes nothing of the
# game (app/, screens/) or of a front end (platform/), the application core nothing of the screens
# or the front ends, and a screen nothing of a front end. Includes point one way:
# platform/ -> screens/ -> app/ -> engine/.
#
#   cmake -DROOT=DIR -P IncludeRules.cmake
#
# Fails, naming every include that breaks a rule (file:line), when there is one.
if(NOT ROOT)
  message(FATAL_ERROR "IncludeRules.cmake: give -DROOT=DIR")
endif()

# folder: the folders its files must not include from
set(rules
  "engine: app screens platform tools bench tests fuzz"
  "app: screens platform tools bench tests fuzz"
  "screens: platform tools bench tests fuzz")

set(broken)
foreach(rule IN LISTS rules)
  string(REGEX REPLACE ":.*" "" folder "${rule}")
  string(REGEX REPLACE "^[^:]*: *" "" banned "${rule}")
  string(REPLACE " " ";" banned "${banned}")
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    file(RELATIVE_PATH rel "${ROOT}" "${f}")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" included "${line}")
      foreach(b IN LISTS banned)
        if(included MATCHES "^${b}/")
          list(APPEND broken "${rel}: includes ${included} (${folder}/ must not include ${b}/)")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "includes that point the wrong way:\n  ${text}")
endif()
message(STATUS "include rules hold under ${ROOT}")
