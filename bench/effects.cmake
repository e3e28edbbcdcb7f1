# Every transition effect, unpaced, against a memcpy of the same bytes; and a
# few effects paced by the real clock.
ls_add_bench(NAME effects_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/effects_bench.cpp LIBS ls_trans)
