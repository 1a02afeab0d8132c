# Lay the shipped, read-only resources beside the executables so the build tree
# is a portable installation; an install puts them under <prefix>/share/ballvane.
set(BALLVANE_RESOURCE_ITEMS assets data VERSION release_feed.json)
set(_stamp_inputs)
foreach(item IN LISTS BALLVANE_RESOURCE_ITEMS)
  set(src "${PROJECT_SOURCE_DIR}/${item}")
  if(IS_DIRECTORY "${src}")
    file(GLOB_RECURSE _files CONFIGURE_DEPENDS "${src}/*")
    list(APPEND _stamp_inputs ${_files})
  elseif(EXISTS "${src}")
    list(APPEND _stamp_inputs "${src}")
  endif()
endforeach()

add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/resources.stamp"
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DTARGET_DIR=${BALLVANE_RUNTIME_DIR}
          "-DITEMS=${BALLVANE_RESOURCE_ITEMS}" -P ${PROJECT_SOURCE_DIR}/cmake/CopyResources.cmake
  COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/resources.stamp"
  DEPENDS ${_stamp_inputs} "${PROJECT_SOURCE_DIR}/cmake/CopyResources.cmake"
  COMMENT "Laying out resources beside the executables"
  VERBATIM)
add_custom_target(bv_resources ALL DEPENDS "${CMAKE_BINARY_DIR}/resources.stamp")

foreach(item IN LISTS BALLVANE_RESOURCE_ITEMS)
  set(src "${PROJECT_SOURCE_DIR}/${item}")
  if(IS_DIRECTORY "${src}")
    install(DIRECTORY "${src}" DESTINATION "${CMAKE_INSTALL_DATADIR}/ballvane"
            PATTERN "src" EXCLUDE)
  elseif(EXISTS "${src}")
    install(FILES "${src}" DESTINATION "${CMAKE_INSTALL_DATADIR}/ballvane")
  endif()
endforeach()
