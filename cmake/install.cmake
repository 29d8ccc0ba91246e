# Installs the headers under include/korvel, the static libraries, the
# program and its man page, a CMake package and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KORVEL_PUBLIC_HEADERS dialogs.h korvel.h linux.h mmalloc.h platform.h rxtx.h types.h uart.h userint.h)
list(TRANSFORM KORVEL_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/include/korvel/)
install(FILES ${KORVEL_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvel)

install(TARGETS korvel_core korvel_linux
  EXPORT korvelTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT korvelTargets NAMESPACE korvel:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/korvel)

if(TARGET korvel)
  install(TARGETS korvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(${PROJECT_SOURCE_DIR}/demo/korvel.1 ${PROJECT_BINARY_DIR}/korvel.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/korvel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET korvel-box)
  install(TARGETS korvel-box RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(${PROJECT_SOURCE_DIR}/box/korvel-box.1 ${PROJECT_BINARY_DIR}/korvel-box.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/korvel-box.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/korvelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/korvelConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/korvel)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/korvelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/korvelConfig.cmake ${PROJECT_BINARY_DIR}/korvelConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/korvel)

file(RELATIVE_PATH KORVEL_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" KORVEL_PC_PREFIX "${KORVEL_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/korvel.pc.in ${PROJECT_BINARY_DIR}/korvel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korvel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
