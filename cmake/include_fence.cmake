# Fails when a quoted include in source/, platform/ or install/ starts with "../".
# Such an include is found beside the including file and so reaches past the fence
# of include directories that keeps each folder to the folders below it.
# Run as: cmake -DROOT=<source dir> -P include_fence.cmake
if(NOT ROOT)
  message(FATAL_ERROR "include_fence.cmake: ROOT is not set")
endif()
set(climbing "")
foreach(folder source platform install)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
    foreach(line ${lines})
      file(RELATIVE_PATH shown ${ROOT} ${file})
      string(STRIP "${line}" line)
      string(APPEND climbing "  ${shown}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(climbing)
  message(FATAL_ERROR "Includes that climb out of their folder (include the folder's "
                      "header by its name, as \"ui/textwin.h\", from a folder allowed "
                      "to link it):\n${climbing}")
endif()
