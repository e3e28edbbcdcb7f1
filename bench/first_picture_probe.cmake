# The probe of bench/saver_first_picture.sh: launches a program and times
# its first picture from the X server's damage reports.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_XDAMAGE REQUIRED IMPORTED_TARGET x11 xdamage xtst)
add_executable(first_picture_probe ${CMAKE_CURRENT_LIST_DIR}/first_picture_probe.cpp)
target_link_libraries(first_picture_probe PRIVATE PkgConfig::BENCH_XDAMAGE)
