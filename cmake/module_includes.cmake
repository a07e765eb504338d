# Include folders that expose one module each.
#
# Sources include headers as "module/file.h". A target that exposed the top
# folder would let every user reach every module; instead each module gets a
# folder of its own under the build tree, holding one link named after the
# module that points at its sources:
#
#   <build>/include/decoder/decoder -> <sources>/decoder
#
# and its target exposes only that folder. A "module/file.h" include then
# compiles only in targets that link the module, and the layer test
# (module_edges.txt) says which links are allowed.

# relay_module_includes(TARGET FOLDER [PRIVATE]): TARGET exposes FOLDER (a
# folder of the sources, such as "decoder" or "tests") to itself and to its
# users; PRIVATE keeps it to the target itself (executables, tests).
function(relay_module_includes target folder)
  cmake_parse_arguments(M "PRIVATE" "" "" ${ARGN})
  set(root "${PROJECT_BINARY_DIR}/include/${folder}")
  set(link "${root}/${folder}")
  if(NOT IS_SYMLINK "${link}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(M_PRIVATE)
    set(scope PRIVATE)
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} "${root}")
endfunction()

# Fails the configuration when a target of DIR or below still names the top
# source folder as an include folder: that would expose every module again.
function(relay_check_include_folders dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(folders ${target} ${property})
      if(folders AND "${PROJECT_SOURCE_DIR}" IN_LIST folders)
        message(FATAL_ERROR
          "${target} names the top source folder as an include folder; "
          "use relay_module_includes(${target} <module>) instead")
      endif()
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    relay_check_include_folders("${subdir}")
  endforeach()
endfunction()
