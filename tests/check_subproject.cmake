# Configures, builds and runs the host project of subproject_host/, which builds this source tree
# with add_subdirectory.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/check_run.cmake)
run(${CMAKE_COMMAND} -S ${HOST} -B ${WORK} -G ${GENERATOR} -DPIMCONV_SOURCE=${SOURCE})
run(${CMAKE_COMMAND} --build ${WORK})
foreach(program host_shared host_static)
  run(${WORK}/${program})
endforeach()
message(STATUS "PimConv builds as a subproject: the library alone")
