# Extraction of large payload entries against cp and a single-threaded
# inflate tool; scripts/bench-extract prints the comparison as a table.
ls_add_bench(NAME extract_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/extract_bench.cpp LIBS ls_payload ZLIB::ZLIB)
