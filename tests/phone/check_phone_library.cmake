# The Android branch of the build, configured and built on this desktop with its compiler and its
# SDL (tests/phone/libraries stands for the Android project's), linked as the NDK links, refusing
# any symbol left undefined: the library SDL's activity loads, exporting the two functions the
# phone's Java side calls, and none of the desktop's program, tools, tests or Java classes.
# cmake -DSOURCE=... -DBINARY=... -DCC=... -DCXX=... -DJNI_INCLUDE=... -DJNI_MD_INCLUDE=... -DNM=... -P
# The build folder is kept between runs: configured again each time, built again only where a source changed.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G "Unix Makefiles" -DANDROID=ON -DCMAKE_BUILD_TYPE=None
          -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
          -DGLOWUP_PHONE_LIBRARIES=${SOURCE}/tests/phone/libraries
          -DJAVA_INCLUDE_PATH=${JNI_INCLUDE} -DJAVA_INCLUDE_PATH2=${JNI_MD_INCLUDE}
          -DCMAKE_SHARED_LINKER_FLAGS=-Wl,--no-undefined
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status)
  message(FATAL_ERROR "The Android branch does not configure:\n${out}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target help OUTPUT_VARIABLE targets)
if(NOT targets MATCHES "\\.\\.\\. main\n")
  message(FATAL_ERROR "The Android branch makes no library main:\n${targets}")
endif()
foreach(desktop glowup glowup_tests asset_generator assets java_host java_probe include_rules)
  if(targets MATCHES "\\.\\.\\. ${desktop}\n")
    message(FATAL_ERROR "The Android branch makes the desktop's ${desktop}:\n${targets}")
  endif()
endforeach()

set(jobs $ENV{GLOWUP_JOBS})
if(NOT jobs)
  set(jobs 2)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target main -j ${jobs}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status)
  message(FATAL_ERROR "The phone's library does not build:\n${out}")
endif()

set(library ${BINARY}/platform/android/libmain.so)
execute_process(COMMAND ${NM} -D --defined-only ${library} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
foreach(entry JNI_OnLoad SDL_main)
  if(status OR NOT symbols MATCHES " T ${entry}\n")
    message(FATAL_ERROR "${library} does not export ${entry}")
  endif()
endforeach()
message(STATUS "${library}: JNI_OnLoad and SDL_main exported")
