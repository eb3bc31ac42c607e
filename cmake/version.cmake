# ZORVO_VERSION, which every program's --version prints and the Debian package carries: the
# project's version, followed in a git work tree by the number of commits and the commit
# (1.0.0+142.g1a2b3c4), so that a package built from a later commit is a later version and
# upgrades the installed one. Without git (a tree unpacked from an archive) it is the
# project's version alone. The build tree is configured again after each commit.
set(ZORVO_VERSION ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE commits OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(ZORVO_VERSION ${PROJECT_VERSION}+${commits}.g${commit})
    if(EXISTS ${git_dir}/logs/HEAD)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
    endif()
  endif()
endif()
# Only the files that print it are built again when it changes.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/zorvo_version.h
  CONTENT "#pragma once\n#define ZORVO_VERSION \"${ZORVO_VERSION}\"\n")
