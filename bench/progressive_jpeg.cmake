# The picture maker of bench/saver_picture_memory.sh: large progressive JPEGs
# of a pattern.
find_package(JPEG REQUIRED)
add_executable(progressive_jpeg ${CMAKE_CURRENT_LIST_DIR}/progressive_jpeg.cpp)
target_link_libraries(progressive_jpeg PRIVATE JPEG::JPEG)
