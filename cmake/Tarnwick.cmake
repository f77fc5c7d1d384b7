# tarnwick_library(NAME DEPENDS lib... [EXCLUDE regex]): one library from every
# source below the current folder but those matching EXCLUDE (static, or shared
# when BUILD_SHARED_LIBS is on).
function(tarnwick_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name} ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
endfunction()

# tarnwick_test_suite(FOLDER DEPENDS lib... [LABELS label...]): one GoogleTest
# program from the sources of a tests/ sub-folder, registered with ctest. A
# suite named "FOLDER=N" in TARNWICK_SUITE_SHARDS runs as N tests, FOLDER/1 to
# FOLDER/N, each a share of its cases with a time-out of its own, side by side.
function(tarnwick_test_suite folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  string(REPLACE "/" "_" target "test_${folder}")
  add_executable(${target} ${sources})
  set(unity ${TARNWICK_UNITY_BUILD})
  # X11's headers define macros (None, Absolute, ...) that break headers included after them.
  if("x11" IN_LIST ARG_LABELS)
    set(unity OFF)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${unity})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} tarnwick_test_main)
  set(environment "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1;UBSAN_OPTIONS=print_stacktrace=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp;TSAN_OPTIONS=halt_on_error=1;TARNWICK_WINDOW_SYSTEM=headless")
  set(shards 1)
  foreach(entry ${TARNWICK_SUITE_SHARDS})
    if(entry MATCHES "^${folder}=([0-9]+)$")
      set(shards ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(shards EQUAL 1)
    add_test(NAME ${folder} COMMAND ${target})
    set_tests_properties(${folder} PROPERTIES ENVIRONMENT "${environment}" LABELS "${ARG_LABELS}")
    return()
  endif()
  foreach(shard RANGE 1 ${shards})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${folder}/${shard} COMMAND ${target})
    set_tests_properties(${folder}/${shard} PROPERTIES
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
      LABELS "${ARG_LABELS}")
  endforeach()
endfunction()

# tarnwick_payload(TARGET SCRIPT OUTDIR [STUB program] [SFX name] [MULTI parts]):
# the payload of an install script (its items named by "source" attributes,
# relative to the script's folder) packed at build time by tarnwick-pack:
# OUTDIR/payload.lib and OUTDIR/setup.dat with its digest; with a stub also
# the self-extracting program OUTDIR/SFX, the stub beside a copy of
# "setup.dat" in OUTDIR/external and a set of MULTI parts in OUTDIR/multi;
# with a secret key SIGN also the library's signature OUTDIR/payload.lib.sig.
function(tarnwick_payload target script outdir)
  cmake_parse_arguments(ARG "" "STUB;SFX;MULTI;SIGN" "" ${ARGN})
  get_filename_component(sources ${script} DIRECTORY)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${sources}/*)
  set(library ${outdir}/payload.lib)
  set(outputs ${library} ${outdir}/setup.dat ${outdir}/setup.dat.md5)
  set(commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND tarnwick-pack library ${script} ${library}
    COMMAND tarnwick-pack setupdat ${library} ${outdir})
  set(depends tarnwick-pack ${inputs})
  if(ARG_SIGN)
    list(APPEND outputs ${library}.sig)
    list(APPEND depends ${ARG_SIGN})
    list(APPEND commands COMMAND tarnwick-pack sign ${library} ${ARG_SIGN})
  endif()
  if(ARG_STUB)
    set(stub $<TARGET_FILE:${ARG_STUB}>)
    list(APPEND depends ${ARG_STUB})
    list(APPEND outputs ${outdir}/${ARG_SFX} ${outdir}/external/setup.dat ${outdir}/multi/setup.multi)
    list(APPEND commands
      COMMAND tarnwick-pack sfx ${stub} ${library} ${outdir}/${ARG_SFX}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}/external ${outdir}/multi
      COMMAND ${CMAKE_COMMAND} -E copy ${stub} ${outdir}/external/
      COMMAND tarnwick-pack setupdat ${library} ${outdir}/external
      COMMAND ${CMAKE_COMMAND} -E copy ${stub} ${outdir}/multi/
      COMMAND tarnwick-pack multi ${library} ${outdir}/multi ${ARG_MULTI})
  endif()
  add_custom_command(OUTPUT ${outputs} ${commands} DEPENDS ${depends}
    COMMENT "Packing the payload of ${script}")
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
