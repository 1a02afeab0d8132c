# Reads the layer table src/layers.txt into BV_LAYERS (lowest first) and, per layer,
# BV_LAYER_USES_<layer>: the lower layers it links to. A layer may use only layers
# listed above it, so the table cannot hold a cycle.
set(BV_LAYERS_FILE "${PROJECT_SOURCE_DIR}/src/layers.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${BV_LAYERS_FILE}")

set(BV_LAYERS "")
file(STRINGS "${BV_LAYERS_FILE}" _layer_lines)
foreach(_line IN LISTS _layer_lines)
  if(_line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT _line MATCHES "^([a-z]+):([a-z \t]*)$")
    message(FATAL_ERROR "${BV_LAYERS_FILE}: not a layer line: '${_line}'")
  endif()
  set(_layer "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" _uses)
  string(REGEX REPLACE "[ \t]+" ";" _uses "${_uses}")
  foreach(_used IN LISTS _uses)
    if(NOT _used IN_LIST BV_LAYERS)
      message(FATAL_ERROR "${BV_LAYERS_FILE}: ${_layer} uses ${_used}, which is not a layer above it")
    endif()
  endforeach()
  list(APPEND BV_LAYERS "${_layer}")
  set(BV_LAYER_USES_${_layer} ${_uses})
endforeach()

# bv_add_layers(): adds each layer's folder, lowest first, and links its library to
# the build options and to the layers the table lets it use. A missing folder stops
# the configuration.
function(bv_add_layers)
  foreach(layer IN LISTS BV_LAYERS)
    add_subdirectory(${layer})
    set(uses "")
    foreach(used IN LISTS BV_LAYER_USES_${layer})
      list(APPEND uses bv_${used})
    endforeach()
    target_link_libraries(bv_${layer} PUBLIC bv_options ${uses})
  endforeach()
endfunction()
