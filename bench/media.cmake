# The media player: a clip's load and its first frame on the screen.
ls_add_bench(NAME media_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_bench.cpp LIBS ls_platform ls_test_support Qt6::Gui)
