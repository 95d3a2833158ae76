# What `cmake --install` puts where, and the package files that let another
# project use the installed libraries: a CMake package (find_package(Pixolo))
# and a pkg-config file (pixolo.pc). The libraries and programs install
# themselves next to their targets; the libraries join the export set
# PixoloTargets there, which is written out here.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# One folder of our own for the headers: "gif/..." and "toolkit/..." are names
# too common to put straight into include/.
set(PIXOLO_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/pixolo)
set(PIXOLO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Pixolo)

install(EXPORT PixoloTargets NAMESPACE Pixolo:: FILE PixoloTargets.cmake
  DESTINATION ${PIXOLO_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/PixoloConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/PixoloConfig.cmake
  INSTALL_DESTINATION ${PIXOLO_INSTALL_CMAKEDIR})
# The libraries are static and their C++ interface changes between minor
# versions is not promised away: a request for 1.x takes any 1.y >= x.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/PixoloConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/PixoloConfig.cmake
  ${PROJECT_BINARY_DIR}/package/PixoloConfigVersion.cmake
  DESTINATION ${PIXOLO_INSTALL_CMAKEDIR})

# The .pc file finds its prefix from where it lies (${pcfiledir}), so that the
# tree works wherever --prefix or DESTDIR put it, not only under the prefix
# the build was configured with.
function(pixolo_pc_dir out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(PIXOLO_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH PIXOLO_PC_UP /pc/${CMAKE_INSTALL_LIBDIR}/pkgconfig /pc)
  string(REGEX REPLACE "/$" "" PIXOLO_PC_UP "${PIXOLO_PC_UP}")
  set(PIXOLO_PC_PREFIX "\${pcfiledir}/${PIXOLO_PC_UP}")
endif()
pixolo_pc_dir(PIXOLO_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
pixolo_pc_dir(PIXOLO_PC_INCLUDEDIR "${PIXOLO_INSTALL_INCLUDEDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/pixolo.pc.in ${PROJECT_BINARY_DIR}/package/pixolo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/pixolo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
