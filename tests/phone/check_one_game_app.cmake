# The phone's library as SDL's activity starts it, on a desktop Java VM (tests/java/phone): loaded
# from the app's class loader, whose classes hold the host, then its SDL_main run on SDL's own
# thread, twice, as when the activity is made again while the process lives. One GameApp is made,
# at load; each run plays on it, reaches the host from SDL's thread and saves in the app's folder.
# cmake -DJAVA=... -DLAUNCHER=... -DAPP_CLASSES=... -DSTAND_IN=... -DLIBRARY=... -DASSETS=... -DWORK=... -P
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)
file(WRITE ${WORK}/script.txt "expect-screen Loading_Screen\nkey back\nwait 0.5\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK}/data SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
          ${JAVA} -Xcheck:jni -Xrs -XX:+UseSerialGC -cp ${LAUNCHER} org.glowup.probe.LoaderMain ${APP_CLASSES}
          org.glowup.probe.PhoneActivity ${STAND_IN} ${LIBRARY} 2 --headless --script ${WORK}/script.txt
  WORKING_DIRECTORY ${ASSETS}  # as the package's assets, read through SDL's streams
  TIMEOUT 120
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")

function(expect_times what times)
  string(REGEX MATCHALL "${what}" seen "${out}")
  list(LENGTH seen n)
  if(NOT n EQUAL times)
    message(FATAL_ERROR "\"${what}\" seen ${n} times, not ${times}")
  endif()
endfunction()
expect_times("creating the application" 1)
expect_times("SDL_main [12] returned 0" 2)
expect_times("AppActivity: extiDialog \\(\\)V" 2)
expect_times("main ends" 1)
expect_times("WARNING|FATAL|not found|Cannot load" 0)  # no JNI warning, host or picture missing
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "The VM ended with ${status}")
endif()
if(NOT EXISTS ${WORK}/data/moonfest/glowup/settings.ini)
  message(FATAL_ERROR "No settings in the app's own folder ${WORK}/data/moonfest/glowup")
endif()
