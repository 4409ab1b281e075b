# glowup_java_classes(TARGET OUT_DIR COMMENT SOURCES...): compiles Java sources with the machine's
# JDK into OUT_DIR (a class path in the build tree), again only when a source changes.
function(glowup_java_classes target out_dir comment)
  set(stamp ${out_dir}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${Java_JAVAC_EXECUTABLE} --release 17 -encoding UTF-8 -d ${out_dir} ${ARGN}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${ARGN}
    COMMENT "${comment}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()
