# The fault-injection test build (TAVO_FAULT_INJECTION=ON): the library's
# calls into the C library, the system and the MySQL client library are
# failed one at a time by the fault runs (tests/fault/).  Never for a
# library that is shipped: the fault presets build in directories of their
# own.
#
# POSIX: every such call is linked through the wrappers of
# tests/fault/syscall_wrappers.cpp (the linker's --wrap).
#
# Windows (mingw-w64): the platform layer's calls into the system are
# imported through __imp_ pointers, which --wrap cannot reach; they are
# spelled TAVO_SYS(name) (platform/sys_call.h), which this build
# (TAVO_FAULT_SEAM) turns into the counted stand-ins of
# tests/fault/win32/fault_seam.h.  The portable code's calls into the C
# runtime and Connector/C are plain references there, linked through the
# wrappers of tests/fault/win32/crt_wrappers.cpp as on POSIX.
#
# Either way the names to wrap are read from the wrappers' file, so that
# the list lives in one place.
if(APPLE OR (WIN32 AND NOT MINGW))
  message(FATAL_ERROR "TAVO_FAULT_INJECTION needs the GNU linker's --wrap (a POSIX or mingw-w64 build)")
endif()
if(WIN32)
  set(TAVO_FAULT_SOURCE "${TAVO_SOURCE_ROOT}/tests/fault/win32/crt_wrappers.cpp")
  target_sources(tavo PRIVATE "${TAVO_FAULT_SOURCE}" "${TAVO_SOURCE_ROOT}/tests/fault/win32/fault_state.cpp")
  target_compile_definitions(tavo PRIVATE TAVO_FAULT_SEAM)
  target_include_directories(tavo PRIVATE "${TAVO_SOURCE_ROOT}/tests/fault/win32")
else()
  set(TAVO_FAULT_SOURCE "${TAVO_SOURCE_ROOT}/tests/fault/syscall_wrappers.cpp")
  target_sources(tavo PRIVATE "${TAVO_FAULT_SOURCE}")
endif()
file(STRINGS "${TAVO_FAULT_SOURCE}" TAVO_FAULT_LINES REGEX "^(TAVO_WRAP[A-Z_]*\\(|extern \"C\" .* __wrap_)")
set(TAVO_FAULT_WRAPPED)
foreach(line IN LISTS TAVO_FAULT_LINES)
  if(line MATCHES "^TAVO_WRAP[A-Z_]*\\([^,]+, *([a-z0-9_]+)")
    list(APPEND TAVO_FAULT_WRAPPED "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^TAVO_WRAP_[A-Z]+\\(([a-z0-9_]+)\\)")
    list(APPEND TAVO_FAULT_WRAPPED "${CMAKE_MATCH_1}")
  elseif(line MATCHES "__wrap_([a-z0-9_]+)\\(")
    list(APPEND TAVO_FAULT_WRAPPED "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES TAVO_FAULT_WRAPPED)
foreach(name IN LISTS TAVO_FAULT_WRAPPED)
  target_link_options(tavo PRIVATE "LINKER:--wrap=${name}")
endforeach()
list(LENGTH TAVO_FAULT_WRAPPED TAVO_FAULT_COUNT)
message(STATUS "Fault injection: ${TAVO_FAULT_COUNT} calls wrapped")
