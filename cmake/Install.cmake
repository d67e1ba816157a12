include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS QORMathematics EXPORT QORMathematicsTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/QORMathematics DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT QORMathematicsTargets NAMESPACE QOR:: FILE QORMathematicsTargets.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QORMathematics)

# Callers see the library under the name they link: QOR::Mathematics.
set_target_properties(QORMathematics PROPERTIES EXPORT_NAME Mathematics)

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/QORMathematicsConfig.cmake.in
  ${CMAKE_BINARY_DIR}/QORMathematicsConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QORMathematics)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QORMathematicsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QORMathematicsConfig.cmake ${CMAKE_BINARY_DIR}/QORMathematicsConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QORMathematics)

# The .pc file finds its prefix from where it lies, so a staged or moved
# installation still works.
file(RELATIVE_PATH QOR_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" QOR_PC_TO_PREFIX "${QOR_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/QORMathematics.pc.in ${CMAKE_BINARY_DIR}/QORMathematics.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/QORMathematics.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
