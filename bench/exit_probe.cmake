# The probe of bench/saver_exit.sh: a key (XTest) or SIGTERM to a running
# saver, timed to its window's unmap and to its process's end.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_XTST REQUIRED IMPORTED_TARGET x11 xtst)
add_executable(saver_exit_probe ${CMAKE_CURRENT_LIST_DIR}/saver_exit_probe.cpp)
target_link_libraries(saver_exit_probe PRIVATE PkgConfig::BENCH_XTST)
