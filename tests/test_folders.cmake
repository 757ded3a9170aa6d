# The home, temporary and runtime folders every test runs with, so no test
# can reach the home folder of whoever runs it. CTest runs this script before
# the tests with MODE=prepare, which empties them, and after them with
# MODE=check, which fails naming whatever a test left in the home or the
# temporary folder: files written into a home folder, temporary files not
# removed, fixed names that parallel runs would share.
#
#   cmake -DMODE=prepare|check -DFOLDERS=<folder> -P test_folders.cmake

if(NOT FOLDERS)
  message(FATAL_ERROR "test_folders.cmake: FOLDERS is not set")
endif()

if(MODE STREQUAL "prepare")
  file(REMOVE_RECURSE "${FOLDERS}")
  file(MAKE_DIRECTORY "${FOLDERS}/home" "${FOLDERS}/tmp" "${FOLDERS}/runtime")
  # Qt refuses a runtime folder that others may read.
  file(CHMOD "${FOLDERS}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
elseif(MODE STREQUAL "check")
  file(GLOB_RECURSE left LIST_DIRECTORIES true "${FOLDERS}/home/*" "${FOLDERS}/tmp/*")
  if(left)
    list(SORT left)
    list(JOIN left "\n  " shown)
    message(FATAL_ERROR "Tests left these in their home or temporary folder:\n  ${shown}")
  endif()
else()
  message(FATAL_ERROR "test_folders.cmake: MODE must be prepare or check, not '${MODE}'")
endif()
