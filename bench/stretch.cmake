# The column lookup at the heart of the nearest-neighbour stretch (the zoom
# effects' pieces), fast against plain, over shrink factors.
ls_add_bench(NAME stretch_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/stretch_bench.cpp LIBS ls_core)
