# Building transition regions from polygons (the scan converter behind the
# shape effects), without the pixel copies that dominate effects_bench.
ls_add_bench(NAME raster_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/raster_bench.cpp LIBS ls_trans)
